#pragma once
// The round trip through the real setup programs in this (disposable) prefix: starting
// them, finding their windows, clicking their controls where the programs' own layout puts
// them (computed off screen with the same code, fonts and language), and snapshots of
// everything an installation leaves on the machine.
#include <windows.h>

#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "support/PeerProcess.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// This build's programs beside the test program.
std::wstring BinFile(const std::wstring& name);
// Where the installer puts the suite by default: Program Files of the architecture.
std::wstring DefaultInstallFolder();
std::wstring SystemFolder();
std::wstring CommonProgramsFolder();
std::wstring DesktopFolder();
std::wstring TempFolder();

// A client point of a control of the installer's (or uninstaller's) frame on a page.
POINT InstallerPoint(int page, const std::wstring& control);
POINT UninstallerPoint(int page, const std::wstring& control);

// The top-level window of a class in any process (nullptr after the time-out).
HWND WaitForProgramWindow(const wchar_t* className, DWORD timeoutMs = 30000);
// Brings the window to the front and clicks a client point with real input, then waits
// until the window's thread answers again (or, when given, until `enough` holds).
void ClickAt(HWND window, POINT client, const std::function<bool()>& enough = nullptr);

// Clicks through the tip page and the welcome page's install button until the installation
// begins (the previous one's removal tools record, the first payload file is written anew, or
// the test build of the installer reports a step into stepMarkers); false when it does not.
bool BeginDefaultInstall(HWND window, const std::wstring& toolLog, const std::wstring& stepMarkers = std::wstring());

// Clicks a button that appears when the program's work is done and ends the program,
// until the process has ended (a minute at most); true when it did.
bool ClickUntilEnded(HWND window, POINT client, HANDLE process);

// Everything of an installation that a later run must reproduce exactly.
struct MachineState {
    std::map<std::wstring, std::string> files;       // relative path (lower case) -> bytes
    std::map<std::wstring, std::wstring> values;     // "key|name" -> "type:data" (InstallDate left out)
    std::map<std::wstring, std::wstring> shortcuts;  // link file -> target
    std::string systemWinTab;                        // System32\wintab32.dll
    bool installDateLooksRight = false;
};
MachineState CaptureMachineState(const std::wstring& folder);
// Takes an installation in the folder away by hand, the way the uninstaller would (the
// WinTab library of the other vendor goes back in place), so that the machine is as it was
// before any installation. What is left of it (empty: nothing).
std::vector<std::string> RemoveInstallationByHand(const std::wstring& folder);

// The message box of a process (nullptr after the time-out) and the texts it shows.
HWND WaitForMessageBox(DWORD pid, DWORD timeoutMs);
std::wstring MessageBoxText(HWND box);
// Lists the differences (empty: the same).
std::vector<std::string> Differences(const MachineState& expected, const MachineState& actual);

// Installs with the wizard's default path: tip page, welcome page's button, finish page.
// Returns the installer's exit code (or -1 when a step did not come).
// Starts the installer, trying again when Wine refuses the process for a moment; the last
// refusal's error code is left in error.
bool StartInstaller(PeerProcess& process, const std::wstring& installer, DWORD& error);

int InstallByWizard(const std::wstring& installer, const std::wstring& toolLog, size_t toolRecordsBefore);
