/*
 * An empty "DataPath" counts as absent, so the result is then the module folder plus "\res".
 */
#include "driver/DataFolder.h"

#include "common/JsonRead.h"
#include "common/Util.h"

std::wstring DataFolderFrom(const Json::Value& commandLine)
{
    const std::string dataPath = JsonString(commandLine, "DataPath");
    if (!dataPath.empty())
        return Utf8ToWide(dataPath);
    return GetModuleDir() + L"\\res";
}
