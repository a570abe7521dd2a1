#pragma once
// Registry access of the setup programs. Two views matter when a 32-bit setup program
// runs on 64-bit Windows (WOW64):
//   RegView::Default  the program's own view (the 32-bit one under WOW64): the uninstall
//                     entry and the machine-wide Run value live there;
//   RegView::Wide     the 64-bit view under WOW64, so that 64-bit programs read what was
//                     written: the installation path and the system pen settings.
// A SetupRegistry knows whether the program runs under WOW64; the programs ask the system
// (ForThisProcess), tests state it, so a 64-bit test build can stand in for a 32-bit
// program on 64-bit Windows.
#include <windows.h>

#include <functional>
#include <string>

#include "setup/common/ScopedHandles.h"

namespace SetupUtil {

enum class RegView { Default, Wide };

class SetupRegistry {
public:
    explicit SetupRegistry(bool runsUnderWow64) : wow64_(runsUnderWow64) {}
    static SetupRegistry ForThisProcess();

    bool RunsUnderWow64() const { return wow64_; }
    // The view flag to add to the access mask.
    REGSAM ViewFlag(RegView view) const;

    // Wide view: creates or opens the key and writes a REG_DWORD; true when the key opened.
    bool SetRegDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value) const;
    // Wide view, HKEY_LOCAL_MACHINE: creates or opens the key and writes REG_SZ; true when written.
    bool SetRegString(const std::wstring& key, const std::wstring& name, const std::wstring& text) const;
    // Wide view, HKEY_LOCAL_MACHINE: the first REG_SZ value whose name matches without regard
    // to case (name and data of at most 259 characters; a longer value ends the search).
    bool ReadRegValue(const std::wstring& key, const std::wstring& name, std::wstring& text) const;
    // Wide view, HKEY_CURRENT_USER: deletes one value; true when the key opened and the value went.
    bool DeleteRegValue(const std::wstring& key, const std::wstring& name) const;
    // Wide view: deletes the key with everything below it; 0 when the key is gone, else the
    // failure of opening or of deleting it (a subkey that cannot be removed is stepped over,
    // and the key then stays).
    LONG DeleteRegKeyTree(const std::wstring& key, HKEY root) const;

    // Any view: open (KEY_ALL_ACCESS) or create a key.
    bool OpenKey(HKEY root, const std::wstring& key, RegView view, RegistryKey& out) const;
    bool CreateKey(HKEY root, const std::wstring& key, RegView view, RegistryKey& out) const;
    // Any view: deletes one value of a key; true when it went.
    bool DeleteValue(HKEY root, const std::wstring& key, const std::wstring& name, RegView view) const;
    // Any view: reads a REG_SZ value (any length); false when missing or of another type.
    bool ReadString(HKEY root, const std::wstring& key, const std::wstring& name, RegView view,
                    std::wstring& text) const;
    // Any view: deletes a subkey of parent with everything below it.
    LONG DeleteTree(HKEY root, const std::wstring& parent, const std::wstring& subkey, RegView view) const;

private:
    bool wow64_;
};

// Writes a REG_SZ value into an open key.
bool WriteRegString(HKEY key, const std::wstring& name, const std::wstring& text);

// Visits the REG_SZ values of an open key in the registry's order (names and texts of at
// most 259 characters) until the visitor returns false or a value cannot be read (a longer
// one ends the walk); values of other types are passed over.
void ForEachTextValue(HKEY key, const std::function<bool(const std::wstring& name, const std::wstring& text)>& visit);

}  // namespace SetupUtil
