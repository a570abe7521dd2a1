#pragma once
// CDarvoTabletApp: the settings program's application object and its one composition
// root. Its InitInstance runs the whole life of the process: configuration, the single
// instance per brand project (a second copy brings the first one's window forward and
// ends), the log, the window kit (text hooks before any control, the skin archive before
// the first window), the program's parts, the main window's run, and the shutdown in
// order. It returns FALSE, so the framework ends the process without a loop of its own.
#include "mfc/AfxWin.h"

#include "common/Util.h"

struct ProgramParts;

class CDarvoTabletApp : public CWinApp {
public:
    CDarvoTabletApp();
    ~CDarvoTabletApp() override;

    BOOL InitInstance() override;

private:
    // The window kit's set-up, the program's windows and the main window's run; returns
    // when the main window is gone.
    void RunUi(ProgramParts& parts);

    // The skin archive the window kit reads from, for the life of the application object.
    ByteBuffer skin_;
};
