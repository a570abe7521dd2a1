// Stress run of the driver's settings channel: a bounded flood of malformed and hostile
// settings messages, sent from this process to a running PenCoreSim (the real driver on
// a simulated tablet) as any local program could send them, then a check that the
// driver still lives, keeps its window and answers the settings program, and that the
// flood left no memory behind in it.
//
//   stress_settings_flood [--messages N] [--seconds S] [--seed N] [--driver NAME]
//                         [--max-growth-mb M] [--trace N]
//
// Kinds of messages, chosen at random: wrong protocol numbers, random bytes, cut-off
// JSON, "cmd" and "param" of the wrong types, deep nesting, texts up to 1 MB (also as
// the "UUID" of command 3, whose answer then carries it), window handles that name no
// window or the driver's own window, empty messages, and the commands the driver carries
// out with nonsense parameters. Commands that end the driver (5, 21, 22) are left out.
// The flood stops after N messages (default 20000) or S seconds (default 120).
//
// The driver is PenCoreSim, or with --driver PenCore the driver itself (on the
// machine's own, here empty, device buses; it takes the driver's single-instance lock,
// so not beside tests that start PenCore in the same Wine prefix). Its private bytes are
// read from this side before the flood (once its tablet is open and it answered a first
// registration) and after it (once the answer to the last registration arrived, so
// every answer queued before has been handed over), and printed with their difference;
// with --max-growth-mb the run fails when the driver grew by more than M MB (Wine
// reports private bytes as the page-file usage). The highest figure seen during the
// flood is printed too (read every 500 messages); --trace N prints the figure every N
// messages.
//
// Exit code 0 when the driver survived, answers and kept within the bound; 1 otherwise;
// 2 when it did not start.
#include "support/DriverHarness.h"
#include "support/ProcessMemory.h"
#include "support/Wait.h"

#include "common/Util.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <random>
#include <string>

namespace {

const ULONG_PTR kProtocol = 20200707;

// The settings window's stand-in ("CfgWnd"): counts the settings messages it gets.
size_t g_answers = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data && data->dwData == kProtocol)
            ++g_answers;
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeCountingWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NorvexFloodSettingsWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

struct Message {
    ULONG_PTR code = kProtocol;
    WPARAM wParam = 0;
    std::string bytes;
};

std::string Styled(const Json::Value& v)
{
    return Json::StyledWriter().write(v);
}

class Flood {
public:
    Flood(unsigned seed, HWND driver, HWND self) : random_(seed), driver_(driver), self_(self) {}

    Message Next()
    {
        Message m;
        const int kind = Pick(0, 13);
        switch (kind) {
        case 0:  // a good command with another protocol number
            m.code = static_cast<ULONG_PTR>(Pick(0, 0x7FFFFFFF));
            m.bytes = Styled(Command(2, Param(Handle(self_))));
            break;
        case 1:  // random bytes
            m.bytes = RandomBytes(static_cast<size_t>(Pick(0, 4096)));
            break;
        case 2: {  // cut-off JSON
            std::string text = Styled(Command(3, Param(Handle(self_))));
            m.bytes = text.substr(0, static_cast<size_t>(Pick(0, static_cast<int>(text.size()))));
            break;
        }
        case 3: {  // "cmd" and "param" of the wrong types
            Json::Value d;
            const Json::Value odd[] = {Json::Value("2"),
                                       Json::Value(2.5),
                                       Json::Value(Json::arrayValue),
                                       Json::Value(true),
                                       Json::Value(Json::nullValue),
                                       Json::Value(-1),
                                       Json::Value(Json::Int64(1) << 40)};
            d["cmd"] = odd[Pick(0, 6)];
            d["param"] = odd[Pick(0, 6)];
            m.bytes = Styled(d);
            break;
        }
        case 4:  // deep nesting
            m.bytes = "{\"cmd\":2,\"param\":" + std::string(static_cast<size_t>(Pick(1000, 200000)), '[');
            break;
        case 5: {  // a long text
            Json::Value p = Param(Handle(self_));
            p["pad"] = std::string(static_cast<size_t>(Pick(1000, 1 << 20)), 'x');
            m.bytes = Styled(Command(Pick(0, 1) ? 2 : 8, p));
            break;
        }
        case 6: {  // command 3 with a long "UUID": the answer carries it back
            m.bytes = Styled(Command(3, Param(Handle(self_), std::string(static_cast<size_t>(Pick(1, 1 << 20)), 'u'))));
            break;
        }
        case 7:  // handles that name no window, or the driver's own
            m.bytes = Styled(
                Command(Pick(0, 1) ? 2 : 3, Param(Pick(0, 1) ? Handle(driver_) : Json::Int64(Pick(1, 0x7FFFFFFF)))));
            break;
        case 8:  // empty
            break;
        case 9: {  // the device commands with nonsense
            const int cmds[] = {4, 6, 7, 24, 25, 26, 27, 28, 29};
            m.bytes = Styled(Command(cmds[Pick(0, 8)], Param(Json::Int64(Pick(0, 0x7FFFFFFF)), RandomText())));
            break;
        }
        case 10:  // ignored numbers
            m.bytes = Styled(Command(Pick(30, 100000), Param(Handle(self_))));
            break;
        case 11:  // a NUL inside, and bytes that are not UTF-8
            m.bytes = Styled(Command(3, Param(Handle(self_), std::string("\xC3\x28\xFF\0abc", 7))));
            break;
        case 12:  // JSON that is not an object
            m.bytes = Pick(0, 1) ? "[2, {}]" : "\"cmd\"";
            break;
        default:  // a well-formed registration now and then
            m.bytes = Styled(Command(2, Param(Handle(self_))));
            break;
        }
        m.wParam = static_cast<WPARAM>(Pick(0, 1) ? Pick(0, 100000) : 33);
        return m;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    static Json::Int64 Handle(HWND window) { return static_cast<Json::Int64>(reinterpret_cast<intptr_t>(window)); }

    static Json::Value Command(int cmd, const Json::Value& param)
    {
        Json::Value d;
        d["cmd"] = cmd;
        d["param"] = param;
        return d;
    }
    static Json::Value Param(Json::Int64 hwnd, const std::string& uuid = std::string())
    {
        Json::Value p;
        p["pid"] = static_cast<Json::UInt>(GetCurrentProcessId());
        p["hwnd"] = hwnd;
        p["UUID"] = uuid;
        return p;
    }
    std::string RandomBytes(size_t n)
    {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(Pick(0, 255));
        return s;
    }
    std::string RandomText() { return RandomBytes(static_cast<size_t>(Pick(0, 300))); }

    std::mt19937 random_;
    HWND driver_;
    HWND self_;
};

bool SendToDriver(HWND driver, const Message& m)
{
    COPYDATASTRUCT data = {};
    data.dwData = m.code;
    data.cbData = static_cast<DWORD>(m.bytes.size());
    data.lpData = m.bytes.empty() ? nullptr : const_cast<char*>(m.bytes.data());
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(driver, WM_COPYDATA, m.wParam, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                               &result) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    unsigned long messages = 20000;
    unsigned long seconds = 120;
    unsigned seed = 20200707;
    std::wstring program = L"PenCoreSim";
    double maxGrowthMb = -1;
    unsigned long trace = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--messages" && i + 1 < argc)
            messages = wcstoul(argv[++i], nullptr, 10);
        else if (a == L"--seconds" && i + 1 < argc)
            seconds = wcstoul(argv[++i], nullptr, 10);
        else if (a == L"--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(wcstoul(argv[++i], nullptr, 10));
        else if (a == L"--driver" && i + 1 < argc &&
                 (std::wstring(argv[i + 1]) == L"PenCore" || std::wstring(argv[i + 1]) == L"PenCoreSim"))
            program = argv[++i];
        else if (a == L"--trace" && i + 1 < argc)
            trace = wcstoul(argv[++i], nullptr, 10);
        else if (a == L"--max-growth-mb" && i + 1 < argc)
            maxGrowthMb = wcstod(argv[++i], nullptr);
        else {
            fwprintf(stderr, L"usage: stress_settings_flood [--messages N] [--seconds S] [--seed N] "
                             L"[--driver PenCore|PenCoreSim] [--max-growth-mb M] [--trace N]\n");
            return 2;
        }
    }

    TempDir data(L"flood");
    HWND self = MakeCountingWindow();
    CopyDataWindow reply;
    DriverRun run(program);
    const bool simulated = program == L"PenCoreSim";
    Json::Value json;
    json["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(self));
    json["DataPath"] = WideToUtf8(data.Path());
    json["SimInstance"] = WideToUtf8(UniqueName(L"_flood"));
    json["SimTablets"].append(SimTabletEntry("A"));
    if (!self || !run.Start(json) || !run.WaitMainWindow() || (simulated && !run.WaitControlWindow())) {
        fwprintf(stderr, L"the driver did not start\n");
        return 2;
    }
    const HWND driver = run.WaitMainWindow();

    // A registration of this window, answered: by then the driver handled everything
    // sent to it before, and handed over every answer queued before.
    auto registers = [&] {
        const size_t before = g_answers;
        Message hello;
        Json::Value d;
        d["cmd"] = 2;
        d["param"]["hwnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(self));
        hello.bytes = Json::StyledWriter().write(d);
        return run.Running() && SendToDriver(driver, hello) && PumpUntil([&] { return g_answers > before; }, 30000);
    };
    // PenCoreSim settles once its tablet is open for reading.
    auto tabletOpen = [](const Json::Value& status) {
        const std::vector<std::string> paths = StatusDevicePaths(status);
        return paths.size() == 1 && StatusOpenHandles(status, paths[0]) > 0;
    };
    if ((simulated && !tabletOpen(run.WaitStatus(reply, tabletOpen, 20000))) || !registers()) {
        fwprintf(stderr, L"the driver does not answer\n");
        return 2;
    }
    const uint64_t memoryBefore = PrivateBytes(run.Process().Handle());

    Flood flood(seed, driver, self);
    const ULONGLONG start = GetTickCount64();
    unsigned long sent = 0, refused = 0;
    uint64_t highest = memoryBefore;
    while (sent < messages && GetTickCount64() - start < seconds * 1000ULL && run.Running()) {
        if (!SendToDriver(driver, flood.Next()))
            ++refused;
        ++sent;
        if (sent % 64 == 0)
            PumpPending();  // the answers to this window
        if (sent % 500 == 0 || (trace && sent % trace == 0)) {
            const uint64_t now = PrivateBytes(run.Process().Handle());
            highest = std::max(highest, now);
            if (trace && sent % trace == 0)
                wprintf(L"  after %lu messages: %.1f MB\n", sent, Megabytes(now));
        }
    }
    const double elapsed = static_cast<double>(GetTickCount64() - start) / 1000.0;

    // The driver lives, keeps its window and answers a registration.
    const bool alive = run.Running() && IsWindow(driver);
    const bool answers = alive && registers();
    const bool status = alive && (!simulated || run.Status(reply).isObject());
    const uint64_t memoryAfter = alive ? PrivateBytes(run.Process().Handle()) : 0;
    const double growth = Megabytes(memoryAfter) - Megabytes(memoryBefore);
    const bool bounded = maxGrowthMb < 0 || (memoryBefore && memoryAfter && growth <= maxGrowthMb);
    wprintf(L"messages %lu (not taken %lu) in %.1f s; settings messages received %zu; driver %ls, %ls, %ls\n", sent,
            refused, elapsed, g_answers, alive ? L"alive" : L"GONE", answers ? L"answers" : L"DOES NOT ANSWER",
            status ? L"control answers" : L"CONTROL DOES NOT ANSWER");
    wprintf(L"%ls private bytes: %.1f MB before, %.1f MB at most during the flood, %.1f MB after, growth %.1f MB "
            L"(%.2f KB per message)%ls\n",
            program.c_str(), Megabytes(memoryBefore), Megabytes(highest), Megabytes(memoryAfter), growth,
            sent ? growth * 1024.0 / static_cast<double>(sent) : 0.0,
            maxGrowthMb < 0 ? L"" : (bounded ? L"; within the bound" : L"; BEYOND THE BOUND"));
    run.Process().Kill();
    return alive && answers && status && bounded ? 0 : 1;
}
