// CDiskObject: path parts, absolute paths, copying a file whatever its attributes, and folder
// deletion that keeps what it cannot delete and never enters a link to another folder.
#include <gtest/gtest.h>

#include "setup/common/DiskObject.h"
#include "support/ArchiveFlag.h"
#include "support/TempDir.h"

#include <string>

namespace {
std::wstring CurrentFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    return buffer;
}
}  // namespace

TEST(DiskObject, PathParts)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* file;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\A\\B\\tool.exe", L"tool.exe", L"C:\\A\\B"},
        {L"C:/A/B/tool.exe", L"tool.exe", L""},  // the folder part keeps "/" as it is
        {L"tool.exe", L"", L""},
        {L"C:\\A\\", L"", L"C:\\A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDiskObject::FileNamePart(c.path), c.file) << c.path;
        EXPECT_EQ(CDiskObject::FolderPart(c.path), c.folder) << c.path;
    }
}

TEST(DiskObject, MakeAbsolutePathResolvesAgainstTheCurrentFolderWithoutChangingIt)
{
    std::wstring current = CurrentFolder();
    std::wstring parent = CDiskObject::FolderPart(current);
    struct Case {
        std::wstring in;
        std::wstring out;
        bool ok;
    } cases[] = {
        {L"D:\\x\\y.txt", L"D:\\x\\y.txt", true},
        {L"D:/x/y.txt", L"D:\\x\\y.txt", true},
        {L"y.txt", current + L"\\y.txt", true},
        {L"..\\y.txt", parent + L"\\y.txt", true},
        {L"\\x\\y.txt", current.substr(0, 2) + L"\\x\\y.txt", true},
        {L"\\\\server\\share\\y.txt", L"\\\\server\\share\\y.txt", true},
        {L"D:\\x\\y*.txt", L"D:\\x\\y*.txt", false},
        {L"D:\\x?\\y.txt", L"D:\\x?\\y.txt", false},
    };
    CDiskObject disk;
    for (const Case& c : cases) {
        std::wstring path = c.in;
        EXPECT_EQ(disk.MakeAbsolutePath(path), c.ok) << c.in;
        EXPECT_EQ(path, c.out) << c.in;
    }
    EXPECT_EQ(CurrentFolder(), current);
}

TEST(DiskObject, CopyFileToFolderCopiesAFileAndMakesTheFolderChain)
{
    TempDir dir(L"disk_copy");
    std::wstring source = dir.File(L"tool.exe");
    ASSERT_TRUE(WriteWholeFile(source, "tool"));
    CDiskObject disk;

    ASSERT_TRUE(disk.CopyFileToFolder(source, dir.File(L"a\\b\\c")));
    EXPECT_EQ(ReadWholeFile(dir.File(L"a\\b\\c\\tool.exe")), "tool");

    EXPECT_FALSE(disk.CopyFileToFolder(L"", dir.File(L"e")));
    EXPECT_EQ(disk.ErrorText(), L"CDiskObject internal error - check call parameters");

    EXPECT_TRUE(disk.MakeFolderChain(dir.File(L"a\\b")));  // exists: nothing to create
    EXPECT_FALSE(disk.DeleteOneFile(dir.File(L"missing.txt")));
    EXPECT_NE(disk.ErrorText().find(dir.File(L"missing.txt")), std::wstring::npos);
}

TEST(DiskObject, AFileWithoutTheArchiveAttributeCountsAsPresent)
{
    // As after a backup: the program's tools and the WinTab copies are files all the same.
    TempDir dir(L"disk_archive");
    std::wstring source = dir.File(L"tool.exe");
    ASSERT_TRUE(WriteWholeFile(source, "tool"));
    ArchiveFlagCleared backup;
    ASSERT_TRUE(backup.Clear(source));
    ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(source));
    CDiskObject disk;
    EXPECT_TRUE(disk.IsExistingFile(source));
    EXPECT_FALSE(disk.IsExistingFolder(source));
    EXPECT_TRUE(disk.CopyFileToFolder(source, dir.File(L"d")));
    EXPECT_EQ(ReadWholeFile(dir.File(L"d\\tool.exe")), "tool");
    EXPECT_FALSE(disk.IsExistingFile(dir.Path()));
}

TEST(DiskObject, DeleteFolderAndContentsKeepsAReadOnlyFileAndItsFolders)
{
    TempDir dir(L"disk_delete");
    std::wstring root = dir.File(L"install");
    CDiskObject disk;
    ASSERT_TRUE(disk.MakeFolderChain(root + L"\\sub\\deeper"));
    ASSERT_TRUE(WriteWholeFile(root + L"\\a.txt", "a"));
    ASSERT_TRUE(WriteWholeFile(root + L"\\sub\\b.txt", "b"));
    ASSERT_TRUE(WriteWholeFile(root + L"\\sub\\deeper\\locked.txt", "c"));
    ASSERT_TRUE(SetFileAttributesW((root + L"\\sub\\deeper\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_FALSE(disk.DeleteFolderAndContents(root));
    EXPECT_EQ(ReadWholeFile(root + L"\\sub\\deeper\\locked.txt"), "c");
    EXPECT_EQ(GetFileAttributesW((root + L"\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((root + L"\\sub\\b.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    SetFileAttributesW((root + L"\\sub\\deeper\\locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(disk.DeleteFolderAndContents(root));
    EXPECT_EQ(GetFileAttributesW(root.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(disk.DeleteFolderAndContents(root));
    EXPECT_FALSE(disk.DeleteFolderAndContents(L""));
}

TEST(DiskObject, DeleteFolderAndContentsRemovesALinkWithoutEnteringIt)
{
    TempDir dir(L"disk_link");
    std::wstring outside = dir.File(L"outside");
    std::wstring root = dir.File(L"install");
    CDiskObject disk;
    ASSERT_TRUE(disk.MakeFolderChain(outside));
    ASSERT_TRUE(disk.MakeFolderChain(root));
    ASSERT_TRUE(WriteWholeFile(outside + L"\\precious.txt", "keep me"));
    const BOOL made = CreateSymbolicLinkW((root + L"\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    const DWORD link = GetFileAttributesW((root + L"\\link").c_str());
    if (!made || link == INVALID_FILE_ATTRIBUTES || !(link & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "this system makes no directory links (Wine's CreateSymbolicLinkW reports success and "
                        "makes nothing)";

    disk.DeleteFolderAndContents(root);
    EXPECT_EQ(ReadWholeFile(outside + L"\\precious.txt"), "keep me");
    RemoveDirectoryW((root + L"\\link").c_str());
}
