/*
 * Sends JSON commands to the window main through WM_COPYDATA and decodes received bytes into
 * values tests can compare. SendCommand turns a command number and a parameter object, such as
 * Param makes, into text that SendRaw delivers. The remaining functions build settings documents
 * for a test.
 */
#include "ChannelHarness.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <cstring>

Json::Value ParseChannelText(const std::string& bytes)
{
    Json::Value document;
    // Text that does not parse gives a null value, so a half-filled document is not returned.
    if (!Json::Reader().parse(bytes.data(), bytes.data() + bytes.size(), document, false))
        return Json::Value();
    return document;
}

std::vector<CalibrationPoint> CalibrationPoints(const CopyDataWindow& window)
{
    std::vector<CalibrationPoint> out;
    for (const ReceivedCopy& r : window.With(kCalibrationCode)) {
        EXPECT_EQ(0u, r.wParam);
        EXPECT_EQ(8u, r.bytes.size());
        // A copy of another size fails the test and is skipped, since the two reads below need
        // bytes 0-3 for x and 4-7 for y.
        if (r.bytes.size() != 8)
            continue;
        CalibrationPoint p;
        memcpy(&p.x, r.bytes.data(), 4);
        memcpy(&p.y, r.bytes.data() + 4, 4);
        out.push_back(p);
    }
    return out;
}

ChannelDriver::~ChannelDriver()
{
    if (run.Running() && main) {
        SendCommand(21, Param(0));
        const DWORD start = GetTickCount();
        // Pumping keeps this thread's windows answering while the run ends; the wait gives up
        // after 6 seconds.
        while (run.Running() && GetTickCount() - start < 6000)
            PumpFor(20);
    }
}

bool ChannelDriver::SendRaw(const void* bytes, DWORD size, WPARAM wParam, ULONG_PTR dwData)
{
    COPYDATASTRUCT data = {};
    data.dwData = dwData;
    data.cbData = size;
    data.lpData = const_cast<void*>(bytes);
    DWORD_PTR result = 0;
    // True means the message was handled within 10 seconds; the receiver's own answer in result is
    // dropped.
    return SendMessageTimeoutW(main, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000,
                               &result) != 0;
}

bool ChannelDriver::SendCommand(int cmd, const Json::Value& param)
{
    Json::Value document;
    document["cmd"] = cmd;
    document["param"] = param;
    const std::string text = Json::StyledWriter().write(document);
    // The window handle travels twice, inside the JSON and as wParam; Param(0) makes both 0.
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

Json::Value PenSettings(int rotate)
{
    Json::Value doc;
    doc["NVX_P106"] = WholeTabletSection(rotate);
    return doc;
}

Json::Value OneScreenExtra()
{
    Json::Value extra;
    extra["SimScreens"] = OneScreenList();
    return extra;
}

std::vector<int> StringsOf(const Json::Value& status, const std::string& path)
{
    return StatusStrings(status, path);
}
