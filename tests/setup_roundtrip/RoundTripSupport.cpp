#include "RoundTripSupport.h"

#include "SetupUiFixture.h"
#include "common/Util.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupShell.h"
#include "setup/common/WinTabPlacement.h"
#include "setup/install/InstallPages.h"
#include "support/Input.h"
#include "support/WindowCapture.h"
#include "support/Wait.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <regex>

namespace {

std::wstring ShellFolder(int csidl)
{
    wchar_t buffer[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    return buffer;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The frames as the programs lay them out here: same code, fonts, skin and language.
struct Layouts {
    Layouts()
    {
        std::wstring code = SetupUtil::SetupLanguage::CodeForUiLanguage(GetUserDefaultUILanguage(), L"CN");
        world = std::make_unique<SetupUiWorld>(code);
        installer = std::make_unique<Installer::ZMainFrame>(world->installPages);
        installerView = std::make_unique<OffscreenFrame>(*installer, 690, 418, kInstallSkin);
        uninstaller = std::make_unique<Uninstaller::ZMainFrame>(world->uninstallFrame);
        uninstallerView = std::make_unique<OffscreenFrame>(*uninstaller, 600, 400, kUninstallSkin);
    }
    std::unique_ptr<SetupUiWorld> world;
    std::unique_ptr<Installer::ZMainFrame> installer;
    std::unique_ptr<OffscreenFrame> installerView;
    std::unique_ptr<Uninstaller::ZMainFrame> uninstaller;
    std::unique_ptr<OffscreenFrame> uninstallerView;
};

Layouts& Frames()
{
    static Layouts layouts;
    return layouts;
}

std::wstring RegText(const RegValue& v)
{
    if (!v.found)
        return L"<missing>";
    if (v.type == REG_SZ)
        return L"sz:" + v.Text();
    if (v.type == REG_DWORD)
        return L"dword:" + std::to_wstring(v.Dword());
    return L"type" + std::to_wstring(v.type) + L":" + std::to_wstring(v.data.size()) + L" bytes";
}

}  // namespace

std::wstring BinFile(const std::wstring& name)
{
    return GetModuleDir() + L"\\" + name;
}

std::wstring DefaultInstallFolder()
{
    return ShellFolder(CSIDL_PROGRAM_FILES) + L"\\NorvexTablet";
}

std::wstring SystemFolder()
{
    return ShellFolder(CSIDL_SYSTEM);
}

std::wstring CommonProgramsFolder()
{
    return ShellFolder(CSIDL_COMMON_PROGRAMS);
}

std::wstring DesktopFolder()
{
    return ShellFolder(CSIDL_DESKTOP);
}

std::wstring TempFolder()
{
    std::wstring temp;
    GetTempDir(temp);
    return temp;
}

POINT InstallerPoint(int page, const std::wstring& control)
{
    Layouts& f = Frames();
    f.installer->Pages()->SelectItem(page, false);
    return f.installerView->Centre(control);
}

POINT UninstallerPoint(int page, const std::wstring& control)
{
    Layouts& f = Frames();
    static_cast<uikit::CTabLayoutUI*>(f.uninstallerView->Find(L"CTabLayoutUI_Pages"))->SelectItem(page, false);
    if (page == 2) {
        auto* progress = f.uninstallerView->Find<Uninstaller::ZPage3>(L"ZPage3_卸载进度页");
        progress->OnUninstallMessage(SetupUtil::UninstallDoneMsg, 0, 0);
    }
    return f.uninstallerView->Centre(control);
}

HWND WaitForProgramWindow(const wchar_t* className, DWORD timeoutMs)
{
    HWND window = WaitForWindow(className, nullptr, timeoutMs, true);
    if (!window || timeoutMs == 0)
        return window;
    // The program creates, sizes and centres its window before it runs it: wait until the
    // window is shown and has kept its place for a few looks.
    RECT last = {};
    int steady = 0;
    PumpUntil(
        [&] {
            RECT now = {};
            if (!IsWindow(window) || !IsWindowVisible(window) || !GetWindowRect(window, &now)) {
                steady = 0;
                return false;
            }
            steady = EqualRect(&now, &last) ? steady + 1 : 0;
            last = now;
            return steady >= 5;
        },
        timeoutMs);
    return IsWindow(window) ? window : nullptr;
}

void ClickAt(HWND window, POINT client, const std::function<bool()>& enough)
{
    // Two clicks at one place within the double-click time are a double click: the next
    // click (often at the same place on the next page) waits until that time has passed.
    static ULONGLONG lastClick = 0;
    const ULONGLONG quiet = lastClick + GetDoubleClickTime() + 100;
    PumpUntil([&] { return GetTickCount64() >= quiet; }, GetDoubleClickTime() + 200);
    SetForegroundWindow(window);
    // A move over the background first, so the window sees the pointer arrive at the control
    // even when the last click was at the same place on the page before.
    MouseMove(window, POINT{4, 4});
    MouseClick(window, client);
    lastClick = GetTickCount64();
    // The click is taken from the queue at once by the idle window; what it starts may then
    // keep the window's thread busy (the tip page closes the running copies): wait for the
    // thread to answer again, so that the next click meets the next page.
    const ULONGLONG taken = lastClick + GetDoubleClickTime() + 100;
    PumpUntil([&] { return GetTickCount64() >= taken; }, GetDoubleClickTime() + 200);
    // (Or until what the click was for has come: the thread may then be busy for long.)
    DWORD_PTR ignored = 0;
    if (!enough) {
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
        return;
    }
    PumpUntil([&] { return enough() || SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 200, &ignored) != 0; },
              60000);
}

MachineState CaptureMachineState(const std::wstring& folder)
{
    MachineState state;
    for (const FileItem& file : ListFiles(folder))
        state.files[Lower(file.path)] = file.bytes;
    for (const std::wstring& sub : ListFolders(folder))
        state.files[Lower(sub) + L"\\"] = std::string();

    const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NorvexTablet";
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstallKey.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumValueW(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            RegValue v = ReadValueInView(HKEY_LOCAL_MACHINE, uninstallKey, name, 0);
            if (std::wstring(name) == L"InstallDate") {
                state.installDateLooksRight =
                    v.type == REG_SZ &&
                    std::regex_match(WideToUtf8(v.Text()), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"));
                continue;
            }
            state.values[L"uninstall|" + std::wstring(name)] = RegText(v);
        }
    }
    state.values[L"run|NorvexTablet"] = RegText(
        ReadValueInView(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"NorvexTablet", 0));
    state.values[L"path|InstallPath"] =
        RegText(ReadValueInView(HKEY_LOCAL_MACHINE, L"Software\\NorvexTablet", L"InstallPath", 0));

    SetupUtil::ComApartment com(COINIT_APARTMENTTHREADED);
    const std::wstring menu = CommonProgramsFolder() + L"\\NorvexTablet";
    for (const std::wstring& link : {DesktopFolder() + L"\\NorvexTablet.lnk", menu + L"\\NorvexTablet.lnk",
                                     menu + L"\\Uninstall NorvexTablet.lnk"}) {
        std::wstring target;
        state.shortcuts[Lower(link)] = SetupUtil::ReadShellLink(link, target) ? Lower(target) : L"<missing>";
    }
    state.systemWinTab = ReadWholeFile(SystemFolder() + L"\\wintab32.dll");
    return state;
}

std::vector<std::string> RemoveInstallationByHand(const std::wstring& folder)
{
    // The tools an installation started may still be ending (they record before they end).
    // One whose installer was killed while it started may never end under Wine: it is ended.
    const std::wstring prefix = Lower(folder + L"\\");
    std::vector<std::string> stillRunning;
    for (const ProcessEntry& p : ListProcesses()) {
        std::wstring image = GetProcessImagePath(p.pid);
        wchar_t full[MAX_PATH * 2] = {};
        DWORD n = GetLongPathNameW(image.c_str(), full, MAX_PATH * 2);
        if (n > 0 && n < MAX_PATH * 2)
            image.assign(full, n);
        if (Lower(image).rfind(prefix, 0) != 0)
            continue;
        UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, p.pid));
        if (!process || WaitForSingleObject(process.Get(), 10000) == WAIT_OBJECT_0)
            continue;
        printf("ending %s (pid %lu), still running from the installation\n", WideToUtf8(image).c_str(),
               static_cast<unsigned long>(p.pid));
        TerminateProcess(process.Get(), 1);
        if (WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0)
            stillRunning.push_back("process " + std::to_string(p.pid) + " " + WideToUtf8(image));
    }
    SetupUtil::SetupPlaces places = SetupUtil::QuerySystemPlaces();
    SetupUtil::SystemFiles files;
    SetupUtil::RemoveWinTabLibraries(places, files, folder);
    RemoveTree(folder);
    DeleteKeyInView(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NorvexTablet", 0);
    DeleteKeyInView(HKEY_LOCAL_MACHINE, L"Software\\NorvexTablet", 0);
    RegistryKey run;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_ALL_ACCESS,
                      run.Put()) == ERROR_SUCCESS)
        RegDeleteValueW(run.Get(), L"NorvexTablet");
    DeleteFileW((DesktopFolder() + L"\\NorvexTablet.lnk").c_str());
    RemoveTree(CommonProgramsFolder() + L"\\NorvexTablet");

    std::vector<std::string> left = stillRunning;
    MachineState state = CaptureMachineState(folder);
    for (const auto& [path, bytes] : state.files)
        left.push_back("file " + WideToUtf8(path));
    for (const auto& [name, value] : state.values) {
        if (value != L"<missing>")
            left.push_back("value " + WideToUtf8(name));
    }
    for (const auto& [link, target] : state.shortcuts) {
        if (target != L"<missing>")
            left.push_back("shortcut " + WideToUtf8(link));
    }
    for (const std::wstring& place : {folder, CommonProgramsFolder() + L"\\NorvexTablet"}) {
        if (GetFileAttributesW(place.c_str()) != INVALID_FILE_ATTRIBUTES)
            left.push_back("folder " + WideToUtf8(place));
    }
    return left;
}

HWND WaitForMessageBox(DWORD pid, DWORD timeoutMs)
{
    struct Search {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    PumpUntil(
        [&] {
            EnumWindows(
                [](HWND w, LPARAM p) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(p);
                    wchar_t name[16] = {};
                    DWORD owner = 0;
                    GetWindowThreadProcessId(w, &owner);
                    if (owner == s->pid && GetClassNameW(w, name, 16) && wcscmp(name, L"#32770") == 0 &&
                        IsWindowVisible(w)) {
                        s->found = w;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

std::wstring MessageBoxText(HWND box)
{
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM p) -> BOOL {
            wchar_t buffer[2048] = {};
            // (another process's window: WM_GETTEXT crosses the process)
            SendMessageTimeoutW(child, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, 5000, nullptr);
            *reinterpret_cast<std::wstring*>(p) += std::wstring(buffer) + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

std::vector<std::string> Differences(const MachineState& expected, const MachineState& actual)
{
    std::vector<std::string> out;
    for (const auto& [path, bytes] : expected.files) {
        auto found = actual.files.find(path);
        if (found == actual.files.end())
            out.push_back("missing file " + WideToUtf8(path));
        else if (found->second != bytes)
            out.push_back("different file " + WideToUtf8(path));
    }
    for (const auto& [path, bytes] : actual.files) {
        if (!expected.files.count(path))
            out.push_back("extra file " + WideToUtf8(path));
    }
    for (const auto& [name, value] : expected.values) {
        auto found = actual.values.find(name);
        std::wstring got = found == actual.values.end() ? L"<absent>" : found->second;
        if (got != value)
            out.push_back("value " + WideToUtf8(name) + ": " + WideToUtf8(got) + " instead of " + WideToUtf8(value));
    }
    for (const auto& [link, target] : expected.shortcuts) {
        auto found = actual.shortcuts.find(link);
        if (found == actual.shortcuts.end() || found->second != target)
            out.push_back("shortcut " + WideToUtf8(link));
    }
    if (expected.systemWinTab != actual.systemWinTab)
        out.push_back("System32\\wintab32.dll");
    return out;
}

bool StartInstaller(PeerProcess& process, const std::wstring& installer, DWORD& error)
{
    // Wine may refuse a new process for a moment while the one killed just before is
    // still being torn down; such a refusal is retried a few times, with its reason kept.
    error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (process.Start(installer, L""))
            return true;
        error = GetLastError();
        PumpFor(200);
    }
    return false;
}

int InstallByWizard(const std::wstring& installer, const std::wstring& toolLog, size_t toolRecordsBefore)
{
    // On a step that does not come, the screen is kept beside the build's programs (the
    // prefix and its temporary folder go when the run ends).
    auto fail = [](const char* step) {
        RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        std::wstring folder = GetModuleDir() + L"\\setup-roundtrip-failures";
        CreateDirectoryW(folder.c_str(), nullptr);
        std::wstring picture = folder + L"\\wizard-" + std::to_wstring(GetTickCount64()) + L".png";
        SavePng(CaptureScreen(screen), picture);
        ADD_FAILURE() << "installation by the wizard: " << step << " (screen: " << WideToUtf8(picture) << ")";
        return -1;
    };
    PeerProcess process;
    DWORD startError = ERROR_SUCCESS;
    if (!StartInstaller(process, installer, startError)) {
        const std::string step = "the installer does not start (error " + std::to_string(startError) + ")";
        return fail(step.c_str());
    }
    HWND window = WaitForProgramWindow(L"ZMainFrame2");
    if (!window)
        return fail("no installer window");
    if (!BeginDefaultInstall(window, toolLog))
        return fail("the installation does not begin");
    // The driver step's two tools record once the worker is done (records of tools that an
    // earlier, ended installer started may still come in meanwhile).
    auto driverStepDone = [&] {
        std::vector<ToolRecord> records = ReadToolRecords(toolLog);
        bool batch = false, console = false;
        for (size_t i = toolRecordsBefore; i < records.size(); ++i) {
            batch = batch || records[i].args == L"/S /SE /SW";
            console = console || records[i].args == L"INSTALL vmulti.inf norvex\\tablethid";
        }
        return batch && console;
    };
    if (!PumpUntil(driverStepDone, 180000))
        return fail("the driver step does not come");
    if (!ClickUntilEnded(window, InstallerPoint(4, L"CButtonUI_InstallFinish"), process.Handle()))
        return fail("the finish button does not end the installer");
    DWORD code = 0;
    process.WaitExit(0, &code);
    return static_cast<int>(code);
}

bool BeginDefaultInstall(HWND window, const std::wstring& toolLog, const std::wstring& stepMarkers)
{
    const size_t recordsBefore = ReadToolRecords(toolLog).size();
    // The tip page's button, then the welcome page's install button, again should the
    // installation not begin (a click at the same place on the progress page hits nothing).
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t since = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // Begun: the previous installation's removal tools run, or the first payload file is
    // written anew.
    auto begun = [&] {
        if (ReadToolRecords(toolLog).size() > recordsBefore)
            return true;
        // (a first installation held right after its first step writes nothing and starts no tool)
        if (!stepMarkers.empty() && !ReadWholeFile(stepMarkers).empty())
            return true;
        for (const wchar_t* first : {L"\\AD\\0.png", L"\\data.rs"}) {
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (GetFileAttributesExW((DefaultInstallFolder() + first).c_str(), GetFileExInfoStandard, &data) &&
                ((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                 data.ftLastWriteTime.dwLowDateTime) >= since)
                return true;
        }
        return false;
    };
    ClickAt(window, InstallerPoint(0, L"ZPage1_CButtonUI_OK"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The installation may hold the window's thread soon after it has begun.
        ClickAt(window, InstallerPoint(1, L"ZPage_License_CButtonUI_OK"), begun);
        if (PumpUntil(begun, 20000))
            return true;
    }
    return false;
}

bool ClickUntilEnded(HWND window, POINT client, HANDLE process)
{
    for (int attempt = 0; attempt < 60; ++attempt) {
        if (IsWindow(window))
            ClickAt(window, client);
        if (WaitForSingleObject(process, 1000) == WAIT_OBJECT_0)
            return true;
    }
    return false;
}
