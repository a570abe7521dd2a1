#pragma once
// The settings program as a WinTab client: "Wintab32.dll" is bound at run time (the
// program also starts where no WinTab library exists), one digitizing context is opened
// on the settings window so that its WT_PACKET messages (0x7FF0) arrive there, and the
// pressure test reads each packet's pressure from it.
//
// The composition root owns one WintabClient: LoadWintab at start-up, OpenWintabContext
// when a tablet becomes current, CloseWintabContext when none is, UnloadWintab at exit
// (also done by the destructor).
//
// Every call into the library runs under a FaultGuard. A library that faults in WTInfoA
// or WTOpenA counts as broken: the fault is logged ("WTInfo Exception:%ld",
// "WTOpen Exception:%ld"), every entry point is forgotten, and the program goes on as
// if no WinTab library existed. The broken library stays mapped (its unload code is never
// run). A fault in WTPacket or WTClose is logged ("WTPacket Err=%ld ", "WTClose Err=%ld"
// with the thread's last error) and that call fails.
//
// User-interface thread only.
#include "settings/core/DriverLink.h"
#include "settings/core/FaultGuard.h"
#include "settings/core/PageController.h"
#include "settings/core/WintabApi.h"

#include <windows.h>

#include <functional>
#include <string>

// The program's context's packets hold buttons, x, y and normal pressure (WintabPenPacket).
static_assert(sizeof(WintabPenPacket) == 16, "the program's packet is 16 bytes");

struct WintabClientEnv {
    // The library to bind (LoadLibrary's search rules apply).
    std::wstring library = L"Wintab32.dll";
    // Where failures are written; empty: the program's log (g_LogFile).
    std::function<void(const std::wstring&)> log;
};

class WintabClient : public IWintabContextOwner, public IWintabPacketReader {
public:
    // What the program's context asks for.
    static constexpr UINT kContextOptions = wintab_api::CXO_PEN | wintab_api::CXO_MESSAGES;
    static constexpr wintab_api::WTPKT kPacketData =
        wintab_api::PK_BUTTONS | wintab_api::PK_X | wintab_api::PK_Y | wintab_api::PK_NORMAL_PRESSURE;
    static constexpr wintab_api::WTPKT kPacketMode = wintab_api::PK_BUTTONS;

    explicit WintabClient(WintabClientEnv env = WintabClientEnv());
    ~WintabClient();
    WintabClient(const WintabClient&) = delete;
    WintabClient& operator=(const WintabClient&) = delete;

    // Loads the library and binds its twenty functions; false (nothing bound, the
    // library freed) when it is missing or lacks any of them.
    bool LoadWintab();
    // Frees the library (unless it faulted) and forgets every entry point and the context.
    void UnloadWintab();
    bool IsBound() const { return entry_.info != nullptr; }

    // Opens the program's context on `window`, closing an open one first. Opens nothing
    // when the default context cannot be read.
    void OpenWintabContext(HWND window) override;
    // Closes the open context; false when nothing was bound or WTClose failed. The
    // context is forgotten either way.
    bool CloseWintabContext() override;
    wintab_api::HCTX OpenContext() const { return context_; }

    // One packet of a context (WTPacket); false when it could not be read.
    bool ReadWintabPacket(wintab_api::HCTX context, UINT serial, WintabPenPacket& out);
    // The same for the main window's WT_PACKET (0x7FF0): context in lParam, serial in wParam.
    bool ReadPacket(LPARAM context, WPARAM serial, WintabPenPacket& out) override;

private:
    void Log(const std::wstring& text) const;
    // Forgets every entry point after a fault; the library is never freed.
    void MarkBroken();

    WintabClientEnv env_;
    FaultGuard guard_;
    HMODULE library_ = nullptr;
    bool broken_ = false;
    wintab_api::HCTX context_ = nullptr;

    // The library's entry points: all of them are bound, or none.
    struct EntryPoints {
        wintab_api::WTOpenAFn open = nullptr;
        wintab_api::WTInfoAFn info = nullptr;
        wintab_api::WTGetAFn get = nullptr;
        wintab_api::WTSetAFn set = nullptr;
        wintab_api::WTPacketFn packet = nullptr;
        wintab_api::WTCloseFn close = nullptr;
        wintab_api::WTEnableFn enable = nullptr;
        wintab_api::WTOverlapFn overlap = nullptr;
        wintab_api::WTSaveFn save = nullptr;
        wintab_api::WTConfigFn config = nullptr;
        wintab_api::WTRestoreFn restore = nullptr;
        wintab_api::WTExtSetFn extSet = nullptr;
        wintab_api::WTExtGetFn extGet = nullptr;
        wintab_api::WTQueueSizeSetFn queueSizeSet = nullptr;
        wintab_api::WTDataPeekFn dataPeek = nullptr;
        wintab_api::WTPacketsGetFn packetsGet = nullptr;
        wintab_api::WTMgrOpenFn mgrOpen = nullptr;
        wintab_api::WTMgrCloseFn mgrClose = nullptr;
        wintab_api::WTMgrDefContextFn mgrDefContext = nullptr;
        wintab_api::WTMgrDefContextExFn mgrDefContextEx = nullptr;
    };
    EntryPoints entry_;
};
