// GDI+ runs for the whole test program (the kit decodes pictures with it).
#include "KitFixtures.h"

#include <gtest/gtest.h>

namespace {
class KitEnvironment : public testing::Environment {
public:
    void SetUp() override { m_gdiplus = new kittest::GdiplusSession; }
    void TearDown() override
    {
        delete m_gdiplus;
        m_gdiplus = nullptr;
    }

private:
    kittest::GdiplusSession* m_gdiplus = nullptr;
};

const testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new KitEnvironment);
}  // namespace
