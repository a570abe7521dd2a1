#pragma once
// The uninstaller's three pages: the question, the folder with the start button, and the
// progress with the finish button.
#include "uikit/UIlib.h"

#include <string>

namespace SetupUtil {
class SetupLanguage;
class ZUninstallObj;
}  // namespace SetupUtil

namespace Uninstaller {

struct PageContext {
    const SetupUtil::SetupLanguage& language;
    SetupUtil::ZUninstallObj& engine;
};

class ZPage1 : public uikit::CContainerUI {
public:
    explicit ZPage1(PageContext& context);
};

class ZPage2 : public uikit::CContainerUI {
public:
    explicit ZPage2(PageContext& context);
};

class ZPage3 : public uikit::CContainerUI, public uikit::INotifyUI {
public:
    explicit ZPage3(PageContext& context);
    ~ZPage3() override;
    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    // Progress (done in wParam, total in lParam) and completion of the removal (how it
    // ended in wParam), or its refusal (why in wParam; nothing was removed).
    void OnUninstallMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Deletes what the removal left of the folder (but what must stay until Windows starts
    // next) and ends the window; the program then ends with its private copy.
    void FinishUninstall();

private:
    PageContext& context_;
};

}  // namespace Uninstaller
