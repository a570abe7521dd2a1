#pragma once
// The driver program's application object. Its whole life runs inside InitInstance:
// single instance, log, the driver's parts, the hidden main window and its message
// loop, then teardown. InitInstance always returns FALSE, so the framework ends the
// process as soon as start-up returns.
//
// PenCore and its test build PenCoreSim differ only in their host (IDriverHost): the
// device buses and seams the driver is built with, and what the host does while the
// driver runs.
#include "mfc/AfxWin.h"

#include "common/NamedMutex.h"

#include <string>

class PenCoreDriver;
class ZMainFrame;
struct DriverSeams;

class IDriverHost {
public:
    virtual ~IDriverHost() = default;
    // The name of the single-instance mutex ("NorvexPenCoreApp").
    virtual std::wstring InstanceMutexName() = 0;
    // The seams the driver is built with; the data folder, the archive, the mapping-mode
    // file and the instance lock's release are filled in afterwards.
    virtual DriverSeams Seams() = 0;
    // The driver runs: its main window exists and the first scan has been started.
    virtual void OnRunning(PenCoreDriver& driver, ZMainFrame& frame) {}
    // The message loop has ended; the driver is still whole.
    virtual void OnStopping() {}
};

class CPenCoreApp : public CWinApp {
public:
    explicit CPenCoreApp(IDriverHost& host);
    ~CPenCoreApp() override;

    BOOL InitInstance() override;

private:
    void RunDriver();

    IDriverHost& host_;
    NamedMutex instanceMutex_;
};

// The driver's log file: data folder + "\Log\Driver\" + the log stamp + ".txt". When a
// file of that name exists already (a second start within the same second), "_2",
// "_3", ... is added to the stamp, so that no run truncates another run's log.
std::wstring MakeDriverLogPath(const std::wstring& dataFolder);
