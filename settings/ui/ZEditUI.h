#pragma once
// The program's edit: a prompt shown while the text is empty (the text query then answers
// an empty text), and an optional refusal of input-method (IME) input while it has the
// focus. Hiding the control also hides the kit's native edit window.
#include "settings/ui/ManagerRegistration.h"
#include "uikit/UIEdit.h"

#include <imm.h>

#include <string>

class ZEditUI : public uikit::CEditUI, public uikit::INotifyUI {
public:
    ZEditUI() = default;

    // Stores the prompt and shows it when the trimmed text is empty.
    void SetPrompt(const std::wstring& prompt);
    const std::wstring& GetPrompt() const { return prompt_; }
    bool IsPromptShown() const { return promptShown_; }
    // Whether the native edit window takes IME input while it has the focus (true at start).
    void SetAllowIme(bool allow) { allowIme_ = allow; }
    bool IsImeAllowed() const { return allowIme_; }

    // Empty while the prompt is shown.
    std::wstring GetText() const override;
    // An empty text shows the prompt instead.
    void SetText(const std::wstring& text) override;

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void PaintText(HDC hDC) override;

private:
    void ShowPrompt();
    void HideNativeWhenHidden();

    std::wstring prompt_;
    bool promptShown_ = false;
    bool allowIme_ = true;
    HIMC savedIme_ = nullptr;
    ManagerRegistration registration_{this, nullptr};
};
