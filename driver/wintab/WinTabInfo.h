#pragma once
// WinTab information answers (WTInfoW): the interface block, the four default context
// records, the device block and the cursor table. The tablet is described by fixed
// axes whichever tablet is connected.
#include "driver/wintab/WinTabTypes.h"

#include <cstddef>
#include <cstdint>

namespace wintab {
constexpr uint32_t kInterfaceBlockSize = 112;
constexpr uint32_t kDeviceBlockSize = 808;
constexpr uint32_t kAnyAnswerSize = 2048;  // WTInfoW (0, 0)
}  // namespace wintab

// Builds the three cursor records (categories 200, 201, 202) the first time.
void LoadCursorTable();

void BuildInterfaceBlock(uint8_t* out);  // 112 bytes
void BuildDeviceBlock(uint8_t* out);     // 808 bytes
// The context answer of category 3, 4, 400 or 500 (virtual screen read now); false for
// any other category.
bool BuildContextAnswer(int32_t category, LOGCONTEXTW& out);
// One cursor item into `out` (at most `room` bytes); returns its size, 0 for an unknown
// category or item.
uint32_t AnswerCursorInfo(int32_t category, int32_t item, uint8_t* out, size_t room);
// The answer of WTInfoW into vData (`room` bytes): returns nDataSize; sets `respond`
// for the cursors (bRespond = 1), leaves it otherwise.
uint32_t AnswerInfo(int32_t category, int32_t index, uint8_t* vData, size_t room, bool& respond);
