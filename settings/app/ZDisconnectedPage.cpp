#include "settings/app/ZDisconnectedPage.h"

#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/SkinImage.h"

#include "common/Language.h"
#include "common/Util.h"

namespace {

const wchar_t kDotName[] = L"COptionUI_Dot";
const wchar_t kBuiltInPicture[] = L"UI\\ad1.png";

uikit::CControlUI* Space()
{
    return new uikit::CControlUI;
}

}  // namespace

ZDisconnectedPage::ZDisconnectedPage(const std::wstring& programFolder, int topBarHeight)
    : programFolder_(programFolder)
{
    auto* column = new ZVerticalBox;

    auto* top = new ZHorizontalBox;
    top->SetBkColor(0xFF090909);
    top->SetFixedHeight(topBarHeight);
    top->AddFixedSpace(10);
    auto* logo = new uikit::CControlUI;
    logo->SetFixedWidth(164);
    logo->SetFixedHeight(17);
    logo->SetBkImage(SkinPicture(L"UI\\logo2.png"));
    logo->SetPadding(uikit::MakeRect(0, (topBarHeight - 17) / 2, 0, 0));
    top->Add(logo);
    top->Add(Space());
    column->Add(top);

    auto* pictures = new ZVerticalBox;
    pictures->SetName(L"AdPicControlUI");
    pictures->SetBkImage(SkinPicture(kBuiltInPicture));
    pictures->Add(Space());
    auto* dots = new ZHorizontalBox;
    dots->SetFixedHeight(10);
    dots->Add(Space());
    for (int i = 0; i < kPictureCount; ++i) {
        if (i > 0)
            dots->AddFixedSpace(10);
        uikit::COptionUI* dot =
            CreateOptionUI(kDotName + std::to_wstring(i), L"", 10, 10, L"Group_ZDisconnectedPage_Dots", 0xFF000000, 0);
        dot->SetBkImage(SkinPicture(L"UI\\dot_normal.png"));
        dot->SetSelectedImage(SkinPicture(L"UI\\dot_hot.png"));
        dot->SetTag(static_cast<UINT_PTR>(i));
        if (i == 0)
            dot->Selected(true, false);
        dots->Add(dot);
    }
    dots->Add(Space());
    pictures->Add(dots);
    auto* below = new uikit::CControlUI;
    below->SetFixedHeight(20);
    pictures->Add(below);
    column->Add(pictures);
    pictures_ = pictures;

    auto* bottom = new ZHorizontalBox;
    bottom->SetBkColor(0xFF090909);
    bottom->SetFixedHeight(48);
    bottom->Add(CreateLabelUI(L"CLabelUI_NoDevice", L"未检测到设备", 0, 0, 0xFFFF5400, 8));
    column->Add(bottom);

    Add(column);
}

ZDisconnectedPage::~ZDisconnectedPage()
{
    timer_.Stop();
}

void ZDisconnectedPage::DoInit()
{
    CContainerUI::DoInit();
    registration_.Follow(m_pManager);
    if (!timer_.IsRunning()) {
        timer_.handler = this;
        timer_.Start(kTickMs);
    }
}

std::wstring ZDisconnectedPage::AdPicture(int n) const
{
    std::wstring candidate;
    if (n >= 0 && n < kPictureCount)
        candidate = programFolder_ + L"\\AD\\" + std::to_wstring(n) + L".png";
    if (GetCurrentLanguage() == kLangCN)
        candidate = programFolder_ + L"\\AD\\0.png";
    if (candidate.empty() || !IsFile(candidate))
        return SkinPicture(kBuiltInPicture);
    return candidate;
}

void ZDisconnectedPage::ShowAd(int n)
{
    if (pictures_)
        pictures_->SetBkImage(AdPicture(n));
}

void ZDisconnectedPage::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType != uikit::notify::kSelectChanged || !msg.pSender)
        return;
    if (msg.pSender->GetName().compare(0, wcslen(kDotName), kDotName) != 0)
        return;
    auto* dot = static_cast<uikit::COptionUI*>(msg.pSender->GetInterface(L"Option"));
    if (dot && !dot->IsSelected())
        return;  // the dot that lost the selection
    dot_ = static_cast<int>(msg.pSender->GetTag());
    ShowAd(dot_);
}

void ZDisconnectedPage::OnTimer(UINT_PTR id, DWORD)
{
    if (id != timer_.id || !IsVisible())
        return;
    const int next = (dot_ + 1) % kPictureCount;
    auto* dot = static_cast<uikit::COptionUI*>(FindSubControl(kDotName + std::to_wstring(next)));
    if (dot)
        dot->Selected(true, true);
}
