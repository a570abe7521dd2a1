#pragma once
// ZAppListDlg: the small pop-up in which the user picks the program of a new profile:
// the programs running now (each once, with its icon; the suite's own programs left out)
// and a button that browses for any other program file.
//
//   ZAppListDlg dialog(programFolder);
//   dialog.Create(owner, L"", WS_POPUP | WS_VISIBLE | ..., WS_EX_WINDOWEDGE);
//   dialog.CenterWindow();
//   if (dialog.ShowModal() == 1) path = dialog.GetChosenPath();
//
// A click on a row chooses it and keeps the dialog open; a double click chooses it and
// closes with 1; a program chosen with the browse button closes with 1; a press outside
// the dialog closes with 1; the close button with 2. "DevDisConnected" and "MsgType_Exit"
// close it with 1 as well, but with no choice (an empty path): the user confirmed nothing,
// and after a disconnect there is no tablet to add a profile to.
#include "settings/ui/Boxes.h"
#include "settings/ui/ZBaseDialog.h"

#include "common/CmdMsg.h"

#include <functional>
#include <string>
#include <vector>

class ZAppListDlg : public ZBaseDialog, public ICmdMsgHandler {
public:
    // Asks for a program file; false when the user cancelled. The standard open-file
    // dialog unless replaced.
    using FileChooser = std::function<bool(HWND owner, std::wstring& path)>;

    explicit ZAppListDlg(const std::wstring& programFolder, FileChooser chooseFile = FileChooser());

    const std::wstring& GetChosenPath() const { return chosen_; }
    // The rows' user data (program paths), in order, and the row of one program.
    std::vector<std::wstring> ListedPaths() const;
    uikit::CControlUI* ProgramRow(const std::wstring& path) const;

    void Notify(uikit::TNotifyUI& msg) override;
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZAppListDlg"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    uikit::CControlUI* CreateRootControl() override;
    void InitWindowMetrics() override;
    void InitWindow() override;

private:
    uikit::CControlUI* BuildProgramList();
    std::vector<uikit::CButtonUI*> Rows() const;

    std::wstring programFolder_;
    FileChooser chooseFile_;
    std::wstring chosen_;
    bool withdrawn_ = false;  // closed by a bus event: no choice
    ZVerticalBox* list_ = nullptr;
};

// The standard open-file dialog for a program (*.exe).
bool ChooseProgramFile(HWND owner, std::wstring& path);
