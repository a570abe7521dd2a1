#include "uikit/UIManager.h"

#include "uikit/Dispatch.h"
#include "uikit/NativeEdit.h"
#include "uikit/ResourceStore.h"
#include "uikit/UIControl.h"
#include "uikit/UIRender.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace uikit {
namespace {

constexpr UINT kAsyncNotifyMessage = WM_APP + 0x0F1;
constexpr UINT_PTR kTimerIdBase = 0x7F000000;

bool IsInSubtree(CControlUI* candidate, CControlUI* root) {
    for (CControlUI* c = candidate; c; c = c->GetParent())
        if (c == root) return true;
    return false;
}

CControlUI* FindByName(CControlUI* control, void* data) {
    return control->GetName() == *static_cast<const std::wstring*>(data) ? control : nullptr;
}

CControlUI* FindByPoint(CControlUI* control, void*) { return control; }

struct ClassSearch {
    const std::wstring* className;
    std::vector<CControlUI*>* found;
};

CControlUI* CollectByClass(CControlUI* control, void* data) {
    auto* search = static_cast<ClassSearch*>(data);
    if (_wcsicmp(control->GetClass(), search->className->c_str()) == 0) search->found->push_back(control);
    return nullptr;
}

HFONT CreateFontFrom(const std::wstring& name, int size, bool bold, bool underline, bool italic) {
    LOGFONTW lf{};
    lf.lfHeight = -std::abs(size);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

}  // namespace

// Keeps count of nested message and notification handling; controls removed meanwhile
// are deleted, and off-screen posted notifications delivered, when the outermost ends.
struct CPaintManagerUI::DispatchGuard {
    explicit DispatchGuard(CPaintManagerUI* manager) : m_manager(manager) { ++m_manager->m_dispatchDepth; }
    ~DispatchGuard() {
        if (--m_manager->m_dispatchDepth != 0) return;
        m_manager->FlushDelayedDeletes();
        if (!m_manager->m_hWndPaint && !m_manager->m_asyncNotify.empty()) m_manager->FlushAsyncNotify();
    }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    CPaintManagerUI* m_manager;
};

struct CPaintManagerUI::TimerInfo {
    CControlUI* control = nullptr;
    UINT userId = 0;
    UINT_PTR localId = 0;
};

// ---- life -------------------------------------------------------------------------------------
CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
    m_bTearingDown = true;
    RemoveAllTimers();
    if (m_hwndTooltip && IsWindow(m_hwndTooltip)) DestroyWindow(m_hwndTooltip);
    m_hwndTooltip = nullptr;
    FlushDelayedDeletes();
    delete m_pRoot;
    m_pRoot = nullptr;
    FlushDelayedDeletes();
    RemoveAllFonts();
    if (m_defaultFont.hFont) DeleteObject(m_defaultFont.hFont);
    ReleaseBackBuffer();
    if (m_hDcPaint) DeleteDC(m_hDcPaint);
}

void CPaintManagerUI::Init(HWND hWnd, const wchar_t* name) {
    m_hWndPaint = hWnd;
    m_offscreen = false;
    m_name = name ? name : L"";
    if (!m_hDcPaint) m_hDcPaint = CreateCompatibleDC(nullptr);
    m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
    m_bMouseTracking = m_bMouseCapture = false;
    m_bUpdateNeeded = true;
}

void CPaintManagerUI::InitOffscreen(int cx, int cy) {
    m_hWndPaint = nullptr;
    m_offscreen = true;
    m_szOffscreen = MakeSize(std::max(0, cx), std::max(0, cy));
    if (!m_hDcPaint) m_hDcPaint = CreateCompatibleDC(nullptr);
    m_bUpdateNeeded = true;
}

bool CPaintManagerUI::IsInitialized() const { return IsLive(); }

bool CPaintManagerUI::IsLive() const { return m_hWndPaint != nullptr || m_offscreen; }

SIZE CPaintManagerUI::GetClientSize() const {
    if (m_hWndPaint) {
        RECT rc{0, 0, 0, 0};
        GetClientRect(m_hWndPaint, &rc);
        return MakeSize(rc.right - rc.left, rc.bottom - rc.top);
    }
    return m_szOffscreen;
}

void CPaintManagerUI::SetOffscreenSize(int cx, int cy) {
    m_szOffscreen = MakeSize(std::max(0, cx), std::max(0, cy));
    NeedUpdate();
    Invalidate();
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInitWindowSize = MakeSize(cx, cy);
    if (m_hWndPaint)
        SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    else if (m_offscreen)
        SetOffscreenSize(cx, cy);
}

// ---- process-wide settings ----------------------------------------------------------------------
ResourceStore& CPaintManagerUI::Resources() {
    static ResourceStore store;
    return store;
}

HINSTANCE CPaintManagerUI::GetInstance() { return Resources().GetInstance(); }
void CPaintManagerUI::SetInstance(HINSTANCE hInst) { Resources().SetInstance(hInst); }

std::wstring CPaintManagerUI::GetInstancePath() {
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(GetInstance(), module, MAX_PATH);
    std::wstring path = module;
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

const std::wstring& CPaintManagerUI::GetResourcePath() { return Resources().GetResourcePath(); }
void CPaintManagerUI::SetResourcePath(const std::wstring& path) { Resources().SetResourcePath(path); }
void CPaintManagerUI::SetResourceZip(const void* data, size_t length) { Resources().SetArchive(data, length); }
bool CPaintManagerUI::HasResourceZip() { return Resources().HasArchive(); }

bool CPaintManagerUI::LoadResourceBytes(const std::wstring& name, std::vector<BYTE>& out) {
    return Resources().ReadBytes(name, out);
}

void CPaintManagerUI::Term() { Resources().Clear(); }

size_t CPaintManagerUI::GetImageDecodeCount() { return Resources().GetDecodeCount(); }

// ---- fonts -----------------------------------------------------------------------------------------
int CPaintManagerUI::AddFont(const std::wstring& fontName, int size, bool bold, bool underline, bool italic) {
    TFontInfo info;
    info.hFont = CreateFontFrom(fontName, size, bold, underline, italic);
    info.sFontName = fontName;
    info.iSize = size;
    info.bBold = bold;
    info.bUnderline = underline;
    info.bItalic = italic;
    m_fonts.push_back(info);
    return static_cast<int>(m_fonts.size()) - 1;
}

void CPaintManagerUI::RemoveAllFonts() {
    for (TFontInfo& info : m_fonts)
        if (info.hFont) DeleteObject(info.hFont);
    m_fonts.clear();
}

TFontInfo* CPaintManagerUI::EnsureFont(TFontInfo& info) {
    if (info.hFont && info.tm.tmHeight == 0 && m_hDcPaint) {
        HGDIOBJ old = SelectObject(m_hDcPaint, info.hFont);
        GetTextMetricsW(m_hDcPaint, &info.tm);
        SelectObject(m_hDcPaint, old);
    }
    return &info;
}

const TFontInfo* CPaintManagerUI::GetDefaultFontInfo() {
    if (!m_defaultFont.hFont) {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof(ncm);
        std::wstring face = L"Tahoma";
        int size = 12;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
            face = ncm.lfMessageFont.lfFaceName;
            if (ncm.lfMessageFont.lfHeight != 0) size = std::abs(ncm.lfMessageFont.lfHeight);
        }
        m_defaultFont.hFont = CreateFontFrom(face, size, false, false, false);
        m_defaultFont.sFontName = face;
        m_defaultFont.iSize = size;
    }
    return EnsureFont(m_defaultFont);
}

void CPaintManagerUI::SetDefaultFont(const std::wstring& fontName, int size, bool bold, bool underline, bool italic) {
    if (m_defaultFont.hFont) DeleteObject(m_defaultFont.hFont);
    m_defaultFont = TFontInfo();
    m_defaultFont.hFont = CreateFontFrom(fontName, size, bold, underline, italic);
    m_defaultFont.sFontName = fontName;
    m_defaultFont.iSize = size;
    m_defaultFont.bBold = bold;
    m_defaultFont.bUnderline = underline;
    m_defaultFont.bItalic = italic;
}

HFONT CPaintManagerUI::GetFont(int index) { return GetFontInfo(index)->hFont; }

const TFontInfo* CPaintManagerUI::GetFontInfo(int index) {
    if (index >= 0 && index < static_cast<int>(m_fonts.size()) && m_fonts[static_cast<size_t>(index)].hFont)
        return EnsureFont(m_fonts[static_cast<size_t>(index)]);
    return GetDefaultFontInfo();
}

// ---- the control tree ----------------------------------------------------------------------------
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root) return false;
    HideTooltip();
    if (m_pRoot && m_pRoot != root) {
        CControlUI* old = m_pRoot;
        m_pRoot = nullptr;
        delete old;
    }
    m_pEventHover = m_pEventClick = m_pEventKey = m_pFocus = nullptr;
    m_pRoot = root;
    m_bFirstLayout = true;
    m_bUpdateNeeded = true;
    InitControls(root, nullptr);
    Invalidate();
    return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control) return false;
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (!control) return;
    if (IsInSubtree(m_pEventHover, control)) m_pEventHover = nullptr;
    if (IsInSubtree(m_pEventClick, control)) m_pEventClick = nullptr;
    if (IsInSubtree(m_pEventKey, control)) m_pEventKey = nullptr;
    if (IsInSubtree(m_pFocus, control)) m_pFocus = nullptr;
    if (IsInSubtree(m_pTooltipControl, control)) HideTooltip();
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (IsInSubtree((*it)->control, control)) {
            if (m_hWndPaint) ::KillTimer(m_hWndPaint, (*it)->localId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& group : m_optionGroups) {
        auto& members = group.second;
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    }
    m_asyncNotify.erase(std::remove_if(m_asyncNotify.begin(), m_asyncNotify.end(),
                                       [control](const TNotifyUI& msg) { return IsInSubtree(msg.pSender, control); }),
                        m_asyncNotify.end());
}

void CPaintManagerUI::DelayedDelete(CControlUI* control) {
    if (!control) return;
    if (m_dispatchDepth > 0 && !m_bTearingDown) {
        // Out of the tree at once; deleted when the message being handled is done.
        control->SetManager(this, nullptr, false);
        m_delayedDeletes.push_back(control);
        return;
    }
    delete control;
}

void CPaintManagerUI::FlushDelayedDeletes() {
    while (!m_delayedDeletes.empty()) {
        std::vector<CControlUI*> pending;
        pending.swap(m_delayedDeletes);
        for (CControlUI* control : pending) delete control;
    }
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const {
    if (!m_pRoot) return nullptr;
    return m_pRoot->FindControl(FindByName, const_cast<std::wstring*>(&name), find::kAll);
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (!m_pRoot) return nullptr;
    return m_pRoot->FindControl(FindByPoint, &pt, find::kVisible | find::kHitTest | find::kTopFirst);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const std::wstring& name) const {
    if (!parent) parent = m_pRoot;
    if (!parent) return nullptr;
    return parent->FindControl(FindByName, const_cast<std::wstring*>(&name), find::kAll);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
    if (!parent) parent = m_pRoot;
    if (!parent) return nullptr;
    return parent->FindControl(FindByPoint, &pt, find::kVisible | find::kHitTest | find::kTopFirst);
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent,
                                                                  const std::wstring& className) const {
    std::vector<CControlUI*> found;
    if (!parent) parent = m_pRoot;
    if (!parent) return found;
    ClassSearch search{&className, &found};
    parent->FindControl(CollectByClass, &search, find::kAll);
    return found;
}

// ---- layout and painting ---------------------------------------------------------------------------
void CPaintManagerUI::NeedUpdate() { m_bUpdateNeeded = true; }

void CPaintManagerUI::UpdateLayout() {
    if (m_bUpdateNeeded && m_pRoot) DoLayout();
}

void CPaintManagerUI::DoLayout() {
    m_bUpdateNeeded = false;
    const SIZE client = GetClientSize();
    const RECT rc{0, 0, client.cx, client.cy};
    {
        DispatchGuard depth(this);
        m_pRoot->SetPos(rc, false);
    }
    // A new layout can move anything: the whole client area is painted again.
    AddInvalid(rc);
    if (m_bFirstLayout) {
        m_bFirstLayout = false;
        SendNotify(m_pRoot, notify::kWindowInit);
    }
}

void CPaintManagerUI::AddInvalid(const RECT& rcItem) {
    RECT rc = rcItem;
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (m_hWndPaint) InvalidateRect(m_hWndPaint, &rc, FALSE);
    if (m_rcInvalid.right <= m_rcInvalid.left || m_rcInvalid.bottom <= m_rcInvalid.top)
        m_rcInvalid = rc;
    else
        UnionRect(&m_rcInvalid, &m_rcInvalid, &rc);
}

void CPaintManagerUI::Invalidate(const RECT& rcItem) { AddInvalid(rcItem); }

void CPaintManagerUI::Invalidate() {
    const SIZE client = GetClientSize();
    AddInvalid(MakeRect(0, 0, client.cx, client.cy));
}

void CPaintManagerUI::Render(HDC hdc, const RECT& rcPaint) {
    if (!hdc) return;
    UpdateLayout();
    RECT rc = rcPaint;
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    DispatchGuard depth(this);
    CRenderClip clip(hdc, rc);
    CRenderEngine::DrawColor(hdc, rc, 0xFFFFFFFF);
    if (m_pRoot) m_pRoot->DoPaint(hdc, rc);
    const SIZE client = GetClientSize();
    if (rc.left <= 0 && rc.top <= 0 && rc.right >= client.cx && rc.bottom >= client.cy) m_rcInvalid = RECT{0, 0, 0, 0};
}

RECT CPaintManagerUI::RenderInvalid(HDC hdc) {
    UpdateLayout();
    const SIZE client = GetClientSize();
    const RECT clientRc{0, 0, client.cx, client.cy};
    RECT rc;
    if (!IntersectRect(&rc, &m_rcInvalid, &clientRc)) {
        m_rcInvalid = RECT{0, 0, 0, 0};
        return RECT{0, 0, 0, 0};
    }
    m_rcInvalid = RECT{0, 0, 0, 0};
    Render(hdc, rc);
    return rc;
}

void CPaintManagerUI::EnsureBackBuffer(int cx, int cy) {
    if (m_hDcBack && m_szBack.cx == cx && m_szBack.cy == cy) return;
    ReleaseBackBuffer();
    if (cx <= 0 || cy <= 0) return;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_hbmpBack = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_hbmpBack) return;
    m_hDcBack = CreateCompatibleDC(nullptr);
    m_hbmpBackOld = SelectObject(m_hDcBack, m_hbmpBack);
    m_szBack = MakeSize(cx, cy);
}

void CPaintManagerUI::ReleaseBackBuffer() {
    if (m_hDcBack) {
        SelectObject(m_hDcBack, m_hbmpBackOld);
        DeleteDC(m_hDcBack);
    }
    if (m_hbmpBack) DeleteObject(m_hbmpBack);
    m_hDcBack = nullptr;
    m_hbmpBack = nullptr;
    m_hbmpBackOld = nullptr;
    m_szBack = MakeSize(0, 0);
}

void CPaintManagerUI::PaintWindow() {
    if (m_pRoot && m_bUpdateNeeded) DoLayout();
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWndPaint, &ps);
    if (!hdc) return;
    const RECT rcPaint = ps.rcPaint;
    if (rcPaint.right > rcPaint.left && rcPaint.bottom > rcPaint.top) {
        const SIZE client = GetClientSize();
        EnsureBackBuffer(client.cx, client.cy);
        if (m_hDcBack) {
            Render(m_hDcBack, rcPaint);
            BitBlt(hdc, rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top,
                   m_hDcBack, rcPaint.left, rcPaint.top, SRCCOPY);
        } else {
            Render(hdc, rcPaint);
        }
    }
    m_rcInvalid = RECT{0, 0, 0, 0};
    EndPaint(m_hWndPaint, &ps);
}

// ---- focus and capture -------------------------------------------------------------------------------
void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == m_pFocus) return;
    if (control && (control->GetManager() != this || !control->IsVisible() || !control->IsEnabled())) return;
    if (m_hWndPaint) {
        // A native child window of ours (an edit) gives the keys back to the window.
        HWND focus = ::GetFocus();
        if (focus && focus != m_hWndPaint && IsChild(m_hWndPaint, focus)) ::SetFocus(m_hWndPaint);
    }
    DispatchGuard depth(this);
    CControlUI* old = m_pFocus;
    m_pFocus = nullptr;
    if (old) {
        FireEvent(old, UiEvent::KillFocus, m_ptLastMousePos);
        if (m_pFocus == nullptr && old->GetManager() == this) SendNotify(old, notify::kKillFocus);
    }
    if (control && control->GetManager() == this && m_pFocus == nullptr) {
        m_pFocus = control;
        FireEvent(control, UiEvent::SetFocus, m_ptLastMousePos);
        if (m_pFocus == control) SendNotify(control, notify::kSetFocus);
    }
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* control) { SetFocus(control); }

void CPaintManagerUI::SetCapture() {
    if (m_hWndPaint) ::SetCapture(m_hWndPaint);
    m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
    if (!m_bMouseCapture) return;
    m_bMouseCapture = false;
    if (m_hWndPaint && ::GetCapture() == m_hWndPaint) ::ReleaseCapture();
}

// ---- timers ------------------------------------------------------------------------------------------------
bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapse) {
    if (!control || !m_hWndPaint) return false;
    for (auto& timer : m_timers) {
        if (timer->control == control && timer->userId == timerId)
            return ::SetTimer(m_hWndPaint, timer->localId, elapse, nullptr) != 0;
    }
    auto timer = std::make_unique<TimerInfo>();
    timer->control = control;
    timer->userId = timerId;
    timer->localId = kTimerIdBase + (++m_nextTimerId & 0x00FFFFFF);
    if (!::SetTimer(m_hWndPaint, timer->localId, elapse, nullptr)) return false;
    m_timers.push_back(std::move(timer));
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if ((*it)->control == control && (*it)->userId == timerId) {
            if (m_hWndPaint) ::KillTimer(m_hWndPaint, (*it)->localId);
            m_timers.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if ((*it)->control == control) {
            if (m_hWndPaint) ::KillTimer(m_hWndPaint, (*it)->localId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    if (m_hWndPaint)
        for (auto& timer : m_timers) ::KillTimer(m_hWndPaint, timer->localId);
    m_timers.clear();
}

// ---- notifiers and filters -----------------------------------------------------------------------------------
namespace {
template <class T>
bool AddUnique(std::vector<T*>& list, T* item) {
    if (!item) return false;
    if (std::find(list.begin(), list.end(), item) != list.end()) return true;
    list.push_back(item);
    return true;
}
template <class T>
bool RemoveItem(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
template <class T>
bool Contains(const std::vector<T*>& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
}  // namespace

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return AddUnique(m_notifiers, notifier); }
bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { return RemoveItem(m_notifiers, notifier); }
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return AddUnique(m_preFilters, filter); }
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) { return RemoveItem(m_preFilters, filter); }
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return AddUnique(m_filters, filter); }
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) { return RemoveItem(m_filters, filter); }

void CPaintManagerUI::SendNotify(CControlUI* control, const std::wstring& type, WPARAM wParam, LPARAM lParam,
                                 bool async) {
    TNotifyUI msg;
    msg.pSender = control;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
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
        if (!msg.pSender->OnNotify(msg)) return;
    }
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers)
        if (Contains(m_notifiers, notifier)) notifier->Notify(msg);
}

void CPaintManagerUI::FlushAsyncNotify() {
    while (!m_asyncNotify.empty()) {
        TNotifyUI msg = m_asyncNotify.front();
        m_asyncNotify.erase(m_asyncNotify.begin());
        SendNotify(msg, false);
    }
}

// ---- option groups --------------------------------------------------------------------------------------------------
bool CPaintManagerUI::AddOptionGroup(const std::wstring& groupName, CControlUI* control) {
    if (groupName.empty() || !control) return false;
    auto& members = m_optionGroups[groupName];
    if (std::find(members.begin(), members.end(), control) == members.end()) members.push_back(control);
    return true;
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const std::wstring& groupName) const {
    auto it = m_optionGroups.find(groupName);
    return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::wstring& groupName, CControlUI* control) {
    auto it = m_optionGroups.find(groupName);
    if (it == m_optionGroups.end()) return;
    auto& members = it->second;
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
    if (members.empty()) m_optionGroups.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() { m_optionGroups.clear(); }

// ---- tooltips ---------------------------------------------------------------------------------------------------------
void CPaintManagerUI::ShowTooltip(CControlUI* control, POINT pt) {
    const std::wstring text = control ? control->GetToolTip() : std::wstring();
    if (text.empty()) {
        HideTooltip();
        return;
    }
    m_pTooltipControl = control;
    m_sTooltipText = text;
    if (!m_hWndPaint) return;
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = m_hWndPaint;
    ti.uId = 1;
    ti.lpszText = const_cast<wchar_t*>(m_sTooltipText.c_str());
    if (!m_hwndTooltip) {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        m_hwndTooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWndPaint,
                                        nullptr, GetInstance(), nullptr);
        if (!m_hwndTooltip) return;
        ::SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    ::SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
    ::SendMessageW(m_hwndTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    POINT screen = pt;
    ClientToScreen(m_hWndPaint, &screen);
    ::SendMessageW(m_hwndTooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y + 20));
    ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void CPaintManagerUI::HideTooltip() {
    m_pTooltipControl = nullptr;
    if (m_sTooltipText.empty()) return;
    m_sTooltipText.clear();
    if (m_hwndTooltip && m_hWndPaint) {
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = m_hWndPaint;
        ti.uId = 1;
        ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    }
}

// ---- input -------------------------------------------------------------------------------------------------------------
void CPaintManagerUI::FireEvent(CControlUI* control, UiEvent type, POINT pt, WPARAM wParam, LPARAM lParam,
                                WORD keyState, wchar_t key) {
    if (!control) return;
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    event.wKeyState = keyState;
    event.chKey = key;
    DispatchGuard depth(this);
    control->Event(event);
}

void CPaintManagerUI::TrackLeave() {
    if (!m_hWndPaint) return;
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = m_hWndPaint;
    tme.dwHoverTime = m_uHoverTime;
    m_bMouseTracking = TrackMouseEvent(&tme) != FALSE;
}

void CPaintManagerUI::OnMouseMove(POINT pt, WPARAM keys) {
    if (!m_bMouseTracking) TrackLeave();
    m_ptLastMousePos = pt;
    CControlUI* hover = FindControl(pt);
    if (hover && hover->GetManager() != this) hover = nullptr;
    if (hover != m_pEventHover) {
        CControlUI* old = m_pEventHover;
        m_pEventHover = nullptr;
        HideTooltip();
        if (old) FireEvent(old, UiEvent::MouseLeave, pt, 0, 0, static_cast<WORD>(keys));
        // The tree may have changed in the handler.
        hover = FindControl(pt);
        if (hover && hover->GetManager() != this) hover = nullptr;
        m_pEventHover = hover;
        if (hover) {
            FireEvent(hover, UiEvent::MouseEnter, pt, 0, 0, static_cast<WORD>(keys));
            // Hover time starts again for the new control.
            m_bMouseTracking = false;
            TrackLeave();
        }
    }
    if (m_pEventClick)
        FireEvent(m_pEventClick, UiEvent::MouseMove, pt, 0, 0, static_cast<WORD>(keys));
    else if (m_pEventHover)
        FireEvent(m_pEventHover, UiEvent::MouseMove, pt, 0, 0, static_cast<WORD>(keys));
}

void CPaintManagerUI::OnMouseLeave() {
    m_bMouseTracking = false;
    HideTooltip();
    if (m_pEventClick) return;  // the pressed control keeps the pointer until release
    CControlUI* old = m_pEventHover;
    m_pEventHover = nullptr;
    if (old) FireEvent(old, UiEvent::MouseLeave, POINT{-1, -1});
}

void CPaintManagerUI::OnButtonDown(UINT uMsg, POINT pt, WPARAM keys) {
    if (m_hWndPaint && ::GetFocus() != m_hWndPaint) ::SetFocus(m_hWndPaint);
    m_ptLastMousePos = pt;
    CControlUI* control = FindControl(pt);
    if (!control || control->GetManager() != this) return;
    m_pEventClick = control;
    control->SetFocus();
    if (m_pEventClick != control) return;  // the focus change took it away
    SetCapture();
    FireEvent(control, uMsg == WM_LBUTTONDBLCLK ? UiEvent::DblClick : UiEvent::ButtonDown, pt, 0, 0,
              static_cast<WORD>(keys));
}

void CPaintManagerUI::OnButtonUp(POINT pt, WPARAM keys) {
    m_ptLastMousePos = pt;
    ReleaseCapture();
    CControlUI* control = m_pEventClick;
    m_pEventClick = nullptr;
    if (control) FireEvent(control, UiEvent::ButtonUp, pt, 0, 0, static_cast<WORD>(keys));
}

void CPaintManagerUI::OnMouseWheel(POINT pt, WPARAM wParam) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    CControlUI* control = FindControl(pt);
    if (!control || control->GetManager() != this) return;
    FireEvent(control, UiEvent::ScrollWheel, pt, delta < 0 ? SB_LINEDOWN : SB_LINEUP, delta,
              GET_KEYSTATE_WPARAM(wParam));
}

// ---- messages ------------------------------------------------------------------------------------------------------------
bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    const std::vector<IMessageFilterUI*> filters = m_preFilters;
    for (IMessageFilterUI* filter : filters) {
        if (!Contains(m_preFilters, filter)) continue;
        bool handled = false;
        const LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (!IsLive()) return false;
    const unsigned long long dispatch = detail::CurrentDispatchId();
    if (dispatch != 0 && dispatch == m_declinedDispatch && uMsg == m_declinedMsg && wParam == m_declinedWParam &&
        lParam == m_declinedLParam)
        return false;  // already offered during this call of the window procedure

    bool handled = false;
    {
        DispatchGuard depth(this);
        handled = PreMessageHandler(uMsg, wParam, lParam, lRes);
        if (!handled) {
            const std::vector<IMessageFilterUI*> filters = m_filters;
            for (IMessageFilterUI* filter : filters) {
                if (!Contains(m_filters, filter)) continue;
                bool filterHandled = false;
                const LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, filterHandled);
                if (filterHandled) {
                    lRes = result;
                    handled = true;
                    break;
                }
            }
        }
        if (!handled && IsLive()) {
            handled = true;
            lRes = 0;
            // Input that arrives before the first paint finds the controls in place.
            if (m_bUpdateNeeded && m_pRoot && ((uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST) ||
                                               (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST) || uMsg == WM_MOUSEHOVER))
                DoLayout();
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            switch (uMsg) {
            case WM_PAINT:
                if (m_hWndPaint)
                    PaintWindow();
                else
                    handled = false;
                break;
            case WM_PRINTCLIENT: {
                const SIZE client = GetClientSize();
                Render(reinterpret_cast<HDC>(wParam), MakeRect(0, 0, client.cx, client.cy));
                break;
            }
            case WM_ERASEBKGND:
                lRes = 1;
                break;
            case WM_SIZE:
                if (m_pRoot) {
                    m_bUpdateNeeded = true;
                    Invalidate();
                }
                HideTooltip();
                handled = false;
                break;
            case WM_TIMER: {
                handled = false;
                for (auto& timer : m_timers) {
                    if (timer->localId == wParam) {
                        CControlUI* control = timer->control;
                        const UINT userId = timer->userId;
                        FireEvent(control, UiEvent::Timer, m_ptLastMousePos, userId, 0);
                        handled = true;
                        break;
                    }
                }
                break;
            }
            case WM_MOUSEMOVE:
                OnMouseMove(pt, wParam);
                break;
            case WM_MOUSELEAVE:
                OnMouseLeave();
                break;
            case WM_MOUSEHOVER: {
                m_bMouseTracking = false;
                CControlUI* control = FindControl(pt);
                if (control && control->GetManager() == this) {
                    FireEvent(control, UiEvent::MouseHover, pt, 0, 0, static_cast<WORD>(wParam));
                    if (m_pEventHover == control && !m_pEventClick) ShowTooltip(control, pt);
                }
                TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWndPaint, 0};
                if (m_hWndPaint) m_bMouseTracking = TrackMouseEvent(&tme) != FALSE;
                break;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                HideTooltip();
                OnButtonDown(uMsg, pt, wParam);
                break;
            case WM_LBUTTONUP:
                OnButtonUp(pt, wParam);
                break;
            case WM_RBUTTONDOWN: {
                HideTooltip();
                m_ptLastMousePos = pt;
                CControlUI* control = FindControl(pt);
                if (control && control->GetManager() == this) {
                    control->SetFocus();
                    FireEvent(control, UiEvent::RButtonDown, pt, 0, 0, static_cast<WORD>(wParam));
                }
                handled = false;
                break;
            }
            case WM_CONTEXTMENU: {
                POINT client = pt;
                if (m_hWndPaint) ScreenToClient(m_hWndPaint, &client);
                CControlUI* control = FindControl(client);
                if (control && control->GetManager() == this)
                    FireEvent(control, UiEvent::ContextMenu, client, wParam, lParam);
                handled = false;
                break;
            }
            case WM_MOUSEWHEEL: {
                if (m_hWndPaint) {
                    // The wheel turns what is under the pointer, also another window of ours
                    // (a drop-down list) that does not have the keyboard focus.
                    HWND under = WindowFromPoint(pt);
                    if (under && under != m_hWndPaint && !IsChild(m_hWndPaint, under) &&
                        GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId()) {
                        lRes = ::SendMessageW(under, uMsg, wParam, lParam);
                        break;
                    }
                }
                POINT client = pt;
                if (m_hWndPaint) ScreenToClient(m_hWndPaint, &client);
                HideTooltip();
                OnMouseWheel(client, wParam);
                break;
            }
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                if (m_pFocus) {
                    m_pEventKey = m_pFocus;
                    FireEvent(m_pFocus, uMsg == WM_KEYDOWN ? UiEvent::KeyDown : UiEvent::SysKey, m_ptLastMousePos,
                              wParam, lParam, 0, static_cast<wchar_t>(wParam));
                }
                handled = false;
                break;
            case WM_KEYUP:
                if (m_pEventKey) {
                    CControlUI* control = m_pEventKey;
                    m_pEventKey = nullptr;
                    FireEvent(control, UiEvent::KeyUp, m_ptLastMousePos, wParam, lParam, 0,
                              static_cast<wchar_t>(wParam));
                }
                handled = false;
                break;
            case WM_CHAR:
                if (m_pFocus)
                    FireEvent(m_pFocus, UiEvent::Char, m_ptLastMousePos, wParam, lParam, 0,
                              static_cast<wchar_t>(wParam));
                handled = false;
                break;
            case WM_SETCURSOR: {
                handled = false;
                if (!m_hWndPaint || LOWORD(lParam) != HTCLIENT) break;
                POINT cursor;
                GetCursorPos(&cursor);
                ScreenToClient(m_hWndPaint, &cursor);
                CControlUI* control = FindControl(cursor);
                if (control && control->GetManager() == this && (control->GetControlFlags() & ctlflag::kSetCursor)) {
                    FireEvent(control, UiEvent::SetCursor, cursor, wParam, lParam);
                    lRes = TRUE;
                    handled = true;
                }
                break;
            }
            case WM_CAPTURECHANGED:
                handled = false;
                if (m_bMouseCapture && reinterpret_cast<HWND>(lParam) != m_hWndPaint) {
                    // Another window took the mouse: the pressed control is released outside.
                    m_bMouseCapture = false;
                    CControlUI* control = m_pEventClick;
                    m_pEventClick = nullptr;
                    if (control) FireEvent(control, UiEvent::ButtonUp, POINT{-1, -1});
                }
                break;
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
            case WM_COMMAND:
                handled = detail::HandleNativeEditParentMessage(uMsg, wParam, lParam, lRes);
                break;
            case WM_CLOSE:
                HideTooltip();
                if (m_pFocus) SetFocus(nullptr);
                if (m_pEventHover) {
                    CControlUI* old = m_pEventHover;
                    m_pEventHover = nullptr;
                    FireEvent(old, UiEvent::MouseLeave, POINT{-1, -1});
                }
                m_pEventClick = nullptr;
                ReleaseCapture();
                handled = false;
                break;
            case WM_DESTROY:
                HideTooltip();
                if (m_hwndTooltip && IsWindow(m_hwndTooltip)) DestroyWindow(m_hwndTooltip);
                m_hwndTooltip = nullptr;
                RemoveAllTimers();
                m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
                m_bMouseCapture = false;
                handled = false;
                break;
            case WM_NCDESTROY:
                m_hWndPaint = nullptr;
                ReleaseBackBuffer();
                handled = false;
                break;
            default:
                if (uMsg == kAsyncNotifyMessage) {
                    FlushAsyncNotify();
                } else {
                    handled = false;
                }
                break;
            }
        }
    }
    if (!handled) {
        m_declinedDispatch = dispatch;
        m_declinedMsg = uMsg;
        m_declinedWParam = wParam;
        m_declinedLParam = lParam;
    } else {
        m_declinedDispatch = 0;
    }
    return handled;
}

}  // namespace uikit
