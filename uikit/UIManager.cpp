/*
 * Manages the life of a window's control tree: attaching a root, searching it, laying it out and
 * removing controls from it. Init or InitOffscreen gives the manager a client area, AttachDialog
 * takes over a root and marks the layout stale, and UpdateLayout then places the tree.
 * DispatchGuard counts nested handling per manager and per thread; while the thread's count is
 * above zero, DelayedDelete queues controls, and the outermost guard destroys them on its way out.
 * ReapObjects clears the manager's raw pointers into a subtree that goes away. Resource settings
 * are forwarded to one store shared by all managers.
 */
#include "uikit/UIManager.h"

#include "uikit/ManagerInternals.h"
#include "uikit/ResourceStore.h"
#include "uikit/UIControl.h"

#include <algorithm>

namespace uikit {
namespace {

// Walks up the parent links and counts root itself as inside. A null candidate gives false, so
// callers can pass unset pointers. The links must still be intact when this runs.
bool IsInSubtree(CControlUI* candidate, CControlUI* root)
{
    for (CControlUI* c = candidate; c; c = c->GetParent())
        if (c == root)
            return true;
    return false;
}

// The data pointer must be a std::wstring; it is only read. The comparison is case-sensitive,
// unlike the one for class names.
CControlUI* FindByName(CControlUI* control, void* data)
{
    return control->GetName() == *static_cast<const std::wstring*>(data) ? control : nullptr;
}

// Accepts whatever control it is offered, so the find flags passed with it must do the filtering.
CControlUI* FindByPoint(CControlUI* control, void*)
{
    return control;
}

// Borrows both pointers from the caller's stack, so it is valid just for the duration of one
// search.
struct ClassSearch {
    const std::wstring* className;
    std::vector<CControlUI*>* found;
};

CControlUI* CollectByClass(CControlUI* control, void* data)
{
    auto* search = static_cast<ClassSearch*>(data);
    if (_wcsicmp(control->GetClass(), search->className->c_str()) == 0)
        search->found->push_back(control);
    // Returning null reports no match, which keeps the search going through the rest of the tree.
    return nullptr;
}

// Handling in progress on this thread, over all managers, and the managers holding
// removed controls.
thread_local int g_threadDispatchDepth = 0;
thread_local std::vector<CPaintManagerUI*> g_managersWithDeletes;

}  // namespace

CPaintManagerUI::DispatchGuard::DispatchGuard(CPaintManagerUI* manager) : m_manager(manager)
{
    ++m_manager->m_dispatchDepth;
    ++g_threadDispatchDepth;
}

// The thread count matters because a handler of one manager may remove a control of another: the
// second manager's own depth is 0, yet the control may still be in use further up the call stack.
CPaintManagerUI::DispatchGuard::~DispatchGuard()
{
    --g_threadDispatchDepth;
    // Without a window there is no message queue to post to, so queued notifications are delivered
    // when this manager's last nested guard ends.
    if (--m_manager->m_dispatchDepth == 0 && !m_manager->m_hWndPaint && !m_manager->m_asyncNotify.empty())
        m_manager->FlushAsyncNotify();
    if (g_threadDispatchDepth == 0) {
        // Takes one entry at a time from the back instead of iterating: deleting a control can
        // destroy another manager, whose Forget call erases from this same vector.
        while (!g_managersWithDeletes.empty()) {
            CPaintManagerUI* pending = g_managersWithDeletes.back();
            g_managersWithDeletes.pop_back();
            pending->FlushDelayedDeletes();
        }
    }
}

bool CPaintManagerUI::DispatchGuard::InProgress()
{
    return g_threadDispatchDepth > 0;
}

void CPaintManagerUI::DispatchGuard::NoteDeletes(CPaintManagerUI* manager)
{
    if (std::find(g_managersWithDeletes.begin(), g_managersWithDeletes.end(), manager) == g_managersWithDeletes.end())
        g_managersWithDeletes.push_back(manager);
}

// Called by the manager's destructor, so that an outer guard does not later flush a manager that
// no longer exists.
void CPaintManagerUI::DispatchGuard::Forget(CPaintManagerUI* manager)
{
    g_managersWithDeletes.erase(std::remove(g_managersWithDeletes.begin(), g_managersWithDeletes.end(), manager),
                                g_managersWithDeletes.end());
}

// ---- life -------------------------------------------------------------------------------------
CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI()
{
    // From here on DelayedDelete deletes at once, even during dispatch, since no later flush would
    // reach this manager.
    m_bTearingDown = true;
    DispatchGuard::Forget(this);
    RemoveAllTimers();
    if (m_hwndTooltip && IsWindow(m_hwndTooltip))
        DestroyWindow(m_hwndTooltip);
    m_hwndTooltip = nullptr;
    FlushDelayedDeletes();
    // Controls are destroyed before the fonts and device contexts they may refer to.
    delete m_pRoot;
    m_pRoot = nullptr;
    FlushDelayedDeletes();
    RemoveAllFonts();
    if (m_defaultFont.hFont)
        DeleteObject(m_defaultFont.hFont);
    ReleaseBackBuffer();
    if (m_hDcPaint)
        DeleteDC(m_hDcPaint);
}

void CPaintManagerUI::Init(HWND hWnd, const wchar_t* name)
{
    m_hWndPaint = hWnd;
    m_offscreen = false;
    m_name = name ? name : L"";
    // The memory device context survives a repeated Init; the destructor frees it.
    if (!m_hDcPaint)
        m_hDcPaint = CreateCompatibleDC(nullptr);
    m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
    m_bMouseTracking = m_bMouseCapture = false;
    m_bUpdateNeeded = true;
}

void CPaintManagerUI::InitOffscreen(int cx, int cy)
{
    m_hWndPaint = nullptr;
    m_offscreen = true;
    // Negative sizes become 0, so a request for -5 x 20 gives a client area of 0 x 20.
    m_szOffscreen = MakeSize(std::max(0, cx), std::max(0, cy));
    if (!m_hDcPaint)
        m_hDcPaint = CreateCompatibleDC(nullptr);
    m_bUpdateNeeded = true;
}

bool CPaintManagerUI::IsInitialized() const
{
    return IsLive();
}

bool CPaintManagerUI::IsLive() const
{
    return m_hWndPaint != nullptr || m_offscreen;
}

SIZE CPaintManagerUI::GetClientSize() const
{
    // A window takes precedence over the off-screen size.
    if (m_hWndPaint) {
        RECT rc{0, 0, 0, 0};
        GetClientRect(m_hWndPaint, &rc);
        return MakeSize(rc.right - rc.left, rc.bottom - rc.top);
    }
    return m_szOffscreen;
}

void CPaintManagerUI::SetOffscreenSize(int cx, int cy)
{
    m_szOffscreen = MakeSize(std::max(0, cx), std::max(0, cy));
    NeedUpdate();
    Invalidate();
}

void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    m_szInitWindowSize = MakeSize(cx, cy);
    // SetWindowPos sets the outer window size, so with a system frame the client area comes out
    // smaller than cx x cy.
    if (m_hWndPaint)
        SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    else if (m_offscreen)
        SetOffscreenSize(cx, cy);
}

// ---- process-wide settings ----------------------------------------------------------------------
ResourceStore& CPaintManagerUI::Resources()
{
    // Created on first use, so settings made early in start-up do not depend on the order of
    // static initialisation.
    static ResourceStore store;
    return store;
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    return Resources().GetInstance();
}
void CPaintManagerUI::SetInstance(HINSTANCE hInst)
{
    Resources().SetInstance(hInst);
}

std::wstring CPaintManagerUI::GetInstancePath()
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(GetInstance(), module, MAX_PATH);
    std::wstring path = module;
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

const std::wstring& CPaintManagerUI::GetResourcePath()
{
    return Resources().GetResourcePath();
}
void CPaintManagerUI::SetResourcePath(const std::wstring& path)
{
    Resources().SetResourcePath(path);
}
void CPaintManagerUI::SetResourceZip(const void* data, size_t length)
{
    Resources().SetArchive(data, length);
}
bool CPaintManagerUI::HasResourceZip()
{
    return Resources().HasArchive();
}

bool CPaintManagerUI::LoadResourceBytes(const std::wstring& name, std::vector<BYTE>& out)
{
    return Resources().ReadBytes(name, out);
}

void CPaintManagerUI::Term()
{
    Resources().Clear();
}

size_t CPaintManagerUI::GetImageDecodeCount()
{
    return Resources().GetDecodeCount();
}

// ---- the control tree ----------------------------------------------------------------------------
bool CPaintManagerUI::AttachDialog(CControlUI* root)
{
    if (!root)
        return false;
    HideTooltip();
    // Attaching the current root again keeps the tree but initialises it anew. For a different
    // root, m_pRoot is cleared before the delete so that lookups made by the dying controls find
    // no tree.
    if (m_pRoot && m_pRoot != root) {
        CControlUI* old = m_pRoot;
        m_pRoot = nullptr;
        delete old;
    }
    m_pEventHover = m_pEventClick = m_pEventKey = m_pFocus = nullptr;
    m_pRoot = root;
    // Makes the next layout send the window-init notification for the new tree.
    m_bFirstLayout = true;
    m_bUpdateNeeded = true;
    InitControls(root, nullptr);
    Invalidate();
    return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent)
{
    if (!control)
        return false;
    // With no parent given, the control keeps the parent it already has.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    return true;
}

// Must run while the subtree's parent links still stand, because hover, press, key, focus,
// tooltip, timer and queued-sender pointers are matched by walking up from them.
void CPaintManagerUI::ReapObjects(CControlUI* control)
{
    if (!control)
        return;
    if (IsInSubtree(m_pEventHover, control))
        m_pEventHover = nullptr;
    if (IsInSubtree(m_pEventClick, control))
        m_pEventClick = nullptr;
    if (IsInSubtree(m_pEventKey, control))
        m_pEventKey = nullptr;
    if (IsInSubtree(m_pFocus, control))
        m_pFocus = nullptr;
    if (IsInSubtree(m_pTooltipControl, control))
        HideTooltip();
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (IsInSubtree((*it)->control, control)) {
            if (m_hWndPaint)
                ::KillTimer(m_hWndPaint, (*it)->localId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& group : m_optionGroups) {
        auto& members = group.second;
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    }
    // Queued notifications from the subtree are dropped, otherwise they would be delivered with a
    // dangling sender.
    m_asyncNotify.erase(std::remove_if(m_asyncNotify.begin(), m_asyncNotify.end(),
                                       [control](const TNotifyUI& msg) { return IsInSubtree(msg.pSender, control); }),
                        m_asyncNotify.end());
}

void CPaintManagerUI::DelayedDelete(CControlUI* control)
{
    if (!control)
        return;
    // The thread-wide count is tested, not this manager's own, so a removal made from another
    // manager's handler is deferred too.
    if (DispatchGuard::InProgress() && !m_bTearingDown) {
        // Out of the tree at once; deleted when the message being handled is done.
        control->SetManager(this, nullptr, false);
        m_delayedDeletes.push_back(control);
        DispatchGuard::NoteDeletes(this);
        return;
    }
    delete control;
}

void CPaintManagerUI::FlushDelayedDeletes()
{
    // Destructors may queue further controls. Swapping the list out keeps this iteration valid,
    // and the outer loop picks up the additions.
    while (!m_delayedDeletes.empty()) {
        std::vector<CControlUI*> pending;
        pending.swap(m_delayedDeletes);
        for (CControlUI* control : pending)
            delete control;
    }
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const
{
    if (!m_pRoot)
        return nullptr;
    // The const_cast just fits the callback's void pointer; FindByName does not modify the name.
    return m_pRoot->FindControl(FindByName, const_cast<std::wstring*>(&name), find::kAll);
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    if (!m_pRoot)
        return nullptr;
    return m_pRoot->FindControl(FindByPoint, &pt, find::kVisible | find::kHitTest | find::kTopFirst);
}

// A null parent means the whole tree.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const std::wstring& name) const
{
    if (!parent)
        parent = m_pRoot;
    if (!parent)
        return nullptr;
    return parent->FindControl(FindByName, const_cast<std::wstring*>(&name), find::kAll);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const
{
    if (!parent)
        parent = m_pRoot;
    if (!parent)
        return nullptr;
    return parent->FindControl(FindByPoint, &pt, find::kVisible | find::kHitTest | find::kTopFirst);
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent,
                                                                 const std::wstring& className) const
{
    std::vector<CControlUI*> found;
    if (!parent)
        parent = m_pRoot;
    if (!parent)
        return found;
    ClassSearch search{&className, &found};
    parent->FindControl(CollectByClass, &search, find::kAll);
    return found;
}

// ---- layout ---------------------------------------------------------------------------
void CPaintManagerUI::NeedUpdate()
{
    m_bUpdateNeeded = true;
}

void CPaintManagerUI::UpdateLayout()
{
    if (m_bUpdateNeeded && m_pRoot)
        DoLayout();
}

// Needs a root, which UpdateLayout checks before calling.
void CPaintManagerUI::DoLayout()
{
    // Cleared before the controls are placed, so a NeedUpdate raised during SetPos survives and
    // causes another pass.
    m_bUpdateNeeded = false;
    const SIZE client = GetClientSize();
    const RECT rc{0, 0, client.cx, client.cy};
    {
        // The guard ends with this block, so controls removed while placing are destroyed before
        // the notification below, unless an outer guard is still active.
        DispatchGuard depth(this);
        m_pRoot->SetPos(rc, false);
    }
    // A new layout can move anything: the whole client area is painted again.
    AddInvalid(rc);
    if (m_bFirstLayout) {
        // Cleared before sending, so a handler that triggers another layout does not cause a
        // second notification.
        m_bFirstLayout = false;
        SendNotify(m_pRoot, notify::kWindowInit);
    }
}

}  // namespace uikit
