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
        Bind(library_, "WTOpenA", open_) && Bind(library_, "WTInfoA", info_) && Bind(library_, "WTGetA", get_) &&
        Bind(library_, "WTSetA", set_) && Bind(library_, "WTPacket", packet_) && Bind(library_, "WTClose", close_) &&
        Bind(library_, "WTEnable", enable_) && Bind(library_, "WTOverlap", overlap_) &&
        Bind(library_, "WTSave", save_) && Bind(library_, "WTConfig", config_) &&
        Bind(library_, "WTRestore", restore_) && Bind(library_, "WTExtSet", extSet_) &&
        Bind(library_, "WTExtGet", extGet_) && Bind(library_, "WTQueueSizeSet", queueSizeSet_) &&
        Bind(library_, "WTDataPeek", dataPeek_) && Bind(library_, "WTPacketsGet", packetsGet_) &&
        Bind(library_, "WTMgrOpen", mgrOpen_) && Bind(library_, "WTMgrClose", mgrClose_) &&
        Bind(library_, "WTMgrDefContext", mgrDefContext_) && Bind(library_, "WTMgrDefContextEx", mgrDefContextEx_);
    if (!all) {
        UnloadWintab();
        return false;
    }
    return true;
}

void WintabClient::ClearEntryPoints()
{
    open_ = nullptr;
    info_ = nullptr;
    get_ = nullptr;
    set_ = nullptr;
    packet_ = nullptr;
    close_ = nullptr;
    enable_ = nullptr;
    overlap_ = nullptr;
    save_ = nullptr;
    config_ = nullptr;
    restore_ = nullptr;
    extSet_ = nullptr;
    extGet_ = nullptr;
    queueSizeSet_ = nullptr;
    dataPeek_ = nullptr;
    packetsGet_ = nullptr;
    mgrOpen_ = nullptr;
    mgrClose_ = nullptr;
    mgrDefContext_ = nullptr;
    mgrDefContextEx_ = nullptr;
}

void WintabClient::UnloadWintab()
{
    if (library_ && !broken_)
        FreeLibrary(library_);
    library_ = nullptr;
    context_ = nullptr;
    ClearEntryPoints();
}

void WintabClient::MarkBroken()
{
    broken_ = true;
    context_ = nullptr;
    ClearEntryPoints();
}

void WintabClient::OpenWintabContext(HWND window)
{
    LogContextA context = {};
    UINT size = 0;
    if (info_) {
        DWORD code = 0;
        const WTInfoAFn info = info_;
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
    if (!open_ || size == 0)
        return;
    HCTX opened = nullptr;
    DWORD code = 0;
    const WTOpenAFn open = open_;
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
    if (!close_)
        return false;
    BOOL closed = FALSE;
    DWORD code = 0;
    const WTCloseFn close = close_;
    if (!guard_.Run([&] { closed = close(context); }, code)) {
        Log(FormatCode(L"WTClose Err=%ld", GetLastError()));
        return false;
    }
    return closed != FALSE;
}

bool WintabClient::ReadWintabPacket(HCTX context, UINT serial, WintabPenPacket& out)
{
    if (!packet_)
        return false;
    WintabPenPacket packet = {};
    BOOL read = FALSE;
    DWORD code = 0;
    const WTPacketFn readPacket = packet_;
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
