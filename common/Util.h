#pragma once
// Flat helpers shared by every program of the suite: program folder, JSON text and
// files, paths, whole-file buffers, text conversions, special folders, autostart,
// processes, the single-instance mutex, window markers and WM_COPYDATA JSON.
// Strings are UTF-16 unless a function says otherwise; JSON text is UTF-8.
#include <windows.h>

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- program folder, JSON, version ----------------------------------------
std::wstring GetModuleDir();
std::wstring GetModulePath();
// encoding: 0 = ANSI code page, 1 = UTF-8, other = UTF-16 (all NUL-terminated).
// A UTF-8 byte-order mark wins over the encoding argument.
bool ParseJsonText(const void* text, Json::Value& out, int encoding);
bool LoadJsonFile(const std::wstring& path, Json::Value& out, int encoding);
std::wstring GetFileVersionString(const std::wstring& path, bool fileVersion);

// ---- paths and files --------------------------------------------------------
bool IsDirectory(const std::wstring& path);
// Something is there and it is not a folder, whatever its other attributes.
bool IsFile(const std::wstring& path);
bool CreateDirectoryChain(const std::wstring& path);
std::wstring GetFileNameOfPath(const std::wstring& path);
std::wstring GetFileTitleOfPath(const std::wstring& path);
std::wstring GetFileExtension(const std::wstring& path);
std::wstring GetParentDir(const std::wstring& path);
// Replaces target by source in one step; the old target survives a failure. A target
// that another program holds open is waited for a short while (about two seconds).
bool MoveFileReplace(const std::wstring& source, const std::wstring& target);
// Writes the bytes to a temporary file beside the target, then puts it in the target's
// place (MoveFileReplace): the target is either the old or the complete new file.
bool WriteFileReplacing(const std::wstring& path, const void* bytes, size_t size);
// The same through the given temporary file (in the target's folder), which is gone
// afterwards whether or not the write succeeded.
bool WriteFileReplacingVia(const std::wstring& path, const std::wstring& temp, const void* bytes, size_t size);

// ---- whole-file byte buffer --------------------------------------------------
// Data, when allocated, is size + 2 zeroed bytes long, so it always reads as a
// NUL-terminated narrow or wide text.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;

    void Free();
    bool Alloc(int32_t n);
    bool LoadFile(const std::wstring& path);
    bool SaveFile(const std::wstring& path) const;

    uint8_t* data = nullptr;
    int32_t size = 0;
};

// ---- text conversions ----------------------------------------------------------
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
std::wstring Int64ToString(int64_t value);
// The text without leading and trailing white space (iswspace).
std::wstring TrimWhiteSpace(const std::wstring& text);
double ParseLeadingNumber(const std::wstring& text);

// ---- special folders -------------------------------------------------------------
bool GetAppDataDir(std::wstring& folder);
std::wstring GetSystemDriveLetter();
std::wstring GetDocumentsDir();
bool GetTempDir(std::wstring& folder);

// ---- autostart (machine-wide Run value) --------------------------------------------
// The value is named after the program's file without ".exe" and holds its path in quotes.
bool SetAutoStart(const std::wstring& programPath, bool on);
// The value holds the program's path, quoted or bare (case-sensitive).
bool IsAutoStartSet(const std::wstring& programPath);

// ---- processes and elevation -------------------------------------------------------------
struct ProcessEntry {
    DWORD pid = 0;
    std::wstring exeName;
};
std::vector<ProcessEntry> ListProcesses();
void KillProcessesByName(const std::wstring& exeName);
std::wstring GetProcessImagePath(DWORD pid);
bool StartProcess(const std::wstring& application, const std::wstring& commandLine);
bool ShellExecuteRunAs(const std::wstring& file, const std::wstring& parameters, int showCommand);
bool IsUserAdmin();
bool CreateSingleInstanceMutex(const std::wstring& name, bool takeOwnership);
// The instance lock held by CreateSingleInstanceMutex: give up ownership but keep the handle
// (before an elevated relaunch), take it back without waiting (true when owned again), and
// release and close it (at shutdown; also done when the process-wide holder is destroyed).
void ReleaseSingleInstanceMutex();
bool RetakeSingleInstanceMutex();
void CloseSingleInstanceMutex();

// ---- windows and messages -----------------------------------------------------------------
// Every message-only window, each once, also while other programs make and destroy theirs.
std::vector<HWND> ListMessageOnlyWindows();
HWND FindWindowByProp(const std::wstring& propertyName, INT_PTR value);
// The JSON's styled text by WM_COPYDATA (dwData and wParam = code, no terminating NUL).
// With timeoutMs other than INFINITE the send gives up on a receiver that takes longer,
// or that the system finds hung, and the calling thread handles no other sent message
// meanwhile (SendMessageTimeout, SMTO_ABORTIFHUNG | SMTO_BLOCK). True when the receiver
// answered.
bool SendJsonToWindow(HWND window, ULONG_PTR code, const Json::Value& json, DWORD timeoutMs = INFINITE);
// The same to every top-level and message-only window whose property has the value.
void SendJsonToWindowsWithProp(const std::wstring& propertyName, INT_PTR value, ULONG_PTR code, const Json::Value& json,
                               DWORD timeoutMs = INFINITE);
std::wstring EncodeCommandLineJson(const std::string& jsonText);

// ---- low-level input hook ------------------------------------------------------------------
struct ZLowLevelHook {
    explicit ZLowLevelHook(bool mouseHook = false) : mouse(mouseHook) {}
    ~ZLowLevelHook() { Stop(); }
    ZLowLevelHook(const ZLowLevelHook&) = delete;
    ZLowLevelHook& operator=(const ZLowLevelHook&) = delete;
    void Stop();

    HHOOK hook = nullptr;
    bool mouse = false;
};
bool Hook_Start(ZLowLevelHook& holder, HOOKPROC hookProcedure);

// ---- notification-area icon -----------------------------------------------------------------
NOTIFYICONDATAW& TrayIconRecord();
void RemoveTrayIcon();
void SetTrayTip(const std::wstring& text);
