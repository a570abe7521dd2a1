#pragma once
// The uninstaller lies in the folder it removes, so it first runs from a copy: a fresh
// folder of its own below the temporary folder, which only administrators and the system
// may change, holds the copy, started by its full path. Whatever ends the copy's run, it
// has the system's own command interpreter delete it and its folder once its process has
// ended.
#include <windows.h>

#include <string>

namespace SetupUtil {

constexpr wchar_t kPrivateCopyPrefix[] = L"NvxUninstall-";

enum class RelaunchResult {
    IsPrivateCopy,  // this is the copy: go on
    Relaunched,     // the copy runs: this process ends
    RunInPlace,     // no copy could be made or started: go on in place
};

// True when ownFolder is a private-copy folder directly below tempDir (compared in the
// long form and without regard to case).
bool IsPrivateCopyFolder(const std::wstring& ownFolder, const std::wstring& tempDir);
// Creates a new private folder below tempDir; its path, or empty.
std::wstring CreatePrivateFolder(const std::wstring& tempDir);

// Copies selfPath into a new private folder and starts the copy by its full path with the
// parameter "AppPath=<own folder>" and the private folder as working folder.
// `copyPath` receives the copy's path when it was started.
RelaunchResult RelaunchFromTemp(const std::wstring& tempDir, const std::wstring& selfPath,
                                std::wstring* copyPath = nullptr);

// The command that deletes a private copy once its process has ended: the system's
// cmd.exe by full path, run in the temporary folder, naming only the private folder (whose
// name holds no character the interpreter expands, nor a blank). It tries to delete the
// copy and then the folder, and while the folder is still there (the copy's process has
// not ended yet, or a program it started still works in the folder) it pauses about a
// second and tries again, kSelfDeleteTries times at most.
constexpr int kSelfDeleteTries = 120;
struct SelfDeleteCommand {
    std::wstring program;     // <system folder>\cmd.exe
    std::wstring parameters;  // /c for /l %i in (1,1,<tries>) do (del ... & rd ... & if exist ... (pause) else (exit))
    std::wstring workingFolder;
};
bool BuildSelfDeleteCommand(const std::wstring& selfPath, const std::wstring& tempDir, SelfDeleteCommand& command);
// Starts the command hidden; `process` (optional) receives its process handle.
bool StartSelfDeleteCommand(const SelfDeleteCommand& command, HANDLE* process = nullptr);

// Ends the process after arranging the deletion of its own file: a private copy through
// the command above, however its run ended; a program running in place (no copy could be
// made) only after a removal has run, at the next start of Windows.
[[noreturn]] void DeleteSelf(const std::wstring& tempDir, bool removalRan);

}  // namespace SetupUtil
