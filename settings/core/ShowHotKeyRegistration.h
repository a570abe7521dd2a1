#pragma once
// The registration of the hot key that shows the settings window ("ShowMainWnd") on the
// main window. Every new combination replaces the one held; when the system refuses it
// (another program holds that combination), the combination held before is registered
// again, so a conflict never leaves the program without its hot key. The registration
// ends with Release or with the object. User-interface thread only.
#include "settings/core/AppSettings.h"
#include "settings/core/HotKeyTable.h"

#include <windows.h>

enum class HotKeyOutcome {
    Registered,    // the new combination is the hot key now
    KeptPrevious,  // refused; the combination held before is still the hot key
    None,          // refused, and no hot key is registered
};

class ShowHotKeyRegistration {
public:
    ShowHotKeyRegistration(IHotKeyRegistry& registry, HWND window);
    ~ShowHotKeyRegistration();
    ShowHotKeyRegistration(const ShowHotKeyRegistration&) = delete;
    ShowHotKeyRegistration& operator=(const ShowHotKeyRegistration&) = delete;

    HotKeyOutcome Apply(const ShowHotKey& wanted);
    // The combination registered now; false when there is none.
    bool Held(ShowHotKey& out) const;
    // Unregisters the hot key from the window.
    void Release();

private:
    bool Register(const ShowHotKey& hotKey);

    IHotKeyRegistry& registry_;
    HWND window_;
    bool held_ = false;
    ShowHotKey current_;
};
