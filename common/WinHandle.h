#pragma once
// The owner of one kernel handle (file, event, thread, process, mutex), UniqueHandle, is
// one of the handle owners of common/Handles.h.
#include "common/Handles.h"
