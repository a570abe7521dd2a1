#pragma once
// What the paint manager's source files share: the guard of nested message handling,
// control timers, and the message that delivers posted notifications.
#include "uikit/UIManager.h"

#include <algorithm>
#include <vector>

namespace uikit {

inline constexpr UINT kAsyncNotifyMessage = WM_APP + 0x0F1;

// Lists of notifiers and filters change while they are called: each is checked again.
template <class T>
bool ListContains(const std::vector<T*>& list, T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Keeps count of nested message and notification handling; controls removed meanwhile
// are deleted when the outermost handling of the thread ends (a handler running for one
// window may remove controls of another), and off-screen posted notifications are
// delivered when this manager's outermost handling ends.
struct CPaintManagerUI::DispatchGuard {
    explicit DispatchGuard(CPaintManagerUI* manager);
    ~DispatchGuard();
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

    // True while any manager of this thread handles a message or notification.
    static bool InProgress();
    // The manager holds removed controls to delete when the handling is over.
    static void NoteDeletes(CPaintManagerUI* manager);
    static void Forget(CPaintManagerUI* manager);

private:
    CPaintManagerUI* m_manager;
};

struct CPaintManagerUI::TimerInfo {
    CControlUI* control = nullptr;
    UINT userId = 0;
    UINT_PTR localId = 0;
};

}  // namespace uikit
