#pragma once
// The device buses and the diagnostic sink that the driver's device access uses until
// they are passed in by the driver's composition root.
#include "driver/devices/DeviceBus.h"
#include "driver/devices/DeviceDiag.h"

// The installed buses (a machine without devices until some are installed).
const DeviceBuses& InstalledDeviceBuses();
void InstallDeviceBuses(const DeviceBuses* buses);
// The installed diagnostic sink (one that drops every text until one is installed).
IDeviceDiagSink& InstalledDeviceDiag();
void InstallDeviceDiag(IDeviceDiagSink* sink);
