// The paint manager: invalidation and double-buffered painting.
#include "uikit/UIManager.h"

#include "uikit/ManagerInternals.h"
#include "uikit/UIControl.h"
#include "uikit/UIRender.h"

namespace uikit {

void CPaintManagerUI::AddInvalid(const RECT& rcItem)
{
    RECT rc = rcItem;
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    if (m_hWndPaint)
        InvalidateRect(m_hWndPaint, &rc, FALSE);
    if (m_rcInvalid.right <= m_rcInvalid.left || m_rcInvalid.bottom <= m_rcInvalid.top)
        m_rcInvalid = rc;
    else
        UnionRect(&m_rcInvalid, &m_rcInvalid, &rc);
}

void CPaintManagerUI::Invalidate(const RECT& rcItem)
{
    AddInvalid(rcItem);
}

void CPaintManagerUI::Invalidate()
{
    const SIZE client = GetClientSize();
    AddInvalid(MakeRect(0, 0, client.cx, client.cy));
}

void CPaintManagerUI::Render(HDC hdc, const RECT& rcPaint)
{
    if (!hdc)
        return;
    UpdateLayout();
    RECT rc = rcPaint;
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    DispatchGuard depth(this);
    CRenderClip clip(hdc, rc);
    CRenderEngine::DrawColor(hdc, rc, 0xFFFFFFFF);
    if (m_pRoot)
        m_pRoot->DoPaint(hdc, rc);
    const SIZE client = GetClientSize();
    if (rc.left <= 0 && rc.top <= 0 && rc.right >= client.cx && rc.bottom >= client.cy)
        m_rcInvalid = RECT{0, 0, 0, 0};
}

RECT CPaintManagerUI::RenderInvalid(HDC hdc)
{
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

void CPaintManagerUI::EnsureBackBuffer(int cx, int cy)
{
    if (m_hDcBack && m_szBack.cx == cx && m_szBack.cy == cy)
        return;
    ReleaseBackBuffer();
    if (cx <= 0 || cy <= 0)
        return;
    void* bits = nullptr;
    m_hbmpBack = CRenderEngine::CreateDib32(cx, cy, &bits);
    if (!m_hbmpBack)
        return;
    m_hDcBack = CreateCompatibleDC(nullptr);
    m_hbmpBackOld = SelectObject(m_hDcBack, m_hbmpBack);
    m_szBack = MakeSize(cx, cy);
}

void CPaintManagerUI::ReleaseBackBuffer()
{
    if (m_hDcBack) {
        SelectObject(m_hDcBack, m_hbmpBackOld);
        DeleteDC(m_hDcBack);
    }
    if (m_hbmpBack)
        DeleteObject(m_hbmpBack);
    m_hDcBack = nullptr;
    m_hbmpBack = nullptr;
    m_hbmpBackOld = nullptr;
    m_szBack = MakeSize(0, 0);
}

void CPaintManagerUI::PaintWindow()
{
    if (m_pRoot && m_bUpdateNeeded)
        DoLayout();
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWndPaint, &ps);
    if (!hdc)
        return;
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

}  // namespace uikit
