#pragma once
// GDI+ for the life of a program: started by the composition root at start-up, ended with
// the same token by Shutdown (or by the destructor, whichever comes first).
#include <windows.h>

class GdiplusGuard {
public:
    GdiplusGuard();
    ~GdiplusGuard();
    GdiplusGuard(const GdiplusGuard&) = delete;
    GdiplusGuard& operator=(const GdiplusGuard&) = delete;

    bool Started() const { return started_; }
    // Ends GDI+; later calls do nothing.
    void Shutdown();

private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};
