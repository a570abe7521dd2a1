#pragma once
// Reading another process's private bytes, for tests and benchmarks that check what a
// program keeps. Wine leaves PrivateUsage empty and reports the memory the process has
// touched and not given back as the page-file usage; that figure stands in for it there.
#include <windows.h>

#include <cstdint>

// The process's private bytes (0 when they cannot be read); the handle needs
// PROCESS_QUERY_INFORMATION and PROCESS_VM_READ (or PROCESS_QUERY_LIMITED_INFORMATION).
uint64_t PrivateBytes(HANDLE process);
double Megabytes(uint64_t bytes);
