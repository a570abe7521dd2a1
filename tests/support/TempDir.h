#pragma once
// A unique temporary folder per test, removed with everything in it when the object dies.
//
//   TempDir dir(L"log");                 // %TEMP%\nvx_log_<pid>_<n>_<tick>
//   std::wstring f = dir.File(L"a.txt"); // dir.Path() + L"\\a.txt"
//
// Files still open (or programs still running from the folder) cannot be removed; end
// peer processes before the TempDir goes out of scope.
#include <windows.h>

#include <string>
#include <vector>

class TempDir {
public:
    explicit TempDir(const std::wstring& prefix = L"tmp");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder without a trailing backslash; empty when it could not be created.
    const std::wstring& Path() const { return path_; }
    // Path() + "\\" + name (nothing is created).
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Deletes a folder and everything below it (read-only attributes are cleared first).
// True when the folder is gone afterwards.
bool RemoveTree(const std::wstring& folder);

// Writes bytes to a file (created or truncated); true when all were written.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
// Reads a whole file, even one another handle holds open for writing; empty when unreadable.
std::string ReadWholeFile(const std::wstring& path);

// Names of the entries directly inside a folder (files and folders, without "." and
// ".."), sorted; empty when the folder cannot be read.
std::vector<std::wstring> ListFolder(const std::wstring& folder);
