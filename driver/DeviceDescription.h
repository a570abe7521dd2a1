#pragma once
// DeviceDescription: the JSON object by which the driver tells the settings program
// what a connected tablet is and can do (the "param" of the answer 258). It joins the
// tablet's DeviceInfo, read from the device, with the capabilities of its model
// ("TabletCfg.dt", looked up by the model key):
//
//   "maxX", "maxY"          DeviceInfo maximum X and Y
//   "maxP"                  always 8191: every pressure is rescaled to 0..8191
//   "hbtnNum", "sbtnNum", "pbtnNum"   express keys, soft keys, pen buttons (DeviceInfo)
//   "bMonitor"              the RD code begins with a capital "M" (a pen display)
//   "bIsTouchMonitor" "isTouchMonitor", "bOSD" "bOSD", "bHasTitl" "hasTitl",
//   "bPassive" "passive", "bWireless" "wireless", "bBluetooth" "bluetooth",
//   "bDongle" "dongle", "bBattery" "battery", "bLED" "LED", "bIsTouchHKey"
//   "IsTouchHKey", "bMultimedia" "bMultimedia"        capability flags
//   "Multimedia"            the model's "Multimedia" object unchanged (null: none)
//   "sDevType"              the model key
//   "sDevVer"               the firmware date text
//   "sPenType", "sProductName", "sProductName_Abroad"   "penModel", "ProductName",
//                           "ProductName_Abroad"
//   "MKeyCfg"               [{"MKeyType", "FuncGroupCount"}] per multi-function key,
//                           in key order; absent when the model has none
// "UUID" is not part of it: the answer 258 adds the path that was asked for. A model
// the capabilities do not list gives false flags, null "Multimedia", empty texts and
// no "MKeyCfg". All texts are UTF-8.
#include "driver/devices/DeviceInfo.h"

#include "common/DataArchive.h"

#include <json/json.h>

#include <map>
#include <string>

class DriverConfig;

// The description itself: `caps` are the model's capabilities (defaults when the model
// is not listed).
Json::Value MakeDeviceDescription(const DeviceInfo& info, const ModelCaps& caps);

// The descriptions of the tablets, cached per model key for the driver's run.
class DeviceDescriptions {
public:
    explicit DeviceDescriptions(DriverConfig& config) : config_(config) {}

    // The description of a tablet: a copy of the one cached for its model key, built
    // (and cached) on first use. The cache is keyed by model key only and never
    // refreshed, so every tablet of a model gets the description built for the first
    // one. User-interface thread only (the cache has no lock of its own).
    Json::Value BuildDeviceDescription(const DeviceInfo& info);

private:
    DriverConfig& config_;
    std::map<std::wstring, Json::Value> cache_;
};
