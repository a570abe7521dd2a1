#pragma once
// ZShowEKeyValueDlg: the key-value overlay, a full-screen window over the screen the
// tablet is mapped to, showing the tablet's picture on black with the function of every
// hard key and multi-function key written beside it, joined to the key by a thin orange
// leader line. A key whose function is to show this view opens it (driver command 264,
// "ShowEKeysValue"); the same key closes it again. The texts are those of the profile of
// the program that was in front when the key was pressed.
//
// One at a time (GetKeyValueOverlay); it runs modally while open, and its final message
// deletes the object. "DevDisConnected", "ScreenTuneChanged" and "MsgType_Exit" close it.
#include "common/CmdMsg.h"
#include "settings/ui/ZBaseDialog.h"

#include <json/json.h>

#include <string>

class ZCanvasUI;

class ZShowEKeyValueDlg : public ZBaseDialog, public ICmdMsgHandler {
public:
    ZShowEKeyValueDlg();
    ~ZShowEKeyValueDlg() override;

    // Opens the overlay at `target` for a model and program and runs it until it closes.
    // The same model again closes the open overlay; another model re-targets the open
    // window (without a second modal run).
    void ShowEKeyValue(HWND owner, const RECT& target, const std::wstring& modelKey, const std::wstring& appPath);

    const std::wstring& GetModelKey() const { return m_modelKey; }
    const std::wstring& GetAppPath() const { return m_appPath; }
    const RECT& GetTargetRect() const { return m_target; }
    // The device picture's top-left corner in the window (the origin of the key views).
    POINT PictureOrigin() const;

    void OnCmdMsg(std::wstring name, Json::Value* param) override;
    void Notify(uikit::TNotifyUI& msg) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZShowEKeyValueDlg"; }
    uikit::CControlUI* CreateRootControl() override;
    void InitWindowMetrics() override;
    void OnFinalMessage(HWND hWnd) override { DeleteOnFinalMessage(hWnd); }

private:
    void LayOut();
    void PaintKeyValues(HDC hdc);
    static void PaintCanvas(ZCanvasUI* canvas, HDC hdc, const RECT& rcPaint, void* self);

    std::wstring m_modelKey;
    std::wstring m_appPath;
    RECT m_target{0, 0, 400, 150};
    Json::Value m_keyView;
    bool m_runningModal = false;
    uikit::CHorizontalLayoutUI* m_row = nullptr;
    uikit::CContainerUI* m_picture = nullptr;
    ZCanvasUI* m_canvas = nullptr;
};

// The overlay, made when there is none.
ZShowEKeyValueDlg* GetKeyValueOverlay();

// What the main window does with "ShowEKeysValue" {"DevRDCode", "AppPath"}: the overlay
// over the monitor the current model is mapped to ("ScreenNum"; the first monitor when
// that is not one of them), owned by the main window.
void OpenKeyValueOverlay(HWND owner, const Json::Value& argument);
