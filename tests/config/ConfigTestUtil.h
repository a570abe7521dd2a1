#pragma once
// Paths of the data archives the config tests read (built into bin/fixtures/ at build time).
#include "common/Util.h"

#include <string>

inline std::wstring FixtureArchive(const std::wstring& name)
{
    return GetModuleDir() + L"\\fixtures\\" + name;
}

inline std::string BufferText(const ByteBuffer& buffer)
{
    return buffer.data ? std::string(reinterpret_cast<const char*>(buffer.data), buffer.size) : std::string();
}
