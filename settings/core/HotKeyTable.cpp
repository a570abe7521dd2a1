#include "settings/core/HotKeyTable.h"

HotKeyTable::~HotKeyTable()
{
    for (const auto& entry : atoms_)
        GlobalDeleteAtom(entry.second);
}

ATOM HotKeyTable::AtomOf(const std::wstring& name)
{
    auto found = atoms_.find(name);
    if (found != atoms_.end())
        return found->second;
    const ATOM atom = GlobalAddAtomW(name.c_str());
    if (atom != 0)
        atoms_.emplace(name, atom);
    return atom;
}

bool HotKeyTable::RegisterNamedHotKey(const std::wstring& name, HWND window, UINT modifiers, UINT key)
{
    const ATOM atom = AtomOf(name);
    if (atom == 0)
        return false;
    UnregisterHotKey(window, atom);
    return RegisterHotKey(window, atom, modifiers, key) != FALSE;
}

bool HotKeyTable::UnregisterNamedHotKey(const std::wstring& name, HWND window)
{
    const ATOM atom = AtomOf(name);
    return atom != 0 && UnregisterHotKey(window, atom) != FALSE;
}

bool HotKeyTable::IsHotKey(const std::wstring& name, WPARAM id)
{
    const ATOM atom = AtomOf(name);
    return atom != 0 && id == atom;
}
