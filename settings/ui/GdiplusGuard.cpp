#include "settings/ui/GdiplusGuard.h"

#include <objidl.h>
#include <gdiplus.h>

GdiplusGuard::GdiplusGuard()
{
    Gdiplus::GdiplusStartupInput input;  // version 1
    started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
}

GdiplusGuard::~GdiplusGuard()
{
    Shutdown();
}

void GdiplusGuard::Shutdown()
{
    if (!started_)
        return;
    started_ = false;
    Gdiplus::GdiplusShutdown(token_);
    token_ = 0;
}
