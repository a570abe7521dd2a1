#include "driver/SettingsChannel.h"

#include "driver/DeviceRegistry.h"
#include "driver/DriverConfig.h"
#include "driver/MonitorWindow.h"
#include "driver/ProcessQueries.h"
#include "driver/devices/DeviceIo.h"
#include "driver/road/TabletReader.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <cstdint>

void ZSettingsChannel::MirrorToMonitor(const Json::Value& document)
{
    if (!parts_.monitor.Window())
        return;
    std::string text;
    try {
        text = Json::StyledWriter().write(document);
    } catch (...) {
        return;
    }
    parts_.monitor.SendDiagText(text);
}

HWND SettingsCommandWindow(const Json::Value& param)
{
    const Json::Value& value = JsonMember(param, "hwnd");
    if (!value.isIntegral())
        return nullptr;
    const uint64_t raw = value.isUInt64() ? JsonAsUInt64(value) : static_cast<uint64_t>(JsonAsInt64(value));
    // Window handles are 32-bit values (sign-extended in 64-bit processes).
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(raw & 0xFFFFFFFFu));
    HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(low));
    if (!window || !IsWindow(window))
        return nullptr;
    return window;
}

std::wstring SettingsCommandPath(const Json::Value& param)
{
    const Json::Value& value = JsonMember(param, "UUID");
    if (!value.isString())
        return std::wstring();
    return Utf8ToWide(JsonAsString(value));
}

Json::Value BuildDeviceListAnswer(const std::vector<DeviceEntry>& devices)
{
    Json::Value answer(Json::objectValue);
    answer["cmd"] = CmdDevList;
    if (devices.empty())
        return answer;
    Json::Value devs(Json::arrayValue);
    for (const DeviceEntry& entry : devices) {
        Json::Value e(Json::objectValue);
        e["UUID"] = WideToUtf8(entry.path);
        e["sDevType"] = WideToUtf8(entry.info.ModelKey());
        devs.append(e);
    }
    answer["param"]["devs"] = devs;
    return answer;
}

void ZSettingsChannel::OnSettingsCommand(HWND mainWindow, WPARAM, int cmd, const Json::Value& param)
{
    switch (cmd) {
    case CmdRegisterCfgWnd: OnRegisterCfgWnd(param); break;
    case CmdGetDevInfo: OnGetDevInfo(param); break;
    case CmdReloadSettings: OnReloadSettings(param); break;
    case CmdExitDriver:
    case CmdExitDriverOnStop:
        if (mainWindow)
            PostMessageW(mainWindow, WM_CLOSE, 0, 0);
        break;
    case CmdStartCalibrate: OnStartCalibrate(param); break;
    case CmdStopCalibrate: OnStopCalibrate(param); break;
    case CmdRestartAsAdmin: RestartAsAdmin(parts_.beforeRelaunch); break;
    case CmdSetMultimediaOff:
    case CmdSetMultimediaOn:
    case CmdSetDialKeysOn:
    case CmdSetDialKeysOff:
    case CmdSetTouchMonitorOn:
    case CmdSetTouchMonitorOff: OnDeviceCommand(cmd, param); break;
    default:
        // 8, 17, 23 and anything else: nothing to do on this side.
        break;
    }
}

void ZSettingsChannel::OnRegisterCfgWnd(const Json::Value& param)
{
    HWND window = SettingsCommandWindow(param);
    if (!window)
        return;
    parts_.devices.SetCfgWnd(window);
    // The device map in its order, copied under the device lock.
    const Json::Value answer = BuildDeviceListAnswer(parts_.devices.ListDevices());
    parts_.devices.SendDocument(window, answer);
    MirrorToMonitor(answer);
}

void ZSettingsChannel::OnGetDevInfo(const Json::Value& param)
{
    HWND window = SettingsCommandWindow(param);
    if (!window)
        return;
    const std::wstring path = SettingsCommandPath(param);
    // A path that is not connected is still answered, with an empty record.
    DeviceInfo info;
    if (!parts_.devices.CopyDeviceInfo(path, info))
        info = DeviceInfo();
    Json::Value answer(Json::objectValue);
    answer["cmd"] = CmdDevInfo;
    answer["param"] = descriptions_.BuildDeviceDescription(info);
    answer["param"]["UUID"] = WideToUtf8(path);
    parts_.devices.SendDocument(window, answer);
    MirrorToMonitor(answer);
}

void ZSettingsChannel::OnReloadSettings(const Json::Value&)
{
    // Every tablet, whatever "UUID" says. Lock order: the device lock (ForEachTablet),
    // then the configuration lock (inside ApplySettings).
    parts_.config.LoadKeySettings();
    parts_.devices.ForEachTablet([](ITabletReader& tablet) { tablet.ApplySettings(); });
}

void ZSettingsChannel::OnStartCalibrate(const Json::Value& param)
{
    HWND window = SettingsCommandWindow(param);
    if (!window)
        return;
    parts_.devices.WithTablet(SettingsCommandPath(param),
                              [window](ITabletReader& tablet) { tablet.StartCalibrationStream(window); });
}

void ZSettingsChannel::OnStopCalibrate(const Json::Value& param)
{
    parts_.devices.WithTablet(SettingsCommandPath(param),
                              [](ITabletReader& tablet) { tablet.StopCalibrationStream(); });
}

void ZSettingsChannel::OnDeviceCommand(int cmd, const Json::Value& param)
{
    parts_.devices.WithTablet(SettingsCommandPath(param), [cmd](ITabletReader& tablet) {
        DeviceIo& io = tablet.GetDeviceIo();
        switch (cmd) {
        case CmdSetMultimediaOff: io.SetMultimediaMode(0); break;
        case CmdSetMultimediaOn: io.SetMultimediaMode(1); break;
        case CmdSetDialKeysOn: io.SetDialKeysEnabled(true); break;
        case CmdSetDialKeysOff: io.SetDialKeysEnabled(false); break;
        case CmdSetTouchMonitorOn: io.SetTouchMonitorMode(1); break;
        case CmdSetTouchMonitorOff: io.SetTouchMonitorMode(0); break;
        default: break;
        }
    });
}
