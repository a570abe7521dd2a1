#pragma once
// The one log writer of a program: one stamped text file per run, one line per call.
// Off unless "LogConfig.txt" lies beside the program or the program opens it with force;
// while closed every write is a cheap no-op.
#include "common/Handles.h"

#include <windows.h>

#include <string>

class CLogFile {
public:
    CLogFile();
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    static bool IsEnabled();
    bool Open(const std::wstring& path, bool useDefaultPath, bool force);
    bool IsOpen() const { return static_cast<bool>(file_); }
    bool WriteLine(const std::wstring& text);
    bool WriteLineA(const std::string& text);
    void WriteText(const wchar_t* text);
    static void PurgeOldLogs(const std::wstring& folder);

    // Stamps (UTC + 8 h, carried into the date): "%d-%02d-%02d-%02d-%02d-%02d".
    static std::wstring FileStamp(const SYSTEMTIME& utc);
    static std::wstring LineStamp(const SYSTEMTIME& utc);

private:
    UniqueHandle file_;
    CriticalSection lock_;
};

// The process-wide log.
extern CLogFile g_LogFile;
