#pragma once
// ZMainFrame: the installer's wizard frame (690 x 418, built in code): the five pages in a
// tab layout above a bottom bar with the logo, and a close button in the top right corner.
// It routes the pages' buttons and shows the finish page when the progress page asks.
#include "setup/common/ui/SetupFrame.h"
#include "setup/install/InstallPages.h"

namespace Installer {

class ZMainFrame : public SetupUI::SetupFrame {
public:
    explicit ZMainFrame(PageContext& context);

    void Notify(uikit::TNotifyUI& msg) override;
    uikit::CTabLayoutUI* Pages() const { return pages_; }

    // The resources of the frame.
    static constexpr UINT kSkinResource = 178;  // "ZIPRES"
    static constexpr UINT kIconResource = 128;

    uikit::CControlUI* BuildFrame() override;

protected:
    void LoadSkin() override;
    void InitFrame() override;
    LRESULT OnFrameMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void BuildPages();
    uikit::CControlUI* AddCloseButton();
    // Checks the folder typed or offered; installs into it, or shows the folder page with
    // the reason it is refused.
    void Install(const std::wstring& typed);

    PageContext& context_;
    uikit::CTabLayoutUI* pages_ = nullptr;
};

}  // namespace Installer
