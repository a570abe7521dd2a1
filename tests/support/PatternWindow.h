#pragma once
// A plain Win32 window for tests of the GUI harness itself: paints a fixed pattern (also for
// WM_PRINTCLIENT) and records the mouse and key messages it receives.
#include <windows.h>

#include <vector>

struct InputRecord {
    UINT msg;
    WPARAM wParam;
    POINT client;  // for mouse messages
};

class PatternWindow {
public:
    // A top-level popup at (x, y) of the given client size.
    PatternWindow(int x, int y, int width, int height, DWORD exStyle = 0);
    ~PatternWindow();
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

    HWND Window() const { return hwnd_; }
    const std::vector<InputRecord>& Input() const { return input_; }
    // The colour the pattern has at a client point: four quadrants red, green, blue, white.
    static COLORREF PatternAt(int x, int y, int width, int height);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc);

    HWND hwnd_ = nullptr;
    int width_, height_;
    std::vector<InputRecord> input_;
};
