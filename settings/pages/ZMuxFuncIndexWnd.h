#pragma once
// ZMuxFuncIndexWnd: the multi-function key window. For three seconds after the user
// switches the function group of the tablet's first multi-function key ("MuxKeyDown"),
// it lists the key's groups, each with the functions of its gestures, and highlights the
// group now in force. It never takes input. The program makes it once at start-up
// (CreateHidden) and keeps it until it ends.
//
// Bus events: "DevConnected" fills it with the current profile's key (group 0) and leaves
// it hidden; "MuxKeyDown" {"UUID", "appPath", "mkeyNum", "groupNum"} fills it from the
// profile of that program with that group and shows it; "DevConfigChanged",
// "UIConfigChanged" and "ConfigIndexChanged" refill a visible window (group 0).
#include "settings/pages/KeyFeedbackWindow.h"

#include "common/CmdMsg.h"
#include "common/KeyAction.h"

#include <vector>

class ZMuxFuncIndexWnd : public KeyFeedbackWindow, public ICmdMsgHandler {
public:
    ZMuxFuncIndexWnd();

    // Makes the window (no owner, empty title, default place) and hides it.
    HWND CreateHidden();
    // One row per function group of the key: the functions of its gestures joined by
    // "/"; the row of `groupInForce` highlighted.
    void FillGroups(const MKeyConfig& config, int groupInForce);
    // The rows' labels ("MuxFunc:<group>"), in group order.
    std::vector<uikit::CLabelUI*> Rows() const;

    void OnCmdMsg(std::wstring name, Json::Value* param) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZMuxFuncIndexWnd"; }
    uikit::CControlUI* CreateRootControl() override;

private:
    void FillFromCurrentProfile();
    void ShowGroups(const Json::Value& argument);

    uikit::CVerticalLayoutUI* m_column = nullptr;
};
