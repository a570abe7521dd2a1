#pragma once
// The settings program's parts that live as long as the program: made by its composition
// root (CDarvoTabletApp) once this copy holds the instance, handed to the windows, and
// destroyed in reverse order at the end of the shutdown.
#include "settings/app/KeyPopups.h"
#include "settings/app/SystemJobs.h"
#include "settings/app/SystemServices.h"
#include "settings/core/DriverLink.h"
#include "settings/core/HotKeyTable.h"
#include "settings/core/ProgramDownloads.h"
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
    KeyPopups keyFeedback;
    SystemSelfRelaunch relaunch;
    // The download tasks and the receiver that moves finished files to their names.
    ProgramDownloads downloads;
    std::unique_ptr<ZVirtualDevice> link;
};
