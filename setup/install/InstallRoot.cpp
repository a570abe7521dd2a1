#include "setup/install/InstallRoot.h"

#include <windows.h>

#include <cwctype>
#include <vector>

namespace SetupUtil {
namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Holds only what folder names may hold: none of < > " | ? * or control characters, no
// colon but the drive's, and no name ending in a blank or a dot (the system would cut it off;
// "." and ".." themselves are resolved).
bool HasOnlyFolderNames(const std::wstring& path)
{
    for (size_t i = 0; i < path.size(); ++i) {
        wchar_t c = path[i];
        if (c < 32 || wcschr(L"<>\"|?*", c) || (c == L':' && i != 1))
            return false;
    }
    size_t start = 3;  // after "C:\"
    while (start <= path.size()) {
        size_t stop = start;
        while (stop < path.size() && !IsSeparator(path[stop]))
            ++stop;
        std::wstring name = path.substr(start, stop - start);
        if (!name.empty() && name != L"." && name != L".." && (name.back() == L' ' || name.back() == L'.'))
            return false;
        start = stop + 1;
    }
    return true;
}

}  // namespace

RootCheck CheckInstallRoot(const std::wstring& typed, size_t reserve, std::wstring& root)
{
    size_t begin = typed.find_first_not_of(L" \t");
    size_t end = typed.find_last_not_of(L" \t");
    if (begin == std::wstring::npos)
        return RootCheck::Empty;
    std::wstring text = typed.substr(begin, end - begin + 1);
    if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]))
        return RootCheck::NotLocal;  // a network folder, or a device path
    if (text.size() < 3 || !iswalpha(text[0]) || text[0] > 0x7F || text[1] != L':' || !IsSeparator(text[2]))
        return RootCheck::NotFull;
    if (!HasOnlyFolderNames(text))
        return RootCheck::NotFull;
    if (text.size() >= MAX_PATH)
        return RootCheck::TooLong;

    DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return RootCheck::NotFull;
    std::vector<wchar_t> buffer(needed + 1);
    DWORD n = GetFullPathNameW(text.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size())
        return RootCheck::NotFull;
    std::wstring full(buffer.data(), n);
    for (wchar_t& c : full) {
        if (c == L'/')
            c = L'\\';
    }
    if (full.size() < 3 || full[1] != L':' || full[2] != L'\\')
        return RootCheck::NotFull;
    while (full.size() > 2 && full.back() == L'\\')
        full.pop_back();
    if (full.size() + reserve >= MAX_PATH)
        return RootCheck::TooLong;

    const wchar_t drive[] = {static_cast<wchar_t>(towupper(full[0])), L':', L'\\', 0};
    if (GetDriveTypeW(drive) != DRIVE_FIXED)
        return RootCheck::NotLocal;
    full[0] = drive[0];
    root = full;
    return RootCheck::Accepted;
}

}  // namespace SetupUtil
