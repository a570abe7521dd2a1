#include "settings/core/FaultGuard.h"

#include <cstring>
#include <mutex>

namespace {

// One guarded call on this thread: where to resume when it faults.
struct GuardFrame {
    CONTEXT resume;
    volatile LONG faulted = 0;
    volatile DWORD code = 0;
    GuardFrame* outer = nullptr;
};

thread_local GuardFrame* t_frame = nullptr;

std::mutex g_installLock;
int g_installs = 0;
PVOID g_vectored = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

bool IsProcessorFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW: return true;
    default: return false;
    }
}

using NtContinueFn = LONG(NTAPI*)(PCONTEXT context, BOOLEAN testAlert);
NtContinueFn g_continue = nullptr;

// Sends the faulting thread back to the start of its innermost guarded call; returns
// only when there is none. The thread is moved there directly rather than by answering
// "continue execution", which the dispatcher refuses for a non-continuable exception.
void ResumeGuardedCall(EXCEPTION_POINTERS* info)
{
    GuardFrame* frame = t_frame;
    if (!frame || frame->faulted || !g_continue)
        return;
    frame->faulted = 1;
    frame->code = info->ExceptionRecord->ExceptionCode;
    g_continue(&frame->resume, FALSE);
}

LONG WINAPI OnFirstChance(EXCEPTION_POINTERS* info)
{
    if (IsProcessorFault(info->ExceptionRecord->ExceptionCode))
        ResumeGuardedCall(info);
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info)
{
    ResumeGuardedCall(info);
    return g_previousFilter ? g_previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

FaultGuard::FaultGuard()
{
    std::lock_guard<std::mutex> lock(g_installLock);
    if (g_installs++ == 0) {
        FARPROC proc = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtContinue");
        static_assert(sizeof(proc) == sizeof(g_continue), "function pointers have one size");
        std::memcpy(&g_continue, &proc, sizeof(proc));
        g_vectored = AddVectoredExceptionHandler(1, &OnFirstChance);
        g_previousFilter = SetUnhandledExceptionFilter(&OnUnhandled);
    }
}

FaultGuard::~FaultGuard()
{
    std::lock_guard<std::mutex> lock(g_installLock);
    if (--g_installs == 0) {
        if (g_vectored)
            RemoveVectoredExceptionHandler(g_vectored);
        g_vectored = nullptr;
        SetUnhandledExceptionFilter(g_previousFilter);
        g_previousFilter = nullptr;
    }
}

// The thread state is captured here and restored by the handlers above when the call
// faults, so execution comes back a second time just after RtlCaptureContext with
// `frame.faulted` set. Only memory (the volatile frame) is read after that point.
__attribute__((noinline)) bool FaultGuard::RunCall(void (*fn)(void*), void* arg, DWORD& code)
{
    GuardFrame frame;
    frame.outer = t_frame;
    t_frame = &frame;
    RtlCaptureContext(&frame.resume);
    asm volatile("" ::: "memory");
    if (!frame.faulted)
        fn(arg);
    t_frame = frame.outer;
    code = frame.code;
    return frame.faulted == 0;
}
