// A WinTab library for tests of a client's binding (never shipped): no driver behind it.
// It records the calls it gets and can be told to fail or to fault in one function.
//
// Built twice: wintab_fake.dll exports every function a client binds; wintab_old.dll
// (WINTAB_FAKE_OLD) lacks WTMgrDefContextEx, like an old library.
//
// Control exports for the test:
//   void FakeWintabFault(const char* function, int how)
//       the next calls of `function` fault: how 1 reads address 0, how 2 raises the
//       software exception 0xE0000001; 0 ends it.
//   void FakeWintabInfoSize(UINT size)   what WTInfoA answers (default: the record's size)
//   int  FakeWintabLog(char* out, int size)
//       the calls so far, "name(args);" each, NUL-terminated; returns the full length.
//   void FakeWintabReset()               forgets the calls and faults; contexts count from 1.
//
// WTInfoA(WTI_DEFCONTEXT) gives a record with lcMsgBase 0x7FF0; WTOpenA hands out
// contexts 1, 2, ...; WTPacket answers every serial with buttons 1, x = serial,
// y = serial + 1 and pressure = serial * 10.
#include "settings/core/WintabApi.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace wintab_api;

namespace {

std::string g_log;
std::string g_faulty;
int g_how = 0;
UINT g_infoSize = sizeof(LogContextA);
uintptr_t g_nextContext = 1;

void Called(const char* function, const std::string& args = std::string())
{
    g_log += function;
    g_log += "(" + args + ");";
    if (g_how && g_faulty == function) {
        if (g_how == 1) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        } else {
            RaiseException(0xE0000001, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        }
    }
}

std::string Number(uintptr_t value)
{
    char text[32];
    snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    return text;
}

std::string Hex(unsigned value)
{
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

}  // namespace

#define FAKE_EXPORT extern "C" __declspec(dllexport)

FAKE_EXPORT void FakeWintabFault(const char* function, int how)
{
    g_faulty = function ? function : "";
    g_how = how;
}

FAKE_EXPORT void FakeWintabInfoSize(UINT size)
{
    g_infoSize = size;
}

FAKE_EXPORT int FakeWintabLog(char* out, int size)
{
    if (out && size > 0) {
        const size_t n = g_log.size() < static_cast<size_t>(size - 1) ? g_log.size() : static_cast<size_t>(size - 1);
        std::memcpy(out, g_log.data(), n);
        out[n] = 0;
    }
    return static_cast<int>(g_log.size());
}

FAKE_EXPORT void FakeWintabReset()
{
    g_log.clear();
    g_faulty.clear();
    g_how = 0;
    g_infoSize = sizeof(LogContextA);
    g_nextContext = 1;
}

FAKE_EXPORT UINT WINAPI WTInfoA(UINT category, UINT index, LPVOID output)
{
    Called("WTInfoA", Number(category) + "," + Number(index));
    if (category == WTI_DEFCONTEXT && index == 0 && output && g_infoSize) {
        LogContextA context = {};
        strcpy(context.lcName, "Fake");
        context.f.lcOptions = CXO_SYSTEM;
        context.f.lcMsgBase = WT_DEFBASE;
        context.f.lcPktData = 0x15F7;
        context.f.lcPktMode = 0;
        context.f.lcOutExtX = 1000;
        context.f.lcOutExtY = 1000;
        std::memcpy(output, &context, sizeof(context));
    }
    return g_infoSize;
}

FAKE_EXPORT HCTX WINAPI WTOpenA(HWND window, LogContextA* context, BOOL enable)
{
    std::string args = context ? "options=" + Hex(context->f.lcOptions) + ",data=" + Hex(context->f.lcPktData) +
                                     ",mode=" + Hex(context->f.lcPktMode) + ",base=" + Hex(context->f.lcMsgBase)
                               : std::string("null");
    Called("WTOpenA", args + ",enable=" + Number(enable));
    return reinterpret_cast<HCTX>(g_nextContext++);
}

FAKE_EXPORT BOOL WINAPI WTClose(HCTX context)
{
    Called("WTClose", Number(reinterpret_cast<uintptr_t>(context)));
    return TRUE;
}

FAKE_EXPORT BOOL WINAPI WTPacket(HCTX context, UINT serial, LPVOID packet)
{
    Called("WTPacket", Number(reinterpret_cast<uintptr_t>(context)) + "," + Number(serial));
    if (packet) {
        const struct {
            DWORD buttons;
            LONG x, y;
            UINT pressure;
        } p = {1, static_cast<LONG>(serial), static_cast<LONG>(serial + 1), serial * 10};
        std::memcpy(packet, &p, sizeof(p));
    }
    return TRUE;
}

FAKE_EXPORT BOOL WINAPI WTGetA(HCTX, LogContextA*)
{
    Called("WTGetA");
    return FALSE;
}
FAKE_EXPORT BOOL WINAPI WTSetA(HCTX, LogContextA*)
{
    Called("WTSetA");
    return FALSE;
}
FAKE_EXPORT BOOL WINAPI WTEnable(HCTX, BOOL)
{
    Called("WTEnable");
    return FALSE;
}
FAKE_EXPORT BOOL WINAPI WTOverlap(HCTX, BOOL)
{
    Called("WTOverlap");
    return FALSE;
}
FAKE_EXPORT BOOL WINAPI WTSave(HCTX, LPVOID)
{
    Called("WTSave");
    return FALSE;
}
FAKE_EXPORT BOOL WINAPI WTConfig(HCTX, HWND)
{
    Called("WTConfig");
    return FALSE;
}
FAKE_EXPORT HCTX WINAPI WTRestore(HWND, LPVOID, BOOL)
{
    Called("WTRestore");
    return nullptr;
}
FAKE_EXPORT BOOL WINAPI WTExtSet(HCTX, UINT, LPVOID)
{
    Called("WTExtSet");
    return FALSE;
}
FAKE_EXPORT BOOL WINAPI WTExtGet(HCTX, UINT, LPVOID)
{
    Called("WTExtGet");
    return FALSE;
}
FAKE_EXPORT BOOL WINAPI WTQueueSizeSet(HCTX, int)
{
    Called("WTQueueSizeSet");
    return FALSE;
}
FAKE_EXPORT int WINAPI WTDataPeek(HCTX, UINT, UINT, int, LPVOID, LPINT)
{
    Called("WTDataPeek");
    return 0;
}
FAKE_EXPORT int WINAPI WTPacketsGet(HCTX, int, LPVOID)
{
    Called("WTPacketsGet");
    return 0;
}
FAKE_EXPORT HMGR WINAPI WTMgrOpen(HWND, UINT)
{
    Called("WTMgrOpen");
    return nullptr;
}
FAKE_EXPORT BOOL WINAPI WTMgrClose(HMGR)
{
    Called("WTMgrClose");
    return FALSE;
}
FAKE_EXPORT HCTX WINAPI WTMgrDefContext(HMGR, BOOL)
{
    Called("WTMgrDefContext");
    return nullptr;
}
#ifndef WINTAB_FAKE_OLD
FAKE_EXPORT HCTX WINAPI WTMgrDefContextEx(HMGR, UINT, BOOL)
{
    Called("WTMgrDefContextEx");
    return nullptr;
}
#endif
