/*
 * Drives a real copy of the tray program from outside: a rig copies the executable into a
 * temporary folder, swaps its brand document, starts it and finds its main window by a marker
 * value. Free functions turn layout constants into screen points, which xdotool clicks, and read
 * results back as screen pixels. Rig methods also talk to the simulated driver through its control
 * window, and read the program's log and settings files. The order is Prepare, Start, then the
 * rest; Stop can be called at any time and the destructor calls it too. The main window handle set
 * by Start is shared by the geometry and capture helpers.
 */
#include "ProgramRig.h"

#include "support/DriverHarness.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"
#include "pencoresim/SimControl.h"

#include "settings/app/MainFrameLayout.h"

#include "support/UnixCommand.h"
#include "support/WindowCapture.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using namespace mainframe;

DWORD WindowPid(HWND window)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::wstring Lower(std::wstring text)
{
    // The buffer is lowered in place on the function's own copy, so the caller's string keeps its
    // case.
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list)
{
    // The enumeration passes the caller's vector through as an integer; returning TRUE keeps it
    // going to the next language.
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

// Returns the bytes of the brand document inside a program file, or an empty string when the file
// cannot be loaded or holds no such resource.
std::string BrandResource(const std::wstring& exe)
{
    std::string bytes;
    // Mapped as data, so none of the program's code runs. The bytes have to be copied out before
    // FreeLibrary, which ends the mapping they point into.
    if (HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        if (HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(129), L"JSON"))
            bytes.assign(static_cast<const char*>(LockResource(LoadResource(image, found))),
                         SizeofResource(image, found));
        FreeLibrary(image);
    }
    return bytes;
}

// Puts another brand document in place of the program file's built-in one (resource 129 of
// type "JSON"), so the program runs as that brand.
bool ReplaceBrandResource(const std::wstring& exe, const std::string& document)
{
    std::vector<WORD> languages;
    // The languages are gathered first because a resource is keyed by type, name and language:
    // writing under a new language would add a second document beside the old one. The image is
    // freed before the update starts, since a mapped file cannot be rewritten.
    if (HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        EnumResourceLanguagesW(image, L"JSON", MAKEINTRESOURCEW(129), &CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        FreeLibrary(image);
    }
    if (languages.empty())
        return false;
    // FALSE keeps the file's other resources, such as its icons and dialogs.
    HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
    if (!update)
        return false;
    for (WORD language : languages)
        UpdateResourceW(update, L"JSON", MAKEINTRESOURCEW(129), language, const_cast<char*>(document.data()),
                        static_cast<DWORD>(document.size()));
    // Reading the document back is the real test: it also catches an UpdateResourceW call that
    // failed, whose result is not looked at above.
    return EndUpdateResourceW(update, FALSE) && BrandResource(exe) == document;
}

bool WriteJsonFile(const std::wstring& path, const Json::Value& json)
{
    return WriteWholeFile(path, Json::StyledWriter().write(json));
}

// Not reset between tests, so two rigs in one test process get different brand names and marker
// values.
int g_rigCount = 0;

}  // namespace

// ---- where things are in the main window ------------------------------------------------------
MainFrameMetrics ProgramMetrics()
{
    return MainFrameMetricsFor({0, 0});
}

// The area between navigation bar, caption and device bar, in client coordinates; the device list
// helpers measure from its bottom edge.
RECT PagesArea()
{
    const MainFrameMetrics m = ProgramMetrics();
    return {kBorder + kNavBarWidth, kBorder + m.captionHeight, m.width - kBorder,
            m.height - kBorder - m.deviceBarHeight};
}

// The device button: the text run in the device bar, found on the screen.
POINT DeviceButton(ProgramRig& rig)
{
    // The capture starts at the window's corner and its pixels are later used as client
    // coordinates, so this relies on the client area starting at that same corner.
    const MainFrameMetrics m = ProgramMetrics();
    const Image32 shot = rig.CaptureWindow();
    const int y = m.height - kBorder - m.deviceBarHeight / 2;
    int bestLeft = -1, bestRight = -1, left = -1, last = -1;
    for (int x = kBorder + kNavBarWidth; x < m.width - 80; ++x) {
        const uint32_t p = shot.At(x, y);
        const bool ink = ((p >> 16) & 0xFF) < 0x90 && ((p >> 8) & 0xFF) < 0x90 && (p & 0xFF) < 0x90;
        bool inkColumn = ink;
        // A column counts as ink if any pixel within 6 rows of the middle is dark. One row alone
        // would miss letters whose strokes do not cross it.
        for (int dy = -6; dy <= 6 && !inkColumn; ++dy) {
            const uint32_t q = shot.At(x, y + dy);
            inkColumn = ((q >> 16) & 0xFF) < 0x90 && ((q >> 8) & 0xFF) < 0x90 && (q & 0xFF) < 0x90;
        }
        if (!inkColumn)
            continue;
        // Gaps of up to 10 pixels are spaces within one text. With ink last seen at 140, ink at
        // 150 continues the run, while ink at 151 starts a new one.
        if (left < 0 || x - last > 10)
            left = x;
        last = x;
        // The widest run wins, which leaves out small dark marks elsewhere in the bar. A run one
        // column wide has width 0 and is not taken.
        if (last - left > bestRight - bestLeft) {
            bestLeft = left;
            bestRight = last;
        }
    }
    return rig.ScreenPoint({(bestLeft + bestRight) / 2, y});
}

// Entry i of the open device list (n entries).
POINT DeviceListEntry(ProgramRig& rig, int i, int n)
{
    // The list stands on the bottom of the pages area and grows upwards, so n must be the true
    // number of entries: one too many moves each computed row up by kDevListItem.
    const RECT area = PagesArea();
    const int height = kDevListHeading + kDevListItem * n + 35;
    const int top = area.bottom - 1 - height;
    return rig.ScreenPoint(
        {(area.left + area.right) / 2, top + 1 + kDevListHeading + kDevListItem * i + kDevListItem / 2});
}

bool DeviceListOpen(ProgramRig& rig, int n)
{
    // The right end of the list's heading row: dark while the list is open, the page's own
    // light background otherwise (the page's dark bottom bar lies lower).
    const RECT area = PagesArea();
    const int top = area.bottom - 1 - (kDevListHeading + kDevListItem * n + 35);
    const int x = (area.left + area.right) / 2 + kDevListWidth / 2 - 12;
    // A small colour difference is accepted in place of an exact match with the heading's dark
    // grey.
    return ColourDelta(rig.CaptureWindow().At(x, top + 1 + kDevListHeading / 2), 0xFF2B2B2B) < 6;
}

POINT ProfileCombo(ProgramRig& rig)
{
    const MainFrameMetrics m = ProgramMetrics();
    const int boxRight = m.width - kBorder - kCaptionRightSpace;
    const int comboLeft = boxRight - kProfileBoxWidth + 32 + 10;
    return rig.ScreenPoint({(comboLeft + boxRight) / 2, kBorder + m.captionHeight / 2});
}

RECT ScreenRect(HWND window)
{
    RECT rc = {};
    GetWindowRect(window, &rc);
    return rc;
}

// Opens the profile list; its drop-down window.
HWND OpenProfileList(ProgramRig& rig)
{
    if (!XClick(ProfileCombo(rig)))
        return nullptr;
    return WaitForProcessWindow(rig.Program().Pid(), L"uikit.ComboDrop", 8000);
}

// Row i of the open profile list (rows of 36 pixels below a 1-pixel border).
POINT ProfileRow(HWND drop, int i)
{
    // Row 0 has its middle 19 pixels below the window's top (1 + 18), row 2 has it at 91 (1 + 72 +
    // 18).
    const RECT rc = ScreenRect(drop);
    return {(rc.left + rc.right) / 2, rc.top + 1 + 36 * i + 18};
}

POINT ProfileRowDelete(HWND drop, int i)
{
    // Aims at the delete mark near the row's right end: 21 pixels in from the edge, and for row 1
    // at 1 + 36 + 17 = 54 pixels down.
    const RECT rc = ScreenRect(drop);
    return {rc.right - 1 - 10 - 10, rc.top + 1 + 36 * i + 8 + 9};
}

// Opens the application chooser from the profile list's add row (the last row).
HWND OpenChooser(ProgramRig& rig, int rows)
{
    // The rows argument counts the add row as well: with two profiles it is 3, and row index 2 is
    // clicked.
    HWND drop = OpenProfileList(rig);
    if (!drop || !XClick(ProfileRow(drop, rows - 1)))
        return nullptr;
    return WaitForProcessWindow(rig.Program().Pid(), L"ZAppListDlg", 8000);
}

HWND FindMarkedWindow(const std::wstring& markName, INT_PTR value)
{
    return FindWindowByProp(markName, value);
}

HWND WaitForProcessWindow(DWORD pid, const wchar_t* className, DWORD timeoutMs, bool visibleOnly)
{
    // Walks the top-level windows of this class until one belongs to the process, since another
    // running program may use the same class. Stays null if the time runs out.
    HWND found = nullptr;
    PumpUntil(
        [&] {
            for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
                 w = FindWindowExW(nullptr, w, className, nullptr)) {
                if (WindowPid(w) == pid && (!visibleOnly || IsWindowVisible(w))) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool HaveXdotool()
{
    // Looked up once per test process; later calls reuse the answer.
    static const bool available = UnixProgramAvailable("xdotool");
    return available;
}

bool XClick(POINT screen, int button, int repeat)
{
    std::ostringstream command;
    // With --sync xdotool waits until the pointer has arrived, so the click does not land at the
    // old position. Repeated clicks come 80 ms apart.
    command << "xdotool mousemove --sync " << screen.x << " " << screen.y << " click --repeat " << repeat
            << " --delay 80 " << button;
    // Starts as a failure value, so success needs both a command that ran and an exit code of 0.
    int code = -1;
    return RunUnixCommand(command.str(), 10000, &code) && code == 0;
}

bool XMove(POINT screen)
{
    std::ostringstream command;
    command << "xdotool mousemove --sync " << screen.x << " " << screen.y;
    int code = -1;
    return RunUnixCommand(command.str(), 10000, &code) && code == 0;
}

bool XKey(const std::string& keys)
{
    int code = -1;
    return RunUnixCommand("xdotool key " + keys, 10000, &code) && code == 0;
}

TrayPicture ReadTrayPicture()
{
    // A strip of 40 by 22 pixels, 880 in all; more than 40 pixels of one colour group decide the
    // picture.
    const Image32 tray = CaptureScreen({0, 22, 40, 44});
    // With no icon left the tray window goes and the plain desktop shows through.
    if (tray.Empty() ||
        std::all_of(tray.pixels.begin(), tray.pixels.end(), [&](uint32_t p) { return p == tray.pixels.front(); }))
        return TrayPicture::None;
    size_t orange = 0, grey = 0;
    for (uint32_t p : tray.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 0xE0 && g > 0x40 && g < 0x90 && b < 0x60)
            ++orange;
        else if (r >= 0x60 && r <= 0xA4 && std::abs(r - g) < 8 && std::abs(g - b) < 12)
            ++grey;
    }
    // Orange is asked first, so a picture with enough pixels of both colours counts as connected.
    if (orange > 40)
        return TrayPicture::Connected;
    if (grey > 40)
        return TrayPicture::NoTablet;
    return TrayPicture::None;
}

ProgramRig::ProgramRig()
{
    ++g_rigCount;
    brand_ = L"NvxE2E" + std::to_wstring(GetCurrentProcessId()) + L"x" + std::to_wstring(g_rigCount);
    // Each process id gets a block of 16 values. Process 1234 with its first rig gives 0x10000000
    // + 1234 * 16 + 1, so rigs of test processes running side by side do not find each other's
    // windows.
    markValue_ = static_cast<INT_PTR>(0x10000000 + (GetCurrentProcessId() & 0xFFFFF) * 16 + g_rigCount);
    simInstance_ = UniqueName(L"_e2e");
    std::wstring appData;
    GetAppDataDir(appData);
    // Derived from the brand name, so brand_ has to be set before this line.
    userData_ = ComposeUserDataDir(appData, GetDocumentsDir(), program.Path(), brand_);
}

ProgramRig::~ProgramRig()
{
    // The processes must have ended before the folder goes, as Windows does not delete files that
    // are still held open.
    Stop();
    RemoveTree(GetParentDir(userData_));
}

// Lays out everything the program needs before it starts. The brand is written into the copied
// executable, so the built one stays as it was.
bool ProgramRig::Prepare(const Json::Value& keySettings, bool withDriver)
{
    const std::wstring bin = GetModuleDir();
    if (program.Path().empty() || !CopyFileW((bin + L"\\NorvexTablet.exe").c_str(), ProgramPath().c_str(), FALSE))
        return false;
    Json::Value brand;
    brand["BrandName"] = WideToUtf8(brand_);
    brand["ProjectName"] = WideToUtf8(brand_);
    brand["WndMarkValue"] = static_cast<Json::Int64>(markValue_);
    brand["WndTitle"] = "Norvex Tablet";
    brand["MallUrl"] = "https://shop.norvex.example/";
    brand["MallUrl_CN"] = "https://shop.norvex.example/cn/";
    if (!ReplaceBrandResource(ProgramPath(), "\xEF\xBB\xBF" + Json::StyledWriter().write(brand))) {
        ADD_FAILURE() << "the program's built-in brand document could not be replaced";
        return false;
    }
    if (!CopyFileW(GetDataRsPath().c_str(), program.File(L"data.rs").c_str(), FALSE))
        return false;
    CreateDirectoryChain(program.File(L"AD"));
    // The results of these picture copies are not checked: a missing picture does not fail the
    // preparation.
    for (int n = 0; n < 5; ++n) {
        const std::wstring name = L"\\AD\\" + std::to_wstring(n) + L".png";
        CopyFileW((bin + name).c_str(), (program.Path() + name).c_str(), FALSE);
    }
    if (withDriver) {
        // The simulator takes the driver's file name, and DriverPid later recognises the driver by
        // exactly this path.
        if (!CopyFileW((bin + L"\\PenCoreSim.exe").c_str(), program.File(L"PenCore.exe").c_str(), FALSE))
            return false;
        Json::Value startup;
        startup["SimInstance"] = WideToUtf8(simInstance_);
        startup["SimScreens"] = OneScreenList();
        if (!WriteJsonFile(program.File(L"SimStartup.json"), startup))
            return false;
    }
    if (!keySettings.isNull()) {
        std::string bytes = Json::FastWriter().write(keySettings);
        // The file ends with a zero byte; KeySettingsOnDisk reads up to the first one.
        bytes.push_back('\0');
        if (!CreateDirectoryChain(userData_) || !WriteWholeFile(userData_ + L"\\EKeySetting.dt", bytes))
            return false;
    }
    return true;
}

bool ProgramRig::AddNoticeProgram()
{
    return CopyFileW((GetModuleDir() + L"\\PromoView.exe").c_str(), program.File(L"PromoView.exe").c_str(), FALSE);
}

bool ProgramRig::Start(bool waitDriver)
{
    if (!process_.Start(ProgramPath(), L""))
        return false;
    // The marker value differs per rig, so a copy of the program started by something else is not
    // taken for this one.
    if (!PumpUntil([&] { return (main_ = FindMarkedWindow(MarkName(), markValue_)) != nullptr; }, 20000))
        return false;
    if (!waitDriver)
        return true;
    return PumpUntil(
        [&] {
            // The driver counts as up once both its marked window and its control window exist;
            // Control and Status need the second.
            const DWORD pid = DriverPid();
            return pid && !FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, pid).empty();
        },
        20000);
}

// Returns true when program and driver both ended by themselves, false when either had to be
// killed. Called again after that, it finds nothing running and returns true.
bool ProgramRig::Stop()
{
    // Looked up before the close request, because the driver is found through its window, which
    // may be gone by the time the program has ended.
    const DWORD driver = DriverPid();
    if (process_.Running() && main_ && IsWindow(main_))
        PostMessageW(main_, WM_CLOSE, 0, 0);
    bool ended = !process_.Running() || process_.WaitExit(20000);
    if (!ended)
        process_.Kill();
    if (driver) {
        // The driver is a separate process and may outlive the program, so it gets 15 seconds of
        // its own before it is terminated.
        HANDLE handle = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, driver);
        if (handle) {
            if (!PumpUntil([&] { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }, 15000)) {
                TerminateProcess(handle, 1);
                ended = false;
            }
            CloseHandle(handle);
        }
    }
    main_ = nullptr;
    return ended;
}

DWORD ProgramRig::DriverPid() const
{
    // Compares full image paths, in lower case because Windows file names ignore case, so a driver
    // running from another folder is passed over. Returns 0 when none matches.
    const std::wstring path = Lower(program.File(L"PenCore.exe"));
    for (HWND w : ListMessageOnlyWindows()) {
        if (reinterpret_cast<INT_PTR>(GetPropW(w, kPenCoreWndProp)) != kPenCoreMarkerValue)
            continue;
        if (Lower(GetProcessImagePath(WindowPid(w))) == path)
            return WindowPid(w);
    }
    return 0;
}

bool ProgramRig::Control(Json::Value command, const char* cmd)
{
    const std::vector<HWND> controls = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, DriverPid());
    command["cmd"] = cmd;
    return !controls.empty() && SendSimControl(controls.front(), command);
}

// A null value means that no control window was found, so callers can tell it from a status
// document.
Json::Value ProgramRig::Status()
{
    CopyDataWindow reply;
    const std::vector<HWND> controls = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, DriverPid());
    return controls.empty() ? Json::Value() : RequestSimDocument(controls.front(), "status", reply);
}

Json::Value ProgramRig::BriefStatus(size_t settingsFrom)
{
    CopyDataWindow reply;
    const std::vector<HWND> controls = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, DriverPid());
    Json::Value extra(Json::objectValue);
    extra["brief"] = true;
    extra["settingsFrom"] = static_cast<Json::UInt>(settingsFrom);
    return controls.empty() ? Json::Value() : RequestSimDocument(controls.front(), "status", reply, extra);
}

std::vector<int> ProgramRig::DriverCommands()
{
    std::vector<int> commands;
    const Json::Value status = Status();
    for (const Json::Value& e : JsonMember(status, "settings"))
        commands.push_back(JsonInt(e, "cmd"));
    return commands;
}

size_t ProgramRig::DriverCommandCount(int cmd)
{
    size_t n = 0;
    for (int c : DriverCommands())
        n += c == cmd;
    return n;
}

bool ProgramRig::Plug(const char* id, const char* customerCode, const char* rdCode)
{
    Json::Value tablet;
    tablet["id"] = id;
    tablet["customerCode"] = customerCode;
    tablet["rdCode"] = rdCode;
    // The rig's own prefix keeps tablets of parallel rigs apart, and the id keeps two tablets of
    // one rig apart. Unplug has to be given the same id.
    tablet["instance"] = WideToUtf8(simInstance_) + "_" + id;
    tablet["plugged"] = true;
    tablet["notify"] = true;
    return Control(tablet, "add");
}

bool ProgramRig::Unplug(const char* id)
{
    Json::Value tablet;
    tablet["id"] = id;
    return Control(tablet, "unplug");
}

// Reads every log file afresh on each call, in the order the file search delivers them. A folder
// that does not exist yet gives an empty list.
std::vector<std::string> ProgramRig::LogLines() const
{
    std::vector<std::string> lines;
    WIN32_FIND_DATAW found = {};
    const std::wstring folder = userData_ + L"\\Log";
    HANDLE search = FindFirstFileW((folder + L"\\*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return lines;
    do {
        std::istringstream text(ReadWholeFile(folder + L"\\" + found.cFileName));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return lines;
}

// Counts lines, not occurrences: a line holding the text twice adds 1.
size_t ProgramRig::LogCount(const std::string& text) const
{
    size_t n = 0;
    for (const std::string& line : LogLines())
        n += line.find(text) != std::string::npos;
    return n;
}

// The count covers the whole log, not just lines written after the call. To wait for one more when
// 2 are there already, pass 3.
bool ProgramRig::WaitLog(const std::string& text, size_t count, DWORD timeoutMs) const
{
    return PumpUntil([&] { return LogCount(text) >= count; }, timeoutMs);
}

Json::Value ProgramRig::KeySettingsOnDisk() const
{
    Json::Value document;
    // Going through c_str() cuts the text at the zero byte that ends the file, so the parser sees
    // plain JSON.
    Json::Reader().parse(ReadWholeFile(userData_ + L"\\EKeySetting.dt").c_str(), document, false);
    return document;
}

bool ProgramRig::Show()
{
    // Asked again while it is hidden: a request that arrives while the program is still
    // starting is undone by its own "hide" at the end of the start.
    return PumpUntil(
        [&] {
            // Visible and painted are separate steps: a window can be visible before its first
            // drawing reaches the screen, and a capture taken then would show what lay behind it.
            if (!IsWindowVisible(main_)) {
                PostMessageW(main_, 1064, 0, 0);
                return false;
            }
            // Painted: the caption bar's dark band is on the screen.
            const Image32 shot = CaptureWindow();
            return !shot.Empty() && ColourDelta(shot.At(shot.width / 2, 5), 0xFF090909) < 8;
        },
        20000);
}

RECT ProgramRig::WindowRect() const
{
    RECT rc = {};
    GetWindowRect(main_, &rc);
    return rc;
}

POINT ProgramRig::ScreenPoint(POINT client) const
{
    ClientToScreen(main_, &client);
    return client;
}

Image32 ProgramRig::CaptureWindow() const
{
    // Copies the screen area the window covers, so another window lying on top appears in the
    // picture too.
    return CaptureScreen(WindowRect());
}
