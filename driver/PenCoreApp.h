#pragma once
// The driver program's application object. Its whole life runs inside InitInstance:
// single instance, log, WinTab service, the hidden main window and its message loop,
// then teardown. InitInstance always returns FALSE, so the framework ends the process
// as soon as start-up returns.
#include "mfc/AfxWin.h"

#include "common/NamedMutex.h"

#include <string>

class CPenCoreApp : public CWinApp {
public:
    CPenCoreApp();
    ~CPenCoreApp() override;

    BOOL InitInstance() override;

    // Releases the single-instance mutex of the running application object (used just
    // before an elevated copy of the driver is started).
    static void ReleaseInstanceMutex();

private:
    NamedMutex m_instanceMutex;
};

// The driver's log file: data folder + "\Log\Driver\" + the log stamp + ".txt". When a
// file of that name exists already (a second start within the same second), "_2",
// "_3", ... is added to the stamp, so that no run truncates another run's log.
std::wstring MakeDriverLogPath();

// Name of the driver's single-instance mutex: "NorvexPenCoreApp", followed by the
// instance suffix when one was set (test builds only, before start-up).
std::wstring PenCoreMutexName();
void SetPenCoreInstanceSuffix(const std::wstring& suffix);
