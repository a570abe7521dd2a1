#pragma once
// Texts of device discovery and identification for the device diagnostic feed: device
// access formats them and hands them to a sink, on the thread that runs the scan.
// Without an outside monitor window the sink drops them and discovery behaves the same.
#include <json/json.h>

#include <string>

class IDeviceDiagSink {
public:
    virtual ~IDeviceDiagSink() = default;
    // One UTF-8 text (without terminating NUL).
    virtual void SendDiagText(const std::string& text) = 0;
};

// printf-style into a 300-byte buffer: a longer text is cut to 299 bytes. Device paths
// are passed as UTF-8.
std::string FormatDiagText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A parameter object, written with the indented JSON writer.
std::string DiagJsonText(const Json::Value& json);
