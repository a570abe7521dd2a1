#pragma once
// Limits of one downloader, chosen by the program that creates it.
#include <windows.h>

#include <cstdint>

struct FetchOptions {
    // Time-out of each network stage (connect, send, each wait for data), in ms.
    DWORD timeoutMs = 30000;
    // Request paths: WinINet first, WinHTTP when WinINet did not deliver the file.
    bool useWinInet = true;
    bool useWinHttp = true;
    // A body larger than this fails the download (0: no limit).
    uint64_t maxBytes = 0;
    // The overall time of one download, both request paths together, however slowly the
    // server sends (0: only the stage time-outs).
    DWORD deadlineMs = 0;
};
