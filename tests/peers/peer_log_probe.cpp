// peer_log_probe: opens the process-wide log the way a program of the suite does, so that
// tests can place it (a copy) in a folder of their own with or without "LogConfig.txt"
// beside it.
//
// Command line:
//   peer_log_probe.exe [--path FILE] [--force] [--line TEXT] [--linea TEXT]
//     --path FILE   open the log at FILE; without it the default path is used
//                   (<program folder>\Log\<program title><stamp>.txt)
//     --force       open even without the switch file
//     --line TEXT   write TEXT with WriteLine (wide), after opening
//     --linea TEXT  write TEXT (converted to UTF-8) with WriteLineA, after opening
//
// Exit code: bit 0 = the log opened, bit 1 = CLogFile::IsEnabled(), bit 2 = every write
// returned true; 16 on bad arguments.
#include "common/LogFile.h"
#include "common/Util.h"

#include <string>

int wmain(int argc, wchar_t** argv)
{
    std::wstring path, line, lineA;
    bool force = false, hasLine = false, hasLineA = false;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == L"--path" && hasValue) {
            path = argv[++i];
        } else if (a == L"--force") {
            force = true;
        } else if (a == L"--line" && hasValue) {
            line = argv[++i];
            hasLine = true;
        } else if (a == L"--linea" && hasValue) {
            lineA = argv[++i];
            hasLineA = true;
        } else {
            return 16;
        }
    }
    int result = 0;
    if (g_LogFile.Open(path, path.empty(), force))
        result |= 1;
    if (CLogFile::IsEnabled())
        result |= 2;
    bool writes = true;
    if (hasLine)
        writes = g_LogFile.WriteLine(line) && writes;
    if (hasLineA)
        writes = g_LogFile.WriteLineA(WideToUtf8(lineA)) && writes;
    if (writes)
        result |= 4;
    return result;
}
