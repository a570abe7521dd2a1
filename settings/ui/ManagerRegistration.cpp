#include "settings/ui/ManagerRegistration.h"

using namespace uikit;

void ManagerRegistration::Follow(CPaintManagerUI* manager)
{
    if (!manager || manager == manager_)
        return;
    Leave();
    if (notifier_)
        manager->AddNotifier(notifier_);
    if (filter_)
        manager->AddMessageFilter(filter_);
    manager_ = manager;
}

void ManagerRegistration::Leave()
{
    if (!manager_)
        return;
    if (notifier_)
        manager_->RemoveNotifier(notifier_);
    if (filter_)
        manager_->RemoveMessageFilter(filter_);
    manager_ = nullptr;
}
