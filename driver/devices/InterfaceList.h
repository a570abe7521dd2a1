#pragma once
// The present device interfaces of one interface class, as SetupAPI lists them: the one
// listing under the tablets' buses and the search for the virtual HID pen device.
#include <windows.h>

#include <string>
#include <vector>

struct InterfaceListing {
    bool listed = false;  // false: the device-information set could not be built
    DWORD error = 0;      // GetLastError of that failure
    std::vector<std::wstring> paths;
    int unreadable = 0;  // interfaces whose detail (path) could not be read
};

InterfaceListing ListPresentInterfaces(const GUID& interfaceClass);
