/*
 * Runs the driver link in the test process against a simulated driver in a process of its own, and
 * records what passes between them. LinkRig prepares the folders, gives the link a SimDriverHost
 * that adds simulation members to each launch and finds only windows of the rig's own PenCore.exe,
 * then starts the link. The driver's messages reach a message-only window, which notes them and
 * passes them to the link. The rig reads the driver's state through a separate control window.
 * Prepare must succeed before Start, and the waits pump this thread's messages meanwhile.
 */
#include "LinkHarness.h"

#include "settings/core/DriverProtocol.h"

#include "common/BrandConfig.h"
#include "common/CommandLineJson.h"
#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "settings/core/KeySettings.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"
#include "pencoresim/SimControl.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kStandInClass[] = L"NorvexSettingsWindowStandIn";

std::wstring Lower(std::wstring text)
{
    // An empty string has no character to point at, so it is returned as it came.
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

DWORD WindowPid(HWND window)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

}  // namespace

// ---- settings window ----------------------------------------------------------------------------

SettingsWindowStandIn::SettingsWindowStandIn()
{
    static bool registered = false;
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!registered) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &SettingsWindowStandIn::Proc;
        wc.hInstance = module;
        wc.lpszClassName = kStandInClass;
        RegisterClassExW(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowExW(0, kStandInClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    // Messages sent during CreateWindowExW reach Proc before this pointer is set, which is why
    // Proc checks `self` for null.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

SettingsWindowStandIn::~SettingsWindowStandIn()
{
    if (hwnd_) {
        // Cleared before the destruction, so a message handled while the window goes down finds
        // null instead of an object being destroyed.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

LRESULT CALLBACK SettingsWindowStandIn::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    ZVirtualDevice* link = GetDriverLink();
    auto* self = reinterpret_cast<SettingsWindowStandIn*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Noted before the link acts, so `heard` also holds the messages the link goes on to refuse.
    if (self)
        self->Note(data);
    if (link && link->OnCopyData(data))
        return 0;
    // Reached when the link declines the message and also when there is no link at all. The answer
    // is 0 in both outcomes, so this counter is what tells them apart.
    if (self)
        ++self->refused;
    return 0;
}

void SettingsWindowStandIn::Note(const COPYDATASTRUCT* data)
{
    // Read as the link reads it: only what passes its checks, never trusting a member.
    DriverMessage message;
    if (!ReadDriverMessage(data, message)) {
        heard += "(refused)\n";
        return;
    }
    Json::Value document;
    // KeyNoticeText takes a whole message document, so one is rebuilt from the parts that passed
    // the checks.
    document["cmd"] = static_cast<int>(message.cmd);
    document["param"] = message.param;
    const std::string notice = KeyNoticeText(document);
    if (!notice.empty())
        notices.push_back(notice);
    // A line is the number followed by the tablets named: command 257 listing dev-x and dev-y
    // gives "257 dev-x dev-y", command 258 about dev-x gives "258 dev-x".
    std::string line = std::to_string(static_cast<int>(message.cmd));
    const Json::Value& devs = JsonMember(message.param, "devs");
    if (devs.isArray()) {
        for (const Json::Value& dev : devs)
            line += " " + JsonString(dev, "UUID");
    }
    const std::string uuid = JsonString(message.param, "UUID");
    if (!uuid.empty())
        line += " " + uuid;
    heard += line + "\n";
}

// ---- driver host ----------------------------------------------------------------------------------

SimDriverHost::SimDriverHost(const std::wstring& programFolder, const Json::Value& startup)
    : programFolder_(programFolder), startup_(startup), instance_(UniqueName(L"_lnk")), system_([this] {
          ++searches_;
          // Windows paths ignore case, so both sides are lowered before they are compared.
          const std::wstring program = Lower(programFolder_ + L"\\PenCore.exe");
          for (HWND w : ListMessageOnlyWindows()) {
              if (reinterpret_cast<INT_PTR>(GetPropW(w, kPenCoreWndProp)) != kPenCoreMarkerValue)
                  continue;
              // The marker alone would also match a driver started from another folder; the full
              // image path limits the search to the copy this rig made.
              if (Lower(GetProcessImagePath(WindowPid(w))) == program)
                  return w;
          }
          return static_cast<HWND>(nullptr);
      })
{
}

// Records the request as the link composed it, then launches with the start-up members merged in.
bool SimDriverHost::LaunchDriver(const std::wstring& programPath, const std::wstring& commandLine, DWORD& error)
{
    Json::Value json;
    const bool parsed = ParseCommandLineJsonText(commandLine, json);
    {
        std::lock_guard<std::mutex> hold(lock_);
        raw_.push_back(commandLine);
        // Text that does not parse is recorded as null, so entry n here and entry n of `raw_`
        // describe the same launch.
        launches_.push_back(parsed ? json : Json::Value());
    }
    if (!parsed || !json.isObject()) {
        error = ERROR_BAD_ARGUMENTS;
        return false;
    }
    // A start-up member replaces one of the same name from the link. `json` was recorded before
    // this, so Launches() does not show the additions.
    for (const std::string& name : startup_.getMemberNames())
        json[name] = startup_[name];
    // The name is made once in the constructor, so a driver started again by this host gets the
    // same instance.
    json["SimInstance"] = WideToUtf8(instance_);
    return SystemDriverHost().LaunchDriver(programPath, EncodeCommandLineJson(Json::StyledWriter().write(json)), error);
}

std::vector<Json::Value> SimDriverHost::Launches()
{
    std::lock_guard<std::mutex> hold(lock_);
    return launches_;
}

std::vector<std::wstring> SimDriverHost::RawLaunches()
{
    std::lock_guard<std::mutex> hold(lock_);
    return raw_;
}

// ---- the rig ------------------------------------------------------------------------------------------

LinkRig::LinkRig()
{
    // Events still queued from earlier work are delivered first and then dropped; clearing before
    // pumping would leave them in the new test's record.
    PumpPending();
    bus.Clear();
}

LinkRig::~LinkRig()
{
    // Read while the link still exists: stopping it ends the driver, and then no window would be
    // left to take the process id from.
    const DWORD pid = DriverPid();
    link.reset();
    if (pid && !WaitDriverExit(pid)) {
        const std::string journal = DriverJournal();
        ADD_FAILURE() << "the driver did not end when the link stopped; its window is "
                      << (SystemDriverHost().FindDriverWindow() ? "found" : "not found") << ", its journal ends:\n"
                      << journal.substr(journal.size() > 600 ? journal.size() - 600 : 0);
    }
    PumpPending();
    // These settings and the current device outlive the rig, so they are reset for the next test.
    UserKeySettings() = Json::Value();
    ClearCurrentDevice();
}

bool LinkRig::Prepare(const Json::Value& startup, const Json::Value& settings)
{
    if (program.Path().empty() || data.Path().empty())
        return false;
    // The copy has to be named PenCore.exe, because SimDriverHost recognises the driver by that
    // path.
    if (!CopyFileW(PeerExePath(L"PenCoreSim").c_str(), program.File(L"PenCore.exe").c_str(), FALSE) ||
        !CopyFileW(GetDataRsPath().c_str(), program.File(L"data.rs").c_str(), FALSE))
        return false;
    // Must come before the settings are written or loaded, since their path depends on this
    // folder.
    SetUserDataDir(data.Path());
    if (!LoadTabletLayout(GetDataRsPath()))
        return false;
    if (!settings.isNull()) {
        std::string bytes = Json::FastWriter().write(settings);
        // The file holds the JSON text, the writer's newline and one zero byte.
        bytes.push_back('\0');
        if (!WriteWholeFile(GetKeySettingsPath(), bytes))
            return false;
    }
    if (!LoadKeySettings())
        return false;
    ClearCurrentDevice();
    // LaunchDriver asks `startup` for its member names, which JsonCpp allows only on an object or
    // null; the default null and other types become an empty object.
    host =
        std::make_shared<SimDriverHost>(program.Path(), startup.isObject() ? startup : Json::Value(Json::objectValue));
    env.host = host;
    env.programFolder = program.Path();
    return true;
}

bool LinkRig::Start(UINT tickMs)
{
    env.tickMs = tickMs;
    link.reset(new ZVirtualDevice(env));
    // The window procedure passes messages to whatever GetDriverLink returns, so the test can go
    // on only if that is the link just created.
    if (GetDriverLink() != link.get())
        return false;
    // The window is set before the start, as its handle is what the driver later reports as
    // "cfgWnd".
    link->SetWindow(window.Handle());
    return link->Start();
}

DWORD LinkRig::DriverPid()
{
    // Before Prepare there is no host; that counts as no driver and gives 0.
    HWND driver = host ? host->FindDriverWindow() : nullptr;
    return driver ? WindowPid(driver) : 0;
}

bool LinkRig::Control(Json::Value command, const char* cmd)
{
    const DWORD pid = DriverPid();
    const std::vector<HWND> controls = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, pid);
    // Replaces a "cmd" already in the command; the caller's value is untouched, as this is a copy.
    command["cmd"] = cmd;
    return pid && !controls.empty() && SendSimControl(controls.front(), command);
}

Json::Value LinkRig::Status()
{
    const std::vector<HWND> controls = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, DriverPid());
    // Without a control window the result is null, so predicates given to WaitStatus must cope
    // with a null status.
    return controls.empty() ? Json::Value() : RequestSimDocument(controls.front(), "status", reply);
}

Json::Value LinkRig::Captured(bool clear)
{
    const std::vector<HWND> controls = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, DriverPid());
    Json::Value extra;
    extra["clear"] = clear;
    return controls.empty() ? Json::Value() : RequestSimDocument(controls.front(), "captured", reply, extra);
}

std::vector<int> LinkRig::DriverCommands()
{
    std::vector<int> commands;
    const Json::Value status = Status();
    for (const Json::Value& e : JsonMember(status, "settings"))
        commands.push_back(JsonInt(e, "cmd"));
    return commands;
}

std::string LinkRig::DriverJournal()
{
    std::string text;
    for (const Json::Value& e : JsonMember(Status(), "settings"))
        text += std::to_string(JsonInt(e, "cmd")) + " " + JsonString(e, "uuid") + " from " +
                std::to_string(JsonUInt64(e, "wParam")) + "\n";
    return text;
}

bool LinkRig::WaitRegistered(DWORD timeoutMs)
{
    const int64_t ours = window.Value();
    const Json::Value status =
        WaitStatus([ours](const Json::Value& s) { return JsonInt64(s, "cfgWnd") == ours; }, timeoutMs);
    // WaitStatus returns the last status after a timeout as well, so the handle is compared once
    // more to tell success from giving up.
    return JsonInt64(status, "cfgWnd") == ours;
}

bool LinkRig::WaitDriverExit(DWORD pid, DWORD timeoutMs)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return true;  // gone already
    // The process is polled with a zero wait between pumps, so this thread goes on handling
    // messages while the driver shuts down.
    const bool ended = PumpUntil([process] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, timeoutMs);
    CloseHandle(process);
    return ended;
}

std::string LinkRig::TabletPath(const char* id)
{
    return StatusTabletPath(Status(), id);
}

Json::Value SimTabletJson(const char* id, const char* customerCode, const char* rdCode)
{
    Json::Value t;
    t["id"] = id;
    t["customerCode"] = customerCode;
    t["rdCode"] = rdCode;
    t["instance"] = WideToUtf8(UniqueName(L"lnk")) + "_" + id;
    return t;
}
