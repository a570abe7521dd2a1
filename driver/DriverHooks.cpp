#include "driver/DriverHooks.h"

#include <algorithm>
#include <vector>

namespace {

IWinTabServiceHook& DefaultWinTabHook()
{
    static IWinTabServiceHook* hook = new IWinTabServiceHook;
    return *hook;
}

IWinTabServiceHook*& InstalledWinTabHook()
{
    static IWinTabServiceHook* hook = nullptr;
    return hook;
}

ISettingsCommandHandler*& InstalledSettingsHandler()
{
    static ISettingsCommandHandler* handler = nullptr;
    return handler;
}

std::vector<IMainFrameExtension*>& Extensions()
{
    // Never destroyed: extensions may unregister during process exit.
    static std::vector<IMainFrameExtension*>* list = new std::vector<IMainFrameExtension*>;
    return *list;
}

}  // namespace

IWinTabServiceHook& WinTabServiceHook()
{
    IWinTabServiceHook* hook = InstalledWinTabHook();
    return hook ? *hook : DefaultWinTabHook();
}

IWinTabServiceHook* SetWinTabServiceHook(IWinTabServiceHook* hook)
{
    IWinTabServiceHook* previous = InstalledWinTabHook();
    InstalledWinTabHook() = hook;
    return previous;
}

ISettingsCommandHandler* GetSettingsCommandHandler()
{
    return InstalledSettingsHandler();
}

ISettingsCommandHandler* SetSettingsCommandHandler(ISettingsCommandHandler* handler)
{
    ISettingsCommandHandler* previous = InstalledSettingsHandler();
    InstalledSettingsHandler() = handler;
    return previous;
}

void RegisterMainFrameExtension(IMainFrameExtension* extension)
{
    if (!extension)
        return;
    std::vector<IMainFrameExtension*>& list = Extensions();
    if (std::find(list.begin(), list.end(), extension) == list.end())
        list.push_back(extension);
}

void UnregisterMainFrameExtension(IMainFrameExtension* extension)
{
    std::vector<IMainFrameExtension*>& list = Extensions();
    list.erase(std::remove(list.begin(), list.end(), extension), list.end());
}

void ForEachMainFrameExtension(void (*call)(IMainFrameExtension&, void*), void* context)
{
    // A copy: an extension may register or unregister while it is called.
    std::vector<IMainFrameExtension*> list = Extensions();
    for (IMainFrameExtension* extension : list) {
        const std::vector<IMainFrameExtension*>& now = Extensions();
        if (std::find(now.begin(), now.end(), extension) != now.end())
            call(*extension, context);
    }
}
