// The control tree of the system page.
#include "settings/pages/ZSysSettingPage.h"

#include "settings/pages/SystemPageControls.h"
#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/MultilineLabel.h"
#include "settings/ui/SkinImage.h"

#include "settings/core/WebAddress.h"

#include "common/BrandConfig.h"
#include "common/Language.h"
#include "common/Util.h"

#include <algorithm>

using namespace syspage;

namespace {

// Layout sizes shared by the builders below. The inset applies to all four sides of a section, and
// the group gap separates one titled group from the next.
const int kSectionInset = 30;
const int kGroupGap = 26;
const int kTitleHeight = 34;
const int kRowHeight = 43;
const int kCommonButtonWidth = 180;
const int kOsdButtonWidth = 150;
const int kBackupButtonWidth = 150;

// Gives each section the same margins. The box is not part of any tree yet; the caller has to add
// it.
ZVerticalBox* SectionBox(const std::wstring& name)
{
    auto* box = new ZVerticalBox;
    box->SetName(name);
    box->SetInset(uikit::MakeRect(kSectionInset, kSectionInset, kSectionInset, kSectionInset));
    return box;
}

// Only the height is fixed. Children lower than the row are centred in it, so texts and buttons of
// different heights line up.
ZHorizontalBox* Row(int height)
{
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(height);
    row->SetChildVAlign(DT_VCENTER);
    return row;
}

uikit::CLabelUI* Title(const std::wstring& text)
{
    return MakeText(std::wstring(), text, kTitleHeight, kInk, kFontTitle);
}

}  // namespace

// The size in the options wins when both sides are positive; otherwise the primary screen is
// measured. Being short on either side is enough for the low strip: 1366 x 768 gives 30 because
// 768 is below 836, while 1920 x 1080 gives 52, and so does exactly 1200 x 836.
int ZSysSettingPage::StripHeight() const
{
    SIZE screen = options_.screen;
    if (screen.cx <= 0 || screen.cy <= 0)
        screen = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return screen.cx < 1200 || screen.cy < 836 ? 30 : 52;
}

// The builders called here also set the member pointers through which the rest of the page works.
// Many of those are used without a null test, so a control dropped from the tree needs its uses
// removed as well.
void ZSysSettingPage::BuildLayout()
{
    SetBkColor(0xFFFFFFFF);
    auto* column = new ZVerticalBox;
    column->Add(BuildStrip());
    column->Add(new ZHLine(0xFFD5D5D5, 0, 0));
    sections_ = new uikit::CTabLayoutUI;
    sections_->SetName(L"ZSysSettingPage_CTabLayoutUI_Sections");
    // Added in the order of the Section enum, whose values SelectSection uses as tab indexes.
    sections_->Add(BuildCommon());
    sections_->Add(BuildBackups());
    sections_->Add(BuildThisDevice());
    sections_->Add(BuildAbout());
    column->Add(sections_);
    Add(column);
}

uikit::CControlUI* ZSysSettingPage::BuildStrip()
{
    const int height = StripHeight();
    auto* strip = new ZHorizontalBox;
    strip->SetName(L"ZSysSettingPage_Strip");
    strip->SetFixedHeight(height);
    strip->SetBkColor(0xFFF8F8F8);
    strip->AddFixedSpace(20);
    // Notify compares these names literally to choose the section, so a name changed here must be
    // changed there too.
    const struct {
        const wchar_t* name;
        const wchar_t* text;
    } entries[] = {
        {L"ZSysSettingPage_COptionUI_Common", L"通用"},
        {L"ZSysSettingPage_COptionUI_Backups", L"备份"},
        {L"ZSysSettingPage_COptionUI_DevInfo", L"该设备"},
        {L"ZSysSettingPage_COptionUI_About", L"关于"},
    };
    for (const auto& entry : entries) {
        // The shared group makes the four options exclude one another.
        uikit::COptionUI* option = CreateOptionUI(entry.name, entry.text, 150, height, group_, kStripText, kFontStrip);
        option->SetSelectedTextColor(kStripText);
        option->SetHotTextColor(kStripText);
        option->SetPushedTextColor(kStripText);
        // Measured on the option's own text, not on entry.text, so the width fits what is really
        // displayed.
        const int textWidth = TextWidth(m_pManager, kFontStrip, option->GetText());
        // A text 100 wide keeps the minimum of 150, and one 180 wide gets 200.
        option->SetFixedWidth(std::max(textWidth + 20, 150));
        // The underline runs from 50 to this position: to 100 for a text 100 wide, to 130 for one
        // 180 wide. The minimum of 150 keeps its end to the right of its start.
        const int lineEnd = std::max(textWidth, 150) - 50;
        // The line fills the lowest three units of the strip, from 49 to 52 at height 52. The %s
        // is left in for SkinImage to fill with the picture file.
        option->SetSelectedImage(SkinImage(L"file='%s' dest='50," + std::to_wstring(height - 3) + L"," +
                                               std::to_wstring(lineEnd) + L"," + std::to_wstring(height) + L"'",
                                           L"UI\\slectedLine.png"));
        strip->Add(option);
    }
    return strip;
}

uikit::CControlUI* ZSysSettingPage::BuildCommon()
{
    ZVerticalBox* section = SectionBox(L"ZSysSettingPage_Section_Common");
    section->Add(Title(L"语言"));
    ZHorizontalBox* row = Row(kRowHeight);
    language_ = new LanguageCombo;
    row->Add(language_);
    row->AddFixedSpace(20);
    // Empty until OnLanguageChosen finds a choice that differs from the stored language.
    restartHint_ =
        MakeText(L"ZSysSettingPage_CLabelUI_RestartLanguage", std::wstring(), kRowHeight, kAccent, kFontText);
    row->Add(restartHint_);
    section->Add(row);

    section->Add(MakeSpace(0, kGroupGap));
    section->Add(Title(L"启动项"));
    // Built without a state; DoInit sets the selection and whether the option can be used.
    autoStart_ = MakeCheckOption(L"ZSysSettingPage_COptionUI_BootAutomatically", L"开机自动运行", 300, 32);
    section->Add(autoStart_);
    receiveNotices_ = MakeCheckOption(L"ZSysSettingPage_COptionUI_RecvMsg", L"接收推送消息", 300, 32);
    // Hidden but still built, because DoInit sets its state through the pointer and Notify
    // compares senders with it.
    receiveNotices_->SetVisible(false);
    section->Add(receiveNotices_);

    section->Add(MakeSpace(0, kGroupGap));
    section->Add(Title(L"打开驱动界面"));
    row = Row(kRowHeight);
    hotKeyEdit_ = MakeHotKeyEdit();
    row->Add(hotKeyEdit_);
    row->AddFixedSpace(20);
    row->Add(new PageButton(L"ZSysSettingPage_CButtonUI_SetDefaultHotKey", L"重置为默认值", kCommonButtonWidth));
    // A space without a size takes the rest of the row, which keeps the field and the button at
    // the left.
    row->Add(MakeSpace(0, 0));
    section->Add(row);
    // Keeps its height of 28 while empty, so the controls below do not move when a conflict fills
    // it.
    hotKeyHint_ = MakeText(L"ZSysSettingPage_CLabelUI_HotKeyHint", std::wstring(), 28, kHint, kFontSmall);
    hotKeyHint_->SetTextPadding(uikit::MakeRect(4, 0, 0, 0));
    section->Add(hotKeyHint_);

    // Smaller than the other gaps, 16 instead of 26, as the usually empty hint line above already
    // adds distance.
    section->Add(MakeSpace(0, kGroupGap - 10));
    row = Row(40);
    // DoInit hides this button when the user already has administrator rights.
    adminButton_ = new PageButton(L"ZSysSettingPage_CButtonUI_Admin", L"管理员权限", kCommonButtonWidth);
    row->Add(adminButton_);
    row->Add(MakeSpace(0, 0));
    section->Add(row);
    section->Add(MakeSpace(0, 0));
    return section;
}

uikit::CControlUI* ZSysSettingPage::BuildBackups()
{
    ZVerticalBox* section = SectionBox(L"ZSysSettingPage_Section_Backups");
    section->Add(Title(L"备份"));
    section->Add(MakeText(std::wstring(), L"备份包含该设备的所有设置。您可以在本机或其他电脑随时恢复这些设置。", 30,
                          kSecondary, kFontText));
    section->Add(MakeSpace(0, 20));
    ZHorizontalBox* row = Row(40);
    // No pointers are kept to these three buttons; their names are the only link to the click
    // handling in Notify.
    row->Add(new PageButton(L"ZSysSettingPage_CButtonUI_SaveConfig", L"导出配置", kBackupButtonWidth));
    row->AddFixedSpace(20);
    row->Add(new PageButton(L"ZSysSettingPage_CButtonUI_LoadConfig", L"导入配置", kBackupButtonWidth));
    row->AddFixedSpace(20);
    row->Add(new PageButton(L"ZSysSettingPage_CButtonUI_DefaultConfig", L"默认配置", kBackupButtonWidth));
    row->Add(MakeSpace(0, 0));
    section->Add(row);
    section->Add(MakeSpace(0, 0));
    return section;
}

uikit::CControlUI* ZSysSettingPage::BuildThisDevice()
{
    ZVerticalBox* section = SectionBox(L"ZSysSettingPage_Section_DevInfo");
    section->Add(Title(L"固件版本"));
    // Stays empty until a device connects and OnDeviceConnected writes its version.
    firmware_ = MakeText(L"ZSysSettingPage_CLabelUI_FirmwareVersion", std::wstring(), 30, kSecondary, kFontText);
    section->Add(firmware_);
    auto* osd = new ZVerticalBox;
    osd->SetName(L"ZSysSettingPage_ZVerticalBox_OSD");
    // The row takes 40 of the 91, and the empty text above it, which has no height of its own,
    // takes the other 51 and so pushes the button down.
    osd->SetFixedHeight(91);
    osd->Add(MakeText(std::wstring(), std::wstring(), 0, kInk, kFontText));
    ZHorizontalBox* row = Row(40);
    row->Add(new PageButton(L"ZSysSettingPage_CButtonUI_StartOSD", L"OSD设置", kOsdButtonWidth));
    row->Add(MakeSpace(0, 0));
    osd->Add(row);
    // Shown by OnDeviceConnected only for a device that has both the monitor and the OSD
    // capability.
    osd->SetVisible(false);
    osdBox_ = osd;
    section->Add(osd);
    section->Add(MakeSpace(0, 0));
    return section;
}

uikit::CControlUI* ZSysSettingPage::BuildAbout()
{
    ZVerticalBox* section = SectionBox(L"ZSysSettingPage_Section_About");
    section->Add(MakeText(std::wstring(), GetProjectName(), 40, kInk, kFontProduct));
    // Read from the file named in the options, which the constructor sets to the running module's
    // path if the caller left it empty.
    const std::wstring version = GetFileVersionString(options_.programPath, false);
    section->Add(MakeText(L"ZSysSettingPage_CLabelUI_Version", Translate(L"版本号") + L":v" + version, 30, kSecondary,
                          kFontText));
    section->Add(MakeText(std::wstring(), GetCompanyName(), 30, kSecondary, kFontText));

    ZHorizontalBox* row = Row(40);
    auto* check = new PageButton(L"ZSysSettingPage_CButtonUI_CheckUpdata", L"检查更新", kOsdButtonWidth);
    // Not displayed, though Notify still has a branch for its click.
    check->SetVisible(false);
    row->Add(check);
    row->Add(MakeText(L"ZSysSettingPage_CLabelUI_NoNewVersion", std::wstring(), 40, kSecondary, kFontText));
    section->Add(row);

    // The brand's licence and feedback pages, offered when they are web pages.
    const std::wstring licence = GetLicenceUrl();
    const std::wstring feedback = GetProblemFeedbackUrl();
    // With neither address usable, the gap and the whole row are left out.
    if (IsWebPageAddress(licence) || IsWebPageAddress(feedback)) {
        section->Add(MakeSpace(0, 10));
        row = Row(40);
        auto* licenceButton = new PageButton(L"ZSysSettingPage_CButtonUI_Licence", L"许可协议", kOsdButtonWidth);
        licenceButton->SetVisible(IsWebPageAddress(licence));
        row->Add(licenceButton);
        // The gap belongs to the licence button: with only a feedback page it shrinks to 0, so the
        // feedback button starts at the left edge.
        row->AddFixedSpace(IsWebPageAddress(licence) ? 20 : 0);
        auto* feedbackButton =
            new PageButton(L"ZSysSettingPage_CButtonUI_ProblemFeedback", L"问题反馈", kOsdButtonWidth);
        feedbackButton->SetVisible(IsWebPageAddress(feedback));
        row->Add(feedbackButton);
        row->Add(MakeSpace(0, 0));
        section->Add(row);
    }

    section->Add(MakeSpace(0, 10));
    hiddenText_ = MakeText(L"ZSysSettingPage_CLabelUI_HiddenMode", std::wstring(), 30, kSecondary, kFontText);
    section->Add(hiddenText_);
    // Takes the free height, so the declaration sits at the bottom of the section.
    section->Add(MakeSpace(0, 0));
    auto* declaration = CreateMultilineLabelUI(std::wstring(), GetDeclaration(), 0, 60, kHint, kFontSmall);
    declaration->SetTextStyle(DT_LEFT | DT_BOTTOM | DT_WORDBREAK);
    section->Add(declaration);
    return section;
}
