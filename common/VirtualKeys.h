#pragma once
// Names under which virtual keys are shown in key combinations, the rule that
// decides which virtual keys a shortcut editor accepts, and DeviceRecord, the
// settings program's in-memory copy of one described tablet.
#include <json/json.h>

#include <cstdint>
#include <map>
#include <string>

// ---- virtual-key names ---------------------------------------------------------
struct KeyNameEntry {
    uint8_t code = 0;
    std::wstring name;

    std::wstring GetName() const { return name; }
};

// The process-wide code -> name table (104 entries), built on first use and never changed.
const std::map<uint8_t, std::wstring>& GetVirtualKeyNameTable();

// The code and its name; a code without an entry (modifier keys included) gives "ErrKeyCode".
KeyNameEntry GetVirtualKeyName(unsigned code);

// Shift, Ctrl, Alt (16..18), their left/right forms (160..165), left/right Windows key (91..92).
bool IsModifierKey(unsigned code);

// True for the keys a shortcut editor accepts: 8, 9, 13, 27, 32..40, 44..46, 48..57,
// 65..90, 96..123, 186..226 and every modifier key.
bool IsCapturableKey(unsigned code);

// ---- device record ----------------------------------------------------------------
// Capability bits of DeviceRecord::capabilityFlags.
enum : uint32_t {
    DevCapMonitor = 0x001,       // "bMonitor"
    DevCapOSD = 0x002,           // "bOSD"
    DevCapHasTitle = 0x004,      // "bHasTitl"
    DevCapPassive = 0x008,       // "bPassive"
    DevCapWireless = 0x010,      // "bWireless"
    DevCapBluetooth = 0x020,     // "bBluetooth"
    DevCapDongle = 0x040,        // "bDongle"
    DevCapBattery = 0x080,       // "bBattery"
    DevCapLED = 0x100,           // "bLED"
    DevCapMultimedia = 0x200,    // "bMultimedia"
    DevCapTouchHKey = 0x400,     // "bIsTouchHKey"
    DevCapTouchMonitor = 0x800,  // "bIsTouchMonitor"
};

struct DeviceRecord {
    static const int kMaxMultiKeys = 5;

    int maxX = 0;
    int maxY = 0;
    int maxP = 0;
    int hardKeyCount = 0;   // "hbtnNum"
    int softKeyCount = 0;   // "sbtnNum"
    int multiKeyCount = 0;  // number of "MKeyCfg" entries, at most 5
    int penKeyCount = 0;    // "pbtnNum"
    uint32_t capabilityFlags = 0;
    std::wstring deviceType;                             // "sDevType", the model key
    std::wstring penType;                                // "sPenType"
    std::wstring deviceVersion;                          // "sDevVer"
    std::wstring uuid;                                   // "UUID"
    int multiKeyTypes[kMaxMultiKeys] = {0, 0, 0, 0, 0};  // "MKeyType" of the first entries
    Json::Value multimedia;                              // "Multimedia", kept whole (null when absent)
    std::wstring productName;                            // "sProductName"
    std::wstring productNameAbroad;                      // "sProductName_Abroad"

    bool HasCapability(uint32_t bit) const { return (capabilityFlags & bit) != 0; }

    // The "FuncType" of the first "Key%d" (0 .. "KeyCount"-1) of multimedia whose
    // "KeyCode" equals keyCode; false when there is none.
    bool GetMultimediaFuncType(int keyCode, int& funcType) const;

    // The product name for the current language: Chinese languages ("CN", "TCN")
    // prefer productName, every other language productNameAbroad; each falls back
    // to the other name when its own is empty.
    std::wstring GetProductName() const;
};

// Builds a record from a device description (the driver's JSON answer 258).
// Missing or mistyped members read as 0, false, empty or null.
DeviceRecord ReadDeviceInfo(const Json::Value& description);
