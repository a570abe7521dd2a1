#pragma once
// The device registry's view of one connected tablet, and the factory through which the
// registry creates them. The registry owns each reader in its device map: it creates one
// per newly found tablet and starts it, and destroys it when the tablet's interface path
// disappears. Destroying a reader stops and joins its thread first and only then closes
// the device (the device's close request goes out before its handle is closed).
#include "driver/devices/DeviceInfo.h"

#include <windows.h>

#include <memory>

class DeviceIo;

class ITabletReader {
public:
    // Stops and joins the reader thread, then closes the device.
    virtual ~ITabletReader() = default;
    // Starts the reader thread when none runs and posts its read loop.
    virtual bool Start() = 0;
    // The entry the reader was created from (path, bus, DeviceInfo).
    virtual const DeviceEntry& GetEntry() const = 0;
    // The tablet's DeviceIo (device commands of the settings channel).
    virtual DeviceIo& GetDeviceIo() = 0;
    // Re-applies the user's settings (settings reload).
    virtual void ApplySettings() = 0;
    // Calibration point stream (settings commands 6 and 7).
    virtual void StartCalibrationStream(HWND window) = 0;
    virtual void StopCalibrationStream() = 0;
};

class ITabletReaderFactory {
public:
    virtual ~ITabletReaderFactory() = default;
    // A new reader for a freshly found tablet; opens nothing and starts nothing.
    virtual std::unique_ptr<ITabletReader> CreateReader(const DeviceEntry& entry) = 0;
};
