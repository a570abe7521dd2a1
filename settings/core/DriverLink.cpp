#include "settings/core/DriverLink.h"

#include "settings/core/BusEvents.h"
#include "settings/core/PageController.h"

#include "common/BrandConfig.h"
#include "common/JsonRead.h"
#include "common/LogFile.h"
#include "common/Util.h"

#include <atomic>
#include <set>
#include <utility>

namespace {

ZVirtualDevice* g_link = nullptr;

// WM_COPYDATA of exactly the text's bytes, given up after timeoutMs (or at once when the
// receiver is hung). True when the receiver took it. The sending thread handles no other
// sent message meanwhile: on the window's thread a message sent by the driver or by any
// other process would otherwise run nested inside the send, and each such message may
// send again, so a steady stream from several senders nested ever deeper until the
// thread's stack ran out. The driver answers from a thread of its own, after our send.
bool SendTextToWindow(HWND target, WPARAM wParam, const std::string& text, DWORD timeoutMs)
{
    if (!target)
        return false;
    COPYDATASTRUCT data = {};
    data.dwData = kSettingsChannelCode;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = text.empty() ? nullptr : const_cast<char*>(text.data());
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(target, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data),
                               SMTO_BLOCK | SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

WPARAM WindowParam(HWND window)
{
    return static_cast<WPARAM>(reinterpret_cast<uintptr_t>(window));
}

// What one registration needs, owned by the worker's job: nothing of the link itself.
struct Registration {
    std::shared_ptr<IDriverHost> host;
    HWND settingsWindow = nullptr;
    std::wstring programPath;
    std::wstring commandLine;
    DWORD timeoutMs = kDriverSendTimeoutMs;
    // Set when the link stops: a run still under way starts no driver.
    std::shared_ptr<std::atomic<bool>> stopping;

    void Run() const
    {
        HWND driver = host->FindDriverWindow();
        if (driver) {
            const std::string text = BuildDriverCommandText(static_cast<int>(DriverCmd::CmdRegisterCfgWnd),
                                                            GetCurrentProcessId(), settingsWindow, std::wstring());
            SendTextToWindow(driver, WindowParam(settingsWindow), text, timeoutMs);
            return;
        }
        if (stopping->load())
            return;
        g_LogFile.WriteLine(L"Open PenCore");
        DWORD error = 0;
        if (!host->LaunchDriver(programPath, commandLine, error))
            g_LogFile.WriteLine(L"Open PenCore fail:" + std::to_wstring(error));
    }
};

Json::Value UuidParam(const std::wstring& uuid)
{
    Json::Value param(Json::objectValue);
    param["UUID"] = WideToUtf8(uuid);
    return param;
}

}  // namespace

ZVirtualDevice::ZVirtualDevice(const DriverLinkEnv& env) : env_(env)
{
    if (!env_.host)
        env_.host = MakeSystemDriverHost();
    if (env_.programFolder.empty())
        env_.programFolder = GetModuleDir();
    if (!g_link)
        g_link = this;
}

ZVirtualDevice::~ZVirtualDevice()
{
    Stop();
    if (g_link == this)
        g_link = nullptr;
}

void ZVirtualDevice::SetWindow(HWND settingsWindow)
{
    window_ = settingsWindow;
}

std::wstring ZVirtualDevice::DriverProgramPath() const
{
    return env_.programFolder + L"\\PenCore.exe";
}

std::wstring ZVirtualDevice::DriverCommandLine() const
{
    Json::Value json(Json::objectValue);
    json["BrandName"] = WideToUtf8(GetBrandName());
    json["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(window_));
    json["DataPath"] = WideToUtf8(GetUserDataDir());
    return EncodeCommandLineJson(Json::StyledWriter().write(json));
}

bool ZVirtualDevice::Start()
{
    if (!worker_) {
        Registration registration;
        registration.host = env_.host;
        registration.settingsWindow = window_;
        registration.programPath = DriverProgramPath();
        registration.commandLine = DriverCommandLine();
        registration.timeoutMs = env_.sendTimeoutMs;
        registration.stopping = stopping_;
        worker_.reset(new LinkWorker([registration]() { registration.Run(); }, env_.tickMs));
    }
    stopping_->store(false);
    DWORD error = 0;
    if (!worker_->Start(&error)) {
        g_LogFile.WriteLine(L"Start Work Thread fail:" + std::to_wstring(error));
        return false;
    }
    worker_->Request();
    return true;
}

void ZVirtualDevice::Stop()
{
    // The worker first: a run of it after the exit command would find the driver gone and
    // start a new one, after the program decided to exit.
    stopping_->store(true);
    if (worker_ && worker_->Running() && !worker_->Stop(env_.stopWaitMs))
        g_LogFile.WriteLine(L"Driver link worker still busy at stop; left to end by itself");
    SendCmdToDriver(std::wstring(), DriverCmd::CmdExitDriverAtStop, window_);
}

bool ZVirtualDevice::SendCmdToDriver(const std::wstring& uuid, int cmd, HWND window)
{
    HWND driver = env_.host->FindDriverWindow();
    if (!driver)
        return false;
    const std::string text = BuildDriverCommandText(cmd, GetCurrentProcessId(), window, uuid);
    return SendTextToWindow(driver, WindowParam(window), text, env_.sendTimeoutMs);
}

bool ZVirtualDevice::SendCmdToDriver(const std::wstring& uuid, DriverCmd cmd, HWND window)
{
    return SendCmdToDriver(uuid, static_cast<int>(cmd), window);
}

bool ZVirtualDevice::SendDeviceCommand(DriverCmd cmd, const std::wstring& uuid)
{
    return SendCmdToDriver(uuid, cmd, window_);
}

bool ZVirtualDevice::AcceptDriverMessage(const COPYDATASTRUCT* data) const
{
    DriverMessage message;
    return ReadDriverMessage(data, message);
}

LRESULT ZVirtualDevice::OnDriverCommand(const COPYDATASTRUCT* data)
{
    // Copy exactly the message's bytes, then let the sender go on before acting.
    std::string text;
    if (data && data->lpData && data->cbData > 0 && data->cbData <= kMaxDriverMessageBytes)
        text.assign(static_cast<const char*>(data->lpData), data->cbData);
    const ULONG_PTR code = data ? data->dwData : 0;
    ReplyMessage(0);
    DriverMessage message;
    if (code != kSettingsChannelCode || !ParseDriverMessageText(text.data(), text.size(), message))
        return 0;
    Dispatch(message);
    return 0;
}

bool ZVirtualDevice::OnCopyData(const COPYDATASTRUCT* data)
{
    if (!AcceptDriverMessage(data))
        return false;
    OnDriverCommand(data);
    return true;
}

void ZVirtualDevice::Dispatch(const DriverMessage& message)
{
    const Json::Value& param = message.param;
    switch (message.cmd) {
    case DriverNotice::MonitorChanged: {
        Json::Value event(Json::objectValue);
        event["DevRDCode"] = WideToUtf8(MessageText(param, "DevName"));
        events_.Post(BusEvent::kCoreMonitorChanged, event);
        break;
    }
    case DriverNotice::DevList: OnDeviceList(param); break;
    case DriverNotice::DevInfo: OnDeviceDescription(param); break;
    case DriverNotice::AdminState:
        if (MessageBool(param, "bAdmin"))
            events_.Post(BusEvent::kRunAsAdmin, Json::Value(0));
        break;
    case DriverNotice::PowerInfo: {
        const std::wstring uuid = MessageUuid(param);
        if (uuid.empty() || uuid != currentUuid_)
            break;
        const int battery = MessageInt(param, "batteryVal");
        Json::Value event = UuidParam(uuid);
        event["batteryVal"] = battery;
        event["PowerRate"] = PowerRateFromBatteryValue(battery);
        events_.Post(BusEvent::kPowerInfo, event);
        break;
    }
    case DriverNotice::DialState: {
        const std::wstring uuid = MessageUuid(param);
        if (uuid.empty() || uuid != currentUuid_)
            break;
        const Json::Value& state = JsonMember(param, "dialState");
        events_.Post(BusEvent::kDialState, state.isIntegral() || state.isBool() ? state : Json::Value(0));
        break;
    }
    case DriverNotice::MuxKeyDown: {
        const std::wstring uuid = MessageUuid(param);
        if (uuid.empty() || uuid != currentUuid_)
            break;
        Json::Value event = UuidParam(uuid);
        event["appPath"] = WideToUtf8(MessageText(param, "appPath"));
        event["mkeyNum"] = MessageInt(param, "mkeyNum");
        event["groupNum"] = MessageInt(param, "groupNum");
        events_.Post(BusEvent::kMuxKeyDown, event);
        break;
    }
    case DriverNotice::ShowEKeysValue: {
        DeviceRecord record;
        if (!devices_.Find(MessageUuid(param), record))
            break;
        Json::Value event(Json::objectValue);
        event["DevRDCode"] = WideToUtf8(record.deviceType);
        event["AppPath"] = WideToUtf8(MessageText(param, "appPath"));
        events_.Post(BusEvent::kShowEKeysValue, event);
        break;
    }
    case DriverNotice::ShowCfgWnd: events_.Post(BusEvent::kShowCfgWnd, Json::Value()); break;
    case DriverNotice::TouchHKeyUp: {
        DeviceRecord record;
        if (!devices_.Find(MessageUuid(param), record))
            break;
        Json::Value event(Json::objectValue);
        event["DevRDCode"] = WideToUtf8(record.deviceType);
        events_.Post(BusEvent::kTouchHKeyUP, event);
        break;
    }
    case DriverNotice::Unused260:
    case DriverNotice::HKeyDown:
        // Accepted; nothing to do in this program.
        break;
    }
}

void ZVirtualDevice::OnDeviceList(const Json::Value& param)
{
    // UUID -> model key of every listed tablet, as far as the list can be trusted.
    std::map<std::wstring, std::wstring> listed;
    const Json::Value& devs = JsonMember(param, "devs");
    if (devs.isArray()) {
        const Json::ArrayIndex count = devs.size() < kMaxListedDevices ? devs.size() : kMaxListedDevices;
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            const std::wstring uuid = MessageUuid(devs[i]);
            if (!uuid.empty())
                listed.emplace(uuid, MessageText(devs[i], "sDevType"));
        }
    }

    // Descriptions still awaited for tablets that left are no longer wanted.
    for (auto it = awaited_.begin(); it != awaited_.end();)
        it = listed.count(it->first) ? std::next(it) : awaited_.erase(it);

    bool currentVanished = false;
    for (const std::wstring& uuid : devices_.List()) {
        if (listed.count(uuid))
            continue;
        devices_.Erase(uuid);
        if (uuid == currentUuid_)
            currentVanished = true;
    }
    if (currentVanished)
        MakeFirstUsableCurrent();

    // New tablets, in UUID order. The sends below let no other message in (see
    // SendTextToWindow), so the map stays as it is while they wait.
    for (const auto& entry : listed) {
        if (devices_.Contains(entry.first) || !SwitchDeviceConfig(entry.second))
            continue;
        awaited_[entry.first] = entry.second;
        SendDeviceCommand(DriverCmd::CmdGetDevInfo, entry.first);
    }

    if (listed.empty())
        SetCurrentDevice(DeviceRecord());
}

void ZVirtualDevice::MakeFirstUsableCurrent()
{
    DeviceRecord first;
    const std::vector<std::wstring> remaining = devices_.List();
    if (!remaining.empty() && devices_.Find(remaining.front(), first) && SwitchDeviceConfig(first.deviceType)) {
        SetCurrentDevice(first);
        return;
    }
    SetCurrentDevice(DeviceRecord());
}

void ZVirtualDevice::OnDeviceDescription(const Json::Value& param)
{
    DeviceRecord record = ReadDeviceInfo(param);
    record.uuid = MessageUuid(param);
    auto awaited = awaited_.find(record.uuid);
    // Only the answer to a request of this link, for the model the device list named: the
    // driver answers a tablet unplugged meanwhile with an empty description.
    if (awaited == awaited_.end() || awaited->second != record.deviceType)
        return;
    awaited_.erase(awaited);
    if (devices_.Add(record))
        SetCurrentDevice(record);
}

void ZVirtualDevice::SetCurrentDevice(const DeviceRecord& record)
{
    const std::wstring uuid = TrimWhiteSpace(record.uuid);
    if (record.HasCapability(DevCapBattery))
        SendDeviceCommand(DriverCmd::CmdQueryPower, uuid);
    if (uuid == currentUuid_)
        return;
    currentUuid_ = uuid;
    if (uuid.empty()) {
        ClearCurrentDevice();
        events_.Post(BusEvent::kDevDisConnected, Json::Value());
        if (env_.wintab)
            env_.wintab->CloseWintabContext();
        return;
    }
    SetCurrentDeviceRecord(record);
    events_.Post(BusEvent::kDevConnected, Json::Value());
    if (env_.wintab)
        env_.wintab->OpenWintabContext(window_);
    SendDeviceCommand(DriverCmd::CmdSelectDevice, uuid);
}

void ZVirtualDevice::OnCmdMsg(std::wstring name, Json::Value* param)
{
    if (name == BusEvent::kUIConfigChanged || name == BusEvent::kAddOneNewApp) {
        SendDeviceCommand(DriverCmd::CmdReloadSettings, currentUuid_);
    } else if (name == BusEvent::kScreenTuneChanged) {
        SendDeviceCommand(DriverCmd::CmdExitDriver, currentUuid_);
    } else if (name == BusEvent::kSwitchDev) {
        DeviceRecord record;
        if (param && devices_.Find(MessageUuid(*param), record)) {
            SendDeviceCommand(DriverCmd::CmdSwitchDevice, record.uuid);
            SetCurrentDevice(record);
        }
    }
}

// ---- the process's link --------------------------------------------------------------------------

ZVirtualDevice* GetDriverLink()
{
    return g_link;
}

void SetDriverLinkWindow(HWND settingsWindow)
{
    if (g_link)
        g_link->SetWindow(settingsWindow);
}

void StartDriverLink()
{
    if (g_link)
        g_link->Start();
}

void StopDriverLink()
{
    if (g_link)
        g_link->Stop();
}

void SendCmdToDriver(const std::wstring& uuid, int cmd, HWND window)
{
    if (g_link)
        g_link->SendCmdToDriver(uuid, cmd, window);
}

LRESULT OnDriverCopyData(const COPYDATASTRUCT* data)
{
    if (g_link)
        g_link->OnCopyData(data);
    return 0;
}
