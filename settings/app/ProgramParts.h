#pragma once
// The settings program's parts that live as long as the program: made by its composition
// root (CDarvoTabletApp) once this copy holds the instance, handed to the windows, and
// ended by EndProgramParts once the main window is gone, before COM and GDI+ are shut down.
#include "settings/app/KeyPopups.h"
#include "settings/app/SystemJobs.h"
#include "settings/app/SystemServices.h"
#include "settings/core/DriverLink.h"
#include "settings/core/HotKeyTable.h"
#include "settings/core/ProgramDownloads.h"
#include "settings/core/StartedPrograms.h"
#include "settings/core/WintabClient.h"
#include "settings/pages/SystemPageServices.h"

#include <memory>

struct ProgramParts {
    WintabClient wintab;
    ShellWebPageOpener web;
    UpdateJobs updates;
    NoticeJobs notices;
    HotKeyTable hotKeyTable;
    ShowHotKeyJob showHotKey{hotKeyTable};
    WindowsSystemPageServices windows;
    // The copies of the monitor-settings program started from the system page.
    StartedPrograms screenTune;
    KeyPopups keyFeedback;
    SystemSelfRelaunch relaunch;
    // The download tasks and the receiver that moves finished files to their names.
    ProgramDownloads downloads;
    std::unique_ptr<ZVirtualDevice> link;
};

// The end of the program's parts, in order: the WinTab library is unloaded; the copies of
// the monitor-settings program this program started are ended (exit code 1981; a copy the
// user started is left alone); the driver link goes (the driver is told to exit); then
// every other part (the update worker, the notice switch, the download tasks, ...) with
// its threads. `parts` is empty afterwards.
void EndProgramParts(std::unique_ptr<ProgramParts>& parts);
