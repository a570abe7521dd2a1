#include "ChannelHarness.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <gtest/gtest.h>

namespace {
const wchar_t kRecorderClass[] = L"NorvexSettingsChannelRecorder";
}  // namespace

RecorderWindow::RecorderWindow()
{
    static bool registered = false;
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!registered) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &RecorderWindow::Proc;
        wc.hInstance = module;
        wc.lpszClassName = kRecorderClass;
        RegisterClassExW(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowExW(0, kRecorderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    if (hwnd_)
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecorderWindow::~RecorderWindow()
{
    Destroy();
}

void RecorderWindow::Destroy()
{
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

std::vector<ReceivedCopy> RecorderWindow::With(ULONG_PTR dwData) const
{
    std::vector<ReceivedCopy> out;
    for (const ReceivedCopy& r : received) {
        if (r.dwData == dwData)
            out.push_back(r);
    }
    return out;
}

LRESULT CALLBACK RecorderWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        RecorderWindow* self = reinterpret_cast<RecorderWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (self && data) {
            ReceivedCopy r;
            r.wParam = wParam;
            r.dwData = data->dwData;
            if (data->lpData && data->cbData)
                r.bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
            self->received.push_back(r);
        }
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

Json::Value ParseChannelText(const std::string& bytes)
{
    Json::Value document;
    if (!Json::Reader().parse(bytes.data(), bytes.data() + bytes.size(), document, false))
        return Json::Value();
    return document;
}

Json::Value SimTablet(const char* id, const char* rdCode)
{
    Json::Value t;
    t["id"] = id;
    t["rdCode"] = rdCode;
    t["instance"] = WideToUtf8(UniqueName(L"sc")) + "_" + id;
    return t;
}

ChannelDriver::~ChannelDriver()
{
    if (run.Running() && main) {
        SendCommand(21, Param(0));
        const DWORD start = GetTickCount();
        while (run.Running() && GetTickCount() - start < 6000)
            PumpFor(20);
    }
    cfg.Destroy();
    if (!run.WaitExit(6000))
        ADD_FAILURE() << "PenCoreSim did not end";
}

bool ChannelDriver::WriteSettings(const Json::Value& settings)
{
    std::string text = Json::FastWriter().write(settings);
    text.push_back('\0');
    return WriteWholeFile(data.File(L"EKeySetting.dt"), text);
}

bool ChannelDriver::Start(const Json::Value& settings, const Json::Value& tablets, const Json::Value& extra)
{
    if (!settings.isNull() && !WriteSettings(settings))
        return false;
    Json::Value json = extra.isObject() ? extra : Json::Value(Json::objectValue);
    json["CfgWnd"] = cfg.Value();
    json["DataPath"] = WideToUtf8(data.Path());
    json["SimInstance"] = WideToUtf8(UniqueName(L"_sc"));
    if (tablets.isArray())
        json["SimTablets"] = tablets;
    if (!run.Start(json))
        return false;
    main = run.WaitMainWindow();
    return main && run.WaitControlWindow() != nullptr;
}

bool ChannelDriver::SendRaw(const void* bytes, DWORD size, WPARAM wParam, ULONG_PTR dwData)
{
    COPYDATASTRUCT data = {};
    data.dwData = dwData;
    data.cbData = size;
    data.lpData = const_cast<void*>(bytes);
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(main, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000,
                               &result) != 0;
}

bool ChannelDriver::SendCommand(int cmd, const Json::Value& param)
{
    Json::Value document;
    document["cmd"] = cmd;
    document["param"] = param;
    const std::string text = Json::StyledWriter().write(document);
    const WPARAM wParam = static_cast<WPARAM>(JsonInt64(param, "hwnd"));
    return SendRaw(text.data(), static_cast<DWORD>(text.size()), wParam, kSettingsProtocol);
}

Json::Value ChannelDriver::Param(int64_t hwnd, const std::string& uuid)
{
    Json::Value p;
    p["pid"] = static_cast<Json::UInt>(GetCurrentProcessId());
    p["hwnd"] = static_cast<Json::Int64>(hwnd);
    p["UUID"] = uuid;
    return p;
}

bool ChannelDriver::Control(Json::Value command, const char* cmd)
{
    command["cmd"] = cmd;
    return run.Control(command);
}

Json::Value ChannelDriver::Status()
{
    return run.Status(reply);
}

std::vector<std::string> ChannelDriver::WaitDevices(size_t count)
{
    Json::Value status = run.WaitStatus(reply, [count](const Json::Value& s) {
        return StatusDevicePaths(s).size() == count;
    });
    return StatusDevicePaths(status);
}

bool ChannelDriver::WaitOpen(const std::string& path)
{
    Json::Value status =
        run.WaitStatus(reply, [&path](const Json::Value& s) { return StatusOpenHandles(s, path) > 0; });
    return StatusOpenHandles(status, path) > 0;
}

bool ChannelDriver::Report(const char* id, const std::vector<uint8_t>& bytes)
{
    Json::Value c;
    c["id"] = id;
    for (uint8_t b : bytes)
        c["bytes"].append(b);
    return Control(c, "report");
}

bool ChannelDriver::WaitDrained(const char* id)
{
    const DWORD start = GetTickCount();
    for (;;) {
        Json::Value status = Status();
        bool drained = false;
        for (const Json::Value& t : JsonMember(status, "tablets")) {
            if (JsonString(t, "id") == id)
                drained = JsonUInt64(t, "queued", 1) == 0;
        }
        if (drained)
            break;
        if (GetTickCount() - start > 8000)
            return false;
        PumpFor(20);
    }
    // The last report read is still on its way down the road.
    PumpFor(150);
    return true;
}

Json::Value ChannelDriver::Captured(bool clear)
{
    reply.lastStatus.clear();
    Json::Value c;
    c["reply"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(reply.Handle()));
    c["clear"] = clear;
    Json::Value captured;
    if (Control(c, "captured"))
        Json::Reader().parse(reply.lastStatus, captured, false);
    return captured;
}

std::vector<int> StringsOf(const Json::Value& status, const std::string& path)
{
    return StatusStrings(status, path);
}
