#include "settings/ui/ZEditUI.h"

#include "common/Util.h"
#include "uikit/UIManager.h"

void ZEditUI::SetPrompt(const std::wstring& prompt)
{
    prompt_ = prompt;
    if (TrimWhiteSpace(GetText()).empty())
        ShowPrompt();
}

void ZEditUI::ShowPrompt()
{
    if (prompt_.empty()) {
        promptShown_ = false;
        CEditUI::SetText(std::wstring());
        return;
    }
    promptShown_ = true;
    CEditUI::SetText(prompt_);
}

std::wstring ZEditUI::GetText() const
{
    return promptShown_ ? std::wstring() : CEditUI::GetText();
}

void ZEditUI::SetText(const std::wstring& text)
{
    if (text.empty()) {
        ShowPrompt();
        return;
    }
    promptShown_ = false;
    CEditUI::SetText(text);
}

void ZEditUI::DoInit()
{
    CEditUI::DoInit();
    registration_.Follow(m_pManager);
}

void ZEditUI::Notify(uikit::TNotifyUI& msg)
{
    if (msg.pSender != this)
        return;
    if (msg.sType == uikit::notify::kSetFocus) {
        if (promptShown_) {
            promptShown_ = false;
            CEditUI::SetText(std::wstring());
        }
        HWND native = GetNativeEditHWND();
        if (!native)
            return;
        if (allowIme_) {
            if (savedIme_) {
                ImmAssociateContext(native, savedIme_);
                savedIme_ = nullptr;
            }
        } else {
            HIMC detached = ImmAssociateContext(native, nullptr);
            if (detached)
                savedIme_ = detached;
        }
    } else if (msg.sType == uikit::notify::kKillFocus) {
        if (TrimWhiteSpace(CEditUI::GetText()).empty())
            ShowPrompt();
    }
}

void ZEditUI::SetVisible(bool visible)
{
    CEditUI::SetVisible(visible);
    HideNativeWhenHidden();
}

void ZEditUI::SetInternVisible(bool visible)
{
    CEditUI::SetInternVisible(visible);
    HideNativeWhenHidden();
}

void ZEditUI::HideNativeWhenHidden()
{
    HWND native = GetNativeEditHWND();
    if (native && !IsVisible())
        ShowWindow(native, SW_HIDE);
}

void ZEditUI::PaintText(HDC hDC)
{
    m_dwDisabledTextColor = promptShown_ ? 0 : 0xFF000000;
    CEditUI::PaintText(hDC);
}
