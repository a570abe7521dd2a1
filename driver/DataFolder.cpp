#include "driver/DataFolder.h"

#include "common/CommandLineJson.h"
#include "common/JsonRead.h"
#include "common/Util.h"

#include <mutex>

const std::wstring& GetDataPath()
{
    static std::once_flag once;
    static std::wstring* path = nullptr;
    std::call_once(once, [] {
        std::string dataPath = JsonString(g_CommandLineJson, "DataPath");
        if (!dataPath.empty())
            path = new std::wstring(Utf8ToWide(dataPath));
        else
            path = new std::wstring(GetModuleDir() + L"\\res");
    });
    return *path;
}
