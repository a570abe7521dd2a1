#pragma once
// The driver's data folder: "DataPath" of the command-line JSON when present and not
// empty, else the program's folder followed by "\res". Worked out once at start-up.
#include <json/json.h>

#include <string>

std::wstring DataFolderFrom(const Json::Value& commandLine);
