#pragma once
// Fakes of the key actions' seams and a fixture with a real driver configuration in a
// temporary folder (saved files included), a tablet object and the key actions on it.
#include "common/Util.h"
#include "driver/DriverConfig.h"
#include "driver/keys/KeyActions.h"
#include "driver/output/BrushModes.h"
#include "driver/output/InputInjector.h"
#include "driver/road/TabletObj.h"
#include "penroad/PenRoadFakes.h"
#include "support/DriverHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace keyactions_test {

// One injected record as a short text:
//   keyboard "+5A" down, "-5A" up, "*" appended for KEYEVENTF_EXTENDEDKEY;
//   mouse "LD", "LU", "MD", "MU", "RD", "RU", "W80", "W-80" (wheel with its data).
inline std::string Describe(const INPUT& input)
{
    char text[32];
    if (input.type == INPUT_KEYBOARD)
        return KeyEventText(input.ki.wVk, input.ki.dwFlags);
    if (input.type != INPUT_MOUSE)
        return "?";
    if (input.mi.dx != 0 || input.mi.dy != 0)
        return "mouse moved";
    switch (input.mi.dwFlags) {
    case MOUSEEVENTF_LEFTDOWN: return "LD";
    case MOUSEEVENTF_LEFTUP: return "LU";
    case MOUSEEVENTF_MIDDLEDOWN: return "MD";
    case MOUSEEVENTF_MIDDLEUP: return "MU";
    case MOUSEEVENTF_RIGHTDOWN: return "RD";
    case MOUSEEVENTF_RIGHTUP: return "RU";
    case MOUSEEVENTF_WHEEL: std::snprintf(text, sizeof(text), "W%d", static_cast<int>(input.mi.mouseData)); return text;
    default: std::snprintf(text, sizeof(text), "M%lX", static_cast<unsigned long>(input.mi.dwFlags)); return text;
    }
}

class FakeInput : public IInputInjector {
public:
    std::mutex lock;
    std::vector<INPUT> records;

    bool Send(const INPUT* inputs, size_t count) override
    {
        std::lock_guard<std::mutex> guard(lock);
        records.insert(records.end(), inputs, inputs + count);
        return true;
    }
    // Everything injected since the last call, described, and forgotten.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> out;
        for (const INPUT& r : records)
            out.push_back(Describe(r));
        records.clear();
        return out;
    }
};

class FakeSystem : public IKeyActionSystem {
public:
    int locks = 0;
    std::vector<std::wstring> opened;
    std::vector<Json::Value> posted;

    void LockWorkStation() override { ++locks; }
    void OpenFile(const std::wstring& path) override { opened.push_back(path); }
    void PostCmdToCfgWnd(const Json::Value& document) override { posted.push_back(document); }
    // The posted documents as compact text, forgotten afterwards.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        Json::FastWriter writer;
        writer.omitEndingLineFeed();
        for (const Json::Value& d : posted)
            out.push_back(writer.write(d));
        posted.clear();
        return out;
    }
};

// A 12-byte report of the given kind with a 32-bit key mask in bytes 4-7.
inline std::vector<uint8_t> MaskReport(uint8_t kind, uint32_t mask)
{
    std::vector<uint8_t> r(12, 0);
    r[0] = 8;
    r[1] = kind;
    for (int i = 0; i < 4; ++i)
        r[4 + i] = static_cast<uint8_t>(mask >> (8 * i));
    return r;
}

// A hovering pen report (pressure 0) at x, y.
inline std::vector<uint8_t> HoverReport(uint8_t kind, uint16_t x, uint16_t y)
{
    std::vector<uint8_t> r(12, 0);
    r[0] = 8;
    r[1] = kind;
    r[2] = static_cast<uint8_t>(x);
    r[3] = static_cast<uint8_t>(x >> 8);
    r[4] = static_cast<uint8_t>(y);
    r[5] = static_cast<uint8_t>(y >> 8);
    return r;
}

inline Json::Value ParseJson(const std::string& text)
{
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value, false)) << text;
    return value;
}

const wchar_t kModel[] = L"NVX_P106";
const char kDevicePath[] = "\\\\?\\hid#vid_3a91&pid_006e&mi_00#keys";
const wchar_t kPaint[] = L"C:\\Apps\\Paint.exe";
const wchar_t kOther[] = L"C:\\Apps\\Other.exe";

// The user's settings of the fixture's tablet (device section, one program section).
const char kSettingsText[] = R"({
 "NVX_P106": {
  "EnableHKey": true, "EnableMKey": true, "EnableMultimedia": true, "EnableHKeyTouch": true,
  "ScreenNum": 0, "AbsoluteMode": true,
  "PenKeys": {"key1": {"EKFunc": 2, "MouseKeyFun": 2}, "key2": {"EKFunc": 1, "CombKeyMask": 1, "KeyValue": 90}},
  "HKeys": {
   "key0": {"EKFunc": 1, "CombKeyMask": 1, "KeyValue": 90},
   "key1": {"EKFunc": 1, "CombKeyMask": 3, "KeyValue": 90},
   "key2": {"EKFunc": 1, "CombKeyMask": 8, "KeyValue": 76},
   "key3": {"EKFunc": 1, "KeyValue": 65},
   "key4": {"EKFunc": 2, "MouseKeyFun": 0},
   "key5": {"EKFunc": 2, "MouseKeyFun": 5},
   "key6": {"EKFunc": 4, "SwitchFun": 0},
   "key7": {"EKFunc": 4, "SwitchFun": 1},
   "key8": {"EKFunc": 8, "AppPath": "C:\\Tools\\My Tool.exe"},
   "key9": {"EKFunc": 2147483648}
  },
  "SKeys": {"key0": {"EKFunc": 1, "CombKeyMask": 4}, "key15": {"EKFunc": 16, "Multimedia": 1}},
  "TouchHKeys": {
   "key0": {"EKFunc": 32, "ShowFunc": 1},
   "key1": {"EKFunc": 32, "ShowFunc": 2},
   "key2": {"EKFunc": 32, "ShowFunc": 0},
   "key3": {"EKFunc": 2147483648},
   "key4": {"EKFunc": 1, "CombKeyMask": 1, "KeyValue": 67},
   "key5": {"EKFunc": 32, "ShowFunc": 3},
   "key6": {"EKFunc": 33, "ShowFunc": 0, "KeyValue": 68}
  },
  "MKeys": {"MKey0": {"CurGroupIndex": 0,
   "group0": {"key0": {"EKFunc": 1, "KeyValue": 49}, "key1": {"EKFunc": 1, "KeyValue": 50}},
   "group1": {"key0": {"EKFunc": 1, "KeyValue": 51}, "key1": {"EKFunc": 1, "KeyValue": 52}},
   "group2": {"key0": {"EKFunc": 2, "MouseKeyFun": 3}, "key1": {"EKFunc": 2, "MouseKeyFun": 4}}}},
  "Apps": [
   {"AppPath": "C:\\Apps\\Paint.exe",
    "HKeys": {"key0": {"EKFunc": 1, "CombKeyMask": 2, "KeyValue": 66}},
    "PenKeys": {"key1": {"EKFunc": 16, "Multimedia": 0}},
    "MKeys": {"MKey0": {"CurGroupIndex": 2, "group2": {"key0": {"EKFunc": 1, "KeyValue": 69}}}}}
  ]
 }
})";

// Capabilities: one turned multi-function key, express key 3 a multimedia key.
const char kCapsText[] = R"({
 "NVX_P106": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"MKeyType": 2, "FuncGroupCount": 3}},
  "Multimedia": {"KeyCount": 1, "Key0": {"KeyCode": 3, "EKInfo": {"EKFunc": 16, "Multimedia": 4}}}}
})";

inline DeviceEntry MakeEntry()
{
    DeviceEntry e;
    e.path = Utf8ToWide(kDevicePath);
    e.bus = BusKind::Hid;
    e.info.maxX = 10000;
    e.info.maxY = 8000;
    e.info.maxPressure = 2047;
    e.info.strCustomerCode = L"NVX";
    e.info.strRDCode = L"P106";
    return e;
}

// A real configuration with the fixture's settings, a tablet object on it and the key
// actions. Key events are handed to the key actions with the tablet's key bindings as
// the tablet applied them last (Keys()); a function that changes the settings applies
// them to the tablet again, and the bindings follow.
class KeyActionsTest : public ::testing::Test, public ITabletSettingsReapply {
protected:
    void SetUp() override
    {
        screens.displays = {penroad_test::Display(0, 0, 1920, 1080, L"\\\\.\\DISPLAY1\\Monitor0"),
                            penroad_test::Display(1920, 0, 1280, 1024, L"\\\\.\\DISPLAY2\\Monitor0")};
        screens.monitors = {penroad_test::Monitor(RECT{0, 0, 1920, 1080}, true, L"\\\\.\\DISPLAY1"),
                            penroad_test::Monitor(RECT{1920, 0, 3200, 1024}, false, L"\\\\.\\DISPLAY2")};
        foreground.path = kOther;
        config.reset(new DriverConfig(dir.Path(), L"", screens));
        config->SetSettingsDocument(ParseJson(kSettingsText));
        config->SetCapabilitiesDocument(ParseJson(kCapsText));
        MakeKeys();
    }
    void TearDown() override { tablet.reset(); }

    void MakeKeys()
    {
        tablet.reset();
        keys.reset(new ZKeyActions(KeyActionParts{*config, input, foreground, system, brushes, heldButtons}));
        const TabletRoad road{machine.buses, *config, output, *keys, screens, foreground, clock, calibration, shared};
        tablet.reset(new ZTabletObj(MakeEntry(), road));
        ApplySettings();
    }

    // ITabletSettingsReapply: the tablet applies its settings again, and so do the keys.
    void ApplySettings() override
    {
        ++reapplied;
        tablet->ApplySettings();
        TabletSettings settings;
        config->ReadTabletSettings(kModel, settings);
        bindings = settings.keys;
    }

    // The key actions' view of the fixture's tablet.
    TabletKeyContext Keys() { return TabletKeyContext{model, devicePath, bindings, held, *this}; }

    // Replaces the settings (as a reload does) and applies them.
    void SetSettings(const Json::Value& document)
    {
        config->SetSettingsDocument(document);
        ApplySettings();
    }
    // Changes one member of the device section and applies the settings.
    void SetDeviceMember(const char* name, const Json::Value& value)
    {
        Json::Value doc = config->GetSettingsDocument();
        doc["NVX_P106"][name] = value;
        SetSettings(doc);
    }

    // The settings file as saved in the data folder.
    Json::Value SavedSettings()
    {
        std::string bytes = ReadWholeFile(dir.File(L"EKeySetting.dt"));
        const size_t nul = bytes.find('\0');
        if (nul != std::string::npos)
            bytes.resize(nul);
        return ParseJson(bytes);
    }

    TempDir dir{L"keyactions"};
    const std::wstring model = kModel;
    const std::wstring devicePath = Utf8ToWide(kDevicePath);
    penroad_test::NoDevices machine;
    penroad_test::FakeScreens screens;
    penroad_test::FakeForeground foreground;
    penroad_test::FakeClock clock;
    penroad_test::RecordingOutput output;
    penroad_test::RecordingCalibration calibration;
    PenRoadShared shared;
    FakeInput input;
    FakeSystem system;
    BrushModes brushes;
    HeldMouseButtons heldButtons{0};
    std::unique_ptr<DriverConfig> config;
    std::unique_ptr<ZKeyActions> keys;
    std::unique_ptr<ZTabletObj> tablet;
    KeyBindings bindings;
    HeldKeyActions held;
    int reapplied = 0;
};

}  // namespace keyactions_test
