/*
 * Runs the driver as a child process, finds its message-only windows by property marker and
 * process id, and exchanges JSON with its control window over WM_COPYDATA. A document request is a
 * nested exchange: the command carries the reply window's handle, the answer reaches
 * TestWindow::Proc while SendSimControl is still waiting, and RequestSimDocument then parses
 * lastStatus. The Status helpers work purely on that parsed document, so one snapshot can be
 * queried many times. The log helpers are separate and read the files under the data folder
 * through the ANSI code page.
 */
#include "DriverHarness.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"
#include "driver/sim/SimControl.h"

#include <sstream>

namespace {
const wchar_t kTestWindowClass[] = L"NorvexDriverTestWnd";
}  // namespace

TestWindow::TestWindow()
{
    // A class name can be registered only once per module, so the flag lets later TestWindow
    // objects reuse the first registration, which lasts until the process ends.
    static bool registered = false;
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!registered) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &TestWindow::Proc;
        wc.hInstance = module;
        wc.lpszClassName = kTestWindowClass;
        RegisterClassExW(&wc);
        registered = true;
    }
    // The object pointer is attached only after creation returns, so Proc sees a null pointer for
    // messages sent during creation and must not rely on it.
    hwnd_ = CreateWindowExW(0, kTestWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    if (hwnd_)
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TestWindow::~TestWindow()
{
    Destroy();
}

void TestWindow::Destroy()
{
    if (hwnd_) {
        // The pointer is cleared first so that messages sent during destruction cannot reach this
        // object. Resetting hwnd_ makes a second call harmless, such as the destructor's after a
        // test has already called Destroy.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

LRESULT CALLBACK TestWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        TestWindow* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (self && data && data->dwData == kSimStatusCode && data->lpData) {
            // The sender's buffer is valid only while this message is handled, so the bytes are
            // copied. Their length comes from cbData, not from a terminator.
            self->lastStatus.assign(static_cast<const char*>(data->lpData), data->cbData);
            return 1;
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<HWND> FindMessageOnlyWindows(const wchar_t* prop, INT_PTR value, DWORD pid)
{
    std::vector<HWND> found;
    // Passing the previous window as the starting point walks the message-only windows of other
    // processes too, hence the owner check below.
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != pid)
            continue;
        // GetPropW returns null when the property is absent, so `value` must be nonzero to tell
        // marked windows from unmarked ones.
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
    // A handle remembered from an earlier start would belong to the previous process, so it is
    // looked up anew.
    control_ = nullptr;
    return process_.Start(PeerExePath(program_), args);
}

HWND DriverRun::WaitMainWindow(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        std::vector<HWND> windows = FindMessageOnlyWindows(kPenCoreWndProp, kPenCoreMarkerValue, process_.Pid());
        if (!windows.empty())
            return windows.front();
        if (!process_.Running())
            return nullptr;
        // The loop body runs before the time check, so even a timeout of 0 looks once. The
        // unsigned subtraction survives a tick counter wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
        Sleep(20);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

HWND DriverRun::WaitControlWindow(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        std::vector<HWND> windows = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, process_.Pid());
        // The handle is kept, so later Control and Status calls skip the search.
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
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    DWORD_PTR result = 0;
    // SMTO_NORMAL lets this thread handle incoming sent messages while it waits, which is how a
    // reply window owned by the same thread receives its document. With SMTO_BLOCK the driver's
    // answer could not be delivered until the wait ended.
    if (!SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 15000, &result))
        return false;
    return result == 1;
}

Json::Value RequestSimDocument(HWND control, const char* cmd, TestWindow& reply, const Json::Value& extra)
{
    // Cleared first so that an answer left from an earlier request cannot be taken for this one.
    reply.lastStatus.clear();
    Json::Value command = extra.isObject() ? extra : Json::Value(Json::objectValue);
    // Set after copying `extra`, so these two keys win over entries of the same name.
    command["cmd"] = cmd;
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

Json::Value DriverRun::Status(TestWindow& reply)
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
    // A missing folder and a folder without logs both give an empty list.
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
    // The first call only measures. As the byte count is passed explicitly, n includes no
    // terminator and the string has exactly the text's length.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    std::wstringstream stream(text);
    std::wstring line;
    while (std::getline(stream, line)) {
        // getline splits at the line feed only, so a CRLF file leaves a carriage return on each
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
    // If "devices" is not an array the result is empty, which a caller cannot tell from a driver
    // with no devices.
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
        // A null `event` accepts every event, and document order is kept so that tests can compare
        // whole sequences.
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

std::vector<std::string> StatusRequestKinds(const Json::Value& status, const std::string& path)
{
    std::vector<std::string> kinds;
    const Json::Value& list = JsonMember(JsonMember(status, "requests"), path.c_str());
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        std::string kind = JsonString(list[i], "kind");
        if (kind == "string")
            kind += ":" + std::to_string(JsonInt(list[i], "index"));
        // Either access bit is enough: an open with GENERIC_READ becomes "open:data", while one
        // with access 0 stays "open".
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
        // The prefix test counts "open" and "open:data" alike, so probes must be closed too for
        // the balance to hold. For example, open, close, open:data, string:201 gives 1.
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
        // The first entry with this id decides. `which` selects the member to read, such as
        // "hidPath" for a tablet reachable over two buses.
        if (JsonString(tablets[i], "id") == id)
            return JsonString(tablets[i], which);
    }
    return std::string();
}

Json::Value WholeTabletSection(int rotate)
{
    Json::Value s;
    s["AbsoluteMode"] = true;
    s["WinInk"] = false;
    s["EnableSKey"] = false;
    s["ScreenNum"] = 0;
    s["RotateAngle"] = rotate;
    // Both rectangles are given as fractions, with 0.0 to 1.0 covering the full extent, so the
    // section does not depend on a tablet size or screen resolution.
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
