/*
 * Finds a key's function by index and a program's profile by path, handing out pointers and
 * references into the bindings without copying.
 */
#include "driver/keys/KeyBindings.h"

#include "common/KeySettingsFile.h"

const KeyAction* KeyProfile::Find(const std::map<int, KeyAction>& keys, int index)
{
    auto it = keys.find(index);
    return it == keys.end() ? nullptr : &it->second;
}

const KeyProfile& KeyBindings::ProfileFor(const std::wstring& appPath) const
{
    for (const auto& app : apps) {
        if (AppPathMatches(app.first, appPath))
            return app.second;
    }
    return device;
}
