#pragma once
// A tablet's self-description, read from the tablet by the vendor string
// protocol, and the entry of one discovered tablet.
#include "driver/devices/DeviceBus.h"

#include <json/json.h>

#include <cstdint>
#include <string>

struct DeviceInfo {
    int32_t maxX = 0;
    int32_t maxY = 0;
    uint16_t maxPressure = 0;
    uint16_t LPI = 0;
    uint16_t PenButtons = 0;
    uint16_t ExpressKeys = 0;
    uint16_t SoftKeys = 0;
    uint8_t TabletFunction = 0;
    uint8_t ProductType = 0;
    uint8_t PenAngel = 0;
    std::wstring strCustomerCode;
    std::wstring strRDCode;
    std::wstring strFirmwareDate;

    // Customer code, "_" and RD code: the key of the tablet's sections in
    // every configuration document ("sDevType" of the settings protocol).
    std::wstring ModelKey() const;
    // Turns ASCII a-z of both codes to upper case (done to every identified
    // tablet before it is entered, so that every model key is upper-case).
    void UpperCaseCodes();
    // The parameter object of the device diagnostic feed ("MaxPressure" is
    // always the driver's common range 8191).
    Json::Value ToJson() const;
};

// One discovered and identified tablet.
struct DeviceEntry {
    std::wstring path;  // device-interface path, also the "UUID" of the settings protocol
    BusKind bus = BusKind::Hid;
    DeviceInfo info;
};

// Model key from two codes.
std::wstring ModelKey(const std::wstring& customerCode, const std::wstring& rdCode);
