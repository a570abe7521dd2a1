#include "driver/PenOutput.h"

#include "common/LogFile.h"
#include "driver/DriverConfig.h"
#include "driver/DriverHooks.h"
#include "driver/PenMapping.h"
#include "driver/ProcessQueries.h"
#include "driver/TabletObj.h"
#include "driver/devices/InterfaceList.h"

#include "common/Handles.h"


#include <cmath>
#include <cstring>
#include <vector>

const wchar_t kBrushAllAppKey[] = L"Brush_AllApp";

namespace {

const ULONG kVirtualPenInputBuffers = 10;
const UINT kSystemCursorOptions = kWinTabOptionSystem | kWinTabOptionPen;

int TruncFloat(float value)
{
    return TruncToInt(static_cast<double>(value));
}

// ---- WinTab sink without clients ----

class NullWinTabSink : public IWinTabPenSink {
public:
    bool GetTopContextInfo(DWORD, WinTabTopContext&) override { return false; }
    void ProducePackets(DWORD, const WinTabSample&) override {}
    void LeaveProximityAll() override {}
};

std::atomic<IWinTabPenSink*> g_winTabSink{nullptr};

// ---- SendInput ----

class Win32InputInjector : public IInputInjector {
public:
    bool Send(const INPUT& input) override
    {
        INPUT copy = input;
        return SendInput(1, &copy, sizeof(INPUT)) == 1;
    }
};

// ---- the real virtual pen system ----

class Win32VirtualPenSystem : public IVirtualPenSystem {
public:
    bool IsServiceRunning(const std::wstring& serviceName) override { return ::IsServiceRunning(serviceName); }
    HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage) override
    {
        return ::SearchMatchingHwID(usagePage, usage, g_LogFile);
    }
    bool SetNumInputBuffers(HANDLE device, ULONG count) override { return HidD_SetNumInputBuffers(device, count) != FALSE; }
    bool WriteHidReport(HANDLE device, const BYTE* report) override { return ::WriteHidReport(device, report); }
    void CloseDevice(HANDLE device) override { CloseHandle(device); }
    DWORD LastError() override { return GetLastError(); }
    void Log(const std::wstring& line) override { g_LogFile.WriteLine(line); }
};

// ---- the process-wide VMInterface ----

std::mutex g_vmLock;
std::atomic<VMInterface*> g_vm{nullptr};
bool g_vmDestroyed = false;

// ---- start-up and teardown ----

class PenOutputExtension : public IMainFrameExtension {
public:
    void OnDriverTeardown() override { VMInterface::DestroyInstance(); }
};

}  // namespace

// ---- brush modes ------------------------------------------------------------------------------

const std::wstring& BrushModes::BrushKey(DriverConfig& config, const std::wstring& modelKey,
                                         const std::wstring& appPath)
{
    static const std::wstring allApps(kBrushAllAppKey);
    return config.GetAppSettings(modelKey, appPath) ? appPath : allApps;
}

int BrushModes::GetMode(DriverConfig& config, const std::wstring& modelKey, const std::wstring& appPath)
{
    const std::wstring& key = BrushKey(config, modelKey, appPath);
    std::lock_guard<std::mutex> guard(lock_);
    auto it = modes_.find(key);
    return it == modes_.end() ? kBrushModePen : it->second;
}

int BrushModes::Toggle(DriverConfig& config, const std::wstring& modelKey, const std::wstring& appPath)
{
    const std::wstring& key = BrushKey(config, modelKey, appPath);
    std::lock_guard<std::mutex> guard(lock_);
    auto it = modes_.find(key);
    if (it == modes_.end()) {
        modes_.emplace(key, kBrushModeEraser);
        return kBrushModeEraser;
    }
    it->second = it->second == kBrushModeEraser ? kBrushModePen : kBrushModeEraser;
    return it->second;
}

bool BrushModes::ChangeLastVirtualPenMode(int mode)
{
    std::lock_guard<std::mutex> guard(lock_);
    const bool changed = lastVirtualPen_ != mode;
    lastVirtualPen_ = mode;
    return changed;
}

bool BrushModes::ChangeLastMouseMode(int mode)
{
    std::lock_guard<std::mutex> guard(lock_);
    const bool changed = lastMouse_ != mode;
    lastMouse_ = mode;
    return changed;
}

void BrushModes::Reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    modes_.clear();
    lastVirtualPen_ = kBrushModePen;
    lastMouse_ = kBrushModePen;
}

BrushModes& GlobalBrushModes()
{
    static BrushModes modes;
    return modes;
}

int GetAppBrushMode(const std::wstring& modelKey, const std::wstring& appPath)
{
    return GlobalBrushModes().GetMode(DriverConfig::Instance(), modelKey, appPath);
}

int ToggleAppBrushMode(const std::wstring& modelKey, const std::wstring& appPath)
{
    return GlobalBrushModes().Toggle(DriverConfig::Instance(), modelKey, appPath);
}

// ---- seams ---------------------------------------------------------------------------------------

IWinTabPenSink& NullWinTabPenSink()
{
    static NullWinTabSink sink;
    return sink;
}

IWinTabPenSink& InstalledWinTabPenSink()
{
    IWinTabPenSink* sink = g_winTabSink.load();
    return sink ? *sink : NullWinTabPenSink();
}

IWinTabPenSink* SetWinTabPenSink(IWinTabPenSink* sink)
{
    return g_winTabSink.exchange(sink);
}

IInputInjector& SystemInputInjector()
{
    static Win32InputInjector injector;
    return injector;
}

IVirtualPenSystem& SystemVirtualPenSystem()
{
    static Win32VirtualPenSystem system;
    return system;
}

// ---- the virtual HID pen device ---------------------------------------------------------------

HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage, CLogFile& log)
{
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    // The same listing as the tablets' HID bus.
    const InterfaceListing listing = ListPresentInterfaces(hidGuid);
    if (!listing.listed) {
        wchar_t line[64];
        swprintf(line, 64, L"SetupDiGetClassDevs failed: %x", static_cast<unsigned>(listing.error));
        log.WriteLine(line);
        return INVALID_HANDLE_VALUE;
    }
    for (int i = 0; i < listing.unreadable; ++i)
        log.WriteLine(L"Error: SetupDiGetInterfaceDeviceDetail failed");
    for (const std::wstring& path : listing.paths) {
        UniqueHandle device(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (!device) {
            wchar_t line[64];
            swprintf(line, 64, L"Error: CreateFile failed: %d", static_cast<int>(GetLastError()));
            log.WriteLine(line);
            continue;
        }
        HIDD_ATTRIBUTES attributes = {};
        attributes.Size = sizeof(attributes);
        if (!HidD_GetAttributes(device.get(), &attributes)) {
            log.WriteLine(L"Error: HidD_GetAttributes failed");
            continue;
        }
        if (attributes.VendorID != kVirtualPenVendorId || attributes.ProductID != kVirtualPenProductId)
            continue;
        PreparsedData preparsed;
        if (!HidD_GetPreparsedData(device.get(), preparsed.put())) {
            log.WriteLine(L"Error: HidD_GetPreparsedData failed");
            continue;
        }
        HIDP_CAPS caps = {};
        if (HidP_GetCaps(preparsed.get(), &caps) != HIDP_STATUS_SUCCESS) {
            log.WriteLine(L"Error: HidP_GetCaps failed");
            continue;
        }
        if (caps.UsagePage == usagePage && caps.Usage == usage)
            return device.release();
    }
    return INVALID_HANDLE_VALUE;
}

bool WriteHidReport(HANDLE device, const BYTE* report)
{
    if (device == INVALID_HANDLE_VALUE || device == nullptr || report == nullptr)
        return false;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        return false;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;
    DWORD written = 0;
    bool ok = false;
    if (WriteFile(device, report, static_cast<DWORD>(kVirtualPenReportSize), &written, &overlapped)) {
        ok = true;
    } else if (GetLastError() == ERROR_IO_PENDING) {
        if (WaitForSingleObject(event, kVirtualPenWriteTimeoutMs) == WAIT_OBJECT_0) {
            ok = GetOverlappedResult(device, &overlapped, &written, FALSE) != FALSE;
        } else {
            // The record and the event must outlive the write: cancel it and wait
            // until the system has let go of both.
            CancelIoEx(device, &overlapped);
            GetOverlappedResult(device, &overlapped, &written, TRUE);
        }
    }
    // Any other failure of the write is final; waiting for its event would only cost
    // the reader thread a second.
    CloseHandle(event);
    return ok;
}

VMInterface::VMInterface(IVirtualPenSystem& system) : system_(system)
{
    buffer_ = new BYTE[kVirtualPenReportSize];
    memset(buffer_, 0, kVirtualPenReportSize);
}

VMInterface::~VMInterface()
{
    Close();
    delete[] buffer_;
}

VMInterface* VMInterface::Instance()
{
    VMInterface* vm = g_vm.load(std::memory_order_acquire);
    if (vm)
        return vm;
    std::lock_guard<std::mutex> guard(g_vmLock);
    if (g_vmDestroyed)
        return nullptr;
    vm = g_vm.load(std::memory_order_relaxed);
    if (!vm) {
        vm = new VMInterface(SystemVirtualPenSystem());
        vm->Start();
        g_vm.store(vm, std::memory_order_release);
    }
    return vm;
}

void VMInterface::DestroyInstance()
{
    std::lock_guard<std::mutex> guard(g_vmLock);
    g_vmDestroyed = true;
    VMInterface* vm = g_vm.exchange(nullptr);
    delete vm;
}

bool VMInterface::Start()
{
    if (system_.IsServiceRunning(L"TabletInputService") || system_.IsServiceRunning(L"Tablet PC Input Service"))
        return Connect();
    system_.Log(L"TabletInputService Not Running");
    return false;
}

bool VMInterface::Connect()
{
    Close();
    wchar_t line[160];
    control_ = system_.SearchMatchingHwID(kVirtualPenUsagePage, kVirtualPenControlUsage);
    if (control_ == INVALID_HANDLE_VALUE) {
        swprintf(line, 160, L"VMInterface::Connect()  SearchMatchingHwID(0xff00, 0x0001)  faile:%ld",
                 static_cast<long>(system_.LastError()));
        system_.Log(line);
        return false;
    }
    message_ = system_.SearchMatchingHwID(kVirtualPenUsagePage, kVirtualPenMessageUsage);
    if (message_ == INVALID_HANDLE_VALUE) {
        swprintf(line, 160, L"VMInterface::Connect()  SearchMatchingHwID(0xff00, 0x0002)  faile:%ld",
                 static_cast<long>(system_.LastError()));
        system_.Log(line);
        Close();
        return false;
    }
    if (!system_.SetNumInputBuffers(message_, kVirtualPenInputBuffers)) {
        swprintf(line, 160, L"VMInterface::Connect()  HidD_SetNumInputBuffers(m_hMessage, 10)  faile:%ld",
                 static_cast<long>(system_.LastError()));
        system_.Log(line);
        Close();
        return false;
    }
    return true;
}

void VMInterface::Close()
{
    if (control_ != INVALID_HANDLE_VALUE) {
        system_.CloseDevice(control_);
        control_ = INVALID_HANDLE_VALUE;
    }
    if (message_ != INVALID_HANDLE_VALUE) {
        system_.CloseDevice(message_);
        message_ = INVALID_HANDLE_VALUE;
    }
}

bool VMInterface::IsConnected() const
{
    return control_ != INVALID_HANDLE_VALUE && message_ != INVALID_HANDLE_VALUE;
}

bool VMInterface::WritePenReport(BYTE status, uint16_t x, uint16_t y, uint16_t pressure, int8_t tiltX, int8_t tiltY)
{
    std::lock_guard<std::mutex> guard(bufferLock_);
    BuildVirtualPenReport(buffer_, status, x, y, pressure, tiltX, tiltY);
    return system_.WriteHidReport(control_, buffer_);
}

// ---- pieces --------------------------------------------------------------------------------------------

void ComputeVirtualPenPosition(const RECT& dm, float u, float v, uint16_t& x, uint16_t& y)
{
    const float fx = static_cast<float>(dm.right - dm.left) * u + static_cast<float>(dm.left);
    const float fy = static_cast<float>(dm.bottom - dm.top) * v + static_cast<float>(dm.top);
    x = static_cast<uint16_t>(TruncFloat(fx) / 2);
    y = static_cast<uint16_t>(TruncFloat(fy) / 2);
}

BYTE VirtualPenStatus(bool touching, int brushMode)
{
    BYTE status = touching ? kVirtualPenStatusTouching : kVirtualPenStatusInRange;
    if (brushMode == kBrushModeEraser)
        status |= kVirtualPenStatusEraserBits;
    return status;
}

void BuildVirtualPenReport(BYTE* report, BYTE status, uint16_t x, uint16_t y, uint16_t pressure, int8_t tiltX,
                           int8_t tiltY)
{
    memset(report, 0, kVirtualPenReportSize);
    report[0] = kVirtualPenControlReportId;
    report[1] = kVirtualPenEnclosedLength;
    report[2] = kVirtualPenPenReportId;
    report[3] = status;
    report[4] = static_cast<BYTE>(x & 0xFF);
    report[5] = static_cast<BYTE>(x >> 8);
    report[6] = static_cast<BYTE>(y & 0xFF);
    report[7] = static_cast<BYTE>(y >> 8);
    report[8] = static_cast<BYTE>(pressure & 0xFF);
    report[9] = static_cast<BYTE>(pressure >> 8);
    report[10] = static_cast<BYTE>(tiltX);
    report[11] = static_cast<BYTE>(tiltY);
}

POINT ComputeMouseEventPoint(const RECT& mm, float u, float v)
{
    const float px = static_cast<float>(mm.right - mm.left) * u;
    const float py = static_cast<float>(mm.bottom - mm.top) * v;
    POINT p;
    p.x = mm.left + TruncToInt(static_cast<double>(px) + 0.5);
    p.y = mm.top + TruncToInt(static_cast<double>(py) + 0.5);
    return p;
}

DWORD MouseEventFlags(bool touching, int previousPressure)
{
    DWORD flags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    if (touching)
        flags |= previousPressure == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_MOVE;
    else
        flags |= previousPressure != 0 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_MOVE;
    return flags;
}

void ComputeWinTabPosition(int mapMode, const TabletGeometry& g, float u, float v, POINT mouse, WinTabSample& sample)
{
    switch (mapMode) {
    case kWinTabMapModeMonitor: {
        const RECT& sa = g.screenArea;
        const int width = g.monitorBounds.right - g.monitorBounds.left;
        const int height = g.monitorBounds.bottom - g.monitorBounds.top;
        sample.x = sa.left + TruncFloat(static_cast<float>(sa.right - sa.left) * u);
        sample.y = height - (sa.top + TruncFloat(static_cast<float>(sa.bottom - sa.top) * v));
        sample.extentX = width;
        sample.extentY = height;
        break;
    }
    case kWinTabMapModeDpi: {
        // A zero scale would divide by zero; such a monitor counts as unscaled.
        const float scale = g.scale > 0.0f ? g.scale : 1.0f;
        sample.x = TruncFloat(static_cast<float>(mouse.x) / scale);
        sample.y = TruncToInt(65535.0 - static_cast<double>(static_cast<float>(mouse.y) / scale));
        sample.extentX = 65535;
        sample.extentY = 65535;
        break;
    }
    default:
        sample.x = mouse.x;
        sample.y = 65535 - mouse.y;
        sample.extentX = 65535;
        sample.extentY = 65535;
        break;
    }
}

// ---- the output -------------------------------------------------------------------------------------------

ZPenOutput::ZPenOutput(const PenOutputEnv& env) : env_(env) {}

DriverConfig& ZPenOutput::Config() const
{
    return env_.config ? *env_.config : DriverConfig::Instance();
}

IWinTabPenSink& ZPenOutput::WinTab() const
{
    return env_.winTab ? *env_.winTab : InstalledWinTabPenSink();
}

IInputInjector& ZPenOutput::Input() const
{
    return env_.input ? *env_.input : SystemInputInjector();
}

IPenClock& ZPenOutput::Clock() const
{
    return env_.clock ? *env_.clock : SystemPenClock();
}

BrushModes& ZPenOutput::Brushes() const
{
    return env_.brushes ? *env_.brushes : GlobalBrushModes();
}

VMInterface* ZPenOutput::VirtualPen() const
{
    return env_.virtualPen ? env_.virtualPen : VMInterface::Instance();
}

void ZPenOutput::SendPenPoint(ZTabletObj& tablet, const PenOutputPoint& point)
{
    if (point.geometry) {
        PenOutputTarget target{tablet.GetModelKey(), *point.geometry, point.winInk, tablet.PreviousPressure()};
        SendPoint(target, point);
        return;
    }
    // A point without the tablet's areas (not sent by the pen road) uses a copy.
    const TabletGeometry geometry = tablet.GetGeometry();
    PenOutputTarget target{tablet.GetModelKey(), geometry, point.winInk, tablet.PreviousPressure()};
    SendPoint(target, point);
}

void ZPenOutput::LeaveProximity(ZTabletObj&)
{
    WinTab().LeaveProximityAll();
}

void ZPenOutput::SendPoint(const PenOutputTarget& tablet, const PenOutputPoint& point)
{
    static const std::wstring noPath;
    const std::wstring& appPath = point.appPath ? *point.appPath : noPath;
    if (tablet.winInk) {
        WinTabTopContext context;
        if (!WinTab().GetTopContextInfo(point.foregroundPid, context)) {
            VMInterface* vm = VirtualPen();
            if (vm && vm->IsConnected()) {
                SendVirtualPenReport(tablet, point.sample, point.u, point.v, appPath);
                return;
            }
        }
    }
    SendWinTabAndMouse(tablet, point.sample, point.u, point.v, point.foregroundPid, appPath);
}

void ZPenOutput::SendVirtualPenReport(const PenOutputTarget& tablet, const PenSample& sample, float u, float v,
                                      const std::wstring& appPath)
{
    VMInterface* vm = VirtualPen();
    if (!vm)
        return;
    uint16_t x = 0;
    uint16_t y = 0;
    ComputeVirtualPenPosition(tablet.geometry.desktopMapArea, u, v, x, y);

    const int brush = Brushes().GetMode(Config(), tablet.modelKey, appPath);
    if (Brushes().ChangeLastVirtualPenMode(brush))
        Clock().Wait(nullptr, kBrushChangeWaitMs);

    const bool touching = sample.pressure != 0;
    const int pressure = sample.pressure < 0 ? 0 : (sample.pressure > 0xFFFF ? 0xFFFF : sample.pressure);
    // A failed write is not reported; the next point tries again.
    vm->WritePenReport(VirtualPenStatus(touching, brush), x, y, static_cast<uint16_t>(pressure), sample.tiltX,
                       NegateTilt(sample.tiltY));
}

void ZPenOutput::SendWinTabAndMouse(const PenOutputTarget& tablet, const PenSample& sample, float u, float v,
                                    DWORD pid, const std::wstring& appPath)
{
    const POINT mouse = ComputeMouseEventPoint(tablet.geometry.monitorMapArea, u, v);
    const bool touching = sample.pressure != 0;

    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = mouse.x;
    input.mi.dy = mouse.y;
    input.mi.mouseData = 0;
    input.mi.dwFlags = MouseEventFlags(touching, tablet.previousPressure);
    input.mi.time = 0;
    input.mi.dwExtraInfo = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(sample.pressure));

    WinTabTopContext context;
    if (!WinTab().GetTopContextInfo(pid, context)) {
        Input().Send(input);
        tablet.previousPressure = sample.pressure;
        return;
    }

    WinTabSample packet;
    packet.pressure = sample.pressure;
    packet.tiltX = sample.tiltX;
    packet.tiltY = sample.tiltY;
    ComputeWinTabPosition(context.mapMode, tablet.geometry, u, v, mouse, packet);

    const int brush = Brushes().GetMode(Config(), tablet.modelKey, appPath);
    if (Brushes().ChangeLastMouseMode(brush))
        Clock().Wait(nullptr, kBrushChangeWaitMs);
    packet.cursor = brush;

    const DWORD time = static_cast<DWORD>(Clock().Now());
    packet.time = time;
    input.mi.time = time;
    WinTab().ProducePackets(pid, packet);

    if (context.options & kSystemCursorOptions)
        Input().Send(input);
    tablet.previousPressure = sample.pressure;
}

ZPenOutput& GlobalPenOutput()
{
    static ZPenOutput output;
    return output;
}

void InstallPenOutput()
{
    static PenOutputExtension extension;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    PenRoadEnv env = GetDefaultPenRoadEnv();
    env.output = &GlobalPenOutput();
    SetDefaultPenRoadEnv(env);
    RegisterMainFrameExtension(&extension);
}
