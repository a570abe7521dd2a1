/*
 * Hands discovery texts to one replaceable callback held in an atomic pointer. Both senders return
 * before formatting anything when it is null.
 */
#include "driver/DeviceAccessDiag.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<DeviceAccessDiagSink> g_sink{nullptr};

} // namespace

DeviceAccessDiagSink SetDeviceAccessDiagSink(DeviceAccessDiagSink sink)
{
    return g_sink.exchange(sink);
}

void DeviceAccessDiag(const char* format, ...)
{
    // One load into a local keeps the tested pointer and the called one the same, even if another
    // thread swaps the sink in between.
    DeviceAccessDiagSink sink = g_sink.load();
    if (!sink)
        return;
    char text[300];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // A negative count means formatting failed; 300 or more only means the text was cut.
    if (written < 0)
        return;
    sink(std::string(text));
}

void DeviceAccessDiagJson(const Json::Value& json)
{
    DeviceAccessDiagSink sink = g_sink.load();
    if (!sink)
        return;
    Json::StyledWriter writer;
    sink(writer.write(json));
}

std::string DeviceTextToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
    if (bytes <= 0)
        return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}
