#pragma once
// A window of the settings program's kind for the end-to-end tests: a borderless window on
// the kit with the main window's fonts, one page as its whole content, and the main
// window's WinTab packet handling (0x7FF0 -> "PenPreesureChanged").
#include "settings/core/PageController.h"
#include "settings/ui/ZBaseDialog.h"

class PenHostWindow : public ZBaseDialog {
public:
    // `page` becomes the window's content (owned by the window from then on).
    PenHostWindow(uikit::CControlUI* page, IWintabPacketReader* packets, int width, int height);
    // Creates and shows the window at (x, y), painted once.
    bool Open(int x, int y);

protected:
    const wchar_t* GetWindowClassName() const override { return L"NorvexPenHost"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    uikit::CControlUI* CreateRootControl() override { return page_; }
    void InitWindowMetrics() override;

private:
    uikit::CControlUI* page_;
    IWintabPacketReader* packets_;
    int width_;
    int height_;
};
