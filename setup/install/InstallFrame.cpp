#include "setup/install/InstallFrame.h"

#include "setup/common/RunningSuite.h"
#include "setup/common/SetupLanguage.h"
#include "setup/common/ui/SetupControls.h"
#include "setup/install/InstallObj.h"
#include "setup/install/InstallSteps.h"

using namespace SetupUI;

namespace Installer {
namespace {

SetupUI::FrameLook InstallerLook()
{
    SetupUI::FrameLook look{L"ZMainFrame2", 690, 418, {}, {L"ButtonUI", L"OptionUI", L"TextUI", L"EditUI"}};
    for (int size = 10; size <= 20; ++size)
        look.fonts.push_back({size, false});
    for (int size : {24, 28, 30, 35, 40})
        look.fonts.push_back({size, false});
    look.fonts.push_back({14, true});
    return look;
}

}  // namespace

ZMainFrame::ZMainFrame(PageContext& context) : SetupFrame(InstallerLook()), context_(context) {}

void ZMainFrame::LoadSkin()
{
    UseSkinResource(uikit::CPaintManagerUI::GetInstance(), kSkinResource, L"ZIPRES");
}

uikit::CControlUI* ZMainFrame::BuildFrame()
{
    auto* root = new ZVerticalBox;
    root->SetBkImage(L"bk_frame.png");
    root->SetInset(uikit::MakeRect(1, 1, 1, 1));
    root->SetBorderSize(1);
    root->SetBorderColor(0xFF232323);

    pages_ = new uikit::CTabLayoutUI;
    BuildPages();
    root->Add(pages_);

    auto* bottom = new ZHorizontalBox;
    bottom->SetFixedHeight(64);
    bottom->SetBkColor(0xFF000000);
    bottom->Add(CreateSpacer());
    auto* logo = new uikit::CControlUI;
    logo->SetFixedWidth(193);
    logo->SetFixedHeight(20);
    logo->SetBkImage(L"logo.png");
    logo->SetPadding(uikit::MakeRect(0, (64 - 20) / 2, 0, 0));
    bottom->Add(logo);
    bottom->Add(CreateSpacer());
    root->Add(bottom);

    root->Add(AddCloseButton());
    return root;
}

void ZMainFrame::BuildPages()
{
    struct Page {
        uikit::CControlUI* page;
        const wchar_t* name;
    } pages[] = {
        {new ZPage1(context_), L"ZPage1_Tip"},
        {new ZPage_License(context_), L"ZPage1_License"},
        {new ZPage_CustomSet(context_), L"ZPage2_CustomSet"},
        {new ZPage_Installing(context_), L"ZPage_Installing"},
        {new ZPage_Finish(context_), L"ZPage4_Finish"},
    };
    for (const Page& p : pages) {
        p.page->SetName(p.name);
        pages_->Add(p.page);
    }
    pages_->SelectItem(0, false);
}

uikit::CControlUI* ZMainFrame::AddCloseButton()
{
    auto* row = new ZHorizontalBox;
    row->SetFloat(true);
    row->SetFixedWidth(100);
    row->SetFixedHeight(28);
    row->SetFixedXY(uikit::MakeSize(-1, 0));
    row->Add(CreateSpacer());
    auto* close = new uikit::CButtonUI;
    close->SetName(L"ZMainFrame_CButtonUI_Close");
    close->SetFixedWidth(28);
    close->SetFixedHeight(28);
    close->SetNormalImage(L"close_normal.png");
    close->SetHotImage(L"close_hot.png");
    close->SetPushedImage(L"close_pushed.png");
    close->SetToolTip(context_.language.Translate(L"关闭"));
    row->Add(close);
    return row;
}

void ZMainFrame::InitFrame()
{
    SetIcon(kIconResource);
}

LRESULT ZMainFrame::OnFrameMessage(UINT uMsg, WPARAM, LPARAM, bool& handled)
{
    handled = uMsg == ShowFinishPageMsg;
    if (handled && pages_)
        pages_->SelectItem(4);
    return 0;
}

void ZMainFrame::Install(const std::wstring& typed)
{
    // The folder is checked before any work: a refused one is shown on the folder page.
    std::wstring root;
    const SetupUtil::RootCheck check = context_.engine.CheckRoot(typed, root);
    auto* folderPage = static_cast<ZPage_CustomSet*>(m_PaintManager.FindControl(L"ZPage2_CustomSet"));
    if (folderPage)
        folderPage->ShowRefusal(check);
    if (check != SetupUtil::RootCheck::Accepted) {
        pages_->SelectItem(2);
        return;
    }
    pages_->SelectItem(3);
    if (auto* page = static_cast<ZPage_Installing*>(m_PaintManager.FindControl(L"ZPage_Installing")))
        page->StartInstall(root);
}

void ZMainFrame::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType != uikit::notify::kClick || !msg.pSender) {
        WindowImplBase::Notify(msg);
        return;
    }
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"ZMainFrame_CButtonUI_Close") {
        Close();
    } else if (name == L"ZPage1_CButtonUI_OK") {
        SetupUtil::CloseRunningSuite(context_.context.brand);
        SetupUtil::RemoveLegacyInstallation(context_.context);
        pages_->SelectItem(1);
    } else if (name == L"ZPage_License_CButtonUI_Custom") {
        pages_->SelectItem(2);
    } else if (name == L"ZPage_CustomSet_CButtonUI_OnInstall") {
        auto* page = static_cast<ZPage_CustomSet*>(m_PaintManager.FindControl(L"ZPage2_CustomSet"));
        Install(page ? page->GetInstallPathText() : std::wstring());
    } else if (name == L"ZPage_License_CButtonUI_OK") {
        Install(context_.defaultRoot);
    }
}

}  // namespace Installer
