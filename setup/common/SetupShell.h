#pragma once
// Shell shortcuts and pins of the setup programs. The calls need COM on the calling thread.
#include <windows.h>

#include <string>

namespace SetupUtil {

// Saves a shell link to target (the running program when empty) as folder + "\\" +
// linkName, or, with an empty link name, as the target's file name ending in "lnk".
// The working folder and description are set only when not empty, the hot key only when
// its low 16 bits are not 0. False when the folder is empty or the link cannot be saved.
bool CreateShellLink(const std::wstring& target, const std::wstring& folder, const std::wstring& linkName,
                     const std::wstring& workingFolder, const std::wstring& description, DWORD hotKey, int showCommand);
// The link target and working folder stored in a link file (tests and the uninstaller).
bool ReadShellLink(const std::wstring& linkFile, std::wstring& target, std::wstring* workingFolder = nullptr);

// Copies a link file, overwriting, to the Quick Launch folder as name + ".lnk".
bool AddQuickLaunchShortcut(const std::wstring& linkFile, const std::wstring& quickLaunchDir, const std::wstring& name);
void PinToTaskbar(const std::wstring& linkFile);
void PinToStartScreen(const std::wstring& linkFile);

// The shell's folder browser (file-system folders only); empty when cancelled.
std::wstring BrowseForFolder(const std::wstring& title, HWND owner);

}  // namespace SetupUtil
