#include "setup/common/DiskObject.h"

#include "common/Util.h"
#include "setup/common/ScopedHandles.h"

#include <cwchar>

namespace {

std::wstring Slashes(std::wstring path)
{
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

std::wstring CurrentFolder()
{
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0)
        return std::wstring();
    std::wstring folder(n, L'\0');
    n = GetCurrentDirectoryW(n, &folder[0]);
    folder.resize(n);
    return folder;
}

}  // namespace

bool CDiskObject::InternalError()
{
    error_ = L"CDiskObject internal error - check call parameters";
    Show(error_);
    return false;
}

bool CDiskObject::SystemError(DWORD code, const std::wstring& path)
{
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = message ? TrimWhiteSpace(message) : std::wstring();
    if (message)
        LocalFree(message);
    error_ = text + L" " + path;
    Show(error_);
    return false;
}

void CDiskObject::Show(const std::wstring& text)
{
    if (feedback_)
        SetWindowTextW(feedback_, text.c_str());
}

bool CDiskObject::IsExistingFile(const std::wstring& path)
{
    ClearError();
    if (path.empty() || path.size() >= MAX_PATH)
        return false;
    return IsFile(path);
}

bool CDiskObject::IsExistingFolder(const std::wstring& path)
{
    ClearError();
    if (path.empty() || path.size() >= MAX_PATH)
        return false;
    return IsDirectory(path);
}

std::wstring CDiskObject::FileNamePart(const std::wstring& path)
{
    std::wstring p = Slashes(path);
    size_t slash = p.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : p.substr(slash + 1);
}

std::wstring CDiskObject::FolderPart(const std::wstring& path)
{
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool CDiskObject::MakeFolderChain(const std::wstring& folder)
{
    ClearError();
    return CreateDirectoryChain(folder);
}

bool CDiskObject::MakeFolderPath(std::wstring& folder)
{
    ClearError();
    folder = Slashes(folder);
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    if (folder.compare(0, 2, L"\\\\") == 0)
        return true;
    return MakeAbsolutePath(folder);
}

bool CDiskObject::MakeAbsolutePath(std::wstring& path)
{
    ClearError();
    path = Slashes(path);
    wchar_t drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, name[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    _wsplitpath_s(path.c_str(), drive, dir, name, ext);
    std::wstring folderPart = dir;
    if (!drive[0]) {
        std::wstring current = CurrentFolder();
        if (folderPart.compare(0, 2, L"\\\\") == 0) {
            // a network path stays as it is
        } else if (folderPart.compare(0, 3, L"..\\") == 0) {
            // Each leading "..\" moves one level up from the current folder (never above
            // its drive's root).
            std::wstring base = current;
            std::wstring rest = folderPart;
            while (rest.compare(0, 3, L"..\\") == 0) {
                size_t slash = base.find_last_of(L'\\');
                if (slash != std::wstring::npos && slash >= 2)
                    base.resize(slash);
                rest.erase(0, 3);
            }
            path = base + L"\\" + rest + name + ext;
        } else if (!path.empty() && path[0] == L'\\') {
            path = current.substr(0, 2) + path;
        } else {
            path = current + L"\\" + path;
        }
    }
    return folderPart.find_first_of(L":*?") == std::wstring::npos && wcspbrk(name, L":*?") == nullptr &&
           wcspbrk(ext, L":*?") == nullptr;
}

bool CDiskObject::CopyFileToFolder(const std::wstring& sourceFile, const std::wstring& destinationFolder)
{
    ClearError();
    if (sourceFile.empty())
        return InternalError();
    std::wstring source = sourceFile;
    std::wstring destination = destinationFolder;
    if (!MakeAbsolutePath(source) || !MakeFolderPath(destination) || !IsExistingFile(source) ||
        !MakeFolderChain(destination))
        return false;
    std::wstring fileName = FileNamePart(source);
    Show(fileName);
    std::wstring target = destination + fileName;
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE))
        return SystemError(GetLastError(), target);
    return true;
}

bool CDiskObject::DeleteOneFile(const std::wstring& file)
{
    ClearError();
    if (file.empty())
        return InternalError();
    std::wstring path = file;
    if (!MakeAbsolutePath(path))
        return false;
    if (!DeleteFileW(path.c_str()))
        return SystemError(GetLastError(), path);
    return true;
}

bool CDiskObject::DeleteFolderAndContents(const std::wstring& folder)
{
    ClearError();
    if (folder.empty())
        return false;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry;
        FindHandle find(FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
        if (find) {
            do {
                if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0)
                    continue;
                std::wstring child = folder + L"\\" + entry.cFileName;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                        RemoveDirectoryW(child.c_str());
                    else
                        DeleteFolderAndContents(child);
                } else {
                    DeleteFileW(child.c_str());
                }
            } while (FindNextFileW(find.Get(), &entry));
        }
    }
    if (!RemoveDirectoryW(folder.c_str()))
        return SystemError(GetLastError(), folder);
    return true;
}
