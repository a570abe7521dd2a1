#pragma once
// The WinTab programming interface as a client program sees it: the context record in
// its ANSI and UTF-16 forms, the option, status and packet-data bits, the information
// categories and the signatures of the functions that wintab32.dll exports. No WinTab
// header is needed: these are the published layouts, in the interface's own names.
#include <windows.h>

#include <cstdint>

namespace wintab_api {

// A context handle, as wintab32.dll hands it out.
DECLARE_HANDLE(HCTX);
// A manager handle (WTMgrOpen).
DECLARE_HANDLE(HMGR);
using WTPKT = DWORD;

// ---- information categories and context options -------------------------------------------
constexpr UINT WTI_INTERFACE = 1;
constexpr UINT WTI_STATUS = 2;
constexpr UINT WTI_DEFCONTEXT = 3;
constexpr UINT WTI_DEFSYSCTX = 4;
constexpr UINT WTI_DEVICES = 100;
constexpr UINT WTI_CURSORS = 200;
constexpr UINT WTI_EXTENSIONS = 300;
constexpr UINT WTI_DDCTXS = 400;
constexpr UINT WTI_DSCTXS = 500;

constexpr UINT CXO_SYSTEM = 0x0001;
constexpr UINT CXO_PEN = 0x0002;
constexpr UINT CXO_MESSAGES = 0x0004;

constexpr UINT CXS_DISABLED = 0x0001;
constexpr UINT CXS_OBSCURED = 0x0002;
constexpr UINT CXS_ONTOP = 0x0004;

// Packet fields, in the order they are laid out in a packet.
constexpr WTPKT PK_CONTEXT = 0x0001;
constexpr WTPKT PK_STATUS = 0x0002;
constexpr WTPKT PK_TIME = 0x0004;
constexpr WTPKT PK_CHANGED = 0x0008;
constexpr WTPKT PK_SERIAL_NUMBER = 0x0010;
constexpr WTPKT PK_CURSOR = 0x0020;
constexpr WTPKT PK_BUTTONS = 0x0040;
constexpr WTPKT PK_X = 0x0080;
constexpr WTPKT PK_Y = 0x0100;
constexpr WTPKT PK_Z = 0x0200;
constexpr WTPKT PK_NORMAL_PRESSURE = 0x0400;
constexpr WTPKT PK_TANGENT_PRESSURE = 0x0800;
constexpr WTPKT PK_ORIENTATION = 0x1000;
constexpr WTPKT PK_ROTATION = 0x2000;

// Messages relative to a context's lcMsgBase.
constexpr UINT WT_PACKET_OFFSET = 0;
constexpr UINT WT_CTXOPEN_OFFSET = 1;
constexpr UINT WT_CTXCLOSE_OFFSET = 2;
constexpr UINT WT_CTXUPDATE_OFFSET = 3;
constexpr UINT WT_CTXOVERLAP_OFFSET = 4;
constexpr UINT WT_PROXIMITY_OFFSET = 5;
constexpr UINT WT_DEFBASE = 0x7FF0;

// ---- the context record -------------------------------------------------------------------
// The 33 numeric fields after the name, shared by both forms.
#pragma pack(push, 4)
struct LogContextFields {
    UINT lcOptions;
    UINT lcStatus;
    UINT lcLocks;
    UINT lcMsgBase;
    UINT lcDevice;
    UINT lcPktRate;
    WTPKT lcPktData;
    WTPKT lcPktMode;
    WTPKT lcMoveMask;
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

#pragma pack(pop)

constexpr int LCNAMELEN = 40;

// LOGCONTEXTA and LOGCONTEXTW: the name, then the fields.
#pragma pack(push, 4)
struct LogContextA {
    char lcName[LCNAMELEN];
    LogContextFields f;
};
struct LogContextW {
    wchar_t lcName[LCNAMELEN];
    LogContextFields f;
};
#pragma pack(pop)
static_assert(sizeof(LogContextFields) == 132, "33 fields");
static_assert(sizeof(LogContextA) == 172, "LOGCONTEXTA is 172 bytes");
static_assert(sizeof(LogContextW) == 212, "LOGCONTEXTW is 212 bytes");

// ---- exported functions ------------------------------------------------------------------------
using WTInfoAFn = UINT(WINAPI*)(UINT category, UINT index, LPVOID output);
using WTOpenAFn = HCTX(WINAPI*)(HWND window, LogContextA* context, BOOL enable);
using WTGetAFn = BOOL(WINAPI*)(HCTX context, LogContextA* out);
using WTSetAFn = BOOL(WINAPI*)(HCTX context, LogContextA* in);
using WTPacketFn = BOOL(WINAPI*)(HCTX context, UINT serial, LPVOID packet);
using WTCloseFn = BOOL(WINAPI*)(HCTX context);
using WTEnableFn = BOOL(WINAPI*)(HCTX context, BOOL enable);
using WTOverlapFn = BOOL(WINAPI*)(HCTX context, BOOL toTop);
using WTSaveFn = BOOL(WINAPI*)(HCTX context, LPVOID saveInfo);
using WTConfigFn = BOOL(WINAPI*)(HCTX context, HWND window);
using WTRestoreFn = HCTX(WINAPI*)(HWND window, LPVOID saveInfo, BOOL enable);
using WTExtSetFn = BOOL(WINAPI*)(HCTX context, UINT extension, LPVOID data);
using WTExtGetFn = BOOL(WINAPI*)(HCTX context, UINT extension, LPVOID data);
using WTQueueSizeSetFn = BOOL(WINAPI*)(HCTX context, int size);
using WTDataPeekFn = int(WINAPI*)(HCTX context, UINT begin, UINT end, int maxPackets, LPVOID packets, LPINT count);
using WTPacketsGetFn = int(WINAPI*)(HCTX context, int maxPackets, LPVOID packets);
using WTMgrOpenFn = HMGR(WINAPI*)(HWND window, UINT msgBase);
using WTMgrCloseFn = BOOL(WINAPI*)(HMGR manager);
using WTMgrDefContextFn = HCTX(WINAPI*)(HMGR manager, BOOL system);
using WTMgrDefContextExFn = HCTX(WINAPI*)(HMGR manager, UINT device, BOOL system);

}  // namespace wintab_api
