#include "settings/app/ProgramParts.h"

void EndProgramParts(std::unique_ptr<ProgramParts>& parts)
{
    if (!parts)
        return;
    parts->wintab.UnloadWintab();
    parts->screenTune.EndAll(kScreenTuneExitCode);
    parts->link.reset();  // stops the link once more: the driver is told to exit (21)
    parts.reset();
}
