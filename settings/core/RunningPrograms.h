#pragma once
// The application chooser's list of running programs, without its window: each program
// file that runs now, once, in ascending ordinal order of its path, with its first icon.
// Left out: processes without an executable name, names that contain "svchost.exe" or
// lack ".exe" (both case-sensitive, so NOTEPAD.EXE is left out), processes whose image
// path cannot be read, programs inside the settings program's own folder (the suite's
// own programs), and programs without an icon.
#include "settings/core/AppIcon.h"

#include <string>
#include <vector>

struct RunningProgram {
    std::wstring path;  // full image path: the row's user data and the chosen path
    std::wstring name;  // AppDisplayName: the file name without ".exe"
    AppIcon icon;
};

// Whether a process is offered, by its executable name and image path; ownFolder is the
// settings program's folder (no trailing backslash).
bool IsOfferedProgram(const std::wstring& exeName, const std::wstring& imagePath, const std::wstring& ownFolder);

// Paths of the offered running programs (icons not looked at), sorted, each once.
std::vector<std::wstring> ListRunningProgramPaths(const std::wstring& ownFolder);

// The chooser's rows: the offered programs that have an icon.
std::vector<RunningProgram> ListRunningPrograms(const std::wstring& ownFolder);
