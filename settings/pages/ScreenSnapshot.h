#pragma once
// A still picture of one screen: the desktop's pixels at the screen's rectangle copied
// into a memory bitmap of the screen's size, owned with its device context.
#include <windows.h>

class ScreenSnapshot {
public:
    // Copies the desktop at `rect` (desktop coordinates).
    explicit ScreenSnapshot(const RECT& rect);
    ~ScreenSnapshot();
    ScreenSnapshot(const ScreenSnapshot&) = delete;
    ScreenSnapshot& operator=(const ScreenSnapshot&) = delete;

    // Stretches the picture into `dest` of `hdc` (half-tone).
    void Draw(HDC hdc, const RECT& dest) const;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
