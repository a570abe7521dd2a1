#include "driver/devices/InterfaceList.h"

#include "driver/devices/DeviceHandles.h"

#include <vector>

InterfaceListing ListPresentInterfaces(const GUID& interfaceClass)
{
    InterfaceListing listing;
    DeviceInfoSet set(SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT));
    if (!set) {
        listing.error = GetLastError();
        return listing;
    }
    listing.listed = true;
    std::vector<BYTE> storage;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data;
        data.cbSize = sizeof(data);
        if (!SetupDiEnumDeviceInterfaces(set.Get(), nullptr, &interfaceClass, index, &data))
            break;
        DWORD required = 0;
        SetupDiGetDeviceInterfaceDetailW(set.Get(), &data, nullptr, 0, &required, nullptr);
        if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            ++listing.unreadable;
            continue;
        }
        storage.assign(required + sizeof(WCHAR), 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set.Get(), &data, detail, required, nullptr, nullptr)) {
            ++listing.unreadable;
            continue;
        }
        listing.paths.push_back(detail->DevicePath);
    }
    return listing;
}
