// The log writer: one stamped text file per run in the ANSI code page, one line per call.
#include "common/LogFile.h"
#include "common/Handles.h"
#include "common/Util.h"

#include <algorithm>
#include <mutex>
#include <cwchar>
#include <vector>

CLogFile g_LogFile;

namespace {
const int kKeptLogs = 20;

// The stamp shows the time of UTC+8; the hours are carried into the date.
SYSTEMTIME ToStampTime(const SYSTEMTIME& utc)
{
    FILETIME ft = {};
    if (!SystemTimeToFileTime(&utc, &ft))
        return utc;
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += 8ULL * 3600ULL * 10000000ULL;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME local = {};
    if (!FileTimeToSystemTime(&ft, &local))
        return utc;
    return local;
}

std::wstring FormatStamp(const SYSTEMTIME& utc, bool colon)
{
    SYSTEMTIME t = ToStampTime(utc);
    wchar_t buf[64];
    swprintf(buf, 64, colon ? L"%d-%02d-%02d-%02d-%02d-%02d:" : L"%d-%02d-%02d-%02d-%02d-%02d", t.wYear, t.wMonth,
             t.wDay, t.wHour, t.wMinute, t.wSecond);
    return buf;
}

bool HasTxtExtension(const wchar_t* name)
{
    size_t n = wcslen(name);
    return n >= 4 && _wcsicmp(name + n - 4, L".txt") == 0;
}

void WriteAll(HANDLE file, const char* bytes, size_t count)
{
    while (count > 0) {
        DWORD put = 0;
        if (!WriteFile(file, bytes, static_cast<DWORD>(count), &put, nullptr) || put == 0)
            return;
        bytes += put;
        count -= put;
    }
}
}  // namespace

CLogFile::CLogFile() = default;

CLogFile::~CLogFile() = default;

std::wstring CLogFile::FileStamp(const SYSTEMTIME& utc)
{
    return FormatStamp(utc, false);
}

std::wstring CLogFile::LineStamp(const SYSTEMTIME& utc)
{
    return FormatStamp(utc, true);
}

bool CLogFile::IsEnabled()
{
    return IsFile(GetModuleDir() + L"\\LogConfig.txt");
}

bool CLogFile::Open(const std::wstring& path, bool useDefaultPath, bool force)
{
    if (!IsEnabled() && !force)
        return false;
    if (file_)
        return true;

    std::wstring logPath;
    if (useDefaultPath) {
        std::wstring folder = GetModuleDir() + L"\\Log";
        CreateDirectoryChain(folder);
        SYSTEMTIME now;
        GetSystemTime(&now);
        logPath = folder + L"\\" + GetFileTitleOfPath(GetModulePath()) + FileStamp(now) + L".txt";
    } else {
        logPath = path;
        std::wstring parent = GetParentDir(logPath);
        if (!parent.empty())
            CreateDirectoryChain(parent);
    }

    PurgeOldLogs(GetParentDir(logPath));

    file_.Reset(CreateFileW(logPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file_);
}

bool CLogFile::WriteLine(const std::wstring& text)
{
    if (!file_)
        return false;
    SYSTEMTIME now;
    GetSystemTime(&now);
    std::wstring line = LineStamp(now);
    line.append(text.c_str(), wcsnlen(text.c_str(), text.size()));
    line += L"\r\n";

    std::lock_guard<CriticalSection> guard(lock_);
    try {
        std::string bytes = WideToAnsi(line);
        WriteAll(file_.Get(), bytes.data(), bytes.size());
        FlushFileBuffers(file_.Get());
    } catch (...) {
    }
    return true;
}

bool CLogFile::WriteLineA(const std::string& text)
{
    if (!file_)
        return false;
    SYSTEMTIME now;
    GetSystemTime(&now);
    std::string prefix = WideToAnsi(LineStamp(now));

    std::lock_guard<CriticalSection> guard(lock_);
    WriteAll(file_.Get(), prefix.data(), prefix.size());
    WriteAll(file_.Get(), text.data(), text.size());
    WriteAll(file_.Get(), "\r\n", 2);
    FlushFileBuffers(file_.Get());
    return true;
}

void CLogFile::WriteText(const wchar_t* text)
{
    WriteLine(text ? std::wstring(text) : std::wstring());
}

void CLogFile::PurgeOldLogs(const std::wstring& folder)
{
    if (!IsDirectory(folder))
        return;
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd = {};
    FindHandle find(FindFirstFileW((folder + L"\\*.txt").c_str(), &fd));
    if (!find)
        return;
    do {
        // The pattern can also match through a short (8.3) name; only real ".txt" names count.
        if (HasTxtExtension(fd.cFileName))
            names.push_back(fd.cFileName);
    } while (FindNextFileW(find.Get(), &fd));
    find.Reset();

    if (static_cast<int>(names.size()) <= kKeptLogs)
        return;
    // The stamped names sort by their time; the first ones are the oldest. NTFS lists in
    // this order already; sorting keeps it on every file system.
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    size_t excess = names.size() - kKeptLogs;
    for (size_t i = 0; i < excess; ++i)
        DeleteFileW((folder + L"\\" + names[i]).c_str());
}
