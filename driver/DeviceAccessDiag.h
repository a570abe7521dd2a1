#pragma once
// Texts of device discovery and identification for the device diagnostic
// feed. Discovery formats them here; whoever owns the feed installs a sink
// that sends them on (the sink is called on the thread that runs the scan).
// Without a sink the texts go nowhere and discovery behaves the same.
#include <json/json.h>

#include <string>

// Receives one UTF-8 text (without terminating NUL).
using DeviceAccessDiagSink = void (*)(const std::string& text);

// Installs the sink (nullptr: none) and returns the previous one.
DeviceAccessDiagSink SetDeviceAccessDiagSink(DeviceAccessDiagSink sink);

// printf-style into a 300-byte buffer: a longer text is cut to 299 bytes.
// Device paths are passed as UTF-8 (DeviceTextToUtf8).
void DeviceAccessDiag(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A DeviceInfo parameter object, written with the indented JSON writer.
void DeviceAccessDiagJson(const Json::Value& json);

std::string DeviceTextToUtf8(const std::wstring& text);
