// Install.exe: the composition root of the installer, its application object.
#include "setup/install/InstallProgram.h"

namespace {

Installer::CInstallApp theApp;

}  // namespace
