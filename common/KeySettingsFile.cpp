#include "common/KeySettingsFile.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <windows.h>

#include <cstring>
#include <cwctype>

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

bool WriteKeySettingsFile(const std::wstring& path, const Json::Value& document)
{
    const std::string bytes = SerializeKeySettings(document);
    return WriteFileReplacing(path, bytes.data(), bytes.size());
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
