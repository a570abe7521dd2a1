#pragma once
// ZHKeyValudeDlg: the key-function toast, one line near the bottom of the primary
// monitor with the function of a key just used; it never takes the focus and hides
// itself 20 seconds after the last text. One per process (GetKeyValueToast); its window
// is made on the first text, and its final message deletes the object.
//
// Bus events: "ShowText" (posted by ShowKeyValue) lays it out and starts the 20 seconds
// again; "MsgType_Exit" closes it.
#include "settings/pages/KeyFeedbackWindow.h"

#include "common/CmdMsg.h"

#include <string>

class ZHKeyValudeDlg : public KeyFeedbackWindow, public ICmdMsgHandler {
public:
    ZHKeyValudeDlg();
    ~ZHKeyValudeDlg() override;

    // Shows a text (the window is made when it has none).
    void ShowKeyValue(const std::wstring& text);
    // Hides the window when there is one.
    void HideKeyValue();
    const std::wstring& GetKeyValueText() const { return m_text; }

    void OnCmdMsg(std::wstring name, Json::Value* param) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZHKeyValudeDlg"; }
    uikit::CControlUI* CreateRootControl() override;
    void OnFinalMessage(HWND hWnd) override { DeleteOnFinalMessage(hWnd); }

private:
    void LayOut();

    std::wstring m_text;
    uikit::CLabelUI* m_label = nullptr;
};

// The toast, made when there is none.
ZHKeyValudeDlg* GetKeyValueToast();

// What the main window does with "ShowHKeyValue" {"DevRDCode", "AppPath", "HKeyIndex"}:
// the function of that hard key in the profile of that program, shown in the toast.
void ShowHardKeyValue(const Json::Value& argument);
// ... and with "TouchHKeyUP" {"DevRDCode"}: the toast hides.
void HideHardKeyValue(const Json::Value& argument);
