// Autostart value, processes and elevation, the single-instance mutex, window markers,
// WM_COPYDATA JSON, the command-line JSON encoder, the low-level hook holder and the
// notification-area icon record.
#include "common/Util.h"

#include "common/Handles.h"
#include "common/NamedMutex.h"
#include "common/LogFile.h"

#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <vector>

// ---- autostart (machine-wide Run value) --------------------------------------------

static const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

static std::wstring AutoStartValueName(const std::wstring& programPath)
{
    std::wstring name = GetFileNameOfPath(programPath);
    for (size_t pos = name.find(L".exe"); pos != std::wstring::npos; pos = name.find(L".exe"))
        name.erase(pos, 4);
    return name;
}

bool SetAutoStart(const std::wstring& programPath, bool on)
{
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, key.Put()) != ERROR_SUCCESS)
        return false;
    std::wstring name = AutoStartValueName(programPath);
    LONG result;
    if (on) {
        // Quoted: with a blank in the path Windows would otherwise try the shorter names
        // first ("C:\Program.exe").
        const std::wstring command = L"\"" + programPath + L"\"";
        result = RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        result = RegDeleteValueW(key.Get(), name.c_str());
    }
    return result == ERROR_SUCCESS;
}

bool IsAutoStartSet(const std::wstring& programPath)
{
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return false;
    std::wstring name = AutoStartValueName(programPath);
    // 260 characters are read; one more stays zero so that a value without its own
    // terminator still ends inside the buffer.
    wchar_t value[MAX_PATH + 1] = {};
    DWORD type = 0;
    DWORD bytes = MAX_PATH * sizeof(wchar_t);
    LONG result = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    if (result != ERROR_SUCCESS)
        return false;
    // Written quoted (by the installer and by SetAutoStart), or bare by earlier releases.
    return programPath == value || L"\"" + programPath + L"\"" == value;
}

// ---- processes and elevation -------------------------------------------------------------

std::vector<ProcessEntry> ListProcesses()
{
    std::vector<ProcessEntry> list;
    UniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap)
        return list;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snap.Get(), &entry); more; more = Process32NextW(snap.Get(), &entry)) {
        ProcessEntry e;
        e.pid = entry.th32ProcessID;
        e.exeName.assign(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
        list.push_back(e);
    }
    return list;
}

void KillProcessesByName(const std::wstring& exeName)
{
    DWORD self = GetCurrentProcessId();
    for (const ProcessEntry& e : ListProcesses()) {
        if (e.pid == self || _wcsicmp(e.exeName.c_str(), exeName.c_str()) != 0)
            continue;
        UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, e.pid));
        if (!process)
            continue;
        TerminateProcess(process.Get(), 1981);
    }
}

static DWORD WindowsMajorVersion()
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info))
        return 6;
    return info.dwMajorVersion;
}

std::wstring GetProcessImagePath(DWORD pid)
{
    UniqueHandle owner(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!owner)
        return std::wstring();
    const HANDLE process = owner.Get();
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD major = WindowsMajorVersion();
    if (major < 5) {
        GetModuleFileNameExW(process, nullptr, buf, MAX_PATH);
    } else if (major == 5) {
        GetProcessImageFileNameW(process, buf, MAX_PATH);
    } else {
        DWORD size = MAX_PATH;
        if (!QueryFullProcessImageNameW(process, 0, buf, &size))
            buf[0] = L'\0';
    }
    return std::wstring(buf, wcsnlen(buf, MAX_PATH));
}

bool StartProcess(const std::wstring& application, const std::wstring& commandLine)
{
    std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), commandLine.empty() ? nullptr : cmd.data(),
                        nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    UniqueHandle process(pi.hProcess);
    UniqueHandle thread(pi.hThread);
    return true;
}

bool ShellExecuteRunAs(const std::wstring& file, const std::wstring& parameters, int showCommand)
{
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    sei.lpVerb = L"runas";
    sei.lpFile = file.c_str();
    sei.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    sei.nShow = showCommand;
    if (ShellExecuteExW(&sei))
        return true;
    DWORD error = GetLastError();
    // Only a refused prompt or a missing file count as failure.
    return !(error == ERROR_CANCELLED || error == ERROR_FILE_NOT_FOUND);
}

bool IsUserAdmin()
{
    bool isAdmin = false;
    if (!ImpersonateSelf(SecurityImpersonation))
        return false;
    UniqueHandle token;
    PSID adminSid = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    do {
        if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.Put()))
            break;
        SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
        if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                      0, 0, &adminSid))
            break;
        const DWORD accessRead = 1, accessWrite = 2;
        DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(adminSid) - sizeof(DWORD);
        acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
        sd = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
        if (!acl || !sd)
            break;
        if (!InitializeSecurityDescriptor(sd, SECURITY_DESCRIPTOR_REVISION) ||
            !InitializeAcl(acl, aclSize, ACL_REVISION2) ||
            !AddAccessAllowedAce(acl, ACL_REVISION2, accessRead | accessWrite, adminSid) ||
            !SetSecurityDescriptorDacl(sd, TRUE, acl, FALSE))
            break;
        SetSecurityDescriptorGroup(sd, adminSid, FALSE);
        SetSecurityDescriptorOwner(sd, adminSid, FALSE);
        if (!IsValidSecurityDescriptor(sd))
            break;
        GENERIC_MAPPING mapping = {accessRead, accessWrite, 0, accessRead | accessWrite};
        PRIVILEGE_SET privileges = {};
        DWORD privilegesSize = sizeof(privileges);
        DWORD granted = 0;
        BOOL status = FALSE;
        if (!AccessCheck(sd, token.Get(), accessRead, &mapping, &privileges, &privilegesSize, &granted, &status))
            break;
        isAdmin = status != FALSE;
    } while (false);
    RevertToSelf();
    if (acl)
        LocalFree(acl);
    if (sd)
        LocalFree(sd);
    if (adminSid)
        FreeSid(adminSid);
    return isAdmin;
}

// ---- single-instance mutex -------------------------------------------------------------

namespace {
// The process-wide instance lock; released and closed at exit if still held.
NamedMutex g_instanceMutex;
}  // namespace

void ReleaseSingleInstanceMutex()
{
    g_instanceMutex.GiveUpOwnership();
}

bool RetakeSingleInstanceMutex()
{
    return g_instanceMutex.Retake();
}

void CloseSingleInstanceMutex()
{
    g_instanceMutex.Release();
}

bool CreateSingleInstanceMutex(const std::wstring& name, bool takeOwnership)
{
    return g_instanceMutex.CreateOrTakeOver(name, takeOwnership);
}

// ---- windows and messages -----------------------------------------------------------------

static bool HasMarker(HWND window, const std::wstring& propertyName, INT_PTR value)
{
    return reinterpret_cast<INT_PTR>(GetPropW(window, propertyName.c_str())) == value;
}

// The message-only windows, listed by stepping from one to the next. Other programs make
// and destroy such windows all the time, and a step from a window that has left the list
// meanwhile finds nothing, just as a step from the last one does (a window being destroyed
// may even still answer as a window). So a step that finds nothing is checked from the
// window before: if that one still leads to it, it is the last; otherwise the walk goes on
// from whatever follows now (the windows that stay keep their order), or further back.
// The walk thus ends only at the true end and hides no window behind one that went. Every
// window found is listed once, in walk order.
std::vector<HWND> ListMessageOnlyWindows()
{
    constexpr int kMaxSteps = 1 << 16;  // against a walk that windows moving in the order keep going
    std::vector<HWND> windows;
    std::vector<HWND> path;  // the windows stepped on, the way back
    for (int step = 0; step < kMaxSteps; ++step) {
        HWND at = path.empty() ? nullptr : path.back();
        HWND next = FindWindowExW(HWND_MESSAGE, at, nullptr, nullptr);
        if (!next && at) {
            HWND before = path.size() > 1 ? path[path.size() - 2] : nullptr;
            HWND again = FindWindowExW(HWND_MESSAGE, before, nullptr, nullptr);
            if (again == at)
                break;  // still in the list, and the last
            path.pop_back();
            if (!again)
                continue;  // the one before went too, or is the last now: ask from further back
            next = again;
        }
        if (!next)
            break;
        if (std::find(windows.begin(), windows.end(), next) == windows.end())
            windows.push_back(next);
        path.push_back(next);
    }
    return windows;
}

static BOOL CALLBACK AddTopLevelWindow(HWND w, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
    return TRUE;
}

// The top-level windows, in one listing the system takes at once.
static std::vector<HWND> ListTopLevelWindows()
{
    std::vector<HWND> windows;
    EnumWindows(AddTopLevelWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FindWindowByProp(const std::wstring& propertyName, INT_PTR value)
{
    for (HWND w : ListMessageOnlyWindows()) {
        if (HasMarker(w, propertyName, value))
            return w;
    }
    for (HWND w : ListTopLevelWindows()) {
        if (HasMarker(w, propertyName, value))
            return w;
    }
    return nullptr;
}

bool SendJsonToWindow(HWND window, ULONG_PTR code, const Json::Value& json, DWORD timeoutMs)
{
    std::string text;
    try {
        text = Json::StyledWriter().write(json);
    } catch (...) {
        return false;
    }
    // Exactly the text's bytes: no terminating NUL travels.
    std::vector<char> buffer(text.begin(), text.end());
    COPYDATASTRUCT cds = {};
    cds.dwData = code;
    cds.cbData = static_cast<DWORD>(buffer.size());
    cds.lpData = buffer.empty() ? nullptr : buffer.data();
    if (timeoutMs == INFINITE) {
        SendMessageW(window, WM_COPYDATA, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&cds));
        return true;
    }
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_COPYDATA, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&cds),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs, &result) != 0;
}

void SendJsonToWindowsWithProp(const std::wstring& propertyName, INT_PTR value, ULONG_PTR code, const Json::Value& json,
                               DWORD timeoutMs)
{
    std::vector<HWND> targets;
    for (HWND w : ListTopLevelWindows()) {
        if (HasMarker(w, propertyName, value))
            targets.push_back(w);
    }
    for (HWND w : ListMessageOnlyWindows()) {
        if (HasMarker(w, propertyName, value))
            targets.push_back(w);
    }
    for (HWND w : targets)
        SendJsonToWindow(w, code, json, timeoutMs);
}

std::wstring EncodeCommandLineJson(const std::string& jsonText)
{
    std::wstring text = Utf8ToWide(jsonText);
    std::wstring out = L"Json=";
    for (wchar_t c : text) {
        if (c == L'"')
            out += L"\\@";
        else
            out += c;
    }
    out += L"JsonEnd";
    return out;
}

// ---- low-level input hook ------------------------------------------------------------------

bool Hook_Start(ZLowLevelHook& holder, HOOKPROC hookProcedure)
{
    if (holder.hook)
        return true;
    holder.hook =
        SetWindowsHookExW(holder.mouse ? WH_MOUSE_LL : WH_KEYBOARD_LL, hookProcedure, GetModuleHandleW(nullptr), 0);
    if (!holder.hook) {
        g_LogFile.WriteLine(L"Hook_Start fail:" + std::to_wstring(GetLastError()));
        return false;
    }
    return true;
}

void ZLowLevelHook::Stop()
{
    if (!hook)
        return;
    if (UnhookWindowsHookEx(hook))
        hook = nullptr;
    else
        g_LogFile.WriteLineA("UnhookWindowsHookEx fail");
}

// ---- notification-area icon -----------------------------------------------------------------

NOTIFYICONDATAW& TrayIconRecord()
{
    static NOTIFYICONDATAW record = {};
    return record;
}

void RemoveTrayIcon()
{
    NOTIFYICONDATAW& record = TrayIconRecord();
    Shell_NotifyIconW(NIM_DELETE, &record);
    ZeroMemory(&record, sizeof(record));
}

void SetTrayTip(const std::wstring& text)
{
    NOTIFYICONDATAW& record = TrayIconRecord();
    const size_t capacity = sizeof(record.szTip) / sizeof(record.szTip[0]);
    size_t n = wcsnlen(text.c_str(), text.size());
    if (n > capacity - 1)
        n = capacity - 1;
    wmemcpy(record.szTip, text.c_str(), n);
    record.szTip[n] = L'\0';
    NOTIFYICONDATAW copy = record;
    copy.uFlags = NIF_TIP;
    Shell_NotifyIconW(NIM_MODIFY, &copy);
}
