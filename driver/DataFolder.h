#pragma once
// The driver's data folder: "DataPath" of the command-line JSON when present and not
// empty, else the program's folder followed by "\res". Worked out at the first call
// (after the command line was parsed) and kept for the process's life.
#include <string>

const std::wstring& GetDataPath();
