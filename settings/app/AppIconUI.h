#pragma once
// An icon control that owns its program icon: the icon is destroyed with the control or
// when another one takes its place, so lists rebuilt again and again keep no icons behind.
#include "settings/core/AppIcon.h"
#include "settings/ui/ZIConUI.h"

class AppIconUI : public ZIConUI {
public:
    explicit AppIconUI(AppIcon icon = AppIcon()) : ZIConUI(icon.Get()), icon_(std::move(icon)) {}

    // Shows the icon and destroys the one shown before.
    void SetAppIcon(AppIcon icon)
    {
        SetIcon(icon.Get());
        icon_ = std::move(icon);
    }

private:
    AppIcon icon_;
};
