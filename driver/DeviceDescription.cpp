/*
 * Merges what one tablet reports with its model's capabilities into a JSON object and remembers it
 * per model key. A cache hit returns at once; a miss reads the configuration, builds the object,
 * stores it and returns a copy.
 */
#include "driver/DeviceDescription.h"

#include "driver/DriverConfig.h"
#include "driver/road/PenRoad.h"

#include "common/Util.h"

Json::Value MakeDeviceDescription(const DeviceInfo& info, const ModelCaps& caps)
{
    Json::Value d(Json::objectValue);
    d["maxX"] = static_cast<Json::Int>(info.maxX);
    d["maxY"] = static_cast<Json::Int>(info.maxY);
    // Whatever the device reports: the driver rescales every pressure to 0..8191.
    d["maxP"] = kPressureMax;
    d["hbtnNum"] = static_cast<Json::Int>(info.ExpressKeys);
    d["sbtnNum"] = static_cast<Json::Int>(info.SoftKeys);
    d["pbtnNum"] = static_cast<Json::Int>(info.PenButtons);
    // The emptiness test must come first, since an empty code has no first letter. The comparison
    // is case-sensitive: "M1" gives true, "m1" false.
    d["bMonitor"] = !info.strRDCode.empty() && info.strRDCode[0] == L'M';
    d["bIsTouchMonitor"] = caps.isTouchMonitor;
    d["bOSD"] = caps.bOSD;
    d["bHasTitl"] = caps.hasTilt;
    d["bPassive"] = caps.passive;
    d["bWireless"] = caps.wireless;
    d["bBluetooth"] = caps.bluetooth;
    d["bDongle"] = caps.dongle;
    d["bBattery"] = caps.battery;
    d["bLED"] = caps.led;
    d["bIsTouchHKey"] = caps.isTouchHKey;
    d["bMultimedia"] = caps.bMultimedia;
    d["Multimedia"] = caps.multimedia;
    d["sDevType"] = WideToUtf8(info.ModelKey());
    d["sDevVer"] = WideToUtf8(info.strFirmwareDate);
    d["sPenType"] = caps.penModel;
    d["sProductName"] = caps.productName;
    d["sProductName_Abroad"] = caps.productNameAbroad;
    if (!caps.mkeys.empty()) {
        Json::Value list(Json::arrayValue);
        for (const MKeyCaps& key : caps.mkeys) {
            Json::Value e(Json::objectValue);
            e["MKeyType"] = key.mkeyType;
            e["FuncGroupCount"] = key.funcGroupCount;
            list.append(e);
        }
        d["MKeyCfg"] = list;
    }
    return d;
}

Json::Value DeviceDescriptions::BuildDeviceDescription(const DeviceInfo& info)
{
    const std::wstring modelKey = info.ModelKey();
    auto it = cache_.find(modelKey);
    if (it != cache_.end())
        return it->second;
    ModelCaps caps;
    // The reset discards whatever a failed lookup may have written, so the description starts from
    // plain defaults.
    if (!config_.ReadModelCaps(modelKey, caps))
        caps = ModelCaps();
    Json::Value description = MakeDeviceDescription(info, caps);
    // A description built from defaults is cached too, so a model whose lookup failed once is not
    // looked up again by this object.
    cache_[modelKey] = description;
    return description;
}
