/*
 * Runs the behaviour of the system page: control notifications, bus events and window messages
 * come in and end in a stored setting, a changed control or a call to one of the services given to
 * the constructor. DoInit builds the control tree first, since what follows writes to the controls
 * that BuildLayout creates. Stored, default and typed hot keys all go through ApplyHotKey. A typed
 * one waits in captured_ while a posted message carries the news from the keyboard hook to
 * MessageHandler, and the hook runs only between gaining and losing the focus of the hot-key
 * field.
 */
#include "settings/pages/ZSysSettingPage.h"

#include "settings/pages/SystemPageControls.h"
#include "settings/ui/ZEditUI.h"

#include "settings/core/AppSettings.h"
#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/HotKeyRules.h"
#include "settings/core/KeySettings.h"
#include "settings/core/LanguageControls.h"
#include "settings/core/PageController.h"
#include "settings/core/SystemPageRules.h"
#include "settings/core/WebAddress.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/Language.h"
#include "common/LogFile.h"
#include "common/Util.h"

using namespace syspage;

namespace {

// Kept as source text and passed through Translate at each use, because OnDeviceConnected can
// switch the language while the page is open.
const wchar_t kHotKeyConflict[] = L"热键冲突，请重新设定";
// The hint under the field after a conflict: the combination that stays the hot key.
const wchar_t kHotKeyKept[] = L"仍使用原热键：";
const wchar_t kScreenTuneMissing[] = L"未找到显示器设置程序";

// The keys typed in the settings window, kept for the life of the process.
HiddenModeKeys& HiddenKeys()
{
    // Static to the function and not a member of the page, so the state of the sequence outlives a
    // page that is destroyed and made again.
    static HiddenModeKeys keys;
    return keys;
}

// A folder of that name counts as missing, and so does a path whose attributes cannot be read.
bool IsFileOnDisk(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// mask & (mask - 1) clears the lowest set bit, so nothing is left when there was just one: 4 & 3
// is 0, while 6 & 5 is 4. Zero has to be ruled out first, because 0 & 0xFFFFFFFF is 0 as well.
bool HasOneBit(uint32_t mask)
{
    return mask != 0 && (mask & (mask - 1)) == 0;
}

}  // namespace

ZSysSettingPage::ZSysSettingPage(SystemPageServices services, SystemPageOptions options)
    : services_(std::move(services)), options_(std::move(options))
{
    if (options_.programPath.empty())
        options_.programPath = GetModulePath();
    if (options_.programFolder.empty())
        options_.programFolder = GetModuleDir();
    // The object's address makes the group name differ between pages alive at the same time, so
    // the strip options of one page do not exclude those of another.
    group_ = L"ZSysSettingPage:" + std::to_wstring(reinterpret_cast<uintptr_t>(this));
    // The same string gives the same number throughout the Windows session. A failure gives 0,
    // which MessageHandler has to tell apart from a real message.
    captureMessage_ = RegisterWindowMessageW(L"NorvexHotKeyCapture");
}

ZSysSettingPage::~ZSysSettingPage()
{
    // The hook goes first because it calls back into this object; it must be gone before the
    // members that its handler uses.
    capture_.Stop();
    hotKey_.reset();
    registration_.Leave();
}

HWND ZSysSettingPage::Window() const
{
    // Null until the page belongs to a paint manager, so a caller that needs a real window has to
    // test the result.
    return m_pManager ? m_pManager->GetPaintWindow() : nullptr;
}

// ---- start -----------------------------------------------------------------------------------------

void ZSysSettingPage::DoInit()
{
    CContainerUI::DoInit();
    // A second run would add a second column of controls. Without a manager built_ stays false, so
    // a later call can still build the page.
    if (built_ || !m_pManager)
        return;
    built_ = true;
    BuildLayout();
    registration_.Follow(m_pManager);

    if (auto* common = static_cast<uikit::COptionUI*>(m_pManager->FindControl(L"ZSysSettingPage_COptionUI_Common")))
        common->Selected(true, false);
    SelectSection(Section::Common);

    InitHotKey();

    // The log-on option can be changed only with administrator rights; the button that asks for
    // them shows in just the opposite case.
    const bool admin = services_.admin.IsUserAdmin();
    // The options are set from what is in force now. A selection notification raised here would
    // make Notify write the same settings straight back.
    autoStart_->Selected(IsAutoStartSet(options_.programPath), false);
    autoStart_->SetEnabled(admin);
    receiveNotices_->Selected(GetRecvAdviseMsg(), false);
    adminButton_->SetVisible(!admin);

    // All bits set, as no model has narrowed the list yet; OnDeviceConnected refills it with the
    // mask of the connected model.
    FillLanguages(0xFFFFFFFFu);
}

void ZSysSettingPage::InitHotKey()
{
    // Must exist before ApplyHotKey runs, which without it reports None and shows the conflict
    // text.
    hotKey_ = std::make_unique<ShowHotKeyRegistration>(services_.hotKeys, Window());
    ShowHotKey stored;
    // With nothing stored the default is tried, and ApplyHotKey stores it once it is registered,
    // so the next start finds it in the settings.
    ApplyHotKey(GetShowHotKey(stored) ? stored : DefaultShowHotKey());
}

// ---- notifications -------------------------------------------------------------------------------

void ZSysSettingPage::Notify(uikit::TNotifyUI& msg)
{
    if (!msg.pSender)
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (msg.sType == uikit::notify::kSelectChanged) {
        // A sender that is not an option gives null here and then counts as not selected.
        auto* option = static_cast<uikit::COptionUI*>(msg.pSender->GetInterface(L"Option"));
        const bool selected = option && option->IsSelected();
        // The strip reacts only to the option that became selected, whereas the two check options
        // further down need both states, on and off.
        if (name == L"ZSysSettingPage_COptionUI_Common" && selected)
            SelectSection(Section::Common);
        else if (name == L"ZSysSettingPage_COptionUI_Backups" && selected)
            SelectSection(Section::Backups);
        else if (name == L"ZSysSettingPage_COptionUI_DevInfo" && selected)
            SelectSection(Section::ThisDevice);
        else if (name == L"ZSysSettingPage_COptionUI_About" && selected)
            SelectSection(Section::About);
        else if (msg.pSender == autoStart_)
            OnAutoStartChanged(selected);
        else if (msg.pSender == receiveNotices_)
            services_.notices.ApplyRecvAdviseMsg(selected);
        return;
    }
    if (msg.sType == uikit::notify::kItemSelect) {
        if (msg.pSender == language_)
            OnLanguageChosen();
        return;
    }
    if (msg.pSender == hotKeyEdit_) {
        if (msg.sType == uikit::notify::kSetFocus)
            StartCapture();
        else if (msg.sType == uikit::notify::kKillFocus)
            capture_.Stop();
        return;
    }
    if (msg.sType != uikit::notify::kClick)
        return;
    if (name == L"ZSysSettingPage_CButtonUI_SaveConfig")
        OnExport();
    else if (name == L"ZSysSettingPage_CButtonUI_LoadConfig")
        OnImport();
    else if (name == L"ZSysSettingPage_CButtonUI_DefaultConfig")
        OnRestoreDefaults();
    else if (name == L"ZSysSettingPage_CButtonUI_SetDefaultHotKey")
        ApplyHotKey(DefaultShowHotKey());
    else if (name == L"ZSysSettingPage_CButtonUI_CheckUpdata") {
        if (services_.requestUpdateCheck)
            services_.requestUpdateCheck(static_cast<int32_t>(reinterpret_cast<intptr_t>(this)), std::wstring());
    } else if (name == L"ZSysSettingPage_CButtonUI_StartOSD")
        StartScreenTune();
    else if (name == L"ZSysSettingPage_CButtonUI_Admin")
        PostCmdMsg(BusEvent::kRunAsAdmin, Json::Value(1));
    else if (name == L"ZSysSettingPage_CButtonUI_Licence")
        OpenWebPage(GetLicenceUrl());
    else if (name == L"ZSysSettingPage_CButtonUI_ProblemFeedback")
        OpenWebPage(GetProblemFeedbackUrl());
}

// The enum value is the tab index, so the order of Section and the order in which BuildLayout adds
// the sections must stay the same: ThisDevice is 2, the third one added.
void ZSysSettingPage::SelectSection(Section section)
{
    if (sections_)
        sections_->SelectItem(static_cast<int>(section));
}

ZSysSettingPage::Section ZSysSettingPage::CurrentSection() const
{
    return static_cast<Section>(sections_ ? sections_->GetCurSel() : 0);
}

// The event's argument is ignored; OnDeviceConnected reads the current device record itself.
void ZSysSettingPage::OnCmdMsg(std::wstring name, Json::Value*)
{
    if (name == BusEvent::kDevConnected)
        OnDeviceConnected();
}

// ---- the window's messages -------------------------------------------------------------------------

LRESULT ZSysSettingPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // If registering the message failed, captureMessage_ is 0, the same as WM_NULL; without the
    // second test a stray WM_NULL would be handled as a capture message.
    if (uMsg == captureMessage_ && captureMessage_ != 0) {
        OnCaptureMessage(wParam);
        bHandled = true;
        return 0;
    }
    // From here on messages are only watched: bHandled is left as it came, so the window's other
    // handling still sees them.
    bool fieldLost = false;
    switch (uMsg) {
    case WM_KEYDOWN:
        if (HiddenKeys().KeyDown(static_cast<UINT>(wParam)) && hiddenText_)
            hiddenText_->SetText_NoHook(HiddenModeText());
        break;
    // The state is in the low word alone; the high word tells whether the window is minimized and
    // would spoil a comparison of the whole wParam.
    case WM_ACTIVATE: fieldLost = LOWORD(wParam) == WA_INACTIVE; break;
    // These three carry the new state in wParam, where zero means that another program is in
    // front, the window is hidden or it is disabled.
    case WM_ACTIVATEAPP:
    case WM_SHOWWINDOW:
    case WM_ENABLE: fieldLost = !wParam; break;
    case WM_SETFOCUS:  // the window took the keyboard back from the field's edit window
    case WM_CLOSE: fieldLost = true; break;
    // The hot key is bound to this window, so it is released while the handle is still valid and
    // not left to the page's destructor.
    case WM_DESTROY:
        capture_.Stop();
        if (hotKey_)
            hotKey_->Release();
        break;
    default: break;
    }
    // The hook is removed at once, but the change of focus is posted, so that it happens after the
    // window has dealt with the present message.
    if (fieldLost && capture_.IsRunning()) {
        capture_.Stop();
        PostCapture(CaptureMessage::End);
    }
    return 0;
}

// ---- the hot key ------------------------------------------------------------------------------------

HotKeyOutcome ZSysSettingPage::ApplyHotKey(const ShowHotKey& hotKey)
{
    // The combination is shown before it is tried; both refused outcomes below replace it with the
    // conflict text.
    hotKeyEdit_->SetText(HotKeyText(hotKey));
    hotKeyEdit_->SetSel(-1, -1);
    const HotKeyOutcome outcome = hotKey_ ? hotKey_->Apply(hotKey) : HotKeyOutcome::None;
    switch (outcome) {
    // Only a registered combination is stored, so a refused one does not come back at the next
    // start.
    case HotKeyOutcome::Registered:
        SetShowHotKey(hotKey);
        hotKeyHint_->SetText(std::wstring());
        break;
    case HotKeyOutcome::KeptPrevious: {
        ShowHotKey kept;
        hotKey_->Held(kept);
        hotKeyEdit_->SetText(Translate(kHotKeyConflict));
        hotKeyHint_->SetText(Translate(kHotKeyKept) + HotKeyText(kept));
        break;
    }
    // Also the outcome when there is no registration object, hence hotKey_ is not touched here.
    case HotKeyOutcome::None:
        hotKeyEdit_->SetText(Translate(kHotKeyConflict));
        hotKeyHint_->SetText(std::wstring());
        break;
    }
    return outcome;
}

void ZSysSettingPage::StartCapture()
{
    // Starts from a clean state: a modifier released after the last hook was removed would
    // otherwise still count as held. Clearing the flag makes an Apply message left in the queue do
    // nothing.
    held_ = CaptureModifierState();
    capturedPending_ = false;
    capture_.Start(*this);
}

void ZSysSettingPage::PostCapture(CaptureMessage kind)
{
    if (HWND window = Window())
        PostMessageW(window, captureMessage_, static_cast<WPARAM>(kind), 0);
}

void ZSysSettingPage::OnCaptureMessage(WPARAM kind)
{
    if (kind == static_cast<WPARAM>(CaptureMessage::Apply)) {
        // Two combinations typed before the queue is read post two messages. The first applies
        // captured_, which already holds the later one, and the second finds the flag cleared and
        // returns.
        if (!capturedPending_)
            return;
        capturedPending_ = false;
        ApplyHotKey(captured_);
        return;
    }
    // The field lost the keyboard: the capture ends, and the field gives up the focus too,
    // so that the next click on it starts a capture again.
    capture_.Stop();
    // The manager's focus is cleared only if it still names the field while the keyboard is
    // elsewhere. A field without an edit window counts as having lost the keyboard.
    const HWND field = hotKeyEdit_ ? hotKeyEdit_->GetNativeEditHWND() : nullptr;
    if (m_pManager && m_pManager->GetFocus() == hotKeyEdit_ && (!field || GetFocus() != field))
        m_pManager->SetFocus(nullptr);
}

bool ZSysSettingPage::OnCaptureKeyEvent(UINT message, DWORD vk)
{
    const HWND window = Window();
    const HWND field = hotKeyEdit_ ? hotKeyEdit_->GetNativeEditHWND() : nullptr;
    // A low-level hook also sees keys meant for other programs, and GetFocus knows only the
    // calling thread's focus, so the foreground window is compared too.
    const bool focused = window && field && GetForegroundWindow() == window && GetFocus() == field;
    if (!focused) {
        // The field has lost the keyboard in a way no message told: the capture ends as
        // soon as this key has gone on.
        PostCapture(CaptureMessage::End);
        // Not swallowed, so the key still reaches the window it was typed for.
        return false;
    }
    const HotKeyCaptureStep step = StepHotKeyCapture(true, message, vk, held_);
    // Registering and storing happen outside the hook, which must return at once.
    if (step.apply) {
        captured_ = step.combination;
        capturedPending_ = true;
        PostCapture(CaptureMessage::Apply);
    }
    return step.swallow;
}

// ---- the language -------------------------------------------------------------------------------------

void ZSysSettingPage::FillLanguages(uint32_t mask)
{
    std::vector<LanguageEntry> list;
    FillLanguageList(mask, list);
    language_->RemoveAll();
    for (const LanguageEntry& entry : list)
        language_->AddLanguage(entry.displayName, entry.code);
    const std::wstring current = GetCurrentLanguage();
    // A current language that is not in the list falls back to the first entry, and an empty list
    // to -1, no selection. With three entries and the second one current, chosen ends as 1.
    int chosen = list.empty() ? -1 : 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (_wcsicmp(list[i].code.c_str(), current.c_str()) == 0) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    // Cleared first, so that the next call is a real change even when the index is the same as
    // before the refill.
    language_->SelectItem(-1, false, false);
    language_->SelectItem(chosen, false, false);
}

void ZSysSettingPage::OnLanguageChosen()
{
    uikit::CControlUI* element = language_->GetItemAt(language_->GetCurSel());
    if (!element)
        return;
    const std::wstring code = element->GetUserData();
    // Compared before SetLanguageSetting overwrites the stored code; the other way round the two
    // would be equal and the hint would stay empty.
    restartHint_->SetText(code == GetLanguageSetting() ? std::wstring() : std::wstring(L"重启程序后生效"));
    SetLanguageSetting(code);
}

// ---- the tablet -------------------------------------------------------------------------------------------

void ZSysSettingPage::OnDeviceConnected()
{
    const DeviceRecord device = GetCurrentDevice();
    firmware_->SetText(FirmwareText(device));
    osdBox_->SetVisible(device.HasCapability(DevCapMonitor) && device.HasCapability(DevCapOSD));
    const uint32_t mask = static_cast<uint32_t>(GetModelLangs(device.deviceType));
    // A mask with a single language, such as 4, switches to it; 6 or 0 leaves the language alone.
    // The switch comes before the refill because FillLanguages selects what GetCurrentLanguage
    // returns.
    if (HasOneBit(mask))
        SwitchLanguage(mask);
    FillLanguages(mask);
}

void ZSysSettingPage::StartScreenTune()
{
    const std::wstring path = options_.programFolder + L"\\ScreenTune\\ScreenTune.exe";
    // A missing program is both logged and told to the user, whereas a failed start further down
    // is only logged.
    if (!IsFileOnDisk(path)) {
        g_LogFile.WriteLine(L"ScreenTune not found:" + path);
        Tell(Translate(kScreenTuneMissing));
        return;
    }
    if (!services_.screenTune.Start(path, SW_SHOWNORMAL))
        g_LogFile.WriteLine(L"ScreenTune start fail:" + path);
}

// ---- start at log-on, backups, web pages --------------------------------------------------------------------

void ZSysSettingPage::OnAutoStartChanged(bool on)
{
    if (!SetAutoStart(options_.programPath, on))
        g_LogFile.WriteLine(L"SetAutoStart fail:" + std::to_wstring(GetLastError()));
}

void ZSysSettingPage::OnExport()
{
    std::wstring chosen;
    if (!services_.files.ChooseExportPath(Window(), chosen))
        return;
    const std::wstring path = ExportPathFor(chosen);
    if (path.empty())
        return;
    if (ExportKeySettings(path)) {
        Tell(Translate(L"导出成功"));
        return;
    }
    // Read before Translate and Tell, since calls made there could replace the thread's last
    // error.
    const DWORD error = GetLastError();
    Tell(Translate(L"导出失败") + L"  " + std::to_wstring(error));
}

void ZSysSettingPage::OnImport()
{
    std::wstring chosen;
    if (!services_.files.ChooseImportPath(Window(), chosen))
        return;
    const std::wstring path = TrimWhiteSpace(chosen);
    if (path.empty())
        return;
    if (::ImportConfig(path)) {
        // Posted only after a successful import, so a failed one announces no change of
        // configuration.
        PostCmdMsg(BusEvent::kDevConfigChanged, Json::Value(0));
        Tell(Translate(L"导入成功"));
        return;
    }
    const DWORD error = GetLastError();
    Tell(Translate(L"导入失败") + L"  " + std::to_wstring(error));
}

void ZSysSettingPage::OnRestoreDefaults()
{
    if (RestoreDefaultConfig()) {
        PostCmdMsg(BusEvent::kDevConfigChanged, Json::Value(0));
        Tell(Translate(L"恢复默认设置成功"));
        return;
    }
    const DWORD error = GetLastError();
    Tell(Translate(L"恢复默认设置失败  ") + std::to_wstring(error));
}

void ZSysSettingPage::OpenWebPage(const std::wstring& url)
{
    // The shell would open programs and documents as readily as pages, so only an address that
    // passes this test reaches it. BuildAbout uses the same test to decide which buttons to show.
    if (!IsWebPageAddress(url)) {
        g_LogFile.WriteLine(L"Not a web page, not opened:" + url);
        return;
    }
    services_.shell.Open(url, SW_SHOWMAXIMIZED);
}

void ZSysSettingPage::Tell(const std::wstring& text)
{
    services_.messages.ShowMessage(Window(), text);
}
