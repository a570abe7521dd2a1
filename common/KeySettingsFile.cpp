#include "common/KeySettingsFile.h"

#include "common/Handles.h"
#include "common/JsonRead.h"
#include "common/Util.h"

#include <windows.h>

#include <cstring>
#include <cwctype>
#include <vector>

namespace {

bool IsTrimmedSpace(wchar_t c)
{
    return iswspace(c) != 0;
}

}  // namespace

bool ReadKeySettingsFile(const std::wstring& path, Json::Value& out)
{
    Json::Value document;
    try {
        if (!LoadJsonFile(path, document, 1))
            return false;
    } catch (...) {
        return false;  // e.g. the reader's nesting limit
    }
    out.swap(document);
    return true;
}

bool IsKeySettingsDocument(const Json::Value& document)
{
    if (!document.isObject())
        return false;
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (!it->isObject() && !it->isNull())
            return false;
    }
    return true;
}

std::string SerializeKeySettings(const Json::Value& document)
{
    Json::FastWriter writer;
    writer.omitEndingLineFeed();  // the NUL follows the closing brace directly
    std::string text = writer.write(document.isObject() ? document : Json::Value(Json::objectValue));
    text.push_back('\0');
    return text;
}

std::wstring KeySettingsTempPath(const std::wstring& path, unsigned long pid)
{
    return path + L"." + std::to_wstring(pid) + L".tmp";
}

bool WriteKeySettingsFile(const std::wstring& path, const Json::Value& document)
{
    const std::string bytes = SerializeKeySettings(document);
    return WriteFileReplacingVia(path, KeySettingsTempPath(path, GetCurrentProcessId()), bytes.data(), bytes.size());
}

namespace {

// The process id of a name "EKeySetting.dt.<pid>.tmp"; false for any other name.
bool ParseKeySettingsTempName(const std::wstring& name, DWORD& pid)
{
    const std::wstring head = std::wstring(kKeySettingsFileName) + L".";
    const std::wstring tail = L".tmp";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::wstring digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (digits.size() > 10)
        return false;
    unsigned long long value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    if (value == 0 || value > MAXDWORD)
        return false;
    pid = static_cast<DWORD>(value);
    return true;
}

// Whether a process of this id runs now. A process that cannot be looked at because of
// its rights counts as running.
bool IsProcessRunning(DWORD pid)
{
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    return WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

size_t RemoveStaleKeySettingsTemps(const std::wstring& folder)
{
    if (folder.empty())
        return 0;
    const std::wstring base = folder.back() == L'\\' || folder.back() == L'/' ? folder : folder + L"\\";
    WIN32_FIND_DATAW found = {};
    FindHandle find(FindFirstFileW((base + kKeySettingsFileName + L".*.tmp").c_str(), &found));
    if (!find)
        return 0;
    std::vector<std::wstring> stale;
    do {
        DWORD pid = 0;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        // The pattern also matches short names and other letter cases: the long name
        // must be exactly ours.
        if (ParseKeySettingsTempName(found.cFileName, pid) && !IsProcessRunning(pid))
            stale.push_back(base + found.cFileName);
    } while (FindNextFileW(find.Get(), &found));
    find.Reset();
    size_t removed = 0;
    for (const std::wstring& path : stale) {
        if (DeleteFileW(path.c_str()))
            ++removed;
    }
    return removed;
}

std::wstring AppEntryPath(const Json::Value& entry)
{
    return TrimWhiteSpace(Utf8ToWide(JsonString(entry, "AppPath")));
}

bool AppPathMatches(const std::wstring& entryPath, const std::wstring& path)
{
    // The path as given may carry blanks at its ends; its trimmed part is compared
    // in place.
    size_t begin = 0;
    size_t end = path.size();
    while (begin < end && IsTrimmedSpace(path[begin]))
        ++begin;
    while (end > begin && IsTrimmedSpace(path[end - 1]))
        --end;
    const size_t length = end - begin;
    if (length == 0 || entryPath.size() != length)
        return false;
    return CompareStringOrdinal(entryPath.c_str(), static_cast<int>(length), path.c_str() + begin,
                                static_cast<int>(length), TRUE) == CSTR_EQUAL;
}
