// NorvexTablet: the tray settings program of the Norvex tablets. The framework's program
// entry (mfc/) runs the application object's InitInstance, which is the whole program.
#include "settings/app/DarvoTabletApp.h"

CDarvoTabletApp theApp;
