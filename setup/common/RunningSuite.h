#pragma once
// Closing the running settings program before its files are replaced or removed: its
// window, found by the brand's window marker, is asked to close; then every process of
// the program's file name that is still running is ended (exit code 1981).
#include <windows.h>

#include <string>

namespace SetupUtil {

class SetupBrand;

// The first top-level window, in z-order, that carries a non-zero property of that name.
HWND FindMarkedTopLevelWindow(const std::wstring& propertyName);

// Posts WM_CLOSE to the marked window and waits waitMs; then ends the processes named
// project name + ".exe" and waits waitMs again (always).
void CloseRunningSuite(const SetupBrand& brand, DWORD waitMs = 1000);

}  // namespace SetupUtil
