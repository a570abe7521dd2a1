#pragma once
// What the system settings page asks of the rest of the program and of Windows, each a
// narrow job. The composition root hands the page one implementation of each (the
// Windows ones below); tests hand in their own.
#include "settings/core/AdHelperSwitch.h"
#include "settings/core/HotKeyTable.h"
#include "settings/core/StartedPrograms.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// Whether the program runs with administrator rights.
class IAdminRights {
public:
    virtual ~IAdminRights() = default;
    virtual bool IsUserAdmin() = 0;
};

// Asks the user for a settings file to write or to read ("*.ek").
class ISettingsFileChooser {
public:
    virtual ~ISettingsFileChooser() = default;
    // True with the chosen path when the user confirmed.
    virtual bool ChooseExportPath(HWND owner, std::wstring& path) = 0;
    virtual bool ChooseImportPath(HWND owner, std::wstring& path) = 0;
};

// Tells the user something and waits until it was read (a message box).
class IUserMessages {
public:
    virtual ~IUserMessages() = default;
    virtual void ShowMessage(HWND owner, const std::wstring& text) = 0;
};

// Opens a program or a web page through the shell (verb "open").
class IShellOpener {
public:
    virtual ~IShellOpener() = default;
    // showCommand: SW_SHOWNORMAL, SW_SHOWMAXIMIZED, ...; true when it started.
    virtual bool Open(const std::wstring& target, int showCommand) = 0;
};

// The Windows implementations: IsUserAdmin, the common file dialogs with the filter
// "(*.ek)" (the export asks before overwriting), MessageBox with the window title of the
// brand, ShellExecute.
class WindowsSystemPageServices : public IAdminRights,
                                  public ISettingsFileChooser,
                                  public IUserMessages,
                                  public IShellOpener {
public:
    bool IsUserAdmin() override;
    bool ChooseExportPath(HWND owner, std::wstring& path) override;
    bool ChooseImportPath(HWND owner, std::wstring& path) override;
    void ShowMessage(HWND owner, const std::wstring& text) override;
    bool Open(const std::wstring& target, int showCommand) override;
};

struct SystemPageServices {
    IHotKeyRegistry& hotKeys;  // "ShowMainWnd" on the main window
    ZAdHelperSwitch& notices;  // the notice program switch
    IAdminRights& admin;
    ISettingsFileChooser& files;
    IUserMessages& messages;
    IShellOpener& shell;
    // The monitor-settings program: started here, ended with the program (StartedPrograms).
    IProgramStarter& screenTune;
    // Queues an update check for a requester (the page's identity) with a control parameter.
    std::function<void(int32_t senderId, const std::wstring& controlParam)> requestUpdateCheck;
};

struct SystemPageOptions {
    std::wstring programPath;    // the program file: Run value, version; empty: GetModulePath()
    std::wstring programFolder;  // where "ScreenTune\ScreenTune.exe" lies; empty: GetModuleDir()
    SIZE screen{0, 0};           // the screen the layout is chosen for; 0: the primary screen
};
