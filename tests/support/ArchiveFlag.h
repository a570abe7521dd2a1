#pragma once
// Files without the archive attribute, as Windows shows every file a backup program has
// saved. The attribute is cleared on the file itself; Wine keeps no such flag (it reports
// it on every file), so while an ArchiveFlagCleared lives, this test program's own
// GetFileAttributesW and GetFileAttributesExW also report the files it cleared without it,
// as Windows would: whatever in the program asks whether a file is there (the code under
// test and the file-system seams of the tests alike) sees the file as Windows shows it.
//
//   ArchiveFlagCleared backup;
//   backup.Clear(path);          // the file, and what is written there later
//   EXPECT_TRUE(IsFile(path));
#include <windows.h>

#include <string>
#include <vector>

class ArchiveFlagCleared {
public:
    ArchiveFlagCleared();
    // Forgets the files this object cleared (they are reported as they are again).
    ~ArchiveFlagCleared();
    ArchiveFlagCleared(const ArchiveFlagCleared&) = delete;
    ArchiveFlagCleared& operator=(const ArchiveFlagCleared&) = delete;

    // Clears the archive attribute of the file at path, now when it is there and whenever
    // it is asked about later. False when the program's attribute queries could not be
    // taken over (then nothing is reported differently).
    bool Clear(const std::wstring& path);
    // What GetFileAttributesW now reports of path has no archive attribute (and the path
    // is there).
    static bool LooksCleared(const std::wstring& path);

private:
    std::vector<std::wstring> paths_;
    bool hooked_ = false;
};
