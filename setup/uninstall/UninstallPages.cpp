/*
 * Builds the control trees of the three pages in their constructors and turns the engine's
 * messages into what the last page shows. The first two pages are layout plus a button sizing step
 * that runs at init. ZPage3 also registers with the paint manager to receive clicks, and
 * OnUninstallMessage moves it from the progress view to the result view. Controls are found again
 * by name, so a name given in a constructor has to match the one looked up later. The finish
 * button appears only with an end message, and its click deletes what is left of the folder and
 * ends the message loop.
 */
#include "setup/uninstall/UninstallPages.h"

#include "setup/common/DiskObject.h"
#include "setup/common/SetupLanguage.h"
#include "setup/common/ui/SetupControls.h"
#include "setup/uninstall/UninstallObj.h"

#include <algorithm>

using namespace SetupUI;

namespace Uninstaller {
namespace {

// The three states are bands of one picture, each 50 wide and 25 high; the source numbers read as
// left, top, right, bottom, so the pushed band runs from row 50 to row 75.
const wchar_t* const kButtonNormal = L"file='btn_bkg_3.png' source='0,0,50,25' corner='10,10,10,10'";
const wchar_t* const kButtonHot = L"file='btn_bkg_3.png' source='0,25,50,50' corner='10,10,10,10'";
const wchar_t* const kButtonPushed = L"file='btn_bkg_3.png' source='0,50,50,75' corner='10,10,10,10'";

ZVerticalBox* Content(uikit::CContainerUI* page)
{
    auto* content = new ZVerticalBox;
    page->Add(content);
    return content;
}

// The button's width from its text: text + 40, within the limits.
void FitToText(uikit::CButtonUI* button, int minWidth, int maxWidth)
{
    uikit::CPaintManagerUI* manager = button->GetManager();
    // A maxWidth of 0 means no upper limit. With limits 160 and 250, a text 90 wide gives 130 and
    // is raised to 160, while a text 230 wide gives 270 and is cut to 250.
    int width = TextWidth(manager, button->GetText(), button->GetFont()) + 40;
    button->SetMinWidth(minWidth);
    if (maxWidth > 0)
        button->SetMaxWidth(maxWidth);
    button->SetFixedWidth(std::max(minWidth, maxWidth > 0 ? std::min(width, maxWidth) : width));
}

}  // namespace

// ---- ZPage1: the question ----------------------------------------------------------------------

ZPage1::ZPage1(PageContext& context)
{
    const SetupUtil::SetupLanguage& lang = context.language;
    ZVerticalBox* content = Content(this);
    content->Add(CreateSpacer(0, 20));
    content->Add(CreateLabelUI(L"", lang.Translate(L"您确定要卸载吗?"), 0, 30, 0xFF000000, 6));
    content->Add(CreateSpacer(0, 30));

    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(50);
    row->Add(CreateSpacer());
    uikit::CButtonUI* confirm =
        CreateButtonUI(L"CButtonUI_是的,卸载", lang.Translate(L"残忍卸载"), 0, 50, 0xFF888888, 0);
    confirm->SetNormalImage(L"file='cancleBtn.png' source='0,0,160,50'");
    confirm->SetHotImage(L"file='cancleBtn.png' source='0,50,160,100'");
    // Measuring the text goes through the button's manager, so the width is fitted when the button
    // is initialised and not in this constructor. The pointer is captured by value because the
    // local variable is gone by then.
    confirm->OnInit += [confirm](uikit::CControlUI&) {
        FitToText(confirm, 160, 250);
        return true;
    };
    row->Add(confirm);
    row->Add(CreateSpacer(30, 0));
    uikit::CButtonUI* cancel = CreateButtonUI(L"CButtonUI_不卸载", lang.Translate(L"取消卸载"), 0, 50, 0xFFFFFFFF, 0);
    cancel->SetNormalImage(kButtonNormal);
    cancel->SetHotImage(kButtonHot);
    cancel->SetPushedImage(kButtonHot);
    cancel->OnInit += [cancel](uikit::CControlUI&) {
        FitToText(cancel, 160, 250);
        return true;
    };
    row->Add(cancel);
    row->Add(CreateSpacer());
    content->Add(row);
}

// ---- ZPage2: the folder -------------------------------------------------------------------------

ZPage2::ZPage2(PageContext& context)
{
    const SetupUtil::SetupLanguage& lang = context.language;
    ZVerticalBox* content = Content(this);

    auto* place = new ZVerticalBox;
    place->SetFixedHeight(100);
    place->SetInset(uikit::MakeRect(55, 0, 55, 0));
    uikit::CLabelUI* label = CreateLabelUI(L"", lang.Translate(L"软件位置"), 0, 30, 0xFF000000, 0);
    label->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    place->Add(label);
    auto* edit = new uikit::CEditUI;
    edit->SetName(L"CEditUI_软件所在目录");
    edit->SetFixedHeight(25);
    edit->SetFont(0);
    // The edit is for display: it is both read-only and disabled, and it starts without text, so
    // its name is the way to fill it.
    edit->SetReadOnly(true);
    edit->SetEnabled(false);
    edit->SetBorderSize(1);
    edit->SetPadding(uikit::MakeRect(1, 1, 1, 1));
    edit->SetBorderColor(0xFFAAAAAA);
    place->Add(edit);
    place->Add(CreateSpacer(0, 5));
    content->Add(place);

    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(40);
    row->Add(CreateSpacer());
    uikit::CButtonUI* start =
        CreateButtonUI(L"CButtonUI_开始卸载", lang.Translate(L"开始卸载"), 120, 40, 0xFFFFFFFF, 2);
    start->SetNormalImage(kButtonNormal);
    start->SetHotImage(kButtonHot);
    start->SetPushedImage(kButtonPushed);
    start->OnInit += [start](uikit::CControlUI&) {
        // With 0 as the maximum, a long translation widens the button as far as it needs; 120 is
        // just the lower bound.
        FitToText(start, 120, 0);
        return true;
    };
    row->Add(start);
    row->Add(CreateSpacer());
    content->Add(row);
}

// ---- ZPage3: progress and finish --------------------------------------------------------------------

ZPage3::ZPage3(PageContext& context) : context_(context)
{
    const SetupUtil::SetupLanguage& lang = context.language;
    ZVerticalBox* content = Content(this);

    auto* progress = new ZVerticalBox;
    progress->SetFixedHeight(150);
    progress->SetInset(uikit::MakeRect(55, 0, 55, 0));
    progress->Add(CreateSpacer(0, 10));
    progress->Add(CreateLabelUI(L"CLabelUI_UninstallStatus", lang.Translate(L"正在卸载"), 0, 20, 0xFF000000, 0));
    progress->Add(CreateSpacer(0, 30));
    progress->Add(CreateLabelUI(L"CLabelUI_UninstallProgress", lang.Translate(L"卸载进度"), 0, 20, 0xFF000000, 0));
    progress->Add(CreateSpacer(0, 10));
    auto* barRow = new ZHorizontalBox;
    barRow->SetFixedHeight(5);
    auto* bar = new ZInstallProgressUI;
    bar->SetName(L"ZInstallProgressUI_UninstallProgressBar");
    bar->SetBkImage(L"pgbk.png");
    bar->Fill()->SetBkImage(L"pgfog.png");
    bar->Point()->SetFixedWidth(5);
    bar->Point()->SetBkImage(L"point.png");
    barRow->Add(bar);
    progress->Add(barRow);
    content->Add(progress);

    // The finish box floats instead of being stacked below the progress box, and has the same
    // height of 150, so the result can take the place of the progress. Its label and button start
    // hidden, and OnUninstallMessage shows them.
    auto* finish = new ZVerticalBox;
    finish->SetFloat(true);
    finish->SetFixedXY(uikit::MakeSize(0, 0));
    finish->SetFixedWidth(600);
    finish->SetFixedHeight(150);
    finish->Add(CreateSpacer(0, 30));
    uikit::CLabelUI* done =
        CreateLabelUI(L"CLabelUI_UninstallFinish", lang.Translate(L"卸载完毕"), 0, 40, 0xFF000000, 6);
    done->SetVisible(false);
    finish->Add(done);
    finish->Add(CreateSpacer(0, 20));
    uikit::CButtonUI* ok =
        CreateButtonUI(L"CButtonUI_FinishUninstall", lang.Translate(L"确定"), 120, 40, 0xFFFFFFFF, 0);
    ok->SetVisible(false);
    ok->SetNormalImage(kButtonNormal);
    ok->SetHotImage(kButtonHot);
    ok->SetPushedImage(kButtonPushed);
    // Centres the button in the 600 wide box: (600 - 120) / 2 leaves 240 on its left. The padding
    // has to change along with either width.
    ok->SetPadding(uikit::MakeRect((600 - 120) / 2, 0, 0, 0));
    finish->Add(ok);
    content->Add(finish);
}

// Undoes the registration made in DoInit, so the manager does not keep a pointer to a destroyed
// page. A page that never got a manager has nothing to undo.
ZPage3::~ZPage3()
{
    if (m_pManager)
        m_pManager->RemoveNotifier(this);
}

// The constructor runs before the page has a manager, so registering for notifications waits until
// here.
void ZPage3::DoInit()
{
    if (m_pManager)
        m_pManager->AddNotifier(this);
}

void ZPage3::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType == uikit::notify::kClick && msg.pSender && msg.pSender->GetName() == L"CButtonUI_FinishUninstall")
        FinishUninstall();
}

// Handles one engine message. Every control is reached through the manager, so messages that come
// before the page has one are dropped.
void ZPage3::OnUninstallMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!m_pManager)
        return;
    if (uMsg == SetupUtil::UninstallProgressMsg) {
        const LPARAM total = lParam;
        // The total divides twice below, once for the bar and once for the percentage, so a total
        // of zero must not get past this point.
        if (total <= 0)
            return;
        const WPARAM done = wParam;
        auto* bar =
            static_cast<ZInstallProgressUI*>(m_pManager->FindControl(L"ZInstallProgressUI_UninstallProgressBar"));
        auto* label = static_cast<uikit::CLabelUI*>(m_pManager->FindControl(L"CLabelUI_UninstallProgress"));
        if (!bar || !label)
            return;
        // The bar and the text use the same ratio: 50 files of 200 give 112.5, so a fill 112 wide,
        // and 25 in the text. A full 450 is capped at 443.
        float share = static_cast<float>(done) / static_cast<float>(total) * 450.0f;
        bar->Fill()->SetFixedWidth(std::min(static_cast<int>(share), 443));
        std::wstring text = context_.language.Translate(L"已完成(@)了，请稍等一下下哦^_^");
        // Only the first '@' is replaced by the percentage. A translation without one is shown
        // unchanged, because replacing at npos would throw. The product with 100 is taken in 64
        // bits so that it cannot overflow where WPARAM has 32.
        size_t at = text.find(L'@');
        if (at != std::wstring::npos)
            text.replace(
                at, 1,
                std::to_wstring(static_cast<unsigned long long>(done) * 100 / static_cast<unsigned long long>(total)));
        label->SetText(text);
        label->SetTextColor(0xFF666666);
    } else if (uMsg == SetupUtil::UninstallDoneMsg || uMsg == SetupUtil::UninstallFailedMsg) {
        for (const wchar_t* hide : {L"CLabelUI_UninstallProgress", L"ZInstallProgressUI_UninstallProgressBar"}) {
            if (uikit::CControlUI* c = m_pManager->FindControl(hide))
                c->SetVisible(false);
        }
        // The finish label says how it ended; when nothing was removed, the status line
        // above it says why.
        const wchar_t* finish = L"卸载完毕";
        // Stays null when the removal ran, which hides the status line further down; a refusal
        // sets it and the line then shows the reason.
        const wchar_t* why = nullptr;
        if (uMsg == SetupUtil::UninstallFailedMsg) {
            finish = L"卸载失败";
            why = static_cast<SetupUtil::UninstallRefusal>(wParam) == SetupUtil::UninstallRefusal::NotThisInstallation
                      ? L"未找到本程序的安装，未删除任何内容。"
                      : L"安装位置无效，未删除任何内容。";
        } else {
            switch (static_cast<SetupUtil::UninstallEnd>(wParam)) {
            case SetupUtil::UninstallEnd::Complete: break;
            case SetupUtil::UninstallEnd::RestartToComplete: finish = L"请重新启动电脑以完成卸载"; break;
            case SetupUtil::UninstallEnd::WinTabNotPutBack: finish = L"卸载失败"; break;
            }
        }
        if (auto* status = static_cast<uikit::CLabelUI*>(m_pManager->FindControl(L"CLabelUI_UninstallStatus"))) {
            status->SetVisible(why != nullptr);
            if (why) {
                status->SetText(context_.language.Translate(why));
                status->SetTextColor(0xFF666666);
            }
        }
        if (uikit::CControlUI* c = m_pManager->FindControl(L"CLabelUI_UninstallFinish")) {
            c->SetText(context_.language.Translate(finish));
            c->SetVisible(true);
        }
        if (uikit::CControlUI* button = m_pManager->FindControl(L"CButtonUI_FinishUninstall")) {
            button->SetVisible(true);
            button->SetFocus();
        }
    }
}

// Runs on the click of a button that is hidden until the end message, so the engine's folder
// values are read after the worker has reported. After a refusal the folder is empty, nothing is
// deleted, and the program just ends.
void ZPage3::FinishUninstall()
{
    std::wstring folder = context_.engine.GetInstallDir();
    if (!folder.empty()) {
        const std::wstring kept = context_.engine.KeptUntilRestart();
        if (kept.empty()) {
            CDiskObject disk;
            disk.DeleteFolderAndContents(folder);
        } else {
            // The kept sub-folder is passed over, so the folder around it stays as well. No
            // progress is wanted any more, hence the null notify.
            SetupUtil::DeleteFolderTree(folder, nullptr, kept);
        }
    }
    // Posts to the calling thread's queue, so this has to run on the thread that owns the message
    // loop. It is reached whether or not the deletion succeeded.
    PostQuitMessage(0);
}

}  // namespace Uninstaller
