#pragma once
// CProgressUI: a bar whose fore image covers the share of the value between minimum and
// maximum. CSliderUI: a progress bar with a thumb the user drags; the value follows the
// pointer while the button is held (the control's MouseMove events carry the new value)
// and "valuechanged" is sent when the button is released.
#include "uikit/UILabel.h"

namespace uikit {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int min);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int max);
    int GetValue() const { return m_nValue; }
    // Clamped into [min, max].
    void SetValue(int value);
    const std::wstring& GetForeImage() const { return m_sForeImage; }
    void SetForeImage(const std::wstring& image);
    // Stretched: the whole image is squeezed into the filled part. Otherwise the filled part
    // uncovers the image as it lies.
    bool IsStretchForeImage() const { return m_bStretchForeImage; }
    void SetStretchForeImage(bool stretch = true);
    DWORD GetForeColor() const { return m_dwForeColor; }
    void SetForeColor(DWORD argb);

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    // The filled part of the control for the current value.
    virtual RECT GetFillRect() const;

    bool m_bHorizontal = true;
    bool m_bStretchForeImage = true;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    DWORD m_dwForeColor = 0;
    std::wstring m_sForeImage;
};

class CSliderUI : public CProgressUI {
public:
    CSliderUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;

    void SetEnabled(bool enabled = true) override;
    int GetChangeStep() const { return m_nStep; }
    void SetChangeStep(int step);
    SIZE GetThumbSize() const { return m_szThumb; }
    void SetThumbSize(SIZE size);
    RECT GetThumbRect() const;
    const std::wstring& GetThumbImage() const { return m_sThumbImage; }
    void SetThumbImage(const std::wstring& image);
    const std::wstring& GetThumbHotImage() const { return m_sThumbHotImage; }
    void SetThumbHotImage(const std::wstring& image);
    const std::wstring& GetThumbPushedImage() const { return m_sThumbPushedImage; }
    void SetThumbPushedImage(const std::wstring& image);
    UiState GetButtonState() const { return m_uButtonState; }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    RECT GetFillRect() const override;

private:
    int ValueAtPoint(POINT pt) const;

    SIZE m_szThumb{10, 10};
    int m_nStep = 1;
    UiState m_uButtonState = UiState::None;
    std::wstring m_sThumbImage;
    std::wstring m_sThumbHotImage;
    std::wstring m_sThumbPushedImage;
};

}  // namespace uikit
