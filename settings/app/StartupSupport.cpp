#include "settings/app/StartupSupport.h"

#include "common/BrandConfig.h"
#include "common/LogFile.h"

#include <cstring>
#include <cwctype>

bool HasRelaunchMarker(const std::wstring& commandLine)
{
    const std::wstring marker = kRelaunchMarker;
    for (size_t at = commandLine.find(marker); at != std::wstring::npos; at = commandLine.find(marker, at + 1)) {
        const bool startsWord = at == 0 || std::iswspace(commandLine[at - 1]) || commandLine[at - 1] == L'"';
        const size_t end = at + marker.size();
        const bool endsWord = end == commandLine.size() || std::iswspace(commandLine[end]) || commandLine[end] == L'"';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

std::wstring InstanceMutexName(const std::wstring& projectName)
{
    return projectName + L"@Instance";
}

HWND FindRunningMainWindow(const std::wstring& markName)
{
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (GetPropW(w, markName.c_str()))
            return w;
    }
    return nullptr;
}

bool ActivateRunningInstance(const std::wstring& markName)
{
    HWND window = FindRunningMainWindow(markName);
    if (!window)
        return false;
    if (!IsWindowVisible(window))
        PostMessageW(window, kShowFromOtherCopyMessage, 0, 0);
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return true;
}

std::wstring MakeLogFileName(const std::wstring& userDataDir, const SYSTEMTIME& utc)
{
    const std::wstring base = userDataDir + L"\\Log\\" + CLogFile::FileStamp(utc);
    std::wstring path = base + L".txt";
    for (int n = 2; n < 100 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        path = base + L"_" + std::to_wstring(n) + L".txt";
    return path;
}

std::wstring MakeLogFileName()
{
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    return MakeLogFileName(GetUserDataDir(), utc);
}

ByteBuffer LoadSkinArchive(HMODULE module)
{
    ByteBuffer buffer;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kSkinResourceId), L"ZIP");
    if (!found)
        return buffer;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0 || size >= 0x7FFFFFFE || !buffer.Alloc(static_cast<int32_t>(size) + 1))
        return buffer;
    std::memcpy(buffer.data, bytes, size);
    return buffer;
}
