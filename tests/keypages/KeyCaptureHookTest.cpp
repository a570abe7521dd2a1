// The editor's low-level keyboard hook with real keyboard input (SendInput): while it runs
// its handler decides which keys the windows see; once it is stopped, or its owner is
// gone, every key reaches the focused window again.
#include "settings/pages/KeyCapture.h"

#include "support/Input.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A focused top-level window that records the keys it receives.
class KeyTarget {
public:
    KeyTarget()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KeyCaptureHookTarget";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                nullptr, nullptr, wc.hInstance, this);
        SetForegroundWindow(hwnd_);
        SetFocus(hwnd_);
        PumpPending();
    }
    ~KeyTarget() { DestroyWindow(hwnd_); }

    HWND Window() const { return hwnd_; }
    std::vector<WPARAM> keys;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<KeyTarget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN))
            self->keys.push_back(wParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    HWND hwnd_ = nullptr;
};

// Swallows the keys it is told to and records every event it sees.
class Handler : public IKeyCaptureHandler {
public:
    explicit Handler(bool swallow) : swallow_(swallow) {}
    bool OnCaptureKeyEvent(UINT message, DWORD vk) override
    {
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
            seen.push_back(vk);
        return swallow_;
    }
    std::vector<DWORD> seen;

private:
    bool swallow_;
};

// Presses a key and pumps until the window got it or the time is up.
bool PressReaches(KeyTarget& target, WORD vk)
{
    const size_t before = target.keys.size();
    KeyPress(vk);
    return PumpUntil([&] { return target.keys.size() > before && target.keys.back() == vk; }, 2000);
}

}  // namespace

TEST(KeyCaptureHook, SwallowedKeysNeverReachTheWindowAndStoppingGivesThemBack)
{
    KeyTarget target;
    ASSERT_TRUE(PressReaches(target, 'Q')) << "keyboard input does not reach the test window";

    Handler handler(true);
    KeyCaptureHook hook;
    ASSERT_TRUE(hook.Start(handler));
    ASSERT_TRUE(hook.IsRunning());
    // A second start while running changes nothing.
    EXPECT_TRUE(hook.Start(handler));

    KeyPress('A');
    ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }, 2000)) << "the hook saw no key";
    // Let the rest of the input queue drain (a sentinel the hook passes on is not possible
    // while it swallows everything, so stop the hook and wait for the next key instead).
    hook.Stop();
    EXPECT_FALSE(hook.IsRunning());
    ASSERT_TRUE(PressReaches(target, 'B'));
    EXPECT_EQ(std::vector<DWORD>{'A'}, handler.seen);
    EXPECT_EQ(std::vector<WPARAM>({'Q', 'B'}), target.keys);
}

TEST(KeyCaptureHook, ThePassedOnKeysReachTheWindowWhileTheHookRuns)
{
    KeyTarget target;
    Handler handler(false);
    KeyCaptureHook hook;
    ASSERT_TRUE(hook.Start(handler));
    ASSERT_TRUE(PressReaches(target, 'C'));
    EXPECT_EQ(std::vector<DWORD>{'C'}, handler.seen);
}

TEST(KeyCaptureHook, TheOwnersEndRemovesTheHook)
{
    KeyTarget target;
    Handler handler(true);
    {
        auto hook = std::make_unique<KeyCaptureHook>();
        ASSERT_TRUE(hook->Start(handler));
        KeyPress('D');
        ASSERT_TRUE(PumpUntil([&] { return !handler.seen.empty(); }, 2000));
    }
    ASSERT_TRUE(PressReaches(target, 'E'));
    EXPECT_EQ(std::vector<DWORD>{'D'}, handler.seen);
}

TEST(KeyCaptureHook, OneCaptureAtATime)
{
    Handler first(false), second(false);
    KeyCaptureHook a, b;
    ASSERT_TRUE(a.Start(first));
    EXPECT_FALSE(b.Start(second));
    a.Stop();
    EXPECT_TRUE(b.Start(second));
}
