// The system page in a real window, driven by real mouse and keyboard input: the
// administrator branch, the machine-wide Run value, the language list and choice, the
// tablet's section, the backups, ScreenTune, the brand's web pages, the notice switch and
// the hidden sequence.
#include "SystemPageFixture.h"

#include "settings/pages/SystemPageControls.h"
#include "settings/ui/ZEditUI.h"

#include "settings/core/KeySettings.h"
#include "settings/core/SystemPageRules.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/Language.h"
#include "common/Util.h"
#include "common/WinHandle.h"
#include "support/Input.h"
#include "support/TempDir.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <algorithm>

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring RunValue(const std::wstring& name)
{
    wchar_t value[1024] = {};
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return L"<none>";
    return value;
}

int IndexOfCode(syspage::LanguageCombo* combo, const std::wstring& code)
{
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemAt(i)->GetUserData() == code)
            return i;
    return -1;
}

}  // namespace

TEST_F(SystemPageTest, AdministratorRightsDecideTheButtonAndTheStartAtLogOnOption)
{
    for (bool admin : {true, false}) {
        fakes_.admin.admin = admin;
        auto host = OpenPage();
        ASSERT_TRUE(host);
        EXPECT_EQ(!admin, host->Find(L"ZSysSettingPage_CButtonUI_Admin")->IsVisible()) << admin;
        EXPECT_EQ(admin, host->Find(L"ZSysSettingPage_COptionUI_BootAutomatically")->IsEnabled()) << admin;
    }

    // Without the rights the button asks the main window for a relaunch.
    auto host = OpenPage();
    ASSERT_TRUE(host);
    Click(*host, L"ZSysSettingPage_CButtonUI_Admin");
    ASSERT_TRUE(bus_.WaitFor(L"RunAsAdmin"));
    EXPECT_EQ(Json::Value(1), bus_.Named(L"RunAsAdmin").back().param);
}

TEST_F(SystemPageTest, StartAtLogOnWritesAndDeletesTheMachineRunValue)
{
    const std::wstring name = UniqueName(L"NorvexTablet");
    SystemPageOptions options;
    options.programPath = L"C:\\Program Files\\Norvex\\" + name + L".exe";
    SetAutoStart(options.programPath, false);

    auto host = OpenPage(nullptr, options);
    ASSERT_TRUE(host);
    auto* option = host->Find<uikit::COptionUI>(L"ZSysSettingPage_COptionUI_BootAutomatically");
    EXPECT_FALSE(option->IsSelected());
    Click(*host, option);
    EXPECT_TRUE(option->IsSelected());
    // Quoted: the path holds blanks.
    EXPECT_EQ(L"\"" + options.programPath + L"\"", RunValue(name));
    Click(*host, option);
    EXPECT_FALSE(option->IsSelected());
    EXPECT_EQ(L"<none>", RunValue(name));

    // A Run value of this program shows as selected at the next start: quoted as the
    // installer and the page write it, and bare as earlier releases wrote it.
    const std::wstring forms[] = {L"\"" + options.programPath + L"\"", options.programPath};
    for (const std::wstring& value : forms) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, name.c_str(), REG_SZ, value.c_str(),
                                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
        host = OpenPage(nullptr, options);
        ASSERT_TRUE(host);
        EXPECT_TRUE(host->Find<uikit::COptionUI>(L"ZSysSettingPage_COptionUI_BootAutomatically")->IsSelected())
            << WideToUtf8(value);
    }
    SetAutoStart(options.programPath, false);
}

TEST_F(SystemPageTest, ChoosingALanguageStoresItForTheNextStart)
{
    SetLanguageSetting(kLangCN);
    LoadAppSettings();
    auto host = OpenPage();
    ASSERT_TRUE(host);
    syspage::LanguageCombo* combo = host->Page()->LanguageBox();
    ASSERT_EQ(15, combo->GetCount());
    EXPECT_EQ(IndexOfCode(combo, kLangCN), combo->GetCurSel());
    uikit::CControlUI* hint = host->Find(L"ZSysSettingPage_CLabelUI_RestartLanguage");

    // The list opens under the field (the window moves up when the screen has no room
    // below it); English is its fourth entry, clicked where the list shows it.
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT placed = {};
    GetWindowRect(host->GetHWND(), &placed);
    const LONG listBottom = placed.top + combo->GetPos().bottom + 502;
    if (listBottom > work.bottom) {
        SetWindowPos(host->GetHWND(), nullptr, placed.left, std::max(work.top, placed.top - (listBottom - work.bottom)),
                     0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PumpPending();
    }
    Click(*host, combo);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropBox() != nullptr; }, 5000));
    uikit::CContainerUI* dropBox = combo->GetDropBox();
    HWND list = dropBox->GetManager() ? dropBox->GetManager()->GetPaintWindow() : nullptr;
    ASSERT_NE(nullptr, list);
    const int english = IndexOfCode(combo, kLangEnglish);
    ASSERT_EQ(3, english);
    uikit::CControlUI* entry = combo->GetItemAt(english);
    dropBox->EnsureVisible(entry);
    PumpPending();
    MouseClick(list, SystemPageHost::Centre(entry));
    ASSERT_TRUE(WaitForWindowGone(list, 5000));
    PumpPending();
    EXPECT_EQ(english, combo->GetCurSel());
    EXPECT_EQ(L"重启程序后生效", hint->GetText());
    EXPECT_EQ("English", StoredSettings()["Language"].asString());
    EXPECT_EQ(kLangCN, GetCurrentLanguage());

    // Back to the language of the start: no restart needed.
    combo->SelectItem(IndexOfCode(combo, kLangCN));
    EXPECT_EQ(L"", hint->GetText());
    EXPECT_EQ("CN", StoredSettings()["Language"].asString());
}

TEST_F(SystemPageTest, TheTabletDecidesFirmwareTextScreenTuneAndLanguages)
{
    auto host = OpenPage();
    ASSERT_TRUE(host);
    Click(*host, L"ZSysSettingPage_COptionUI_DevInfo");
    syspage::LanguageCombo* combo = host->Page()->LanguageBox();
    const struct {
        const wchar_t* model;
        uint32_t capabilities;
        int languages;
        const wchar_t* selected;
        const wchar_t* language;  // the interface language afterwards
        bool screenTune;
        const wchar_t* firmware;
    } cases[] = {
        {L"NVX_ALL", DevCapMonitor | DevCapOSD, 15, L"CN", L"CN", true, L"ALL_1.0"},
        {L"NVX_TWO", DevCapMonitor, 2, L"CN", L"CN", false, L"TWO_1.0"},
        // One language only: the interface switches to it at once.
        {L"NVX_ONE", DevCapOSD, 1, L"English", L"English", false, L"ONE_1.0"},
        // A model the capability table does not know offers nothing.
        {L"NVX_NONE", 0, 0, nullptr, L"CN", false, L"NONE_1.0"},
    };
    for (const auto& c : cases) {
        SetCurrentLanguage(kLangCN);
        ConnectTablet(c.model, c.capabilities);
        EXPECT_EQ(c.languages, combo->GetCount()) << c.model;
        if (c.selected)
            EXPECT_EQ(IndexOfCode(combo, c.selected), combo->GetCurSel()) << c.model;
        EXPECT_EQ(c.language, GetCurrentLanguage()) << c.model;
        EXPECT_EQ(c.screenTune, host->Find(L"ZSysSettingPage_ZVerticalBox_OSD")->IsVisible()) << c.model;
        EXPECT_EQ(c.firmware, host->Find(L"ZSysSettingPage_CLabelUI_FirmwareVersion")->GetText()) << c.model;
    }
}

TEST_F(SystemPageTest, ExportWritesTheKeySettingsUnderTheFinalExtensionOnly)
{
    UserKeySettings()["NVX_ALL"]["EnableHKey"] = true;
    const std::wstring folder = dir_.File(L"a.json");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    auto host = OpenPage();
    ASSERT_TRUE(host);
    Click(*host, L"ZSysSettingPage_COptionUI_Backups");
    ASSERT_EQ(ZSysSettingPage::Section::Backups, host->Page()->CurrentSection());

    fakes_.files.answer = folder + L"\\cfg.json";
    Click(*host, L"ZSysSettingPage_CButtonUI_SaveConfig");
    ASSERT_EQ(std::vector<std::wstring>{L"导出成功"}, fakes_.messages.texts);
    Json::Value exported;
    ASSERT_TRUE(LoadJsonFile(folder + L"\\cfg.ek", exported, 1));
    EXPECT_TRUE(exported["NVX_ALL"]["EnableHKey"].asBool());
    EXPECT_EQ(std::vector<std::wstring>{L"cfg.ek"}, ListFolder(folder));
    EXPECT_FALSE(IsDirectory(dir_.File(L"a.ek")));

    // A folder that does not exist: the failure and the system's error code.
    fakes_.files.answer = dir_.File(L"missing\\cfg");
    Click(*host, L"ZSysSettingPage_CButtonUI_SaveConfig");
    ASSERT_EQ(2u, fakes_.messages.texts.size());
    const std::wstring failure = fakes_.messages.texts.back();
    EXPECT_EQ(0u, failure.find(L"导出失败  ")) << failure;
    EXPECT_GT(_wtoi(failure.c_str() + 6), 0) << failure;

    // Cancelled, or a blank name: nothing happens.
    fakes_.files.confirm = false;
    Click(*host, L"ZSysSettingPage_CButtonUI_SaveConfig");
    fakes_.files.confirm = true;
    fakes_.files.answer = L"   ";
    Click(*host, L"ZSysSettingPage_CButtonUI_SaveConfig");
    EXPECT_EQ(2u, fakes_.messages.texts.size());
}

TEST_F(SystemPageTest, ImportAnnouncesTheNewSettingsAndReportsAFailure)
{
    auto host = OpenPage();
    ASSERT_TRUE(host);
    Click(*host, L"ZSysSettingPage_COptionUI_Backups");

    const std::wstring good = dir_.File(L"in.ek");
    ASSERT_TRUE(WriteWholeFile(good, std::string("{\"NVX_ALL\":{\"EnableHKey\":false}}") + '\0'));
    fakes_.files.answer = good;
    Click(*host, L"ZSysSettingPage_CButtonUI_LoadConfig");
    ASSERT_TRUE(bus_.WaitFor(L"DevConfigChanged"));
    EXPECT_EQ(Json::Value(0), bus_.Named(L"DevConfigChanged").back().param);
    EXPECT_EQ(std::vector<std::wstring>{L"导入成功"}, fakes_.messages.texts);
    EXPECT_TRUE(UserKeySettings().isMember("NVX_ALL"));

    const std::wstring bad = dir_.File(L"bad.ek");
    ASSERT_TRUE(WriteWholeFile(bad, "not a settings file"));
    fakes_.files.answer = bad;
    Click(*host, L"ZSysSettingPage_CButtonUI_LoadConfig");
    ASSERT_EQ(2u, fakes_.messages.texts.size());
    EXPECT_EQ(0u, fakes_.messages.texts.back().find(L"导入失败  ")) << fakes_.messages.texts.back();
    PumpPending();
    EXPECT_EQ(1u, bus_.Count(L"DevConfigChanged"));
    EXPECT_TRUE(UserKeySettings().isMember("NVX_ALL"));
}

TEST_F(SystemPageTest, DefaultsComeFromTheProductArchive)
{
    auto host = OpenPage();
    ASSERT_TRUE(host);
    Click(*host, L"ZSysSettingPage_COptionUI_Backups");
    Click(*host, L"ZSysSettingPage_CButtonUI_DefaultConfig");
    EXPECT_EQ(std::vector<std::wstring>{L"恢复默认设置成功"}, fakes_.messages.texts);
    ASSERT_TRUE(bus_.WaitFor(L"DevConfigChanged"));
    ByteBuffer defaults;
    ASSERT_TRUE(ReadDataRsMember(GetDataRsPath(), kKeySettingsMemberName, defaults));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(defaults.data), defaults.size),
              ReadWholeFile(GetKeySettingsPath()));
}

TEST_F(SystemPageTest, ScreenTuneStartsOnlyWhenItIsBesideTheProgram)
{
    SystemPageOptions options;
    options.programFolder = dir_.Path();
    auto host = OpenPage(nullptr, options);
    ASSERT_TRUE(host);
    ConnectTablet(L"NVX_ALL", DevCapMonitor | DevCapOSD);
    Click(*host, L"ZSysSettingPage_COptionUI_DevInfo");

    Click(*host, L"ZSysSettingPage_CButtonUI_StartOSD");
    EXPECT_EQ(std::vector<std::wstring>{L"未找到显示器设置程序"}, fakes_.messages.texts);
    EXPECT_TRUE(fakes_.screenTune.started.empty());

    ASSERT_TRUE(CreateDirectoryW(dir_.File(L"ScreenTune").c_str(), nullptr));
    const std::wstring program = dir_.File(L"ScreenTune\\ScreenTune.exe");
    ASSERT_TRUE(WriteWholeFile(program, "MZ"));
    Click(*host, L"ZSysSettingPage_CButtonUI_StartOSD");
    ASSERT_EQ(1u, fakes_.screenTune.started.size()) << "started as the copy the program ends at its exit";
    EXPECT_EQ(program, fakes_.screenTune.started[0].first);
    EXPECT_EQ(SW_SHOWNORMAL, fakes_.screenTune.started[0].second);
    EXPECT_TRUE(fakes_.shell.opened.empty());
    EXPECT_EQ(1u, fakes_.messages.texts.size());
}

TEST_F(SystemPageTest, LicenceAndFeedbackOpenOnlyAsWebPages)
{
    Json::Value brand = GetBrandConfig();
    brand["ProblemFeedbackUrl"] = "file:///C:/Windows/system32/notepad.exe";
    SetBrandConfig(brand);
    auto host = OpenPage();
    ASSERT_TRUE(host);
    Click(*host, L"ZSysSettingPage_COptionUI_About");

    Click(*host, L"ZSysSettingPage_CButtonUI_Licence");
    ASSERT_EQ(1u, fakes_.shell.opened.size());
    EXPECT_EQ(L"https://www.norvex.example/licence", fakes_.shell.opened[0].first);
    EXPECT_EQ(SW_SHOWMAXIMIZED, fakes_.shell.opened[0].second);

    // The feedback address is no web page: not offered, and refused even when asked for.
    uikit::CControlUI* feedback = host->Find(L"ZSysSettingPage_CButtonUI_ProblemFeedback");
    ASSERT_NE(nullptr, feedback);
    EXPECT_FALSE(feedback->IsVisible());
    host->Manager().SendNotify(feedback, uikit::notify::kClick);
    EXPECT_EQ(1u, fakes_.shell.opened.size());
}

TEST_F(SystemPageTest, SwitchingNoticesOffClosesEveryNoticeProgram)
{
    MarkerWindowPeer topLevel, messageOnly;
    ASSERT_TRUE(topLevel.Start(GetAdWndProp(), kAdWndPropValue, true, dir_.File(L"top.txt")));
    ASSERT_TRUE(messageOnly.Start(GetAdWndProp(), kAdWndPropValue, false, dir_.File(L"msg.txt")));
    auto host = OpenPage();
    ASSERT_TRUE(host);
    auto* option = host->Find<uikit::COptionUI>(L"ZSysSettingPage_COptionUI_RecvMsg");
    ASSERT_TRUE(option->IsSelected());  // receiving is the default

    option->Selected(false);
    EXPECT_FALSE(StoredSettings()["RecvAdviseMsg"].asBool());
    for (MarkerWindowPeer* peer : {&topLevel, &messageOnly}) {
        const std::vector<CopyDataRecord> records = peer->Records();
        ASSERT_EQ(1u, records.size());
        Json::Value command;
        ASSERT_TRUE(Json::Reader().parse(records[0].bytes, command));
        EXPECT_EQ("close", command["cmd"].asString());
        EXPECT_EQ(0u, records[0].wParam);
        EXPECT_EQ(0u, records[0].dwData);
    }

    option->Selected(true);
    EXPECT_TRUE(StoredSettings()["RecvAdviseMsg"].asBool());
    EXPECT_FALSE(fakes_.notices.Prepared().Empty());
    EXPECT_EQ(1u, topLevel.Records().size());
}

TEST_F(SystemPageTest, TheNoticeSwitchStartsAndClosesTheRealNoticeProgram)
{
    Json::Value brand = GetBrandConfig();
    brand["AdUrl"] = "http://127.0.0.1:9/notice?";  // refused at once: no notice to show
    SetBrandConfig(brand);
    std::wstring noticeFolder;
    ASSERT_TRUE(GetTempDir(noticeFolder));
    noticeFolder += L"\\" + GetBrandName();

    ZAdHelperSwitch notices([](bool on) { SetRecvAdviseMsg(on); }, StartAdHelper);
    auto host = OpenPage(nullptr, SystemPageOptions(), &notices);
    ASSERT_TRUE(host);
    // The settings window's marker, which the notice program looks for to stay alive.
    const std::wstring settingsMarker = GetBrandName() + L"WndMark";
    ASSERT_TRUE(SetPropW(host->GetHWND(), settingsMarker.c_str(), reinterpret_cast<HANDLE>(1)));
    auto* option = host->Find<uikit::COptionUI>(L"ZSysSettingPage_COptionUI_RecvMsg");
    option->Selected(false);
    ASSERT_EQ(nullptr, FindWindowByProp(GetAdWndProp(), kAdWndPropValue));

    option->Selected(true);
    HWND notice = nullptr;
    ASSERT_TRUE(
        PumpUntil([&] { return (notice = FindWindowByProp(GetAdWndProp(), kAdWndPropValue)) != nullptr; }, 20000))
        << "PromoView did not start";
    DWORD pid = 0;
    GetWindowThreadProcessId(notice, &pid);
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid));
    ASSERT_TRUE(process.Get());
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameW(process.Get(), 0, image, &length));
    EXPECT_EQ(0, _wcsicmp(image, (GetModuleDir() + L"\\PromoView.exe").c_str())) << image;

    option->Selected(false);
    const bool ended = WaitForSingleObject(process.Get(), 20000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process.Get(), 1);
    EXPECT_TRUE(ended) << "the close command did not end PromoView";
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(process.Get(), &code) && code == 0) << code;
    EXPECT_FALSE(StoredSettings()["RecvAdviseMsg"].asBool());
    RemovePropW(host->GetHWND(), settingsMarker.c_str());
    RemoveTree(noticeFolder);
}

TEST_F(SystemPageTest, TheHiddenSequenceRevealsTheHiddenText)
{
    auto host = OpenPage();
    ASSERT_TRUE(host);
    Click(*host, L"ZSysSettingPage_COptionUI_About");
    uikit::CControlUI* hidden = host->Find(L"ZSysSettingPage_CLabelUI_HiddenMode");
    EXPECT_EQ(L"", hidden->GetText());

    KeyPress(VK_CONTROL);
    for (wchar_t c : std::wstring(L"EVIOL"))
        KeyPress(static_cast<WORD>(c));
    ASSERT_TRUE(PumpInput());
    EXPECT_EQ(L"", hidden->GetText());
    KeyPress('A');
    ASSERT_TRUE(PumpInput());
    EXPECT_EQ(HiddenModeText(), hidden->GetText());
}
