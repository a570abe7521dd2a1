#pragma once
// The device registry's view of one connected tablet's reader, and the factory through
// which the registry creates them. The registry (ZUser) owns each reader in its device
// map: it creates one per newly found tablet and starts it, and destroys it when the
// tablet's interface path disappears. Destroying a reader stops and joins its thread
// first and only then closes the device (the device's close request goes out before
// its handle is closed).
//
// The registry creates ZTabletObj readers (pen road and keys) unless another factory
// is installed through SetTabletReaderFactory (tests install their own).
#include "driver/devices/DeviceInfo.h"

#include "common/PackQueue.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

class DeviceIo;

class ITabletReader {
public:
    // Stops and joins the reader thread, then closes the device.
    virtual ~ITabletReader() = default;
    // Starts the reader thread when none runs and posts its read loop.
    virtual bool Start() = 0;
    // The entry the reader was created from (path, bus kind, DeviceInfo).
    virtual const DeviceEntry& GetEntry() const = 0;
    // The tablet's DeviceIo (device commands of the settings channel).
    virtual DeviceIo& GetDeviceIo() = 0;
    // Re-applies the user's settings (settings reload); nothing by default.
    virtual void ApplySettings() {}
    // Calibration point stream (settings commands 6 and 7); nothing by default.
    virtual void StartCalibrationStream(HWND window) {}
    virtual void StopCalibrationStream() {}
};

class ITabletReaderFactory {
public:
    virtual ~ITabletReaderFactory() = default;
    // A new reader for a freshly found tablet; opens nothing and starts nothing.
    virtual std::unique_ptr<ITabletReader> CreateReader(const DeviceEntry& entry) = 0;
};

// The factory the registry uses (ZTabletObj's unless another is installed).
ITabletReaderFactory& TabletReaderFactory();
// Installs a factory (nullptr: back to ZTabletObj's); returns the previous one.
// Install it before the main window starts the first scan.
ITabletReaderFactory* SetTabletReaderFactory(ITabletReaderFactory* factory);

