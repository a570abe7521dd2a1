// PenCoreSim: the PenCore program with the simulated tablet bus in place of the Win32
// device transport, plus a control window through which tests plug and unplug
// simulated tablets and read what the driver did. Built only with the tests.
#include "pencoresim/SimControl.h"

#include "driver/MainFrame.h"
#include "driver/MsgPumpWnd.h"
#include "driver/PenCoreApp.h"
#include "driver/PenCoreDriver.h"
#include "driver/devices/DeviceDiscovery.h"

#include "common/CmdMsg.h"
#include "common/CommandLineJson.h"
#include "common/Display.h"
#include "common/JsonRead.h"
#include "common/LogFile.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include "sim/SimTablet.h"

#include <windows.h>

#include <dbt.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// ---- what the driver did ---------------------------------------------------------------
// One settings command that passed the channel's checks, or one WinTab request.
struct SettingsNote {
    uint64_t wParam = 0;
    int cmd = 0;
    bool hasUuid = false;
    size_t uuidLength = 0;
    std::array<char, MAX_PATH> uuid{};  // the tablet named, cut to a path's length
};
struct WinTabNote {
    uint32_t bytes = 0;
    int request = 0;
};

// The latest notes of one kind: any local program may send the driver messages without
// end, so only the last kJournalNotes are kept (in room taken once, at start, so that
// the journal neither grows nor scatters small blocks over the heap) and the older
// ones are counted.
constexpr size_t kJournalNotes = 1000;

template <typename Note>
class NoteList {
public:
    NoteList() : notes_(kJournalNotes) {}

    Note& Add()
    {
        if (count_ == kJournalNotes)
            ++dropped_;
        else
            ++count_;
        Note& note = notes_[next_];
        next_ = (next_ + 1) % kJournalNotes;
        note = Note();
        return note;
    }
    // Oldest first.
    template <typename Call>
    void ForEach(Call call) const
    {
        const size_t first = (next_ + kJournalNotes - count_) % kJournalNotes;
        for (size_t i = 0; i < count_; ++i)
            call(notes_[(first + i) % kJournalNotes]);
    }
    // The notes from the `from`-th ever added on (counted from the first, dropped ones
    // included), of those still kept.
    template <typename Call>
    void ForEachFrom(uint64_t from, Call call) const
    {
        uint64_t index = dropped_;
        ForEach([&](const Note& note) {
            if (index++ >= from)
                call(note);
        });
    }
    uint64_t Dropped() const { return dropped_; }
    uint64_t Total() const { return dropped_ + count_; }

private:
    std::vector<Note> notes_;
    size_t next_ = 0;
    size_t count_ = 0;
    uint64_t dropped_ = 0;
};

struct Journal {
    std::mutex lock;
    int sequence = 0;
    Json::Value events = Json::Value(Json::arrayValue);
    NoteList<SettingsNote> settings;
    NoteList<WinTabNote> winTab;

    Json::Value SettingsJson(uint64_t from = 0) const
    {
        Json::Value list(Json::arrayValue);
        settings.ForEachFrom(from, [&list](const SettingsNote& n) {
            Json::Value e;
            e["wParam"] = static_cast<Json::UInt64>(n.wParam);
            e["cmd"] = n.cmd;
            if (n.hasUuid)
                e["uuid"] = std::string(n.uuid.data(), n.uuidLength);
            list.append(e);
        });
        return list;
    }
    Json::Value WinTabJson() const
    {
        Json::Value list(Json::arrayValue);
        winTab.ForEach([&list](const WinTabNote& n) {
            Json::Value e;
            e["bytes"] = static_cast<Json::UInt>(n.bytes);
            e["request"] = n.request;
            list.append(e);
        });
        return list;
    }

    void Event(const char* what, const std::wstring& path)
    {
        std::lock_guard<std::mutex> guard(lock);
        Json::Value e;
        e["seq"] = ++sequence;
        e["event"] = what;
        e["path"] = WideToUtf8(path);
        events.append(e);
    }
};

Journal& TheJournal()
{
    static Journal* journal = new Journal;
    return *journal;
}

sim::SimTransport& Bus()
{
    // Never destroyed: readers may still close their devices during process exit.
    static sim::SimTransport* bus = new sim::SimTransport;
    return *bus;
}

// ---- captured pen output ------------------------------------------------------------------
// What the pen road sent out: SendInput mouse records and virtual pen reports, in one
// sequence, plus the lines the virtual pen link logged.
struct Capture {
    std::mutex lock;
    int sequence = 0;
    Json::Value mouse = Json::Value(Json::arrayValue);
    Json::Value keys = Json::Value(Json::arrayValue);
    Json::Value vpen = Json::Value(Json::arrayValue);
    Json::Value vpenLog = Json::Value(Json::arrayValue);
    Json::Value marks = Json::Value(Json::arrayValue);

    Json::Value Take(bool clear)
    {
        std::lock_guard<std::mutex> guard(lock);
        Json::Value out;
        out["mouse"] = mouse;
        out["keys"] = keys;
        out["vpen"] = vpen;
        out["vpenLog"] = vpenLog;
        out["marks"] = marks;
        if (clear) {
            mouse = Json::Value(Json::arrayValue);
            keys = Json::Value(Json::arrayValue);
            vpen = Json::Value(Json::arrayValue);
            vpenLog = Json::Value(Json::arrayValue);
            marks = Json::Value(Json::arrayValue);
        }
        return out;
    }

    void Mark(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(lock);
        Json::Value e;
        e["seq"] = ++sequence;
        e["name"] = name;
        marks.append(e);
    }
};

Capture& TheCapture()
{
    static Capture* capture = new Capture;
    return *capture;
}

// SendInput stand-in: records mouse and keyboard records instead of moving the pointer
// or pressing keys.
class CaptureInjector : public IInputInjector {
public:
    bool Send(const INPUT* inputs, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            SendOne(inputs[i]);
        return true;
    }

    bool SendOne(const INPUT& input)
    {
        if (input.type == INPUT_KEYBOARD)
            return SendKey(input);
        if (input.type != INPUT_MOUSE)
            return true;
        Capture& capture = TheCapture();
        std::lock_guard<std::mutex> guard(capture.lock);
        Json::Value e;
        e["seq"] = ++capture.sequence;
        e["dx"] = static_cast<Json::Int>(input.mi.dx);
        e["dy"] = static_cast<Json::Int>(input.mi.dy);
        e["flags"] = static_cast<Json::UInt>(input.mi.dwFlags);
        e["data"] = static_cast<Json::UInt>(input.mi.mouseData);
        e["time"] = static_cast<Json::UInt>(input.mi.time);
        e["extra"] = static_cast<Json::Int64>(static_cast<LONG_PTR>(input.mi.dwExtraInfo));
        capture.mouse.append(e);
        return true;
    }

    bool SendKey(const INPUT& input)
    {
        Capture& capture = TheCapture();
        std::lock_guard<std::mutex> guard(capture.lock);
        Json::Value e;
        e["seq"] = ++capture.sequence;
        e["vk"] = static_cast<Json::UInt>(input.ki.wVk);
        e["scan"] = static_cast<Json::UInt>(input.ki.wScan);
        e["flags"] = static_cast<Json::UInt>(input.ki.dwFlags);
        capture.keys.append(e);
        return true;
    }
};

// The system under the virtual pen link: the tablet input service and the virtual HID
// pen device are whatever the test says; reports written to the device are recorded.
class CaptureVirtualPenSystem : public IVirtualPenSystem {
public:
    std::atomic<bool> running{false};
    std::atomic<bool> connected{false};

    bool IsServiceRunning(const std::wstring&) override { return running.load(); }
    HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage) override
    {
        if (!connected.load() || usagePage != kVirtualPenUsagePage) {
            lastError_ = ERROR_FILE_NOT_FOUND;
            return INVALID_HANDLE_VALUE;
        }
        // Stand-in handles, never handed to the system.
        return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7E000 + usage));
    }
    bool SetNumInputBuffers(HANDLE, ULONG) override { return true; }
    bool WriteHidReport(HANDLE device, const BYTE* report) override
    {
        if (!report || !connected.load() || device == INVALID_HANDLE_VALUE)
            return false;
        Capture& capture = TheCapture();
        std::lock_guard<std::mutex> guard(capture.lock);
        Json::Value e;
        e["seq"] = ++capture.sequence;
        Json::Value bytes(Json::arrayValue);
        for (size_t i = 0; i < kVirtualPenReportSize; ++i)
            bytes.append(static_cast<Json::UInt>(report[i]));
        e["bytes"] = bytes;
        capture.vpen.append(e);
        return true;
    }
    void CloseDevice(HANDLE) override {}
    DWORD LastError() override { return lastError_; }
    void Log(const std::wstring& line) override
    {
        Capture& capture = TheCapture();
        std::lock_guard<std::mutex> guard(capture.lock);
        capture.vpenLog.append(WideToUtf8(line));
    }

private:
    DWORD lastError_ = 0;
};

// The foreground program as the test sets it (pid 0 and no path until then).
class SimForeground : public IForegroundApp {
public:
    void Set(DWORD pid, const std::wstring& path)
    {
        std::lock_guard<std::mutex> guard(lock_);
        pid_ = pid;
        path_ = path;
    }
    void GetForegroundApp(ForegroundApp& out) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        out.pid = pid_;
        if (out.path != path_)
            out.path = path_;
    }

private:
    std::mutex lock_;
    DWORD pid_ = 0;
    std::wstring path_;
};

// Screens given by the test: display n is "\\.\DISPLAYn" at the given desktop rectangle.
class SimScreens : public IScreenSource {
public:
    // [{"x","y","width","height","primary"}, ...]; false when the list is not an array.
    bool Set(const Json::Value& list)
    {
        if (!list.isArray())
            return false;
        std::vector<DisplayInfo> displays;
        std::vector<MonitorInfo> monitors;
        for (Json::ArrayIndex i = 0; i < list.size() && i < 9; ++i) {
            const Json::Value& s = list[i];
            const std::wstring name = L"\\\\.\\DISPLAY" + std::to_wstring(i + 1);
            DisplayInfo d;
            d.x = JsonInt(s, "x");
            d.y = JsonInt(s, "y");
            d.width = JsonInt(s, "width");
            d.height = JsonInt(s, "height");
            d.deviceName = name + L"\\Monitor0";
            displays.push_back(d);
            MonitorInfo m;
            m.deviceName = name;
            m.monitorRect = RECT{d.x, d.y, d.x + d.width, d.y + d.height};
            m.enumRect = m.monitorRect;
            m.workRect = m.monitorRect;
            m.primary = JsonBool(s, "primary", i == 0);
            monitors.push_back(m);
        }
        std::lock_guard<std::mutex> guard(lock_);
        displays_.swap(displays);
        monitors_.swap(monitors);
        set_ = true;
        return true;
    }
    void ListDisplays(std::vector<DisplayInfo>& out) override
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (set_) {
                out = displays_;
                return;
            }
        }
        system_.ListDisplays(out);
    }
    void ListMonitors(std::vector<MonitorInfo>& out) override
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (set_) {
                out = monitors_;
                return;
            }
        }
        system_.ListMonitors(out);
    }
    float MonitorScale(const MonitorInfo& monitor) override
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (set_)
                return 1.0f;
        }
        return system_.MonitorScale(monitor);
    }

private:
    Win32ScreenSource system_;
    std::mutex lock_;
    bool set_ = false;
    std::vector<DisplayInfo> displays_;
    std::vector<MonitorInfo> monitors_;
};

// The seams of the simulated driver. Never destroyed: tablet readers may still run
// during process exit.
struct SimSeams {
    CaptureInjector injector;
    CaptureVirtualPenSystem virtualPenSystem;
    SimForeground foreground;
    SimScreens screens;

    // {"running":bool, "connected":bool}: members left out keep their state.
    void SetVirtualPenState(const Json::Value& c)
    {
        virtualPenSystem.running = JsonBool(c, "running", virtualPenSystem.running.load());
        virtualPenSystem.connected = JsonBool(c, "connected", virtualPenSystem.connected.load());
    }
};

SimSeams& TheSeams()
{
    static SimSeams* seams = new SimSeams;
    return *seams;
}

// ---- reader factory that records the readers' lives -----------------------------------
class RecordedReader : public ITabletReader {
public:
    explicit RecordedReader(std::unique_ptr<ITabletReader> inner) : inner_(std::move(inner))
    {
        path_ = inner_->GetEntry().path;
        TheJournal().Event("create", path_);
    }
    ~RecordedReader() override
    {
        TheJournal().Event("destroy", path_);
        inner_.reset();
    }
    bool Start() override
    {
        TheJournal().Event("start", path_);
        return inner_->Start();
    }
    const DeviceEntry& GetEntry() const override { return inner_->GetEntry(); }
    DeviceIo& GetDeviceIo() override { return inner_->GetDeviceIo(); }
    void ApplySettings() override { inner_->ApplySettings(); }
    void StartCalibrationStream(HWND window) override { inner_->StartCalibrationStream(window); }
    void StopCalibrationStream() override { inner_->StopCalibrationStream(); }

private:
    std::unique_ptr<ITabletReader> inner_;
    std::wstring path_;
};

// ---- the two WM_COPYDATA routes of the main window, recorded ---------------------------------
// The main window's procedure is wrapped: every WinTab request (wParam 32) and every
// settings command that passes the channel's checks is noted before the driver runs it.
WNDPROC g_frameProc = nullptr;

void RecordCopyData(WPARAM wParam, const COPYDATASTRUCT* data)
{
    if (!data)
        return;
    Journal& journal = TheJournal();
    if (wParam == kWinTabRequestWParam) {
        int number = -1;
        if (data->lpData && data->cbData >= sizeof(int32_t))
            memcpy(&number, data->lpData, sizeof(number));
        std::lock_guard<std::mutex> guard(journal.lock);
        WinTabNote& note = journal.winTab.Add();
        note.bytes = static_cast<uint32_t>(data->cbData);
        note.request = number;
        return;
    }
    if (data->dwData != kSettingsProtocol)
        return;
    int cmd = 0;
    Json::Value param;
    if (!ParseSettingsCommandText(static_cast<const char*>(data->lpData), data->lpData ? data->cbData : 0, cmd, param))
        return;
    const Json::Value& uuid = JsonMember(param, "UUID");
    std::lock_guard<std::mutex> guard(journal.lock);
    SettingsNote& note = journal.settings.Add();
    note.wParam = static_cast<uint64_t>(wParam);
    note.cmd = cmd;
    // The tablet named, cut to a path's length so that a flood of long names keeps the
    // status answer small.
    if (uuid.isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        uuid.getString(&begin, &end);
        note.hasUuid = true;
        note.uuidLength = std::min(static_cast<size_t>(end - begin), note.uuid.size());
        if (note.uuidLength)
            memcpy(note.uuid.data(), begin, note.uuidLength);
    }
}

// How late each settings command reaches the driver ("slow").
std::atomic<DWORD> g_commandDelayMs{0};

bool IsSettingsCommand(WPARAM wParam, const COPYDATASTRUCT* data)
{
    return data && wParam != kWinTabRequestWParam && data->dwData == kSettingsProtocol;
}

// The thread goes on with the command bus and with messages sent by other threads for
// `ms`, and takes nothing else meanwhile (a close of the main window waits).
void GoOnWithOtherWork(DWORD ms)
{
    const UINT bus = CmdMsgPumpMessage();
    const ULONGLONG until = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(until - now), QS_POSTMESSAGE | QS_SENDMESSAGE,
                                    MWMO_INPUTAVAILABLE);
        MSG msg;
        while (bus && PeekMessageW(&msg, nullptr, bus, bus, PM_REMOVE))
            DispatchMessageW(&msg);
    }
}

LRESULT CALLBACK RecordingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const DWORD delay = g_commandDelayMs.load();
        if (delay && IsSettingsCommand(wParam, data))
            GoOnWithOtherWork(delay);
        RecordCopyData(wParam, data);
    }
    return CallWindowProcW(g_frameProc, window, message, wParam, lParam);
}

// ---- the control window -------------------------------------------------------------------
class SimControlWnd : public ZMsgPumpWnd {
public:
    HWND mainWnd = nullptr;
    ZMainFrame* frame = nullptr;
    PenCoreDriver* driver = nullptr;
    std::map<std::string, sim::SimTablet*> tablets;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kMarkReached) {
            RecordReachedMark();
            return 0;
        }
        if (message != WM_COPYDATA)
            return ZMsgPumpWnd::WindowProc(message, wParam, lParam);
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != kSimControlCode || !data->lpData)
            return 0;
        std::string text(static_cast<const char*>(data->lpData), data->cbData);
        Json::Value command;
        Json::Reader reader;
        if (!reader.parse(text.data(), text.data() + text.size(), command, false) || !command.isObject())
            return 0;
        return Run(command) ? 1 : 0;
    }

    bool AddTablet(const Json::Value& c, bool notify)
    {
        std::string id = JsonString(c, "id");
        if (id.empty() || tablets.count(id))
            return false;
        sim::SimTabletConfig config;
        if (c.isMember("customerCode"))
            config.customerCode = Utf8ToWide(JsonString(c, "customerCode"));
        if (c.isMember("rdCode"))
            config.rdCode = Utf8ToWide(JsonString(c, "rdCode"));
        if (c.isMember("firmwareDate"))
            config.firmwareDate = Utf8ToWide(JsonString(c, "firmwareDate"));
        config.vendorId = static_cast<USHORT>(JsonUInt(c, "vendorId", config.vendorId));
        config.productId = static_cast<USHORT>(JsonUInt(c, "productId", config.productId));
        config.hidInterface = JsonInt(c, "hidInterface", config.hidInterface);
        config.instance = Utf8ToWide(JsonString(c, "instance"));
        std::string bus = JsonString(c, "bus", "hid");
        config.bus = bus == "winusb" ? sim::SimBus::WinUsb : bus == "both" ? sim::SimBus::Both : sim::SimBus::Hid;
        sim::SimTablet& tablet = Bus().AddTablet(config);
        tablets[id] = &tablet;
        if (!JsonBool(c, "plugged", true)) {
            tablet.Unplug();
            return true;
        }
        if (notify && JsonBool(c, "notify", true))
            NotifyTablet(tablet, DBT_DEVICEARRIVAL);
        return true;
    }

    void NotifyTablet(sim::SimTablet& tablet, WPARAM event)
    {
        // Windows announces each interface of the device on its own.
        sim::SimTabletConfig config = tablet.Config();
        if (config.bus != sim::SimBus::WinUsb)
            SendDeviceChange(event, false, kHidInterfaceClass, tablet.HidPath());
        if (config.bus != sim::SimBus::Hid)
            SendDeviceChange(event, false, kWinUsbInterfaceClass, tablet.WinUsbPath());
    }

    void SendDeviceChange(WPARAM event, bool nullLParam, const GUID& interfaceClass, const std::wstring& name,
                          int sizeOverride = -1)
    {
        if (!mainWnd)
            return;
        if (nullLParam) {
            SendMessageW(mainWnd, WM_DEVICECHANGE, event, 0);
            return;
        }
        const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
        std::vector<BYTE> record(nameOffset + (name.size() + 1) * sizeof(wchar_t), 0);
        DEV_BROADCAST_DEVICEINTERFACE_W* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(record.data());
        broadcast->dbcc_size = static_cast<DWORD>(sizeOverride >= 0 ? sizeOverride : record.size());
        broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        broadcast->dbcc_classguid = interfaceClass;
        memcpy(broadcast->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        SendMessageW(mainWnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast));
    }

    sim::SimTablet* Tablet(const Json::Value& c)
    {
        auto it = tablets.find(JsonString(c, "id"));
        return it == tablets.end() ? nullptr : it->second;
    }

    bool Run(const Json::Value& c)
    {
        const std::string cmd = JsonString(c, "cmd");
        if (cmd == "add")
            return AddTablet(c, true);
        if (cmd == "plug" || cmd == "unplug") {
            sim::SimTablet* tablet = Tablet(c);
            if (!tablet)
                return false;
            if (cmd == "plug")
                tablet->Plug();
            else
                tablet->Unplug();
            NotifyTablet(*tablet, cmd == "plug" ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE);
            return true;
        }
        if (cmd == "report") {
            sim::SimTablet* tablet = Tablet(c);
            const Json::Value& bytes = JsonMember(c, "bytes");
            if (!tablet || !bytes.isArray())
                return false;
            std::vector<uint8_t> report;
            for (Json::ArrayIndex i = 0; i < bytes.size() && i < 64; ++i)
                report.push_back(static_cast<uint8_t>(JsonAsUInt(bytes[i])));
            tablet->QueueReport(report);
            return true;
        }
        if (cmd == "mark") {
            sim::SimTablet* tablet = Tablet(c);
            if (!tablet || !tablet->IsPlugged())
                return false;
            const std::string name = JsonString(c, "name");
            const HWND self = GetHwnd();
            tablet->QueueMarker([this, self, name] {
                // Reached on the reader thread; recorded on this thread behind whatever the
                // reports before it posted here (the notifications to the settings window).
                {
                    std::lock_guard<std::mutex> guard(marksLock_);
                    reachedMarks_.push_back(name);
                }
                PostMessageW(self, kMarkReached, 0, 0);
            });
            return true;
        }
        if (cmd == "foreign") {
            Bus().AddForeignHid(Utf8ToWide(JsonString(c, "path")), static_cast<USHORT>(JsonUInt(c, "vendorId")),
                                static_cast<USHORT>(JsonUInt(c, "productId")));
            return true;
        }
        if (cmd == "devchange") {
            std::string cls = JsonString(c, "class", "hid");
            GUID guid = cls == "winusb" ? kWinUsbInterfaceClass : kHidInterfaceClass;
            if (cls == "other")
                guid = GUID{0x53f5630d, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};
            SendDeviceChange(static_cast<WPARAM>(JsonUInt(c, "wParam", DBT_DEVICEARRIVAL)), JsonBool(c, "nullLParam"),
                             guid, Utf8ToWide(JsonString(c, "name")), JsonInt(c, "size", -1));
            return true;
        }
        if (cmd == "status")
            return SendStatus(reinterpret_cast<HWND>(static_cast<intptr_t>(JsonInt64(c, "reply"))),
                              JsonBool(c, "brief"), JsonUInt(c, "settingsFrom"));
        if (cmd == "vpen") {
            TheSeams().SetVirtualPenState(c);
            if (driver) {
                driver->VirtualPen().Close();
                driver->VirtualPen().Start();
            }
            return true;
        }
        if (cmd == "foreground") {
            TheSeams().foreground.Set(static_cast<DWORD>(JsonUInt(c, "pid")), Utf8ToWide(JsonString(c, "path")));
            return true;
        }
        if (cmd == "screens")
            return TheSeams().screens.Set(JsonMember(c, "screens"));
        if (cmd == "slow") {
            g_commandDelayMs = static_cast<DWORD>(std::min<unsigned>(JsonUInt(c, "ms"), 60000u));
            return true;
        }
        if (cmd == "captured") {
            Json::Value captured = TheCapture().Take(JsonBool(c, "clear"));
            return SendDocument(reinterpret_cast<HWND>(static_cast<intptr_t>(JsonInt64(c, "reply"))), captured);
        }
        return false;
    }

    void RecordReachedMark()
    {
        std::string name;
        {
            std::lock_guard<std::mutex> guard(marksLock_);
            if (reachedMarks_.empty())
                return;
            name = reachedMarks_.front();
            reachedMarks_.pop_front();
        }
        TheCapture().Mark(name);
    }

    bool SendStatus(HWND reply, bool brief = false, unsigned settingsFrom = 0)
    {
        if (!reply || !IsWindow(reply))
            return false;
        Json::Value status;
        status["pid"] = static_cast<Json::UInt>(GetCurrentProcessId());
        status["mainWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(mainWnd));
        status["cfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(frame ? frame->GetCfgWnd() : nullptr));
        status["devices"] = Json::Value(Json::arrayValue);
        for (const DeviceEntry& entry : driver ? driver->Devices().ListDevices() : std::vector<DeviceEntry>()) {
            Json::Value device;
            device["path"] = WideToUtf8(entry.path);
            device["bus"] = static_cast<int>(entry.bus);
            device["model"] = WideToUtf8(entry.info.ModelKey());
            status["devices"].append(device);
        }
        status["tablets"] = Json::Value(Json::arrayValue);
        for (const auto& tablet : tablets) {
            Json::Value t;
            t["id"] = tablet.first;
            t["path"] = WideToUtf8(tablet.second->Path());
            t["hidPath"] = WideToUtf8(tablet.second->HidPath());
            t["winUsbPath"] = WideToUtf8(tablet.second->WinUsbPath());
            t["plugged"] = tablet.second->IsPlugged();
            t["queued"] = static_cast<Json::UInt64>(tablet.second->QueuedReports());
            status["tablets"].append(t);
        }
        if (brief) {
            // The lock goes before the document does: a settings command that comes in
            // while it is handed over is journaled on this same thread.
            Journal& journal = TheJournal();
            {
                std::lock_guard<std::mutex> guard(journal.lock);
                status["settingsCount"] = static_cast<Json::UInt64>(journal.settings.Total());
                status["settings"] = journal.SettingsJson(settingsFrom);
            }
            return SendDocument(reply, status);
        }
        Json::Value requests(Json::objectValue);
        int listings = 0;
        for (const sim::SimRequest& r : Bus().Requests()) {
            Json::Value e;
            switch (r.kind) {
            case sim::SimRequest::Kind::List: ++listings; continue;
            case sim::SimRequest::Kind::Open:
                e["kind"] = "open";
                e["access"] = static_cast<Json::UInt>(r.access);
                break;
            case sim::SimRequest::Kind::Close: e["kind"] = "close"; break;
            case sim::SimRequest::Kind::String:
                e["kind"] = "string";
                e["index"] = r.index;
                break;
            default: continue;
            }
            e["ok"] = r.ok;
            requests[WideToUtf8(r.path)].append(e);
        }
        status["requests"] = requests;
        status["listings"] = listings;
        {
            Journal& journal = TheJournal();
            std::lock_guard<std::mutex> guard(journal.lock);
            status["events"] = journal.events;
            status["settings"] = journal.SettingsJson();
            status["settingsDropped"] = static_cast<Json::UInt64>(journal.settings.Dropped());
            status["wintab"] = journal.WinTabJson();
            status["wintabDropped"] = static_cast<Json::UInt64>(journal.winTab.Dropped());
        }
        return SendDocument(reply, status);
    }

    bool SendDocument(HWND reply, const Json::Value& document)
    {
        if (!reply || !IsWindow(reply))
            return false;
        std::string text = Json::FastWriter().write(document);
        COPYDATASTRUCT data = {};
        data.dwData = kSimStatusCode;
        data.cbData = static_cast<DWORD>(text.size());
        data.lpData = const_cast<char*>(text.data());
        // The test that asked waits inside its send of the command for this document. Its
        // thread may not have looked at its queue for some seconds (it waited on the driver
        // otherwise), and then the system counts it hung whenever the document arrives
        // before that send has begun to wait: SMTO_ABORTIFHUNG would turn the document away.
        // The time-out alone bounds a test that is gone.
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(reply, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                                   reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &result) != 0;
    }

private:
    // A queued mark was reached by a reader (posted to this window).
    static constexpr UINT kMarkReached = WM_APP + 0x51;
    std::mutex marksLock_;
    std::deque<std::string> reachedMarks_;
};

// ---- start-up members --------------------------------------------------------------------
// The "Sim..." members of the start-up: from the command-line JSON, else from
// "SimStartup.json" beside the program (for a driver that a settings program starts with
// its own command line).
const Json::Value& SimStartup(const char* name)
{
    static const Json::Value* fromFile = [] {
        auto* document = new Json::Value;
        LoadJsonFile(GetModuleDir() + L"\\SimStartup.json", *document, 1);
        return document;
    }();
    const Json::Value& member = JsonMember(g_CommandLineJson, name);
    return member.isNull() ? JsonMember(*fromFile, name) : member;
}

// ---- the host: the driver on the simulated bus, with the control window --------------------
class SimHost final : public IDriverHost {
public:
    std::wstring InstanceMutexName() override
    {
        // A suffix of the test's own, so parallel tests each run their own driver.
        return std::wstring(kPenCoreMutexName) + Utf8ToWide(JsonAsString(SimStartup("SimInstance")));
    }

    DriverSeams Seams() override
    {
        SimSeams& sim = TheSeams();
        // The start-up may set the screens and the virtual pen device's state.
        sim.screens.Set(SimStartup("SimScreens"));
        const Json::Value& virtualPen = SimStartup("SimVirtualPen");
        if (virtualPen.isObject())
            sim.SetVirtualPenState(virtualPen);
        // Tablets present from the start are found by the first scan.
        const Json::Value& initial = SimStartup("SimTablets");
        for (Json::ArrayIndex i = 0; initial.isArray() && i < initial.size(); ++i)
            control_.AddTablet(initial[i], false);

        DriverSeams seams{Bus().Buses(), g_LogFile, g_CommandLineJson};
        // A monitor marker of the test's own, so parallel tests' monitors stay apart.
        if (int64_t marker = JsonAsInt64(SimStartup("SimMonitorMarker")))
            seams.monitorMarker = static_cast<INT_PTR>(marker);
        seams.input = &sim.injector;
        seams.virtualPenSystem = &sim.virtualPenSystem;
        seams.foreground = &sim.foreground;
        seams.screens = &sim.screens;
        seams.wrapReader = [](std::unique_ptr<ITabletReader> reader) {
            return std::unique_ptr<ITabletReader>(new RecordedReader(std::move(reader)));
        };
        return seams;
    }

    void OnRunning(PenCoreDriver& driver, ZMainFrame& frame) override
    {
        HWND main = frame.GetHwnd();
        if (main)
            g_frameProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingFrameProc)));
        control_.mainWnd = main;
        control_.frame = &frame;
        control_.driver = &driver;
        if (control_.Create()) {
            SetPropW(control_.GetHwnd(), kSimControlProp, reinterpret_cast<HANDLE>(kSimControlMarker));
            ChangeWindowMessageFilterEx(control_.GetHwnd(), WM_COPYDATA, MSGFLT_ALLOW, nullptr);
        }
    }

    void OnStopping() override
    {
        if (HWND window = control_.GetHwnd()) {
            RemovePropW(window, kSimControlProp);
            DestroyWindow(window);
        }
        control_.mainWnd = nullptr;
        control_.frame = nullptr;
        control_.driver = nullptr;
    }

private:
    SimControlWnd control_;
};

SimHost& TheHost()
{
    // Never destroyed: tablet readers may still close their devices during process exit.
    static SimHost* host = new SimHost;
    return *host;
}

}  // namespace

// The application object, as in PenCore, with the simulated host.
CPenCoreApp theApp(TheHost());
