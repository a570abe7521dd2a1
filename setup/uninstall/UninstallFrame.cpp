#include "setup/uninstall/UninstallFrame.h"

#include "setup/common/RunningSuite.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/ui/SetupControls.h"
#include "setup/uninstall/UninstallObj.h"

#include <objidl.h>
#include <gdiplus.h>

using namespace SetupUI;

namespace Uninstaller {
namespace {

SetupUI::FrameLook UninstallerLook()
{
    SetupUI::FrameLook look{L"ZMainFrame", 600, 400, {}, {L"ButtonUI", L"OptionUI", L"TextUI"}};
    for (int size = 14; size <= 22; ++size)
        look.fonts.push_back({size, false});
    return look;
}

}  // namespace

ZMainFrame::ZMainFrame(FrameContext& context) : SetupFrame(UninstallerLook()), context_(context) {}

void ZMainFrame::LoadSkin()
{
    UseSkinResource(uikit::CPaintManagerUI::GetInstance(), kSkinResource, L"ZIPRES");
}

uikit::CControlUI* ZMainFrame::BuildFrame()
{
    auto* root = new ZVerticalBox;
    root->SetBkImage(L"bg.png");
    root->SetInset(uikit::MakeRect(1, 1, 1, 1));
    root->SetBorderSize(1);
    root->SetBorderColor(0xFF232323);

    auto* title = new ZHorizontalBox;
    title->SetFixedHeight(30);
    title->Add(CreateSpacer());
    auto* close = new uikit::CButtonUI;
    close->SetName(L"CButtonUI_关闭");
    close->SetFixedWidth(20);
    close->SetFixedHeight(20);
    close->SetPadding(uikit::MakeRect(0, 5, 0, 0));
    close->SetNormalImage(L"file='close.png' source='0,0,20,20'");
    close->SetHotImage(L"file='close.png' source='0,20,20,40'");
    close->SetPushedImage(L"file='close.png' source='0,20,20,40'");
    title->Add(close);
    title->Add(CreateSpacer(10, 0));
    root->Add(title);

    root->Add(CreateSpacer(0, 130));
    auto* caption = new ZHorizontalBox;
    caption->SetFixedHeight(30);
    uikit::CLabelUI* label = CreateLabelUI(L"", L"", 0, 0, 0xFFFFF8BB, 7);
    label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    caption->Add(label);
    root->Add(caption);
    root->Add(CreateSpacer(0, 50));

    auto* pages = new uikit::CTabLayoutUI;
    pages->SetName(L"CTabLayoutUI_Pages");
    pages->SetInset(uikit::MakeRect(1, 1, 1, 1));
    pages->SetBkColor(0xFFFFFFFF);
    struct Page {
        uikit::CControlUI* page;
        const wchar_t* name;
    } list[] = {
        {new ZPage1(context_.pages), L"ZPage1_卸载前提示页"},
        {new ZPage2(context_.pages), L"ZPage2_卸载设置页"},
        {new ZPage3(context_.pages), L"ZPage3_卸载进度页"},
    };
    for (const Page& p : list) {
        p.page->SetName(p.name);
        pages->Add(p.page);
    }
    pages->SelectItem(0, false);
    root->Add(pages);
    return root;
}

uikit::CTabLayoutUI* ZMainFrame::Pages() const
{
    uikit::CControlUI* pages = const_cast<uikit::CPaintManagerUI&>(m_PaintManager).FindControl(L"CTabLayoutUI_Pages");
    return pages ? static_cast<uikit::CTabLayoutUI*>(pages->GetInterface(L"TabLayout")) : nullptr;
}

void ZMainFrame::CreateShadow()
{
    KovraLib::CShadowWindow::Prepare(uikit::CPaintManagerUI::GetInstance());
    if (std::unique_ptr<Gdiplus::Bitmap> picture = uikit::CRenderEngine::LoadGdiplusBitmap(L"shadow_bk.png")) {
        shadow_.SetPicture(std::move(picture));
        shadow_.SetSize(27);
    }
    shadow_.SetPosition(0, 0);
    shadow_.AttachToOwner(m_hWnd);
}

void ZMainFrame::InitFrame()
{
    CreateShadow();
    SetIcon(kIconResource);
    SetupUtil::ReadUninstallEntry(context_.registry, context_.brand.GetProjectName(), entry_);
    // Only this brand's installation is removed here.
    if (!SetupUtil::IsOwnEntry(entry_, context_.brand)) {
        PostQuitMessage(0);
        return;
    }
    if (uikit::CControlUI* edit = m_PaintManager.FindControl(L"CEditUI_软件所在目录"))
        edit->SetText(entry_.InstallPath);
}

LRESULT ZMainFrame::OnFrameMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = false;
    if (uMsg == WM_KEYDOWN) {
        uikit::CTabLayoutUI* pages = Pages();
        if (pages && pages->GetCurSel() == 0) {
            if (wParam == 'Y')
                pages->SelectItem(1);
            else if (wParam == 'N')
                PostQuitMessage(0);
        }
        return 0;
    }
    if (uMsg == SetupUtil::UninstallProgressMsg || uMsg == SetupUtil::UninstallDoneMsg ||
        uMsg == SetupUtil::UninstallFailedMsg) {
        if (uikit::CControlUI* page = m_PaintManager.FindControl(L"ZPage3_卸载进度页"))
            static_cast<ZPage3*>(page)->OnUninstallMessage(uMsg, wParam, lParam);
        handled = true;
    }
    return 0;
}

void ZMainFrame::OnStartUninstall()
{
    if (uikit::CTabLayoutUI* pages = Pages())
        pages->SelectItem(2);
    bool clean = false;
    if (uikit::CControlUI* page = m_PaintManager.FindControl(L"ZPage2_卸载设置页")) {
        uikit::CControlUI* option = m_PaintManager.FindSubControlByName(page, L"COptionUI_清理用户数据");
        auto* asOption = option ? static_cast<uikit::COptionUI*>(option->GetInterface(L"Option")) : nullptr;
        clean = asOption && asOption->IsSelected();
    }
    SetupUtil::CloseRunningSuite(context_.brand);
    context_.pages.engine.StartUninstall(context_.brand.GetDisplayName(), clean, m_hWnd);
}

void ZMainFrame::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType != uikit::notify::kClick || !msg.pSender) {
        if (msg.sType != uikit::notify::kSelectChanged)
            WindowImplBase::Notify(msg);
        return;
    }
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"关闭" || name == L"CButtonUI_关闭" || name == L"CButtonUI_不卸载") {
        PostQuitMessage(0);
    } else if (name == L"CButtonUI_是的,卸载") {
        if (uikit::CTabLayoutUI* pages = Pages())
            pages->SelectItem(1);
    } else if (name == L"CButtonUI_开始卸载") {
        OnStartUninstall();
    }
}

}  // namespace Uninstaller
