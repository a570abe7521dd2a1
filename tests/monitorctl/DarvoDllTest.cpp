#include <gtest/gtest.h>

#include "common/Util.h"
#include "monitorctl/DarvoDxva2.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The built library, loaded as the monitor-settings program loads it. Wine has no DDC/CI
// monitor: every VCP call must fail cleanly.
class DarvoDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::wstring path = GetModuleDir() + L"\\DarvoDxva2.dll";
        module_ = LoadLibraryW(path.c_str());
        ASSERT_NE(nullptr, module_) << "cannot load DarvoDxva2.dll, error " << GetLastError();
        select_ = reinterpret_cast<PFN_selectDarvoScreen>(GetProcAddress(module_, "selectDarvoScreen"));
        get_ = reinterpret_cast<PFN_DarvoGetVCPFeatureAndVCPFeatureReply>(
            GetProcAddress(module_, "DarvoGetVCPFeatureAndVCPFeatureReply"));
        set_ = reinterpret_cast<PFN_DarvoSetVCPFeature>(GetProcAddress(module_, "DarvoSetVCPFeature"));
        ASSERT_NE(nullptr, select_);
        ASSERT_NE(nullptr, get_);
        ASSERT_NE(nullptr, set_);
    }
    void TearDown() override
    {
        if (module_)
            FreeLibrary(module_);
    }

    HMODULE module_ = nullptr;
    PFN_selectDarvoScreen select_ = nullptr;
    PFN_DarvoGetVCPFeatureAndVCPFeatureReply get_ = nullptr;
    PFN_DarvoSetVCPFeature set_ = nullptr;
};

TEST_F(DarvoDll, ExportsFailCleanlyWithoutDdcCi)
{
    // Before any selection the functions work on the empty first table entry.
    DWORD current = 0xAAAA, maximum = 0xBBBB;
    EXPECT_FALSE(get_(0x10, &current, &maximum));
    EXPECT_FALSE(get_(0x10, nullptr, nullptr));
    EXPECT_FALSE(set_(0x10, 50));

    // Wine's monitors are no pen displays of ours; whatever the selection returns is a
    // NUL-terminated text inside its 50-byte buffer.
    for (int call = 0; call < 10; ++call) {
        char* id = select_();
        if (id) {
            EXPECT_LT(strnlen(id, 50), 50u);
            std::free(id);
        }
    }

    // Now a real monitor is selected, but it does not answer VCP requests.
    EXPECT_FALSE(get_(0x10, &current, &maximum));
    EXPECT_EQ(0xAAAAu, current);
    EXPECT_EQ(0xBBBBu, maximum);
    EXPECT_FALSE(get_(0xEC, nullptr, nullptr));
    EXPECT_FALSE(set_(0x10, 50));
    EXPECT_FALSE(set_(0xFF, 0xFFFFFFFFu));
}

}  // namespace
