#pragma once
// Owners of the device handles of SetupAPI, HID and WinUSB (see common/Handles.h):
//
//   DeviceInfoSet     a SetupAPI device-information set (SetupDiDestroyDeviceInfoList)
//   PreparsedData     HID preparsed data (HidD_FreePreparsedData)
//   WinUsbInterface   a WinUSB interface handle (WinUsb_Free)
#include "common/Handles.h"

#include <windows.h>

#include <setupapi.h>
#include <winusb.h>
extern "C" {
#include <hidsdi.h>
}

struct DeviceInfoSetTraits {
    using Handle = HDEVINFO;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Free(Handle h) { SetupDiDestroyDeviceInfoList(h); }
};
using DeviceInfoSet = UniqueResource<DeviceInfoSetTraits>;

struct PreparsedDataTraits {
    using Handle = PHIDP_PREPARSED_DATA;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Free(Handle h) { HidD_FreePreparsedData(h); }
};
using PreparsedData = UniqueResource<PreparsedDataTraits>;

struct WinUsbInterfaceTraits {
    using Handle = WINUSB_INTERFACE_HANDLE;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Free(Handle h) { WinUsb_Free(h); }
};
using WinUsbInterface = UniqueResource<WinUsbInterfaceTraits>;
