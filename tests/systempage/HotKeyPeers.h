#pragma once
// Another program and the system-wide hot keys: whether it could register a combination
// now, and one that holds a combination while the test runs (peer_hotkey_holder).
#include "settings/core/HotKeyRules.h"

#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <string>

inline std::wstring HotKeyPeerArgs(const ShowHotKey& k)
{
    return L"--modifiers " + std::to_wstring(HotKeyModifiers(k)) + L" --key " + std::to_wstring(k.key);
}

// Whether another process can register the combination now (it lets it go at once).
inline bool FreeForOthers(const ShowHotKey& k)
{
    PeerProcess peer;
    if (!peer.Start(PeerExePath(L"peer_hotkey_holder"), HotKeyPeerArgs(k)))
        return false;
    DWORD code = 99;
    EXPECT_TRUE(peer.WaitExit(15000, &code));
    EXPECT_TRUE(code == 0 || code == 3) << code;
    return code == 0;
}

// Another program holding a combination until the object goes.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const ShowHotKey& k) : quit_(UniqueName(L"hotkey_quit"))
    {
        started_ = peer_.Start(PeerExePath(L"peer_hotkey_holder"), HotKeyPeerArgs(k) + L" --wait " + quit_.Name(),
                               UniqueName(L"hotkey_ready"));
    }
    ~HeldElsewhere()
    {
        quit_.Set();
        peer_.WaitExit(10000);
    }
    bool Started() const { return started_; }

private:
    NamedEvent quit_;
    PeerProcess peer_;
    bool started_ = false;
};
