#pragma once
// ZMainFrame of the uninstaller (600 x 400, built in code, with a drop shadow): the
// question, the folder and the progress page in a tab layout, and a close button. It
// reads the uninstall entry when it opens and closes at once when the installation is
// not this brand's.
#include "setup/common/ui/SetupFrame.h"
#include "setup/common/ui/ShadowWindow.h"
#include "setup/uninstall/UninstallEntry.h"
#include "setup/uninstall/UninstallPages.h"

namespace SetupUtil {
class SetupBrand;
class SetupRegistry;
}  // namespace SetupUtil

namespace Uninstaller {

struct FrameContext {
    const SetupUtil::SetupBrand& brand;
    const SetupUtil::SetupRegistry& registry;
    PageContext& pages;
};

class ZMainFrame : public SetupUI::SetupFrame {
public:
    explicit ZMainFrame(FrameContext& context);

    void Notify(uikit::TNotifyUI& msg) override;
    uikit::CControlUI* BuildFrame() override;
    const SetupUtil::UninstallEntry& Entry() const { return entry_; }

    static constexpr UINT kSkinResource = 147;  // "ZIPRES"
    static constexpr UINT kIconResource = 128;

protected:
    void LoadSkin() override;
    void InitFrame() override;
    LRESULT OnFrameMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void CreateShadow();
    void OnStartUninstall();
    uikit::CTabLayoutUI* Pages() const;

    FrameContext& context_;
    SetupUtil::UninstallEntry entry_;
    KovraLib::CShadowWindow shadow_;
};

}  // namespace Uninstaller
