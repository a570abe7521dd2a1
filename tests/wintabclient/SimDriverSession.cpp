/*
 * Start writes the settings file, launches the driver with one JSON document and waits for its
 * control window, then its main window. Later requests all pass through Command, and captured data
 * comes back as JSON text in the reply window's lastStatus.
 */
#include "SimDriverSession.h"

#include "common/Util.h"

#include <gtest/gtest.h>

SimDriverSession::SimDriverSession(const wchar_t* name) : data_(name) {}

SimDriverSession::~SimDriverSession()
{
    SetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", nullptr);
    // The window has to go before the wait, because its end is what makes the driver exit.
    cfg_.Destroy();
    if (run_.Running() && !run_.WaitExit(6000))
        ADD_FAILURE() << "PenCoreSim did not end with its settings window";
}

bool SimDriverSession::Start(const Json::Value& settings, const Json::Value& tablets, const Json::Value& screens)
{
    std::string text = Json::FastWriter().write(settings);
    // The zero byte becomes part of the string's size, so it is written to the file too.
    text.push_back('\0');
    if (!WriteWholeFile(data_.File(L"EKeySetting.dt"), text))
        return false;
    Json::Value json;
    json["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(cfg_.Handle()));
    json["DataPath"] = WideToUtf8(data_.Path());
    json["SimInstance"] = WideToUtf8(UniqueName(L"_pen"));
    json["SimTablets"] = tablets;
    if (!screens.isNull())
        json["SimScreens"] = screens;
    if (!run_.Start(json) || !run_.WaitControlWindow())
        return false;
    main_ = run_.WaitMainWindow();
    if (!main_)
        return false;
    // Reached only once both windows exist, so a failed Start leaves the variable as it was.
    SetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", std::to_wstring(run_.Pid()).c_str());
    return true;
}

bool SimDriverSession::Command(Json::Value command, const char* cmd)
{
    // Set on the by-value copy, so the caller's object stays unchanged.
    command["cmd"] = cmd;
    return run_.Control(command);
}

bool SimDriverSession::Report(const char* id, const std::vector<uint8_t>& bytes)
{
    Json::Value c;
    c["id"] = id;
    // Bytes 0x80, 0x01 become [128,1]; an empty report has no "bytes" member.
    for (uint8_t b : bytes)
        c["bytes"].append(b);
    return Command(c, "report");
}

bool SimDriverSession::ForegroundIsThisProcess()
{
    Json::Value c;
    c["pid"] = static_cast<Json::UInt>(GetCurrentProcessId());
    c["path"] = WideToUtf8(GetModulePath());
    return Command(c, "foreground");
}

Json::Value SimDriverSession::Captured(bool clear)
{
    // Cleared first so that an earlier reply cannot be parsed as this one; a failed command
    // returns null.
    reply_.lastStatus.clear();
    Json::Value c;
    c["reply"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(reply_.Handle()));
    c["clear"] = clear;
    Json::Value captured;
    if (Command(c, "captured"))
        Json::Reader().parse(reply_.lastStatus, captured, false);
    return captured;
}

Json::Value SimTabletJson(const char* id, const char* rdCode)
{
    Json::Value t;
    t["id"] = id;
    t["rdCode"] = rdCode;
    t["instance"] = WideToUtf8(UniqueName(L"pen_")) + id;
    return t;
}
