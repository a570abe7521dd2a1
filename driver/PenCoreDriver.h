#pragma once
// The driver's composition root: it owns every part of the driver, builds them in order,
// hands each the references it needs, and tears them down in the reverse order.
//
//   monitor window     the diagnostic monitor window and its device feed
//   configuration      "EKeySetting.dt", "TabletCfg.dt", "TabletLayout.dt"
//   brush modes        pen or eraser per program
//   WinTab server      clients, contexts, the answer block, the WinTab feed
//   virtual-pen link   the virtual HID pen device (VMInterface)
//   pen output         virtual pen reports, or mouse events and WinTab packets
//   key actions        express keys, pen buttons, soft and touch keys, wheels
//   device registry    the connected tablets, one tablet object (reader) each
//   settings channel   the settings program's commands
//
// The tablets' readers stop first when the driver goes (the registry is destroyed
// first), so no reader uses the WinTab server or the virtual pen link after them.
// PenCore builds it on the machine's buses and the real system; its test build
// PenCoreSim on the simulated tablet bus with captured outputs.
#include "driver/DeviceRegistry.h"
#include "driver/DriverConfig.h"
#include "driver/MainFrame.h"
#include "driver/MonitorWindow.h"
#include "driver/SettingsChannel.h"
#include "driver/devices/DeviceBus.h"
#include "driver/keys/KeyActions.h"
#include "driver/output/BrushModes.h"
#include "driver/output/InputInjector.h"
#include "driver/output/PenOutput.h"
#include "driver/output/VirtualPenDevice.h"
#include "driver/road/PenRoad.h"
#include "driver/road/SystemSeams.h"
#include "driver/road/TabletObj.h"
#include "driver/wintab/WinTabServer.h"

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>

class CLogFile;

// What differs between the driver and its test build. Seams left null are the real
// system's, made by the driver itself.
struct DriverSeams {
    const DeviceBuses& buses;
    CLogFile& log;
    // The command line's JSON ("CfgWnd" is watched by the main window).
    const Json::Value& commandLine;
    // The data folder ("EKeySetting.dt") and the data archive ("data.rs").
    std::wstring dataFolder;
    std::wstring archivePath;
    // "WintabMapMode.ini".
    std::wstring mapModeFile;
    // The WinTab answer block's name.
    std::string winTabBlockName = "81ukrg8";
    // The value of "WinTabMonitor" that marks the diagnostic monitor window.
    INT_PTR monitorMarker = kWinTabMonitorMarker;
    // Run just before an elevated copy of the driver starts (command 22).
    std::function<void()> beforeRelaunch;

    IInputInjector* input = nullptr;
    IVirtualPenSystem* virtualPenSystem = nullptr;
    IScreenSource* screens = nullptr;
    IForegroundApp* foreground = nullptr;
    IPenClock* clock = nullptr;
    ICalibrationSink* calibration = nullptr;
    IKeyActionSystem* keySystem = nullptr;
    // Wraps each tablet reader the registry creates (the test build records their lives).
    std::function<std::unique_ptr<ITabletReader>(std::unique_ptr<ITabletReader>)> wrapReader;
};

class PenCoreDriver {
public:
    explicit PenCoreDriver(const DriverSeams& seams);
    ~PenCoreDriver();
    PenCoreDriver(const PenCoreDriver&) = delete;
    PenCoreDriver& operator=(const PenCoreDriver&) = delete;

    // The parts the main window hands its messages to.
    MainFrameParts FrameParts();

    DeviceRegistry& Devices() { return devices_; }
    DriverConfig& Config() { return config_; }
    WinTabServer& WinTab() { return winTab_; }
    MonitorWindow& Monitor() { return monitor_; }
    VMInterface& VirtualPen() { return virtualPen_; }

private:
    // Creates the tablet objects, and hands each to the seams' wrapper.
    class Readers final : public ITabletReaderFactory {
    public:
        Readers(const TabletRoad& road, const DriverSeams& seams) : objects_(road), seams_(seams) {}
        std::unique_ptr<ITabletReader> CreateReader(const DeviceEntry& entry) override;

    private:
        ZTabletObjFactory objects_;
        const DriverSeams& seams_;
    };

    IForegroundApp& MakeForeground();
    TabletRoad MakeRoad();

    const DriverSeams seams_;

    // The real system, for the seams the driver was not given.
    Win32InputInjector ownInput_;
    Win32ScreenSource ownScreens_;
    Win32PenClock ownClock_;
    Win32CalibrationSink ownCalibration_;
    Win32KeyActionSystem ownKeySystem_;
    Win32VirtualPenSystem ownVirtualPenSystem_;
    IInputInjector& input_;
    IScreenSource& screens_;
    IPenClock& clock_;

    MonitorWindow monitor_;
    DriverConfig config_;
    BrushModes brushes_;
    WinTabServer winTab_;
    std::unique_ptr<IForegroundApp> ownForeground_;
    IForegroundApp& foreground_;
    VMInterface virtualPen_;
    HeldMouseButtons heldButtons_{0};
    PenRoadShared roadShared_;
    ZPenOutput output_;
    ZKeyActions keys_;
    Readers readers_;
    DeviceRegistry devices_;
    ZSettingsChannel settings_;
};
