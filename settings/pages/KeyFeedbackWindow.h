#pragma once
// The base of the two small windows that answer a key used on the tablet (the
// key-function toast and the multi-function key window): a borderless, always-on-top
// tool window without task-bar button that never takes the focus, a dark column with a
// grey border, the fonts "微软雅黑" 12, 14 and 18 bold (indices 0, 1, 2), a place centred
// near the bottom of the primary monitor, and a countdown of one-second ticks after
// which it hides itself.
#include "settings/pages/KeyFeedbackPlacement.h"

#include "common/ZTimer.h"
#include "settings/ui/ZBaseDialog.h"

class KeyFeedbackWindow : public ZBaseDialog, public ITimer {
public:
    // `ticks`: the seconds the window stays up after each Show.
    KeyFeedbackWindow(int clientWidth, int clientHeight, int ticks);
    ~KeyFeedbackWindow() override;

    void OnTimer(UINT_PTR id, DWORD time) override;
    // The countdown's timer (0 when none runs); its ticks come to OnTimer.
    UINT_PTR CountdownTimerId() const { return m_timer.id; }
    int TicksCounted() const { return m_ticks; }

protected:
    void InitWindowMetrics() override;
    // The dark column every such window is made of.
    uikit::CVerticalLayoutUI* MakeRootColumn();
    // Makes the window topmost at `width` x `height`, centred on the primary monitor,
    // `aboveWorkBottom` above its work area's bottom, shown without activation, and
    // starts the countdown afresh.
    void ShowNearBottom(int width, int height, int aboveWorkBottom);
    // Width of a text in font 2.
    int BoldTextWidth(const std::wstring& text);
    // The primary monitor's width (0 when no monitor is known).
    static int PrimaryMonitorWidth();
    void StopCountdown();

private:
    int m_clientWidth;
    int m_clientHeight;
    int m_tickLimit;
    int m_ticks = 0;
    ZTimer m_timer{this};
};
