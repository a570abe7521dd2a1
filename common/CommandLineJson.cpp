/*
 * Extracts the JSON text that sits between two markers in a command line, undoes its quote
 * escaping and parses it as UTF-8. ParseCommandLineJson feeds the process's own line and the
 * shared value into the general function.
 */
#include "common/CommandLineJson.h"

#include "common/Util.h"

#include <windows.h>

Json::Value g_CommandLineJson;

bool ParseCommandLineJsonText(const std::wstring& commandLine, Json::Value& value)
{
    static const wchar_t kBegin[] = L"Json=";
    static const wchar_t kEnd[] = L"JsonEnd";
    const size_t beginLength = sizeof(kBegin) / sizeof(kBegin[0]) - 1;

    size_t begin = commandLine.find(kBegin);
    if (begin == std::wstring::npos)
        return false;
    size_t end = commandLine.find(kEnd);
    if (end == std::wstring::npos)
        return false;

    size_t first = begin + beginLength;
    std::wstring text;
    // Keeps the unsigned length from wrapping: with the end marker in front, end - first would
    // become huge and substr would take the rest of the line.
    if (end > first)
        text = commandLine.substr(first, end - first);

    // \@ stands for a double quote; nothing else was changed by the writer.
    std::wstring unescaped;
    unescaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Other backslashes pass through, so \\@ becomes \", an escaped quote inside a JSON
        // string.
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'@') {
            unescaped += L'"';
            ++i;
        } else {
            unescaped += text[i];
        }
    }

    std::string utf8 = WideToUtf8(unescaped);
    // jsoncpp's clear() accepts no scalar values, hence the type test.
    if (value.isArray() || value.isObject())
        value.clear();
    Json::Reader reader;
    return reader.parse(utf8.data(), utf8.data() + utf8.size(), value, true);
}

bool ParseCommandLineJson()
{
    const wchar_t* line = GetCommandLineW();
    return ParseCommandLineJsonText(line ? std::wstring(line) : std::wstring(), g_CommandLineJson);
}
