#include "driver/PenCoreDriver.h"

#include "common/KeySettingsFile.h"
#include "common/LogFile.h"

std::unique_ptr<ITabletReader> PenCoreDriver::Readers::CreateReader(const DeviceEntry& entry)
{
    std::unique_ptr<ITabletReader> reader = objects_.CreateReader(entry);
    if (reader && seams_.wrapReader)
        reader = seams_.wrapReader(std::move(reader));
    return reader;
}

PenCoreDriver::PenCoreDriver(const DriverSeams& seams)
    : seams_(seams), ownVirtualPenSystem_(seams.log), input_(seams.input ? *seams.input : ownInput_),
      screens_(seams.screens ? *seams.screens : ownScreens_), clock_(seams.clock ? *seams.clock : ownClock_),
      monitor_(seams.monitorMarker), config_(seams.dataFolder, seams.archivePath, screens_),
      winTab_(WinTabServerParts{monitor_, clock_, seams.winTabBlockName}), foreground_(MakeForeground()),
      virtualPen_(seams.virtualPenSystem ? *seams.virtualPenSystem : ownVirtualPenSystem_),
      output_(PenOutputParts{config_, winTab_, input_, clock_, brushes_, virtualPen_, heldButtons_}),
      keys_(KeyActionParts{config_, input_, foreground_, seams.keySystem ? *seams.keySystem : ownKeySystem_, brushes_,
                           heldButtons_}),
      readers_(MakeRoad(), seams_), devices_(seams.buses, monitor_, readers_),
      settings_(SettingsChannelParts{devices_, config_, monitor_, seams.beforeRelaunch})
{
    // Temporary settings files of a driver or settings program killed in the middle of
    // a save.
    RemoveStaleKeySettingsTemps(seams.dataFolder);
    winTab_.LoadMapModes(seams.mapModeFile);
}

PenCoreDriver::~PenCoreDriver()
{
    // The tablets' readers stop (threads joined, devices closed) before anything they
    // use goes; the members then go in the reverse order of their making.
    devices_.Shutdown();
}

IForegroundApp& PenCoreDriver::MakeForeground()
{
    if (seams_.foreground)
        return *seams_.foreground;
    // A program with a WinTab client is known by the path its client registered.
    ownForeground_.reset(new SystemForegroundApp(
        clock_, [this](DWORD pid, std::wstring& path) { return winTab_.GetClientAppPath(pid, path); }));
    return *ownForeground_;
}

TabletRoad PenCoreDriver::MakeRoad()
{
    return TabletRoad{seams_.buses, config_,     output_, keys_,
                      screens_,     foreground_, clock_,  seams_.calibration ? *seams_.calibration : ownCalibration_,
                      roadShared_};
}

MainFrameParts PenCoreDriver::FrameParts()
{
    return MainFrameParts{devices_, settings_, winTab_, config_, monitor_, seams_.commandLine};
}
