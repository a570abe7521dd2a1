// The driver's life as a separate process: single instance, the settings-window
// watchdog, WM_QUIT, the log and the data folder taken from the command line.
#include "support/DriverHarness.h"

#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

Json::Value StartupJson(HWND cfg, const std::wstring& dataPath)
{
    Json::Value json;
    if (cfg)
        json["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(cfg));
    json["DataPath"] = WideToUtf8(dataPath);
    json["BrandName"] = "Norvex";
    return json;
}

// A log line without its time stamp ("2020-09-18-25-04-09:").
std::wstring LineText(const std::wstring& line)
{
    size_t colon = line.find(L':');
    return colon == std::wstring::npos ? line : line.substr(colon + 1);
}

int CountLines(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::wstring& l) { return l.find(text) != std::wstring::npos; }));
}

class DriverLifecycle : public ::testing::Test {};

}  // namespace

TEST_F(DriverLifecycle, SecondInstanceLogsAndLeavesWithoutAWindowFirstKeepsRunning)
{
    TempDir data(L"pencore");
    CopyDataWindow cfg;
    const Json::Value json = StartupJson(cfg.Handle(), data.Path());

    DriverRun first(L"PenCore");
    ASSERT_TRUE(first.Start(json));
    HWND firstWindow = first.WaitMainWindow();
    ASSERT_NE(nullptr, firstWindow);

    DriverRun second(L"PenCore");
    ASSERT_TRUE(second.Start(json));
    DWORD code = 99;
    ASSERT_TRUE(second.WaitExit(10000, &code));
    EXPECT_EQ(0u, code);

    // The first one is untouched and still the only driver window of the two.
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(IsWindow(firstWindow));
    EXPECT_TRUE(FindMessageOnlyWindows(kPenCoreWndProp, kPenCoreMarkerValue, second.Pid()).empty());

    // Two logs, neither overwriting the other (even within the same second).
    std::vector<std::wstring> names = ListDriverLogs(data.Path());
    ASSERT_EQ(2u, names.size());
    int refused = 0;
    for (const std::wstring& name : names) {
        std::vector<std::wstring> lines = ReadDriverLogFile(data.Path() + L"\\Log\\Driver\\" + name);
        EXPECT_EQ(1, CountLines(lines, AsLogged(L"版本号:1.0.0.1"))) << WideToUtf8(name);
        EXPECT_EQ(1, CountLines(lines, L"cmd:")) << WideToUtf8(name);
        // Both logged their version and command line (the styled JSON spans several
        // lines); the refused one ends with the refusal.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(AsLogged(L"版本号:1.0.0.1"), LineText(lines[0]));
        if (LineText(lines.back()) == AsLogged(L"创建名字对象失败"))
            ++refused;
    }
    EXPECT_EQ(1, refused);

    // Closing the settings window ends the first at its next tick.
    DWORD closed = GetTickCount();
    cfg.Destroy();
    ASSERT_TRUE(first.WaitExit(6000, &code));
    EXPECT_LE(GetTickCount() - closed, 4500u);
    EXPECT_EQ(0u, code);
    std::vector<std::wstring> lines = ReadDriverLogs(data.Path());
    EXPECT_EQ(1, CountLines(lines, L"GetCfgWnd faile!"));
    EXPECT_EQ(1, CountLines(lines, L"Exit process"));

    // With the first gone, a new driver starts; a WM_QUIT on its thread ends it.
    CopyDataWindow cfg2;
    DriverRun third(L"PenCore");
    ASSERT_TRUE(third.Start(StartupJson(cfg2.Handle(), data.Path())));
    HWND thirdWindow = third.WaitMainWindow();
    ASSERT_NE(nullptr, thirdWindow);
    DWORD thread = GetWindowThreadProcessId(thirdWindow, nullptr);
    ASSERT_TRUE(PostThreadMessageW(thread, WM_QUIT, 0, 0));
    ASSERT_TRUE(third.WaitExit(6000, &code));
    EXPECT_EQ(2, CountLines(ReadDriverLogs(data.Path()), L"Exit process"));
}

TEST_F(DriverLifecycle, WithoutAUsableCfgWndTheDriverClosesAtItsFirstTick)
{
    CopyDataWindow gone;
    HWND goneHandle = gone.Handle();
    gone.Destroy();

    struct Case {
        const char* name;
        Json::Value json;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, Json::Value json) { cases.push_back({name, json}); };
    Json::Value none;
    add("no CfgWnd", none);
    Json::Value zero;
    zero["CfgWnd"] = 0;
    add("CfgWnd 0", zero);
    Json::Value dead;
    dead["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(goneHandle));
    add("CfgWnd of a destroyed window", dead);
    Json::Value text;
    text["CfgWnd"] = "12345";
    add("CfgWnd as text", text);

    // All at once, each with its own instance lock and data folder.
    std::vector<std::unique_ptr<TempDir>> folders;
    std::vector<std::unique_ptr<DriverRun>> runs;
    DWORD started = GetTickCount();
    for (Case& c : cases) {
        folders.emplace_back(new TempDir(L"watchdog"));
        c.json["DataPath"] = WideToUtf8(folders.back()->Path());
        c.json["SimInstance"] = WideToUtf8(UniqueName(L"_wd"));
        runs.emplace_back(new DriverRun(L"PenCoreSim"));
        ASSERT_TRUE(runs.back()->Start(c.json)) << c.name;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        DWORD code = 99;
        ASSERT_TRUE(runs[i]->WaitExit(10000, &code)) << cases[i].name;
        EXPECT_EQ(0u, code) << cases[i].name;
        std::vector<std::wstring> lines = ReadDriverLogs(folders[i]->Path());
        EXPECT_EQ(1, CountLines(lines, L"GetCfgWnd faile!")) << cases[i].name;
        EXPECT_EQ(1, CountLines(lines, L"Exit process")) << cases[i].name;
    }
    // Not at once: the first tick comes 2000 ms after the window.
    EXPECT_GE(GetTickCount() - started, 1900u);
}

TEST_F(DriverLifecycle, WithoutCommandLineTheDriverLogsBesideItselfAndCloses)
{
    // Data folder: the program's folder + "\res".
    const std::wstring folder = GetModuleDir() + L"\\res";
    std::vector<std::wstring> before = ListDriverLogs(folder);

    DriverRun run(L"PenCore");
    ASSERT_TRUE(run.Start(std::wstring()));
    DWORD code = 99;
    ASSERT_TRUE(run.WaitExit(10000, &code));

    std::vector<std::wstring> after = ListDriverLogs(folder);
    std::vector<std::wstring> created;
    for (const std::wstring& name : after) {
        if (std::find(before.begin(), before.end(), name) == before.end())
            created.push_back(name);
    }
    ASSERT_EQ(1u, created.size());
    const std::wstring path = folder + L"\\Log\\Driver\\" + created[0];
    std::vector<std::wstring> lines = ReadDriverLogFile(path);
    EXPECT_TRUE(LogsContain(lines, L"GetCfgWnd faile!"));
    EXPECT_TRUE(LogsContain(lines, L"Exit process"));
    DeleteFileW(path.c_str());
}

TEST_F(DriverLifecycle, DataPathWithBackslashesAndChineseSurvivesTheCommandLine)
{
    TempDir root(L"datapath");
    // The driver creates the log folder below the data folder it read.
    const std::wstring dataPath = root.Path() + L"\\用户 数据\\Norvex\\";
    CopyDataWindow cfg;
    Json::Value json = StartupJson(cfg.Handle(), dataPath);
    json["SimInstance"] = WideToUtf8(UniqueName(L"_dp"));

    DriverRun run(L"PenCoreSim");
    ASSERT_TRUE(run.Start(json));
    ASSERT_NE(nullptr, run.WaitMainWindow());
    std::vector<std::wstring> names = ListDriverLogs(root.Path() + L"\\用户 数据\\Norvex");
    ASSERT_EQ(1u, names.size());
    std::vector<std::wstring> lines = ReadDriverLogFile(root.Path() + L"\\用户 数据\\Norvex\\Log\\Driver\\" + names[0]);
    // The whole command line is logged as the driver received it (the JSON writer sends
    // non-ASCII characters as \u escapes).
    EXPECT_TRUE(LogsContain(lines, L"cmd:"));
    EXPECT_TRUE(LogsContain(lines, L"\\@DataPath\\@"));
    EXPECT_TRUE(LogsContain(lines, L"\\u7528\\u6237 \\u6570\\u636e"));
    cfg.Destroy();
    EXPECT_TRUE(run.WaitExit(6000));
}
