#pragma once
// Dispatching this thread's messages in tests: while another process or thread sends to a
// window of this thread, or while posted bus commands and thread timers are due.
// PumpPending and PumpUntil are those of support/Wait.h.
#include "support/Wait.h"

#include <windows.h>

#include <functional>

// Dispatches this thread's messages for `ms` milliseconds.
void PumpFor(DWORD ms);
// Dispatches messages until `done` is true or the time runs out (8 s unless given).
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 8000);
