// The paint manager's services: fonts by index, control timers, notifiers and message
// filters, option groups.
#include "uikit/UIManager.h"

#include "uikit/ManagerInternals.h"
#include "uikit/UIControl.h"

#include <algorithm>

namespace uikit {
namespace {

constexpr UINT_PTR kTimerIdBase = 0x7F000000;

TFontInfo MakeFont(const std::wstring& name, int size, bool bold, bool underline, bool italic)
{
    LOGFONTW lf{};
    lf.lfHeight = -std::abs(size);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
    TFontInfo info;
    info.hFont = CreateFontIndirectW(&lf);
    info.sFontName = name;
    info.iSize = size;
    info.bBold = bold;
    info.bUnderline = underline;
    info.bItalic = italic;
    return info;
}

}  // namespace

// ---- fonts -----------------------------------------------------------------------------------------
int CPaintManagerUI::AddFont(const std::wstring& fontName, int size, bool bold, bool underline, bool italic)
{
    m_fonts.push_back(MakeFont(fontName, size, bold, underline, italic));
    return static_cast<int>(m_fonts.size()) - 1;
}

void CPaintManagerUI::RemoveAllFonts()
{
    for (TFontInfo& info : m_fonts)
        if (info.hFont)
            DeleteObject(info.hFont);
    m_fonts.clear();
}

TFontInfo* CPaintManagerUI::EnsureFont(TFontInfo& info)
{
    if (info.hFont && info.tm.tmHeight == 0 && m_hDcPaint) {
        HGDIOBJ old = SelectObject(m_hDcPaint, info.hFont);
        GetTextMetricsW(m_hDcPaint, &info.tm);
        SelectObject(m_hDcPaint, old);
    }
    return &info;
}

const TFontInfo* CPaintManagerUI::GetDefaultFontInfo()
{
    if (!m_defaultFont.hFont) {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof(ncm);
        std::wstring face = L"Tahoma";
        int size = 12;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
            face = ncm.lfMessageFont.lfFaceName;
            if (ncm.lfMessageFont.lfHeight != 0)
                size = std::abs(ncm.lfMessageFont.lfHeight);
        }
        m_defaultFont = MakeFont(face, size, false, false, false);
    }
    return EnsureFont(m_defaultFont);
}

void CPaintManagerUI::SetDefaultFont(const std::wstring& fontName, int size, bool bold, bool underline, bool italic)
{
    if (m_defaultFont.hFont)
        DeleteObject(m_defaultFont.hFont);
    m_defaultFont = MakeFont(fontName, size, bold, underline, italic);
}

HFONT CPaintManagerUI::GetFont(int index)
{
    return GetFontInfo(index)->hFont;
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int index)
{
    if (index >= 0 && index < static_cast<int>(m_fonts.size()) && m_fonts[static_cast<size_t>(index)].hFont)
        return EnsureFont(m_fonts[static_cast<size_t>(index)]);
    return GetDefaultFontInfo();
}

// ---- timers ------------------------------------------------------------------------------------------------
bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapse)
{
    if (!control || !m_hWndPaint)
        return false;
    for (auto& timer : m_timers) {
        if (timer->control == control && timer->userId == timerId)
            return ::SetTimer(m_hWndPaint, timer->localId, elapse, nullptr) != 0;
    }
    auto timer = std::make_unique<TimerInfo>();
    timer->control = control;
    timer->userId = timerId;
    timer->localId = kTimerIdBase + (++m_nextTimerId & 0x00FFFFFF);
    if (!::SetTimer(m_hWndPaint, timer->localId, elapse, nullptr))
        return false;
    m_timers.push_back(std::move(timer));
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if ((*it)->control == control && (*it)->userId == timerId) {
            if (m_hWndPaint)
                ::KillTimer(m_hWndPaint, (*it)->localId);
            m_timers.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control)
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if ((*it)->control == control) {
            if (m_hWndPaint)
                ::KillTimer(m_hWndPaint, (*it)->localId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers()
{
    if (m_hWndPaint)
        for (auto& timer : m_timers)
            ::KillTimer(m_hWndPaint, timer->localId);
    m_timers.clear();
}

// ---- notifiers and filters -----------------------------------------------------------------------------------
namespace {
template <class T>
bool AddUnique(std::vector<T*>& list, T* item)
{
    if (!item)
        return false;
    if (std::find(list.begin(), list.end(), item) != list.end())
        return true;
    list.push_back(item);
    return true;
}
template <class T>
bool RemoveItem(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
}  // namespace

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier)
{
    return AddUnique(m_notifiers, notifier);
}
bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier)
{
    return RemoveItem(m_notifiers, notifier);
}
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter)
{
    return AddUnique(m_preFilters, filter);
}
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter)
{
    return RemoveItem(m_preFilters, filter);
}
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter)
{
    return AddUnique(m_filters, filter);
}
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter)
{
    return RemoveItem(m_filters, filter);
}

void CPaintManagerUI::SendNotify(CControlUI* control, const std::wstring& type, WPARAM wParam, LPARAM lParam,
                                 bool async)
{
    TNotifyUI msg;
    msg.pSender = control;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async)
{
    msg.ptMouse = m_ptLastMousePos;
    msg.dwTimestamp = GetTickCount();
    if (async) {
        m_asyncNotify.push_back(msg);
        if (m_hWndPaint)
            ::PostMessageW(m_hWndPaint, kAsyncNotifyMessage, 0, 0);
        else if (m_dispatchDepth == 0)
            FlushAsyncNotify();  // off screen: delivered once the current handling ends
        return;
    }
    DispatchGuard depth(this);
    if (msg.pSender) {
        if (!msg.pSender->OnNotify(msg))
            return;
    }
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers)
        if (ListContains(m_notifiers, notifier))
            notifier->Notify(msg);
}

void CPaintManagerUI::FlushAsyncNotify()
{
    while (!m_asyncNotify.empty()) {
        TNotifyUI msg = m_asyncNotify.front();
        m_asyncNotify.erase(m_asyncNotify.begin());
        SendNotify(msg, false);
    }
}

// ---- option groups --------------------------------------------------------------------------------------------------
bool CPaintManagerUI::AddOptionGroup(const std::wstring& groupName, CControlUI* control)
{
    if (groupName.empty() || !control)
        return false;
    auto& members = m_optionGroups[groupName];
    if (std::find(members.begin(), members.end(), control) == members.end())
        members.push_back(control);
    return true;
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const std::wstring& groupName) const
{
    auto it = m_optionGroups.find(groupName);
    return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::wstring& groupName, CControlUI* control)
{
    auto it = m_optionGroups.find(groupName);
    if (it == m_optionGroups.end())
        return;
    auto& members = it->second;
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
    if (members.empty())
        m_optionGroups.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups()
{
    m_optionGroups.clear();
}

}  // namespace uikit
