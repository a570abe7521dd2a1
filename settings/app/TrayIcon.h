#pragma once
// The settings program's notification-area (tray) icon: added for the main window with
// id 128 and callback message 1154, its picture switched between "tablet connected" and
// "no tablet", added again when the taskbar comes back (Explorer restarted), removed when
// the object goes. Works on the process-wide icon record (TrayIconRecord).
#include <windows.h>

#include <string>

class TrayIcon {
public:
    static constexpr UINT kId = 128;
    static constexpr UINT kCallbackMessage = 1154;
    static constexpr UINT kConnectedIcon = 128;
    static constexpr UINT kNoTabletIcon = 134;

    TrayIcon() = default;
    ~TrayIcon() { Remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon (resource `iconId` of the program) for the window, with the tool tip.
    // False when the shell refused it (there may be no notification area); the record is
    // kept for a later Readd.
    bool Add(HWND window, UINT iconId, const std::wstring& tip);
    // Shows another of the program's icons.
    void SetIcon(UINT iconId);
    UINT IconId() const { return iconId_; }
    // The shell's notification area was created again: adds the icon once more.
    bool Readd();
    bool Shown() const { return shown_; }
    void Remove();

    // The message the shell broadcasts when the taskbar is created ("TaskbarCreated").
    static UINT TaskbarCreatedMessage();

private:
    HWND window_ = nullptr;
    UINT iconId_ = 0;
    bool shown_ = false;
};

// The small icon of the program's resources (shared: never destroyed).
HICON LoadProgramIcon(UINT iconId, int size);
