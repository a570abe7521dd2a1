#pragma once
// CScrollBarUI: the scrollbar of a container (CContainerUI::EnableScrollBar): two arrow
// buttons (each can be hidden), a rail and a thumb, with images per state. Dragging the
// thumb, clicking the rail or an arrow, and the wheel over the container scroll it.
#include "uikit/UIControl.h"

namespace uikit {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;

    CContainerUI* GetOwner() const { return m_pOwner; }
    void SetOwner(CContainerUI* owner) { m_pOwner = owner; }

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetScrollRange() const { return m_nRange; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return m_nScrollPos; }
    // Clamped into [0, range]; scrolls the owner.
    void SetScrollPos(int pos);
    int GetLineSize() const { return m_nLineSize; }
    void SetLineSize(int size);

    bool GetShowButton1() const { return m_bShowButton1; }
    void SetShowButton1(bool show);
    bool GetShowButton2() const { return m_bShowButton2; }
    void SetShowButton2(bool show);

    void SetButton1NormalImage(const std::wstring& image);
    void SetButton1HotImage(const std::wstring& image);
    void SetButton1PushedImage(const std::wstring& image);
    void SetButton1DisabledImage(const std::wstring& image);
    void SetButton2NormalImage(const std::wstring& image);
    void SetButton2HotImage(const std::wstring& image);
    void SetButton2PushedImage(const std::wstring& image);
    void SetButton2DisabledImage(const std::wstring& image);
    void SetThumbNormalImage(const std::wstring& image);
    void SetThumbHotImage(const std::wstring& image);
    void SetThumbPushedImage(const std::wstring& image);
    void SetThumbDisabledImage(const std::wstring& image);
    void SetRailNormalImage(const std::wstring& image);
    void SetRailHotImage(const std::wstring& image);
    void SetRailPushedImage(const std::wstring& image);
    void SetRailDisabledImage(const std::wstring& image);
    void SetBkNormalImage(const std::wstring& image);
    void SetBkHotImage(const std::wstring& image);
    void SetBkPushedImage(const std::wstring& image);
    void SetBkDisabledImage(const std::wstring& image);
    const std::wstring& GetThumbNormalImage() const { return m_sThumbNormalImage; }
    const std::wstring& GetThumbHotImage() const { return m_sThumbHotImage; }
    const std::wstring& GetThumbPushedImage() const { return m_sThumbPushedImage; }
    const std::wstring& GetBkNormalImage() const { return m_sBkNormalImage; }
    const std::wstring& GetBkHotImage() const { return m_sBkHotImage; }
    const std::wstring& GetBkPushedImage() const { return m_sBkPushedImage; }

    RECT GetThumbRect() const { return m_rcThumb; }
    RECT GetButton1Rect() const { return m_rcButton1; }
    RECT GetButton2Rect() const { return m_rcButton2; }

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    void Layout();
    void ScrollBy(int delta);
    void PaintPart(HDC hDC, const RECT& rc, UiState state, const std::wstring& normal, const std::wstring& hot,
                   const std::wstring& pushed, const std::wstring& disabled);

    CContainerUI* m_pOwner = nullptr;
    bool m_bHorizontal = false;
    int m_nRange = 100;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    bool m_bShowButton1 = true;
    bool m_bShowButton2 = true;
    RECT m_rcButton1{0, 0, 0, 0};
    RECT m_rcButton2{0, 0, 0, 0};
    RECT m_rcThumb{0, 0, 0, 0};
    UiState m_uButton1State = UiState::None;
    UiState m_uButton2State = UiState::None;
    UiState m_uThumbState = UiState::None;
    UiState m_uBkState = UiState::None;
    POINT m_ptLastMouse{0, 0};
    int m_nLastScrollPos = 0;
    int m_nRepeatDelta = 0;
    std::wstring m_sButton1NormalImage, m_sButton1HotImage, m_sButton1PushedImage, m_sButton1DisabledImage;
    std::wstring m_sButton2NormalImage, m_sButton2HotImage, m_sButton2PushedImage, m_sButton2DisabledImage;
    std::wstring m_sThumbNormalImage, m_sThumbHotImage, m_sThumbPushedImage, m_sThumbDisabledImage;
    std::wstring m_sRailNormalImage, m_sRailHotImage, m_sRailPushedImage, m_sRailDisabledImage;
    std::wstring m_sBkNormalImage, m_sBkHotImage, m_sBkPushedImage, m_sBkDisabledImage;
};

}  // namespace uikit
