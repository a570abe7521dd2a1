#include "driver/devices/DeviceDiag.h"

#include <cstdarg>
#include <cstdio>

std::string FormatDiagText(const char* format, ...)
{
    char text[300];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (written < 0)
        return std::string();
    return text;
}

std::string DiagJsonText(const Json::Value& json)
{
    return Json::StyledWriter().write(json);
}
