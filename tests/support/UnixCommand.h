#pragma once
// Runs a command of the Linux host from a test program (display tier: xdotool, xwd, import),
// through /bin/sh, and waits for it while pumping this thread's messages (the X events of the
// test's own windows are handled while the command runs).
//
//   int code = -1;
//   ASSERT_TRUE(RunUnixCommand("xdotool mousemove 200 120 mousedown 1", 10000, &code));
//   EXPECT_EQ(code, 0);
//
// Wine cannot wait on a Linux process, so the shell writes the exit status to a file under
// /tmp that the wait polls. The command must not contain double quotes (use single quotes).
#include <windows.h>

#include <string>

// True when the command ran to its end within the time; its exit status in *exitCode.
bool RunUnixCommand(const std::string& shellCommand, DWORD timeoutMs, int* exitCode = nullptr);
// True when the program is on the host's PATH (e.g. "xdotool").
bool UnixProgramAvailable(const std::string& program);
