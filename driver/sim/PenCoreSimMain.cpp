// PenCoreSim: the PenCore program with the simulated tablet bus in place of the Win32
// device transport, plus a control window through which tests plug and unplug
// simulated tablets and read what the driver did. Built only with the tests.
#include "driver/sim/SimControl.h"

#include "driver/DeviceDiscovery.h"
#include "driver/DriverHooks.h"
#include "driver/MainFrame.h"
#include "driver/MsgPumpWnd.h"
#include "driver/PenCoreApp.h"
#include "driver/TabletReader.h"
#include "driver/User.h"

#include "common/CommandLineJson.h"
#include "common/JsonRead.h"
#include "common/Util.h"

#include "tests/sim/SimTablet.h"

#include <windows.h>

#include <dbt.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// ---- what the driver did ---------------------------------------------------------------
struct Journal {
    // Guards every member below: reader events, settings commands and WinTab requests are appended
    // while a status request may be copying them. It is not recursive, so code that holds it must
    // not call Event.
    std::mutex lock;
    int sequence = 0;
    Json::Value events = Json::Value(Json::arrayValue);
    Json::Value settings = Json::Value(Json::arrayValue);
    Json::Value winTab = Json::Value(Json::arrayValue);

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
    // Never destroyed, like the bus below, so a reader that ends during process exit can still
    // record its event.
    static Journal* journal = new Journal;
    return *journal;
}

sim::SimTransport& Bus()
{
    // Never destroyed: readers may still close their devices during process exit.
    static sim::SimTransport* bus = new sim::SimTransport;
    return *bus;
}

// ---- reader factory that records the readers' lives -----------------------------------
class RecordedReader : public ITabletReader {
public:
    // Requires a non-null inner reader, since its entry is read at once; RecordingFactory returns
    // a null reader unwrapped for this reason.
    explicit RecordedReader(std::unique_ptr<ITabletReader> inner) : inner_(std::move(inner))
    {
        path_ = inner_->GetEntry().path;
        TheJournal().Event("create", path_);
    }
    ~RecordedReader() override
    {
        // Recorded before the inner reader goes, because its destruction joins a thread and closes
        // the device. In the journal "destroy" therefore marks the beginning of the teardown, not
        // its end.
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

class RecordingFactory : public ITabletReaderFactory {
public:
    // Must be set before the factory is installed, since CreateReader calls it unchecked.
    ITabletReaderFactory* inner = nullptr;
    std::unique_ptr<ITabletReader> CreateReader(const DeviceEntry& entry) override
    {
        std::unique_ptr<ITabletReader> reader = inner->CreateReader(entry);
        if (!reader)
            return reader;
        return std::unique_ptr<ITabletReader>(new RecordedReader(std::move(reader)));
    }
};

// ---- recorders of the two WM_COPYDATA routes --------------------------------------------
class SettingsRecorder : public ISettingsCommandHandler {
public:
    ISettingsCommandHandler* inner = nullptr;
    void OnSettingsCommand(HWND mainWindow, WPARAM wParam, int cmd, const Json::Value& param) override
    {
        {
            Journal& journal = TheJournal();
            // The inner block releases the lock before the command is passed on, so a handler that
            // takes long, or leads back into the journal, does not block on it.
            std::lock_guard<std::mutex> guard(journal.lock);
            Json::Value e;
            e["wParam"] = static_cast<Json::UInt64>(wParam);
            e["cmd"] = cmd;
            journal.settings.append(e);
        }
        if (inner)
            inner->OnSettingsCommand(mainWindow, wParam, cmd, param);
    }
};

class WinTabRecorder : public IWinTabServiceHook {
public:
    // Not checked for null in this class, so it must be set before the hook is installed.
    IWinTabServiceHook* inner = nullptr;
    void CreateService() override { inner->CreateService(); }
    void BuildCursorTable() override { inner->BuildCursorTable(); }
    void LoadMapModes() override { inner->LoadMapModes(); }
    LRESULT DispatchRequest(HWND mainWindow, const COPYDATASTRUCT& request) override
    {
        {
            Journal& journal = TheJournal();
            std::lock_guard<std::mutex> guard(journal.lock);
            Json::Value e;
            e["bytes"] = static_cast<Json::UInt>(request.cbData);
            // -1 stands for a request with no data or fewer than 4 bytes; otherwise the first four
            // bytes are recorded as the number. The request is passed on unchanged either way.
            int number = -1;
            if (request.lpData && request.cbData >= sizeof(int32_t))
                number = *static_cast<const int32_t*>(request.lpData);
            e["request"] = number;
            journal.winTab.append(e);
        }
        return inner->DispatchRequest(mainWindow, request);
    }
    void BringTopContextToFront(DWORD pid) override { inner->BringTopContextToFront(pid); }
    void DestroyService() override { inner->DestroyService(); }
};

// ---- the control window -------------------------------------------------------------------
class SimControlWnd : public ZMsgPumpWnd {
public:
    HWND mainWnd = nullptr;
    ZMainFrame* frame = nullptr;
    // Maps a test's id to a tablet that the bus hands out by reference; the window does not own
    // it. Entries stay when a tablet is unplugged, so the same id can plug it in again, and a
    // second add with that id is refused.
    std::map<std::string, sim::SimTablet*> tablets;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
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
        // The sender gets 1 for a command that was carried out and 0 for one that was refused or
        // unknown, as the result of its SendMessage.
        return Run(command) ? 1 : 0;
    }

    bool AddTablet(const Json::Value& c, bool notify)
    {
        std::string id = JsonString(c, "id");
        if (id.empty() || tablets.count(id))
            return false;
        sim::SimTabletConfig config;
        // An absent key keeps SimTabletConfig's own default, while a key given as an empty string
        // replaces it.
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
        // The tablet enters the bus and is then unplugged, so a later plug command can find it by
        // id. No arrival is announced for it.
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
        // A tablet on both buses sends two notices, HID first and then WinUSB; one on a single bus
        // sends one.
        if (config.bus != sim::SimBus::WinUsb)
            SendDeviceChange(event, false, kHidInterfaceClass, tablet.HidPath());
        if (config.bus != sim::SimBus::Hid)
            SendDeviceChange(event, false, kWinUsbInterfaceClass, tablet.WinUsbPath());
    }

    // SendMessageW returns after the main window has handled the notice, so the local record stays
    // valid for the whole call, and the driver's handler has run by the time a test's command
    // returns.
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
        // The name is a variable tail of the structure: a name of 10 characters needs the header
        // up to dbcc_name plus 22 bytes, the ending zero included.
        std::vector<BYTE> record(nameOffset + (name.size() + 1) * sizeof(wchar_t), 0);
        DEV_BROADCAST_DEVICEINTERFACE_W* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(record.data());
        // sizeOverride changes just the size the record claims, not the memory behind it: 0 or
        // more is written as given, and -1 gives the true size.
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
            // The bus state changes first, so a driver that scans on this notice already finds the
            // tablet there or gone.
            NotifyTablet(*tablet, cmd == "plug" ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE);
            return true;
        }
        if (cmd == "report") {
            sim::SimTablet* tablet = Tablet(c);
            const Json::Value& bytes = JsonMember(c, "bytes");
            if (!tablet || !bytes.isArray())
                return false;
            std::vector<uint8_t> report;
            // Longer arrays are cut at 64 bytes, and each number keeps its low 8 bits, so 256
            // becomes 0.
            for (Json::ArrayIndex i = 0; i < bytes.size() && i < 64; ++i)
                report.push_back(static_cast<uint8_t>(JsonAsUInt(bytes[i])));
            tablet->QueueReport(report);
            return true;
        }
        if (cmd == "foreign") {
            // The foreign device gets no id and no notice, so plug and unplug cannot reach it; a
            // devchange command with the same path can announce it.
            Bus().AddForeignHid(Utf8ToWide(JsonString(c, "path")), static_cast<USHORT>(JsonUInt(c, "vendorId")),
                                static_cast<USHORT>(JsonUInt(c, "productId")));
            return true;
        }
        if (cmd == "devchange") {
            std::string cls = JsonString(c, "class", "hid");
            GUID guid = cls == "winusb" ? kWinUsbInterfaceClass : kHidInterfaceClass;
            if (cls == "other")
                guid = GUID{0x53f5630d, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};
            // The notice need not match a device on the bus: event code, class, name and claimed
            // size come from the command, and nullLParam sends the event with no record at all.
            SendDeviceChange(static_cast<WPARAM>(JsonUInt(c, "wParam", DBT_DEVICEARRIVAL)), JsonBool(c, "nullLParam"),
                             guid, Utf8ToWide(JsonString(c, "name")), JsonInt(c, "size", -1));
            return true;
        }
        if (cmd == "status")
            return SendStatus(reinterpret_cast<HWND>(static_cast<intptr_t>(JsonInt64(c, "reply"))));
        return false;
    }

    // Joins the driver's view (devices), the bus's view (tablets, requests) and the journal into
    // one JSON text for the reply window. As the send waits for the receiver, a delivered status
    // arrives before the status command itself returns.
    bool SendStatus(HWND reply)
    {
        if (!reply || !IsWindow(reply))
            return false;
        Json::Value status;
        status["pid"] = static_cast<Json::UInt>(GetCurrentProcessId());
        status["mainWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(mainWnd));
        status["cfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(frame ? frame->GetCfgWnd() : nullptr));
        status["devices"] = Json::Value(Json::arrayValue);
        for (const DeviceEntry& entry : g_User.ListDevices()) {
            Json::Value device;
            device["path"] = WideToUtf8(entry.path);
            device["bus"] = entry.busKind;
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
        Json::Value requests(Json::objectValue);
        int listings = 0;
        // Listings are counted and kinds not named here are left out. The rest are grouped by path
        // in the order the bus gives them, so one device's opens, string reads and closes can be
        // followed as a sequence.
        for (const sim::SimRequest& r : Bus().Requests()) {
            Json::Value e;
            switch (r.kind) {
            case sim::SimRequest::List: ++listings; continue;
            case sim::SimRequest::Open:
                e["kind"] = "open";
                e["access"] = static_cast<Json::UInt>(r.access);
                break;
            case sim::SimRequest::Close: e["kind"] = "close"; break;
            case sim::SimRequest::HidString:
            case sim::SimRequest::ControlTransfer:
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
            // Held for the copies alone, so a slow reply window cannot hold up the threads that
            // record events.
            std::lock_guard<std::mutex> guard(journal.lock);
            status["events"] = journal.events;
            status["settings"] = journal.settings;
            status["wintab"] = journal.winTab;
        }
        std::string text = Json::FastWriter().write(status);
        COPYDATASTRUCT data = {};
        data.dwData = kSimStatusCode;
        // The length leaves out the ending zero, so the receiver must go by cbData.
        data.cbData = static_cast<DWORD>(text.size());
        data.lpData = const_cast<char*>(text.data());
        DWORD_PTR result = 0;
        // Waits at most 5 seconds and gives up sooner on a hung window. The receiver's own answer
        // in result is not looked at: true means that the message was handled in time.
        return SendMessageTimeoutW(reply, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&data),
                                   SMTO_ABORTIFHUNG, 5000, &result) != 0;
    }
};

// ---- the extension that joins the main window's life -----------------------------------------
class SimExtension : public IMainFrameExtension {
public:
    void OnMainFrameCreate(ZMainFrame& frame) override
    {
        settings_.inner = SetSettingsCommandHandler(&settings_);
        // The present hook is taken before the recorder replaces it; the other way round the
        // recorder could end up forwarding to itself. The factory below follows the same order.
        winTab_.inner = &WinTabServiceHook();
        SetWinTabServiceHook(&winTab_);
        factory_.inner = &TabletReaderFactory();
        SetTabletReaderFactory(&factory_);

        control_.mainWnd = frame.GetHwnd();
        control_.frame = &frame;
        // Tablets present from the start are found by the first scan.
        const Json::Value& initial = JsonMember(g_CommandLineJson, "SimTablets");
        for (Json::ArrayIndex i = 0; initial.isArray() && i < initial.size(); ++i)
            control_.AddTablet(initial[i], false);
        if (control_.Create()) {
            // The property marks the window for tests to recognise, and it is set after the
            // recorders and the first tablets are in place.
            SetPropW(control_.GetHwnd(), kSimControlProp, reinterpret_cast<HANDLE>(kSimControlMarker));
            // Lets WM_COPYDATA in from processes of lower integrity, which Windows would hold back
            // if the driver runs elevated.
            ChangeWindowMessageFilterEx(control_.GetHwnd(), WM_COPYDATA, MSGFLT_ALLOW, nullptr);
        }
    }

    void OnDriverTeardown() override
    {
        if (HWND window = control_.GetHwnd()) {
            RemovePropW(window, kSimControlProp);
            DestroyWindow(window);
        }
        // With no main window SendDeviceChange does nothing, and with no frame a status gives
        // cfgWnd as 0, so neither touches a window that is gone.
        control_.mainWnd = nullptr;
        control_.frame = nullptr;
    }

private:
    SimControlWnd control_;
    SettingsRecorder settings_;
    WinTabRecorder winTab_;
    RecordingFactory factory_;
};

// Runs during static initialisation. g_simSetup stands above theApp in the same source file, so
// the transport, the suffix and the extension are set before the application object is built;
// moving it below would reverse that.
struct SimSetup {
    SimSetup()
    {
        SetDeviceTransport(&Bus());
        // A suffix for the instance mutex, so parallel tests each run their own driver.
        Json::Value startup;
        const wchar_t* line = GetCommandLineW();
        if (ParseCommandLineJsonText(line ? line : L"", startup)) {
            std::string suffix = JsonString(startup, "SimInstance");
            if (!suffix.empty())
                SetPenCoreInstanceSuffix(Utf8ToWide(suffix));
        }
        // Never destroyed, since the driver is given pointers to the recorders inside it.
        static SimExtension* extension = new SimExtension;
        RegisterMainFrameExtension(extension);
    }
} g_simSetup;

}  // namespace

// The application object, exactly as in PenCore.
CPenCoreApp theApp;
