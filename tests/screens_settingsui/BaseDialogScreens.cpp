// Pictures of the base dialog: the default window with its caption bar.
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/ZBaseDialog.h"

#include "support/KitSkin.h"
#include "support/Screens.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

namespace {
class PlainDialog : public ZBaseDialog {};
}  // namespace

TEST(BaseDialogScreens, DefaultCaptionBar)
{
    GdiplusGuard gdiplus;
    ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));
    PlainDialog dialog;
    HWND hwnd = dialog.Create(nullptr, L"Norvex", WS_OVERLAPPEDWINDOW, 0, 0, 0, 100, 100);
    ASSERT_TRUE(hwnd);
    dialog.ShowWindow(true, true);
    UpdateWindow(hwnd);
    PumpPending();
    EXPECT_TRUE(SaveScreen(L"basedialog", L"default", CaptureClient(hwnd)));
    DestroyWindow(hwnd);
}
