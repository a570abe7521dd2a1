#pragma once
// Sizes of the main window and of the parts it hosts. The window has one of two size
// classes, chosen once from the screen: a small screen (narrower than 1200 or lower than
// 836 pixels) gets the compact layout.
#include <windows.h>

struct MainFrameMetrics {
    bool smallScreen = false;
    int width = 1200;        // initial = minimum = maximum width
    int height = 836;        // initial = minimum = maximum height
    int captionHeight = 64;  // caption bar = drag area
    int deviceBarHeight = 48;
    int tabRowHeight = 52;  // tab rows of the pages (CreateTabOption)
};

// The metrics for a screen of that size (a zero size: the primary screen).
MainFrameMetrics MainFrameMetricsFor(SIZE screen);
bool IsSmallScreen(SIZE screen);

// Fixed parts of the layout that other code places things by.
namespace mainframe {
constexpr int kBorder = 1;  // root inset and border
constexpr int kNavBarWidth = 90;
constexpr int kNavTopSpace = 102;
constexpr int kNavGap = 55;
constexpr int kNavButton = 50;  // navigation options and the shop button
constexpr int kNavBottomSpace = 120;
constexpr int kLogoLeft = 60;
constexpr int kLogoWidth = 164;
constexpr int kLogoHeight = 17;
constexpr int kProfileBoxWidth = 300;
constexpr int kProfileBoxHeight = 45;
constexpr int kCaptionRightSpace = 200;  // two 100-pixel spaces right of the profile box
constexpr int kWindowButtonsWidth = 100;
constexpr int kWindowButtonsHeight = 34;
constexpr int kDevListWidth = 250;
constexpr int kDevListHeading = 30;
constexpr int kDevListItem = 34;
constexpr int kKeyEditorWidth = 553;
constexpr int kKeyEditorHeight = 329;
}  // namespace mainframe
