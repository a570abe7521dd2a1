#pragma once
// Command bus: named commands with a JSON argument, posted from any thread and
// delivered on the user-interface thread to every registered ICmdMsgHandler.
//
// The program's main window calls SetCmdMsgPump(hwnd, message) once when it is
// created, and its window procedure answers that message with
//     return DispatchCmdMsg(wParam);
// Commands posted before the pump is set are dropped.
//
// The commands wait in the bus's store; one bus message at a time is on its way to the
// pump window and delivers every command waiting when it arrives. So however many
// commands are posted, the bus never has more than one message in the thread's queue
// (whose room is limited: a full queue refuses every further post to the thread).
#include <windows.h>

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Receiver of the bus. Constructing one registers it, destroying it unregisters it.
// Handlers are called one after another in the order of their addresses; a handler
// removed during a delivery (itself included) is not called after its removal.
class ICmdMsgHandler {
public:
    ICmdMsgHandler();
    ICmdMsgHandler(const ICmdMsgHandler& other);  // the copy registers itself too
    ICmdMsgHandler& operator=(const ICmdMsgHandler&) { return *this; }
    virtual ~ICmdMsgHandler();
    // Runs on the user-interface thread. `param` points to the command's argument,
    // shared by every handler of this delivery.
    virtual void OnCmdMsg(std::wstring name, Json::Value* param) = 0;
};

// One stored command.
struct CmdMsg {
    std::wstring name;
    Json::Value param;
};

// Process-wide store of posted commands waiting for delivery, keyed by a running id
// (starts at 0, first id is 1, never reset, never reused).
class CmdMsgStore {
public:
    // Stores a copy under a new id and returns the id.
    static uint32_t Put(const CmdMsg& message);
    // Copies the entry out and removes it; false when the id is not stored.
    static bool Take(uint32_t id, CmdMsg& out);
    // Removes every entry; the counter keeps its value. Run once at program exit.
    static void Clear();
    // The last id handed out (0 before the first Put).
    static uint32_t LastId();
    // Number of stored entries.
    static size_t Count();
};

// Sets the pump window and its message number; only the first call has effect.
void SetCmdMsgPump(HWND window, UINT message);
// The pump window (null until SetCmdMsgPump) and its message number (0 until then).
HWND CmdMsgPumpWindow();
UINT CmdMsgPumpMessage();

// Callable from any thread; never waits. Dropped when no pump window is set. Stores the
// command and posts the bus message unless one is on its way already. A post refused
// while the window exists (its queue is full) is logged, once until a post succeeds
// again: the command waits, and the next command posts again; when the window is gone,
// whatever waits is dropped. Returns the id the command is stored under until its
// delivery (0 when it was dropped); taking it out of CmdMsgStore before then cancels
// the delivery.
uint32_t PostCmdMsg(const std::wstring& name, const Json::Value& param = Json::Value(0));
// Called by the pump window's procedure for the bus message (its wParam is not needed);
// delivers every command waiting, in the order they were posted; returns 0. Commands
// posted during the delivery come with the next bus message.
LRESULT DispatchCmdMsg(WPARAM wParam);
// Trims the name; an empty name reaches nobody. Otherwise calls every handler.
void BroadcastCmdMsg(const std::wstring& name, Json::Value* param);

// Done by the ICmdMsgHandler constructor and destructor.
void RegisterCmdMsgHandler(ICmdMsgHandler* handler);
void UnregisterCmdMsgHandler(ICmdMsgHandler* handler);
