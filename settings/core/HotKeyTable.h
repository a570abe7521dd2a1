#pragma once
// System-wide hot keys named by text. Each name gets a global atom the first time it is
// used and keeps it while the table lives; the atom is the hot key's identifier in
// RegisterHotKey, UnregisterHotKey and WM_HOTKEY. The program owns one table (its
// composition root) for its whole run. User-interface thread only.
#include <windows.h>

#include <map>
#include <string>

// Registering hot keys by name on a window: what the system page needs of the table.
class IHotKeyRegistry {
public:
    virtual ~IHotKeyRegistry() = default;
    // Unregisters the name's hot key from the window first, then registers it with the
    // modifiers (MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8) and the virtual key;
    // false when the system refused (another program holds the combination).
    virtual bool RegisterNamedHotKey(const std::wstring& name, HWND window, UINT modifiers, UINT key) = 0;
    // UnregisterHotKey of the name's hot key on the window.
    virtual bool UnregisterNamedHotKey(const std::wstring& name, HWND window) = 0;
};

// The name of the hot key that shows the settings window.
constexpr wchar_t kShowMainWndHotKey[] = L"ShowMainWnd";

class HotKeyTable : public IHotKeyRegistry {
public:
    HotKeyTable() = default;
    // Gives the atoms back to the system.
    ~HotKeyTable() override;
    HotKeyTable(const HotKeyTable&) = delete;
    HotKeyTable& operator=(const HotKeyTable&) = delete;

    bool RegisterNamedHotKey(const std::wstring& name, HWND window, UINT modifiers, UINT key) override;
    bool UnregisterNamedHotKey(const std::wstring& name, HWND window) override;

    // The name's atom, made on first use (0 when the system has no atom left).
    ATOM AtomOf(const std::wstring& name);
    // Whether a WM_HOTKEY identifier is the named hot key's.
    bool IsHotKey(const std::wstring& name, WPARAM id);

private:
    std::map<std::wstring, ATOM> atoms_;
};
