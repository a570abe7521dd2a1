#pragma once
#include <atomic>

// Number of allocations through operator new so far (all threads of the program).
long long AllocationCount();
