#pragma once
// Where the setup programs put things and what system they run on: the special folders,
// the Windows folder, the processor architecture and the Windows major version. The
// programs read them from the system once (QuerySystemPlaces); tests fill them with
// folders of their own.
#include <string>

namespace SetupUtil {

struct SetupPlaces {
    std::wstring windowsDir;         // GetWindowsDirectoryW
    std::wstring systemDir;          // GetSystemDirectoryW (the program's own view)
    std::wstring desktopDir;         // the user's desktop
    std::wstring commonDesktopDir;   // the all-users desktop
    std::wstring commonProgramsDir;  // the all-users start-menu programs
    std::wstring roamingDir;         // the user's roaming application data
    std::wstring documentsDir;       // the user's documents
    std::wstring programFilesDir;    // Program Files of the program's architecture
    std::wstring tempDir;            // the user's temporary folder
    bool is64BitSystem = false;      // native processor AMD64 or IA64
    int osMajor = 0;                 // Windows major version (5, 6, 10), 0 when unknown

    // "amd64" on a 64-bit system, "i386" otherwise: the driver packages' folder names.
    std::wstring ArchFolder() const { return is64BitSystem ? L"amd64" : L"i386"; }
    // The roaming folder + "\\Microsoft\\Internet Explorer\\Quick Launch".
    std::wstring QuickLaunchDir() const;
    // The Windows folder cut before its last backslash (the system drive), or empty.
    std::wstring WindowsParentDir() const;
    // The default root of the installation: Program Files of the architecture, else the
    // system drive's "Program Files".
    std::wstring DefaultInstallRoot() const;
};

SetupPlaces QuerySystemPlaces();

// Major version from a file version text: the number before the first ".", 0 without one.
int MajorFromVersionText(const std::wstring& version);

}  // namespace SetupUtil
