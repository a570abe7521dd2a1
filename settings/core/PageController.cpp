#include "settings/core/PageController.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/DriverLink.h"

#include "common/BrandConfig.h"
#include "common/CmdMsg.h"
#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "common/Util.h"

namespace {

UINT g_lastPressure = 0;

void PostConfigChanged()
{
    PostCmdMsg(BusEvent::kUIConfigChanged, Json::Value());
}

bool SendForCurrent(DriverCmd cmd, HWND window)
{
    ZVirtualDevice* link = GetDriverLink();
    return link && link->SendCmdToDriver(GetCurrentUuid(), cmd, window);
}

HWND SettingsWindow()
{
    ZVirtualDevice* link = GetDriverLink();
    return link ? link->GetWindow() : nullptr;
}

}  // namespace

// ---- driver commands ------------------------------------------------------------------------------

bool SendCommandForCurrentDevice(int cmd)
{
    ZVirtualDevice* link = GetDriverLink();
    return link && link->SendCmdToDriver(GetCurrentUuid(), cmd, link->GetWindow());
}

bool StartCalibrationFeed(HWND calibrationWindow)
{
    return SendForCurrent(DriverCmd::CmdStartCalibrate, calibrationWindow);
}

bool StopCalibrationFeed()
{
    return SendForCurrent(DriverCmd::CmdStopCalibrate, SettingsWindow());
}

bool RequestDriverElevation()
{
    ZVirtualDevice* link = GetDriverLink();
    return link && link->SendCmdToDriver(std::wstring(), DriverCmd::CmdRestartAsAdmin, link->GetWindow());
}

// ---- stores ---------------------------------------------------------------------------------------
// A store that changed the settings has saved them; one that could not (no current tablet, or
// the write failed) saves here, so the driver still rereads the file.

void CommitKeySettings(const DeviceKeySettings& settings)
{
    if (!SetKeySettings(GetCurrentModelKey(), GetCurrentAppIndex(), settings))
        SaveKeySettings();
    PostConfigChanged();
}

void SavePenSettings(const PenSettings& settings)
{
    if (!SetPenSettings(GetCurrentModelKey(), GetCurrentAppIndex(), settings))
        SaveKeySettings();
    PostConfigChanged();
}

void SaveMappingSettings(const ScreenMapping& mapping)
{
    if (!SetScreenMapping(GetCurrentModelKey(), mapping))
        SaveKeySettings();
    PostConfigChanged();
}

// ---- readers --------------------------------------------------------------------------------------

bool LoadCurrentKeySettings(DeviceKeySettings& out)
{
    return GetKeySettings(GetCurrentModelKey(), GetCurrentAppIndex(), out);
}

bool LoadCurrentPenSettings(PenSettings& out)
{
    return GetPenSettings(GetCurrentModelKey(), GetCurrentAppIndex(), out);
}

bool LoadCurrentScreenMapping(ScreenMapping& out)
{
    return GetScreenMapping(GetCurrentModelKey(), out);
}

// ---- resets and whole-file operations -------------------------------------------------------------

void SetDefaultPressureCurve(int maxP, PenSettings& pen)
{
    const double m = static_cast<double>(maxP);
    pen.ctr0X = pen.ctr0Y = static_cast<int>(m * 0.1);
    pen.ctr1X = static_cast<int>(m * 0.89);
    pen.ctr1Y = static_cast<int>(m * 0.9);
}

void ResetPressureCurve()
{
    PenSettings pen;
    GetPenSettings(GetCurrentModelKey(), GetCurrentAppIndex(), pen);
    SetDefaultPressureCurve(GetCurrentDevice().maxP, pen);
    SavePenSettings(pen);
}

bool ResetCalibration()
{
    if (!ClearCalibrateParam(GetCurrentModelKey()))
        return false;
    PostConfigChanged();
    return true;
}

bool ReloadKeySettings()
{
    if (!LoadKeySettings())
        return false;
    PostConfigChanged();
    return true;
}

bool ImportConfig(const std::wstring& path)
{
    const bool imported = ImportKeySettings(path);
    if (imported)
        SaveKeySettings();
    SetCurrentAppIndex(-1);
    if (imported)
        PostConfigChanged();
    return imported;
}

bool RestoreDefaultConfig()
{
    ByteBuffer defaults;
    const bool read = ReadDataRsMember(GetDataRsPath(), kKeySettingsMemberName, defaults);
    CreateDirectoryChain(GetUserDataDir());
    if (!read)
        return false;
    if (!WriteFileReplacing(GetKeySettingsPath(), defaults.data, static_cast<size_t>(defaults.size)))
        return false;
    LoadKeySettings();
    PostConfigChanged();
    return true;
}

// ---- profiles -------------------------------------------------------------------------------------

std::vector<std::wstring> ListCurrentAppPaths()
{
    return ListAppPaths(GetCurrentModelKey());
}

int FindCurrentAppIndex(const std::wstring& path)
{
    return FindAppIndex(GetCurrentModelKey(), path);
}

int AddCurrentApp(const std::wstring& path)
{
    // A profile belongs to a model: with no current tablet there is none to add it to.
    if (GetCurrentModelKey().empty())
        return -1;
    const int existing = FindCurrentAppIndex(path);
    if (existing != -1)
        return existing;
    return AddApp(GetCurrentModelKey(), path);
}

std::wstring GetCurrentAppPath(int index)
{
    return GetAppPathAt(GetCurrentModelKey(), index);
}

bool RemoveCurrentApp(const std::wstring& path)
{
    // The index of the removed profile, -1 when none matched.
    const int removed = RemoveApp(GetCurrentModelKey(), path);
    if (removed < 0)
        return false;
    if (removed == GetCurrentAppIndex())
        SetCurrentAppIndex(-1);
    return true;
}

// ---- devices and models ---------------------------------------------------------------------------

bool SwitchDeviceConfig(const std::wstring& modelKey)
{
    TabletLayout layout;
    if (!ReadTabletLayout(modelKey, layout))
        return false;
    const std::string model = WideToUtf8(modelKey);
    DeviceKeySettings existing;
    if (GetKeySettings(model, -1, existing))
        return true;
    const Json::Value document = ReadDefaultKeySettings(GetDataRsPath());
    if (document.isObject() && document.isMember(model)) {
        SetDeviceSettingsJson(model, JsonMember(document, model.c_str()));
        PostConfigChanged();
    }
    return GetKeySettings(model, -1, existing);
}

bool FindDevice(const std::wstring& uuid, DeviceRecord& out)
{
    ZVirtualDevice* link = GetDriverLink();
    return link && link->FindDevice(uuid, out);
}

// ---- the WinTab pressure test -----------------------------------------------------------------------

LRESULT OnWintabPacket(IWintabPacketReader& reader, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kWintabPacketMessage)
        return 1;
    WintabPenPacket packet;
    if (!reader.ReadPacket(lParam, wParam, packet) || packet.pressure == g_lastPressure)
        return 1;
    g_lastPressure = packet.pressure;
    Json::Value event(Json::objectValue);
    event["Preesure"] = static_cast<Json::UInt>(packet.pressure);
    PostCmdMsg(BusEvent::kPenPreesureChanged, event);
    return 1;
}

UINT LastPostedPressure()
{
    return g_lastPressure;
}

void ResetLastPostedPressure()
{
    g_lastPressure = 0;
}
