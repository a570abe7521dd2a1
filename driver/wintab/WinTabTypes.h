#pragma once
// The WinTab request protocol between wintab32.dll (inside each drawing program) and
// the driver: request numbers, record layouts in the answer block, the context record
// and the packet, the WinTab window messages and status bits.
//
// A request is WM_COPYDATA to the driver's main window with wParam 32; lpData is the
// request record (little-endian 32-bit fields, ReqType at 0 and PID at 4). Answers are
// written into the named shared-memory block "81ukrg8" of 10240 bytes, at offset 0,
// where the DLL reads them after SendMessage returns.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- the context record (WinTab LOGCONTEXTW) and the packet -------------------------------
#pragma pack(push, 4)
struct LOGCONTEXTW {
    wchar_t lcName[40];
    UINT lcOptions;
    UINT lcStatus;
    UINT lcLocks;
    UINT lcMsgBase;
    UINT lcDevice;
    UINT lcPktRate;
    DWORD lcPktData;
    DWORD lcPktMode;
    DWORD lcMoveMask;
    DWORD lcBtnDnMask;
    DWORD lcBtnUpMask;
    LONG lcInOrgX;
    LONG lcInOrgY;
    LONG lcInOrgZ;
    LONG lcInExtX;
    LONG lcInExtY;
    LONG lcInExtZ;
    LONG lcOutOrgX;
    LONG lcOutOrgY;
    LONG lcOutOrgZ;
    LONG lcOutExtX;
    LONG lcOutExtY;
    LONG lcOutExtZ;
    DWORD lcSensX;
    DWORD lcSensY;
    DWORD lcSensZ;
    BOOL lcSysMode;
    int lcSysOrgX;
    int lcSysOrgY;
    int lcSysExtX;
    int lcSysExtY;
    DWORD lcSysSensX;
    DWORD lcSysSensY;
};

// Every packet carries every field, whatever the context asks for.
struct WinTabPacket {
    uint32_t pkContext;
    uint32_t pkStatus;
    uint32_t pkTime;
    uint32_t pkChanged;
    uint32_t pkSerialNumber;
    uint32_t pkCursor;
    uint32_t pkButtons;
    int32_t pkX;
    int32_t pkY;
    int32_t pkZ;
    uint32_t pkNormalPressure;
    int32_t pkTangentPressure;
    int32_t orAzimuth;
    int32_t orAltitude;
    int32_t orTwist;
    int32_t roPitch;
    int32_t roRoll;
    int32_t roYaw;
};
#pragma pack(pop)
static_assert(sizeof(LOGCONTEXTW) == 212, "LOGCONTEXTW is 212 bytes");
static_assert(sizeof(WinTabPacket) == 72, "a packet is 72 bytes");

namespace wintab {

// ---- transport --------------------------------------------------------------------------------
constexpr char kSharedMemoryName[] = "81ukrg8";
constexpr DWORD kSharedMemorySize = 10240;
constexpr size_t kLogContextSize = sizeof(LOGCONTEXTW);
constexpr size_t kPacketSize = sizeof(WinTabPacket);

// ---- request numbers ------------------------------------------------------------------------------
enum RequestType : int32_t {
    REQ_WTInfoA = 100,
    REQ_WTInfoW = 101,
    REQ_WTOpenA = 102,
    REQ_WTOpenW = 103,
    REQ_WTClose = 104,
    REQ_WTPacket = 105,
    REQ_WTPacketsGet = 106,
    REQ_WTEnable = 107,
    REQ_WTOverlap = 108,
    REQ_WTGetA = 109,
    REQ_WTGetW = 110,
    REQ_WTSetA = 111,
    REQ_WTSetW = 112,
    REQ_WTQueuePackets = 113,
    REQ_WTQueueSizeGet = 114,
    REQ_WTConfig = 115,
    REQ_WTQueueSizeSet = 116,
    REQ_WTPacketsPeek = 117,
    REQ_WTQueuePacketsEx = 118,
    REQ_WTDataGet = 119,
    REQ_WTDataPeek = 120,
    REQ_ReleaseWT = 999,
};

// ---- field offsets of the records -------------------------------------------------------------------
constexpr size_t kOffReqType = 0;
constexpr size_t kOffPid = 4;
constexpr size_t kOffCtx = 8;  // hCtx of every context request

namespace info {  // 101 WTInfoW
constexpr size_t wCategory = 8, nIndex = 12, bRespond = 16, nDataSize = 20, vData = 24;
}
namespace openw {  // 103 WTOpenW
constexpr size_t hWnd = 8, LogCtx = 12, bEnable = 224, hCtx = 232, end = 236;
}
namespace closew {  // 104 WTClose
constexpr size_t hCtx = 8, bRet = 12;
}
namespace packet {  // 105 WTPacket
constexpr size_t hCtx = 8, wSerial = 12, dwPktData = 16, dwPktMode = 20, nDataSize = 24, vData = 28;
}
namespace packets {  // 106 WTPacketsGet, 117 WTPacketsPeek
constexpr size_t hCtx = 8, cMaxPkts = 12, dwPktData = 16, dwPktMode = 20, cPkts = 24, nDataSize = 28, vData = 32;
}
namespace enable {  // 107 WTEnable
constexpr size_t hCtx = 8, bEnable = 12, bRet = 16;
}
namespace overlap {  // 108 WTOverlap
constexpr size_t hCtx = 8, bToTop = 12, bRet = 16;
}
namespace getset {  // 110 WTGetW, 112 WTSetW
constexpr size_t hCtx = 8, bRet = 12, nDataSize = 16, LogCtx = 20;
}
namespace qsizeget {  // 114 WTQueueSizeGet
constexpr size_t hCtx = 8, dwRet = 12;
}
namespace qsizeset {  // 116 WTQueueSizeSet
constexpr size_t hCtx = 8, nSize = 12, bRet = 16;
}
namespace qpex {  // 118 WTQueuePacketsEx
constexpr size_t hCtx = 8, nOldNumber = 12, nNewNumber = 16, bRet = 20;
}
namespace data {  // 119 WTDataGet, 120 WTDataPeek
constexpr size_t hCtx = 8, wBegin = 12, wEnd = 16, cMaxPkts = 20, dwPktData = 24, dwPktMode = 28, cPkts = 32,
                 nDataSize = 36, vData = 40;
}

// Packets that fit into the block behind offset 32 (and behind 40): 141.
constexpr uint32_t kMaxPacketsPerAnswer = (kSharedMemorySize - data::vData) / kPacketSize;
static_assert((kSharedMemorySize - packets::vData) / kPacketSize == kMaxPacketsPerAnswer, "both answers hold 141");

// ---- context bits -------------------------------------------------------------------------------------
constexpr UINT CXS_DISABLED = 0x0001;
constexpr UINT CXS_OBSCURED = 0x0002;
constexpr UINT CXS_ONTOP = 0x0004;
constexpr UINT CXO_MESSAGES = 0x0004;

// ---- window messages, relative to lcMsgBase ----------------------------------------------------------------
constexpr UINT WT_PACKET = 0;
constexpr UINT WT_CTXOPEN = 1;
constexpr UINT WT_CTXCLOSE = 2;
constexpr UINT WT_CTXOVERLAP = 4;
constexpr UINT WT_PROXIMITY = 5;
constexpr LPARAM kProximityEnter = 0x10001;
constexpr LPARAM kProximityLeave = 0;

// ---- packet-field bits of lcPktData ---------------------------------------------------------------------------
constexpr DWORD PK_CONTEXT = 0x0001, PK_STATUS = 0x0002, PK_TIME = 0x0004, PK_CHANGED = 0x0008,
                PK_SERIAL_NUMBER = 0x0010, PK_CURSOR = 0x0020, PK_BUTTONS = 0x0040, PK_X = 0x0080, PK_Y = 0x0100,
                PK_Z = 0x0200, PK_NORMAL_PRESSURE = 0x0400, PK_TANGENT_PRESSURE = 0x0800, PK_ORIENTATION = 0x1000,
                PK_ROTATION = 0x2000;

// ---- little-endian field access on a record ---------------------------------------------------------------------
inline int32_t ReadI32(const void* base, size_t offset)
{
    int32_t v;
    memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof(v));
    return v;
}
inline uint32_t ReadU32(const void* base, size_t offset)
{
    return static_cast<uint32_t>(ReadI32(base, offset));
}
inline void WriteI32(void* base, size_t offset, int32_t v)
{
    memcpy(static_cast<uint8_t*>(base) + offset, &v, sizeof(v));
}
inline void WriteU32(void* base, size_t offset, uint32_t v)
{
    WriteI32(base, offset, static_cast<int32_t>(v));
}
// A window handle carried as a 32-bit field (handles are sign-extended, as the system does).
inline HWND HandleFromField(int32_t v)
{
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(v));
}

}  // namespace wintab
