#pragma once
// A control that hears the notifications and messages of the window it is placed in:
// registers with the manager it has now (leaving the one it had), and leaves it at the end.
// Either listener may be null (a control that only hears one of them).
#include "uikit/UIManager.h"

class ManagerRegistration {
public:
    ManagerRegistration(uikit::INotifyUI* notifier, uikit::IMessageFilterUI* filter)
        : notifier_(notifier), filter_(filter)
    {
    }
    ~ManagerRegistration() { Leave(); }
    ManagerRegistration(const ManagerRegistration&) = delete;
    ManagerRegistration& operator=(const ManagerRegistration&) = delete;

    void Follow(uikit::CPaintManagerUI* manager);
    void Leave();

private:
    uikit::INotifyUI* notifier_;
    uikit::IMessageFilterUI* filter_;
    uikit::CPaintManagerUI* manager_ = nullptr;
};
