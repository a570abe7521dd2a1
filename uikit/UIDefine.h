#pragma once
// Basic types of the window kit: events, notifications, the notifier and message-filter
// interfaces, control states and search flags, and the event sources through which
// owners listen to one control.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace uikit {

class CControlUI;
class CPaintManagerUI;

// Events that the paint manager delivers to one control (CControlUI::Event). The numbers
// are stable: owners that listen to a control's events compare them (9 = pointer moved,
// 14 = button released).
enum class UiEvent : int {
    First = 1,
    KeyBegin,
    KeyDown,
    KeyUp,
    Char,
    SysKey,
    KeyEnd,
    MouseBegin,
    MouseMove,    // 9
    MouseLeave,   // 10
    MouseEnter,   // 11
    MouseHover,   // 12
    ButtonDown,   // 13
    ButtonUp,     // 14
    RButtonDown,  // 15
    DblClick,     // 16
    ContextMenu,
    ScrollWheel,
    MouseEnd,
    KillFocus,
    SetFocus,
    WindowSize,
    SetCursor,
    Timer,
    Notify,
    Command,
    Last,
};
static_assert(static_cast<int>(UiEvent::MouseMove) == 9, "event numbers are part of the interface");
static_assert(static_cast<int>(UiEvent::ButtonUp) == 14, "event numbers are part of the interface");

inline bool IsMouseEvent(UiEvent type)
{
    return type > UiEvent::MouseBegin && type < UiEvent::MouseEnd;
}
inline bool IsKeyEvent(UiEvent type)
{
    return type > UiEvent::KeyBegin && type < UiEvent::KeyEnd;
}

struct TEventUI {
    UiEvent Type = UiEvent::First;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse{0, 0};  // client coordinates of the paint window
    wchar_t chKey = 0;    // virtual key (key events) or character (Char)
    WORD wKeyState = 0;   // MK_* flags of mouse events
    WPARAM wParam = 0;    // Timer: the control's timer id; ScrollWheel: SB_LINEUP/SB_LINEDOWN
    LPARAM lParam = 0;
};

// Notification types sent to the notifiers of a paint manager (TNotifyUI::sType).
namespace notify {
inline constexpr const wchar_t* kWindowInit = L"windowinit";
inline constexpr const wchar_t* kClick = L"click";
inline constexpr const wchar_t* kDbClick = L"dbclick";
inline constexpr const wchar_t* kSelectChanged = L"selectchanged";
inline constexpr const wchar_t* kItemSelect = L"itemselect";
inline constexpr const wchar_t* kItemClick = L"itemclick";
inline constexpr const wchar_t* kSetFocus = L"setfocus";
inline constexpr const wchar_t* kKillFocus = L"killfocus";
inline constexpr const wchar_t* kTimer = L"timer";
inline constexpr const wchar_t* kTextChanged = L"textchanged";
inline constexpr const wchar_t* kReturn = L"return";
inline constexpr const wchar_t* kDropDown = L"dropdown";
inline constexpr const wchar_t* kValueChanged = L"valuechanged";
inline constexpr const wchar_t* kTabSelect = L"tabselect";
inline constexpr const wchar_t* kMenu = L"menu";
inline constexpr const wchar_t* kScroll = L"scroll";
}  // namespace notify

struct TNotifyUI {
    std::wstring sType;
    std::wstring sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse{0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Receives the notifications of a paint manager (AddNotifier).
class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Sees every window message of a paint manager before the kit handles it
// (AddMessageFilter). Setting bHandled ends the handling with the returned result.
class IMessageFilterUI {
public:
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

// Creates controls of classes the kit does not know, by class name. Windows of this kit
// are built in code, so the default answer is none.
class IDialogBuilderCallback {
public:
    virtual CControlUI* CreateControl(const wchar_t* pstrClass) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

// Button and option states (CButtonUI::GetButtonState). A bit set.
enum class UiState : unsigned {
    None = 0,
    Focused = 0x01,
    Selected = 0x02,
    Disabled = 0x04,
    Hot = 0x08,
    Pushed = 0x10,
    ReadOnly = 0x20,
    Captured = 0x40,
};
constexpr UiState operator|(UiState a, UiState b)
{
    return static_cast<UiState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr UiState operator&(UiState a, UiState b)
{
    return static_cast<UiState>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr UiState operator~(UiState a)
{
    return static_cast<UiState>(~static_cast<unsigned>(a));
}
inline UiState& operator|=(UiState& a, UiState b)
{
    return a = a | b;
}
inline UiState& operator&=(UiState& a, UiState b)
{
    return a = a & b;
}
// True when any state of `mask` is set in `state`.
constexpr bool HasState(UiState state, UiState mask)
{
    return (state & mask) != UiState::None;
}

// Flags of CControlUI::FindControl (a bit set).
namespace find {
inline constexpr UINT kAll = 0x00000000;
inline constexpr UINT kVisible = 0x00000001;
inline constexpr UINT kEnabled = 0x00000002;
inline constexpr UINT kHitTest = 0x00000004;  // skips controls that ignore the mouse
inline constexpr UINT kUpdateTest = 0x00000008;
inline constexpr UINT kTopFirst = 0x00000010;  // the last child (painted on top) first
inline constexpr UINT kMeFirst = 0x80000000;   // the container itself before its children
}  // namespace find

// Control flags (CControlUI::GetControlFlags).
namespace ctlflag {
inline constexpr UINT kTabStop = 0x00000001;
inline constexpr UINT kSetCursor = 0x00000002;
inline constexpr UINT kWantReturn = 0x00000004;
}  // namespace ctlflag

// A list of handlers for one kind of event of one control. A handler returns false to
// stop the control's own handling of the event. Handlers may add or remove handlers
// (also themselves) while they run.
template <class Arg>
class CEventSource {
public:
    using Handler = std::function<bool(Arg&)>;

    // Adds a handler and returns its token (for Remove).
    int Add(Handler handler)
    {
        m_handlers.emplace_back(++m_lastToken, std::move(handler));
        return m_lastToken;
    }
    CEventSource& operator+=(Handler handler)
    {
        Add(std::move(handler));
        return *this;
    }
    void Remove(int token)
    {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
            if (it->first == token) {
                m_handlers.erase(it);
                return;
            }
        }
    }
    void Clear() { m_handlers.clear(); }
    bool IsEmpty() const { return m_handlers.empty(); }
    explicit operator bool() const { return !m_handlers.empty(); }

    // Runs every handler in order; false as soon as one returns false.
    bool operator()(Arg& arg) const
    {
        if (m_handlers.empty())
            return true;
        const auto snapshot = m_handlers;
        for (const auto& entry : snapshot) {
            if (!IsRegistered(entry.first))
                continue;
            if (!entry.second(arg))
                return false;
        }
        return true;
    }

private:
    bool IsRegistered(int token) const
    {
        for (const auto& entry : m_handlers)
            if (entry.first == token)
                return true;
        return false;
    }
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_lastToken = 0;
};

// Fills a RECT (a convenience for building windows in code).
inline RECT MakeRect(int left, int top, int right, int bottom)
{
    RECT rc{left, top, right, bottom};
    return rc;
}
inline SIZE MakeSize(int cx, int cy)
{
    SIZE sz{cx, cy};
    return sz;
}

}  // namespace uikit
