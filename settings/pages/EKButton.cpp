#include "settings/pages/EKButton.h"

#include "settings/core/DeviceImage.h"

using namespace uikit;

int EKButtonFrame(UiState state, bool selected)
{
    if (selected || HasState(state, UiState::Focused | UiState::Selected | UiState::Pushed | UiState::Captured))
        return 2;
    if (HasState(state, UiState::Hot))
        return 1;
    return 0;
}

RECT EKButtonFrameSource(SIZE image, int frame)
{
    const int height = image.cy / 3;
    return RECT{0, height * frame, image.cx, height * (frame + 1)};
}

RECT EKButtonFrameDest(const RECT& button, SIZE frame)
{
    const int cx = (button.left + button.right) / 2;
    const int cy = (button.top + button.bottom) / 2;
    const int halfW = frame.cx / 2;
    const int halfH = frame.cy / 2;
    return RECT{cx - halfW, cy - halfH, cx - halfW + 2 * halfW, cy - halfH + 2 * halfH};
}

EKButton::EKButton() = default;

EKButton::~EKButton()
{
    m_picture.reset();
}

void* EKButton::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"EKButton") == 0)
        return this;
    return COptionUI::GetInterface(name);
}

void EKButton::SetImagePath(const std::wstring& path)
{
    if (path == m_imagePath)
        return;
    m_imagePath = path;
    m_picture.reset();
    Invalidate();
}

void EKButton::PaintStatusImage(HDC hDC)
{
    if (m_imagePath.empty()) {
        COptionUI::PaintStatusImage(hDC);
        return;
    }
    if (!m_picture) {
        m_picture = LoadDeviceImage(m_imagePath);
        if (!m_picture) {
            m_imagePath.clear();
            COptionUI::PaintStatusImage(hDC);
            return;
        }
    }
    if (IsFocused())
        m_uButtonState |= UiState::Focused;
    else
        m_uButtonState &= ~UiState::Focused;
    if (!IsEnabled()) {
        m_uButtonState |= UiState::Disabled;
        return;
    }
    m_uButtonState &= ~UiState::Disabled;

    const SIZE image{static_cast<LONG>(m_picture->GetWidth()), static_cast<LONG>(m_picture->GetHeight())};
    const RECT src = EKButtonFrameSource(image, EKButtonFrame(m_uButtonState, IsSelected()));
    const RECT dst = EKButtonFrameDest(m_rcItem, SIZE{src.right - src.left, src.bottom - src.top});
    if (src.bottom <= src.top || src.right <= src.left)
        return;
    // The frame stays on this key (a larger picture never paints over its neighbours).
    RECT clip;
    if (!IntersectRect(&clip, &m_rcItem, &m_rcPaint))
        return;
    Gdiplus::Graphics g(hDC);
    g.SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(m_picture.get(), Gdiplus::Rect(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top), src.left,
                src.top, src.right - src.left, src.bottom - src.top, Gdiplus::UnitPixel);
}

EKButton* CreateEKButton(const std::wstring& name, const std::wstring& text, int width, int height, DWORD textColor,
                         int font)
{
    auto* button = new EKButton;
    button->SetName(name);
    button->SetBkColor(0);
    button->SetText(text);
    button->SetToolTip(text);
    button->SetTextColor(textColor);
    button->SetFont(font);
    button->SetTextStyle(DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
    if (width > 0)
        button->SetFixedWidth(width);
    if (height > 0)
        button->SetFixedHeight(height);
    return button;
}
