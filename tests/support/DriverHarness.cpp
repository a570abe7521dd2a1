/*
 * Starts the driver as a second process, finds its windows by their properties and exchanges JSON
 * with it over WM_COPYDATA. DriverRun looks up the control window once and keeps the handle;
 * SendSimControl sends a command there, and any document it asks for lands in a CopyDataWindow's
 * lastStatus before the call returns. The Status functions then pick paths, events and requests
 * out of such a document. SimDriver joins these parts: Start must succeed before its other driver
 * calls are of use, and its destructor ends the process.
 */
#include "support/DriverHarness.h"

#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/KeyAction.h"
#include "common/KeySettingsFile.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"
#include "pencoresim/SimControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {
const wchar_t kCopyDataWindowClass[] = L"NorvexTestCopyDataWnd";
}  // namespace

CopyDataWindow::CopyDataWindow()
{
    static bool registered = false;
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!registered) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &CopyDataWindow::Proc;
        wc.hInstance = module;
        wc.lpszClassName = kCopyDataWindowClass;
        RegisterClassExW(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowExW(0, kCopyDataWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    // Stored only once creation has returned, so messages sent during creation find a null
    // pointer, which Proc has to allow for.
    if (hwnd_)
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CopyDataWindow::~CopyDataWindow()
{
    Destroy();
}

void CopyDataWindow::Destroy()
{
    if (hwnd_) {
        // The pointer is cleared before the window goes, so nothing handled during destruction can
        // reach this object. Setting hwnd_ to null lets the destructor call Destroy again after an
        // explicit call.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

std::vector<ReceivedCopy> CopyDataWindow::With(ULONG_PTR dwData) const
{
    std::vector<ReceivedCopy> out;
    for (const ReceivedCopy& r : received) {
        if (r.dwData == dwData)
            out.push_back(r);
    }
    return out;
}

// Runs on the thread that made the window, also while that thread waits inside SendSimControl. The
// sender's data is valid only during the message, so the bytes are copied. A kSimStatusCode
// document replaces lastStatus and is not added to received; other messages are appended there in
// order.
LRESULT CALLBACK CopyDataWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        CopyDataWindow* self = reinterpret_cast<CopyDataWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (self && data) {
            ReceivedCopy r;
            r.wParam = wParam;
            r.dwData = data->dwData;
            if (data->lpData && data->cbData)
                r.bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
            if (r.dwData == kSimStatusCode)
                self->lastStatus = r.bytes;
            else
                self->received.push_back(r);
        }
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<HWND> FindMessageOnlyWindows(const wchar_t* prop, INT_PTR value, DWORD pid)
{
    std::vector<HWND> found;
    for (HWND w : ListMessageOnlyWindows()) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != pid)
            continue;
        // GetPropW gives null for a window without the property, so a value of 0 would match every
        // such window of the process; pass a nonzero marker.
        if (reinterpret_cast<INT_PTR>(GetPropW(w, prop)) == value)
            found.push_back(w);
    }
    return found;
}

std::wstring DriverArgs(const Json::Value& json)
{
    return EncodeCommandLineJson(Json::StyledWriter().write(json));
}

bool DriverRun::Start(const std::wstring& args)
{
    // A handle found in an earlier run is dropped, so the next Control or Status looks for the new
    // process's window.
    control_ = nullptr;
    return process_.Start(PeerExePath(program_), args);
}

HWND DriverRun::WaitMainWindow(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    // The search runs at least once, even with a timeout of 0, and stops early when the process
    // has ended. The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0
    // to 0x10 it gives 32 ms.
    do {
        std::vector<HWND> windows = FindMessageOnlyWindows(kPenCoreWndProp, kPenCoreMarkerValue, process_.Pid());
        if (!windows.empty())
            return windows.front();
        if (!process_.Running())
            return nullptr;
        Sleep(20);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

HWND DriverRun::WaitControlWindow(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        std::vector<HWND> windows = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, process_.Pid());
        // Remembering the handle here spares Control and Status a new search on each command.
        if (!windows.empty())
            return control_ = windows.front();
        if (!process_.Running())
            return nullptr;
        Sleep(20);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

bool SendSimControl(HWND control, const Json::Value& command)
{
    if (!control)
        return false;
    std::string text = Json::FastWriter().write(command);
    COPYDATASTRUCT data = {};
    data.dwData = kSimControlCode;
    // The size leaves out the terminating NUL, so the receiver has to go by cbData to find the end
    // of the text.
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    DWORD_PTR result = 0;
    // SMTO_NORMAL lets this thread handle messages sent to it while it waits. The driver can
    // therefore send its document to the reply window before it answers the command; with
    // SMTO_BLOCK that send would be held up. A timeout of 15000 ms counts as failure, as does any
    // result other than 1.
    if (!SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 15000, &result))
        return false;
    return result == 1;
}

Json::Value RequestSimDocument(HWND control, const char* cmd, CopyDataWindow& reply, const Json::Value& extra)
{
    // Emptied first, so a command that is carried out but sends no document cannot hand back the
    // previous one.
    reply.lastStatus.clear();
    Json::Value command = extra.isObject() ? extra : Json::Value(Json::objectValue);
    command["cmd"] = cmd;
    // The window handle travels as a 64-bit number in the JSON, which tells the driver where to
    // send the document.
    command["reply"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(reply.Handle()));
    Json::Value document;
    if (!SendSimControl(control, command))
        return document;
    Json::Reader().parse(reply.lastStatus, document, false);
    return document;
}

bool DriverRun::Control(const Json::Value& command)
{
    if (!control_ && !WaitControlWindow())
        return false;
    return SendSimControl(control_, command);
}

Json::Value DriverRun::Status(CopyDataWindow& reply)
{
    if (!control_ && !WaitControlWindow())
        return Json::Value();
    return RequestSimDocument(control_, "status", reply);
}

std::wstring AsLogged(const std::wstring& text)
{
    return AnsiToWide(WideToAnsi(text));
}

std::vector<std::wstring> ListDriverLogs(const std::wstring& dataPath)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((dataPath + L"\\Log\\Driver\\*.txt").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::vector<std::wstring> ReadDriverLogs(const std::wstring& dataPath)
{
    std::vector<std::wstring> lines;
    for (const std::wstring& name : ListDriverLogs(dataPath)) {
        std::vector<std::wstring> file = ReadDriverLogFile(dataPath + L"\\Log\\Driver\\" + name);
        lines.insert(lines.end(), file.begin(), file.end());
    }
    return lines;
}

std::vector<std::wstring> ReadDriverLogFile(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    std::string bytes = ReadWholeFile(path);
    if (bytes.empty())
        return lines;
    // The first call only measures, the second converts into a string of that length. An empty
    // file has returned above because MultiByteToWideChar fails on a length of 0.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    std::wstringstream stream(text);
    std::wstring line;
    while (std::getline(stream, line)) {
        // getline cuts at the line feed, which leaves the carriage return of a CRLF ending on the
        // line. Empty lines are kept.
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool LogsContain(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    for (const std::wstring& line : lines) {
        if (line.find(text) != std::wstring::npos)
            return true;
    }
    return false;
}

std::vector<std::string> StatusDevicePaths(const Json::Value& status)
{
    std::vector<std::string> paths;
    const Json::Value& devices = JsonMember(status, "devices");
    // The isArray test in the condition makes a status without a device array, such as the null
    // one of a failed request, give an empty result. The other loops over status lists rely on the
    // same test.
    for (Json::ArrayIndex i = 0; devices.isArray() && i < devices.size(); ++i)
        paths.push_back(JsonString(devices[i], "path"));
    return paths;
}

std::vector<std::string> StatusEvents(const Json::Value& status, const std::string& path, const char* event)
{
    std::vector<std::string> events;
    const Json::Value& list = JsonMember(status, "events");
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        if (JsonString(list[i], "path") != path)
            continue;
        std::string what = JsonString(list[i], "event");
        // A null event accepts every event of the path.
        if (!event || what == event)
            events.push_back(what);
    }
    return events;
}

std::vector<int> StatusStrings(const Json::Value& status, const std::string& path)
{
    std::vector<int> strings;
    const Json::Value& list = JsonMember(JsonMember(status, "requests"), path.c_str());
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        if (JsonString(list[i], "kind") == "string")
            strings.push_back(JsonInt(list[i], "index"));
    }
    return strings;
}

// Turns each request into one text, in list order. An open with access GENERIC_READ becomes
// "open:data", an open with access 0 stays "open", and a string request with index 205 becomes
// "string:205". StatusOpenHandles depends on these spellings.
std::vector<std::string> StatusRequestKinds(const Json::Value& status, const std::string& path)
{
    std::vector<std::string> kinds;
    const Json::Value& list = JsonMember(JsonMember(status, "requests"), path.c_str());
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        std::string kind = JsonString(list[i], "kind");
        if (kind == "string")
            kind += ":" + std::to_string(JsonInt(list[i], "index"));
        if (kind == "open" && (JsonUInt(list[i], "access") & (GENERIC_READ | GENERIC_WRITE)))
            kind += ":data";
        kinds.push_back(kind);
    }
    return kinds;
}

int StatusOpenHandles(const Json::Value& status, const std::string& path)
{
    int open = 0;
    for (const std::string& kind : StatusRequestKinds(status, path)) {
        // Comparing just the first four characters counts both "open" and "open:data". The kinds
        // "open", "open:data", "close" therefore leave 1.
        if (kind.compare(0, 4, "open") == 0)
            ++open;
        else if (kind == "close")
            --open;
    }
    return open;
}

std::string StatusTabletPath(const Json::Value& status, const std::string& id, const char* which)
{
    const Json::Value& tablets = JsonMember(status, "tablets");
    for (Json::ArrayIndex i = 0; tablets.isArray() && i < tablets.size(); ++i) {
        if (JsonString(tablets[i], "id") == id)
            return JsonString(tablets[i], which);
    }
    return std::string();
}

Json::Value OneScreenList()
{
    Json::Value screen;
    screen["x"] = 0;
    screen["y"] = 0;
    screen["width"] = 1920;
    screen["height"] = 1080;
    Json::Value list(Json::arrayValue);
    list.append(screen);
    return list;
}

Json::Value KeyNoticeSettings()
{
    ByteBuffer bytes;
    Json::Value settings;
    if (ReadDataRsMember(GetDataRsPath(), kKeySettingsMemberName, bytes))
        ParseJsonText(bytes.data, settings, 1);
    // Indexing creates members that are missing, so the three assignments work even when the
    // archive member could not be read and settings is still null. Whatever else was parsed stays
    // as it was.
    Json::Value& keys = settings["NVX_P106"]["HKeys"];
    keys["key5"]["EKFunc"] = static_cast<Json::UInt>(KeyFuncNextGroup);
    keys["key7"]["EKFunc"] = static_cast<Json::UInt>(KeyFuncShow);
    keys["key7"]["ShowFunc"] = static_cast<int>(ShowFuncKeyValueView);
    return settings;
}

std::string KeyNoticeText(const Json::Value& document)
{
    const int cmd = JsonInt(document, "cmd");
    switch (cmd) {
    // Only this notification carries a group: cmd 263 with groupNum 2 reads "263 g2".
    case 263: return "263 g" + std::to_string(JsonInt(JsonMember(document, "param"), "groupNum"));
    case 264:
    case 267: return std::to_string(cmd);
    default: return std::string();
    }
}

Json::Value WholeTabletSection(int rotate)
{
    Json::Value s;
    // Both rectangles run from 0.0 to 1.0, as fractions of the whole and not as pixels or tablet
    // units.
    s["AbsoluteMode"] = true;
    s["WinInk"] = false;
    s["EnableSKey"] = false;
    s["ScreenNum"] = 0;
    s["RotateAngle"] = rotate;
    s["ScreenMapAreaLeft"] = 0.0;
    s["ScreenMapAreaTop"] = 0.0;
    s["ScreenMapAreaRight"] = 1.0;
    s["ScreenMapAreaBottom"] = 1.0;
    s["Left"] = 0.0;
    s["Top"] = 0.0;
    s["Right"] = 1.0;
    s["Bottom"] = 1.0;
    return s;
}

Json::Value StraightCurveSection()
{
    Json::Value s = WholeTabletSection(0);
    s["Ctr0X"] = 2730;
    s["Ctr0Y"] = 2730;
    s["Ctr1X"] = 5460;
    s["Ctr1Y"] = 5460;
    return s;
}

Json::Value SimTabletEntry(const char* id, const char* rdCode)
{
    Json::Value t;
    t["id"] = id;
    t["rdCode"] = rdCode;
    t["instance"] = WideToUtf8(UniqueName(L"sim")) + "_" + id;
    return t;
}

// ---- SimDriver ----------------------------------------------------------------------------------

SimDriver::~SimDriver()
{
    cfg.Destroy();
    if (!run.WaitExit(6000))
        ADD_FAILURE() << "PenCoreSim did not end with its settings window";
}

bool SimDriver::WriteSettings(const Json::Value& settings)
{
    std::string text = Json::FastWriter().write(settings);
    text.push_back('\0');
    return WriteWholeFile(data.File(L"EKeySetting.dt"), text);
}

bool SimDriver::Start(const Json::Value& settings, const Json::Value& tablets, const Json::Value& extra)
{
    // Settings are written before the process starts, so they are there for its first read. Null
    // settings leave the folder as it is, which lets a test prepare the file itself.
    if (!settings.isNull() && !WriteSettings(settings))
        return false;
    Json::Value json = extra.isObject() ? extra : Json::Value(Json::objectValue);
    // These members are set after extra is copied, so extra cannot override them. SimTablets is
    // replaced only when tablets is an array; otherwise a list given in extra stays.
    json["CfgWnd"] = cfg.Value();
    json["DataPath"] = WideToUtf8(data.Path());
    json["SimInstance"] = WideToUtf8(UniqueName(L"_sim"));
    if (tablets.isArray())
        json["SimTablets"] = tablets;
    if (!run.Start(json))
        return false;
    main = run.WaitMainWindow();
    return main && run.WaitControlWindow() != nullptr;
}

bool SimDriver::Control(Json::Value command, const char* cmd)
{
    command["cmd"] = cmd;
    return run.Control(command);
}

Json::Value SimDriver::Status()
{
    return run.Status(reply);
}

std::vector<std::string> SimDriver::WaitDevices(size_t count)
{
    // WaitStatus returns its last status on a timeout too, so the caller must check the size of
    // the returned list. The count has to match exactly: 2 devices do not satisfy a wait for 1.
    Json::Value status =
        run.WaitStatus(reply, [count](const Json::Value& s) { return StatusDevicePaths(s).size() == count; });
    return StatusDevicePaths(status);
}

bool SimDriver::WaitOpen(const std::string& path)
{
    Json::Value status =
        run.WaitStatus(reply, [&path](const Json::Value& s) { return StatusOpenHandles(s, path) > 0; });
    return StatusOpenHandles(status, path) > 0;
}

bool SimDriver::Report(const char* id, const std::vector<uint8_t>& bytes)
{
    Json::Value c;
    c["id"] = id;
    // The first append turns the null member into an array; with no bytes at all the command has
    // no "bytes" member.
    for (uint8_t b : bytes)
        c["bytes"].append(b);
    return Control(c, "report");
}

bool SimDriver::SetForeground(DWORD pid, const std::string& path)
{
    Json::Value c;
    c["pid"] = static_cast<Json::UInt>(pid);
    c["path"] = path;
    return Control(c, "foreground");
}

Json::Value SimDriver::Captured(bool clear)
{
    // Shares reply.lastStatus with Status, so each call replaces the text the other left there.
    // The result is null when the command fails.
    reply.lastStatus.clear();
    Json::Value c;
    c["reply"] = reply.Value();
    c["clear"] = clear;
    Json::Value captured;
    if (Control(c, "captured"))
        Json::Reader().parse(reply.lastStatus, captured, false);
    return captured;
}

bool SimDriver::WaitMark(const char* id, DWORD timeoutMs)
{
    // The counter makes the name unique within this SimDriver, for example "a#3" for the third
    // mark on id "a". A mark left in the capture by an earlier call can thus never end this wait.
    const std::string name = std::string(id) + "#" + std::to_string(++marks_);
    Json::Value c;
    c["id"] = id;
    c["name"] = name;
    if (!Control(c, "mark"))
        return false;
    return PumpUntil(
        [&] {
            // Polling must not clear the capture, or the records Drain is to return would be lost.
            const Json::Value captured = Captured(false);
            for (const Json::Value& mark : JsonMember(captured, "marks"))
                if (JsonString(mark, "name") == name)
                    return true;
            return false;
        },
        timeoutMs);
}

Json::Value SimDriver::Drain(const char* id)
{
    const bool reached = WaitMark(id);
    // EXPECT_TRUE marks the test failed but carries on, so the caller still gets what was captured
    // up to the timeout.
    EXPECT_TRUE(reached) << "the reader never came to the mark behind tablet " << id << "'s reports";
    return Captured(true);
}

std::string KeyEventText(unsigned vk, unsigned flags)
{
    char text[16];
    // Prints at least two hex digits: vk 0x5A with flags 0 gives "+5A", and vk 0x25 released with
    // the extended flag gives "-25*". The mask limits the code to four digits, so the longest text
    // is six characters and fits the buffer.
    snprintf(text, sizeof(text), "%c%02X%s", (flags & KEYEVENTF_KEYUP) ? '-' : '+', vk & 0xFFFFu,
             (flags & KEYEVENTF_EXTENDEDKEY) ? "*" : "");
    return text;
}

std::string CapturedKeyText(const Json::Value& record)
{
    return KeyEventText(JsonUInt(record, "vk"), JsonUInt(record, "flags"));
}
