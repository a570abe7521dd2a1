#pragma once
// WinTab information answers (WTInfoW): the interface block, the four default context
// records, the device block and the cursor table. The tablet is described by fixed
// axes whichever tablet is connected.
#include "driver/wintab/WinTabTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace wintab {
constexpr uint32_t kInterfaceBlockSize = 112;
constexpr uint32_t kDeviceBlockSize = 808;
constexpr uint32_t kAnyAnswerSize = 2048;  // WTInfoW (0, 0)
}  // namespace wintab

// The three cursor records (categories 200, 201, 202), built once by the WinTab server.
class WinTabCursorTable {
public:
    WinTabCursorTable();
    ~WinTabCursorTable();
    WinTabCursorTable(const WinTabCursorTable&) = delete;
    WinTabCursorTable& operator=(const WinTabCursorTable&) = delete;

    // One cursor item into `out` (at most `room` bytes); returns its size, 0 for an
    // unknown category or item.
    uint32_t Answer(int32_t category, int32_t item, uint8_t* out, size_t room) const;

private:
    struct CursorRecord;
    std::unique_ptr<CursorRecord[]> records_;
};

void BuildInterfaceBlock(uint8_t* out);  // 112 bytes
void BuildDeviceBlock(uint8_t* out);     // 808 bytes
// The context answer of category 3, 4, 400 or 500 (virtual screen read now); false for
// any other category.
bool BuildContextAnswer(int32_t category, LOGCONTEXTW& out);
// The answer of WTInfoW into vData (`room` bytes): returns nDataSize; sets `respond`
// for the cursors (bRespond = 1), leaves it otherwise.
uint32_t AnswerInfo(const WinTabCursorTable& cursors, int32_t category, int32_t index, uint8_t* vData, size_t room,
                    bool& respond);
