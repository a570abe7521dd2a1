#pragma once
// Closing the running settings program before its files are replaced or removed: its
// window, found by the brand's window marker, is asked to close; then every process of
// the program's file name that is still running is ended (exit code 1981).
#include <windows.h>

#include <initializer_list>
#include <string>

namespace SetupUtil {

class SetupBrand;

// The first top-level window, in z-order, that carries a non-zero property of that name.
HWND FindMarkedTopLevelWindow(const std::wstring& propertyName);

// Waits until no process of the given executable names whose program lies in the folder
// runs any more, at most timeoutMs; true when none is left.
bool WaitForFolderProgramsToEnd(const std::wstring& folder, std::initializer_list<const wchar_t*> exeNames,
                                DWORD timeoutMs);

// Posts WM_CLOSE to the marked window and waits waitMs; then ends the processes named
// project name + ".exe" and waits waitMs again (always).
void CloseRunningSuite(const SetupBrand& brand, DWORD waitMs = 1000);

}  // namespace SetupUtil
