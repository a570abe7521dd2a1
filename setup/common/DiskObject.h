#pragma once
// CDiskObject: the setup programs' small file and folder object (copy a file into a
// folder, delete a file, create a folder chain, delete a folder tree, file and folder
// tests, relative to absolute paths). Every operation clears the error text first; a
// failure leaves the reason there, and shows it in the feedback window when one is set.
#include <windows.h>

#include <string>

class CDiskObject {
public:
    explicit CDiskObject(HWND feedbackWindow = nullptr) : feedback_(feedbackWindow) {}

    // Something that is not a folder is there, whatever its attributes (IsFile).
    bool IsExistingFile(const std::wstring& path);
    bool IsExistingFolder(const std::wstring& path);
    static std::wstring FileNamePart(const std::wstring& path);
    static std::wstring FolderPart(const std::wstring& path);

    bool MakeFolderChain(const std::wstring& folder);
    bool MakeFolderPath(std::wstring& folder);
    bool MakeAbsolutePath(std::wstring& path);

    bool CopyFileToFolder(const std::wstring& sourceFile, const std::wstring& destinationFolder);
    bool DeleteOneFile(const std::wstring& file);
    // Removes the folder's files and sub-folders, then the folder; the result is that of
    // removing the folder. A link to another folder (a reparse point) is removed as a
    // link: what it points to is never entered.
    bool DeleteFolderAndContents(const std::wstring& folder);

    const std::wstring& ErrorText() const { return error_; }

private:
    void ClearError() { error_.clear(); }
    bool InternalError();
    bool SystemError(DWORD code, const std::wstring& path);
    void Show(const std::wstring& text);

    HWND feedback_;
    std::wstring error_;
};
