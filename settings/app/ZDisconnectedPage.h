#pragma once
// ZDisconnectedPage: what the main window shows while no tablet is connected: a dark top
// bar with the logo, a large picture area that cycles through five advertisement
// pictures (the files "AD\0.png" ... "AD\4.png" beside the program, a built-in picture
// for a missing one) with a row of dots, and a bottom bar saying "未检测到设备".
//
// Every 5 seconds, while the page is visible, the next dot is selected and its picture
// shown; a click on a dot shows its picture at once. With the Chinese interface ("CN")
// every dot shows "AD\0.png".
#include "common/ZTimer.h"
#include "settings/ui/ManagerRegistration.h"
#include "uikit/UIlib.h"

#include <string>

class ZDisconnectedPage : public uikit::CContainerUI, public uikit::INotifyUI, public ITimer {
public:
    static constexpr int kPictureCount = 5;
    static constexpr UINT kTickMs = 5000;

    // programFolder: where the "AD" folder lies; topBarHeight: 64, or 40 on a small screen.
    ZDisconnectedPage(const std::wstring& programFolder, int topBarHeight);
    ~ZDisconnectedPage() override;

    const wchar_t* GetClass() const override { return L"ZDisconnectedPage"; }

    // Shows the picture of dot n (0 .. 4; anything else: the built-in picture).
    void ShowAd(int n);
    // The picture shown for dot n: a file path, or the skin's built-in picture.
    std::wstring AdPicture(int n) const;
    int CurrentDot() const { return dot_; }
    UINT_PTR TimerId() const { return timer_.id; }

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    void OnTimer(UINT_PTR id, DWORD time) override;

private:
    std::wstring programFolder_;
    uikit::CControlUI* pictures_ = nullptr;
    int dot_ = 0;
    ZTimer timer_{this};
    ManagerRegistration registration_{this, nullptr};
};
