#include "settings/core/WintabClient.h"

#include "common/LogFile.h"

#include <cstdio>
#include <cstring>

using namespace wintab_api;

namespace {

// The exception or error code as the log lines show it (a signed 32-bit number).
std::wstring FormatCode(const wchar_t* format, DWORD code)
{
    wchar_t text[101] = {};
    swprintf(text, 100, format, static_cast<long>(code));
    return text;
}

template <typename Fn>
bool Bind(HMODULE library, const char* name, Fn& slot)
{
    FARPROC proc = GetProcAddress(library, name);
    static_assert(sizeof(proc) == sizeof(slot), "function pointers have one size");
    std::memcpy(&slot, &proc, sizeof(slot));
    return proc != nullptr;
}

}  // namespace

WintabClient::WintabClient(WintabClientEnv env) : env_(std::move(env)) {}

WintabClient::~WintabClient()
{
    UnloadWintab();
}

void WintabClient::Log(const std::wstring& text) const
{
    if (env_.log)
        env_.log(text);
    else
        g_LogFile.WriteLine(text);
}

bool WintabClient::LoadWintab()
{
    UnloadWintab();
    library_ = LoadLibraryW(env_.library.c_str());
    if (!library_)
        return false;
    broken_ = false;
    const bool all =
        Bind(library_, "WTOpenA", entry_.open) && Bind(library_, "WTInfoA", entry_.info) &&
        Bind(library_, "WTGetA", entry_.get) && Bind(library_, "WTSetA", entry_.set) &&
        Bind(library_, "WTPacket", entry_.packet) && Bind(library_, "WTClose", entry_.close) &&
        Bind(library_, "WTEnable", entry_.enable) && Bind(library_, "WTOverlap", entry_.overlap) &&
        Bind(library_, "WTSave", entry_.save) && Bind(library_, "WTConfig", entry_.config) &&
        Bind(library_, "WTRestore", entry_.restore) && Bind(library_, "WTExtSet", entry_.extSet) &&
        Bind(library_, "WTExtGet", entry_.extGet) && Bind(library_, "WTQueueSizeSet", entry_.queueSizeSet) &&
        Bind(library_, "WTDataPeek", entry_.dataPeek) && Bind(library_, "WTPacketsGet", entry_.packetsGet) &&
        Bind(library_, "WTMgrOpen", entry_.mgrOpen) && Bind(library_, "WTMgrClose", entry_.mgrClose) &&
        Bind(library_, "WTMgrDefContext", entry_.mgrDefContext) &&
        Bind(library_, "WTMgrDefContextEx", entry_.mgrDefContextEx);
    if (!all) {
        UnloadWintab();
        return false;
    }
    return true;
}

void WintabClient::UnloadWintab()
{
    if (library_ && !broken_)
        FreeLibrary(library_);
    library_ = nullptr;
    context_ = nullptr;
    entry_ = EntryPoints();
}

void WintabClient::MarkBroken()
{
    broken_ = true;
    context_ = nullptr;
    entry_ = EntryPoints();
}

void WintabClient::OpenWintabContext(HWND window)
{
    LogContextA context = {};
    UINT size = 0;
    if (entry_.info) {
        DWORD code = 0;
        const WTInfoAFn info = entry_.info;
        if (!guard_.Run([&] { size = info(WTI_DEFCONTEXT, 0, &context); }, code)) {
            Log(FormatCode(L"WTInfo Exception:%ld", code));
            MarkBroken();
            return;
        }
    }
    context.f.lcOptions = kContextOptions;
    context.f.lcPktData = kPacketData;
    context.f.lcPktMode = kPacketMode;

    if (context_) {
        CloseWintabContext();
        context_ = nullptr;
    }
    // Without the default context there is no message base: a context opened on a zeroed
    // record would send its WinTab messages to the window as WM_CREATE, WM_DESTROY, ...
    if (!entry_.open || size == 0)
        return;
    HCTX opened = nullptr;
    DWORD code = 0;
    const WTOpenAFn open = entry_.open;
    if (!guard_.Run([&] { opened = open(window, &context, TRUE); }, code)) {
        Log(FormatCode(L"WTOpen Exception:%ld", code));
        MarkBroken();
        return;
    }
    context_ = opened;
}

bool WintabClient::CloseWintabContext()
{
    const HCTX context = context_;
    context_ = nullptr;
    if (!entry_.close)
        return false;
    BOOL closed = FALSE;
    DWORD code = 0;
    const WTCloseFn close = entry_.close;
    if (!guard_.Run([&] { closed = close(context); }, code)) {
        Log(FormatCode(L"WTClose Err=%ld", GetLastError()));
        return false;
    }
    return closed != FALSE;
}

bool WintabClient::ReadWintabPacket(HCTX context, UINT serial, WintabPenPacket& out)
{
    if (!entry_.packet)
        return false;
    WintabPenPacket packet = {};
    BOOL read = FALSE;
    DWORD code = 0;
    const WTPacketFn readPacket = entry_.packet;
    if (!guard_.Run([&] { read = readPacket(context, serial, &packet); }, code)) {
        Log(FormatCode(L"WTPacket Err=%ld ", GetLastError()));
        return false;
    }
    if (!read)
        return false;
    out = packet;
    return true;
}

bool WintabClient::ReadPacket(LPARAM context, WPARAM serial, WintabPenPacket& out)
{
    return ReadWintabPacket(reinterpret_cast<HCTX>(context), static_cast<UINT>(serial), out);
}
