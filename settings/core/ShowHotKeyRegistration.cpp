#include "settings/core/ShowHotKeyRegistration.h"

#include "settings/core/HotKeyRules.h"

#include "common/LogFile.h"

ShowHotKeyRegistration::ShowHotKeyRegistration(IHotKeyRegistry& registry, HWND window)
    : registry_(registry), window_(window)
{
}

ShowHotKeyRegistration::~ShowHotKeyRegistration()
{
    Release();
}

bool ShowHotKeyRegistration::Register(const ShowHotKey& hotKey)
{
    return registry_.RegisterNamedHotKey(kShowMainWndHotKey, window_, HotKeyModifiers(hotKey),
                                         static_cast<UINT>(hotKey.key));
}

HotKeyOutcome ShowHotKeyRegistration::Apply(const ShowHotKey& wanted)
{
    if (Register(wanted)) {
        current_ = wanted;
        held_ = true;
        return HotKeyOutcome::Registered;
    }
    g_LogFile.WriteLine(L"RegisterHotKey fail:" + std::to_wstring(GetLastError()) + L" " + HotKeyText(wanted));
    if (held_ && Register(current_))
        return HotKeyOutcome::KeptPrevious;
    held_ = false;
    return HotKeyOutcome::None;
}

bool ShowHotKeyRegistration::Held(ShowHotKey& out) const
{
    if (held_)
        out = current_;
    return held_;
}

void ShowHotKeyRegistration::Release()
{
    if (!held_)
        return;
    registry_.UnregisterNamedHotKey(kShowMainWndHotKey, window_);
    held_ = false;
}
