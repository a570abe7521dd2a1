#pragma once
// ZUpdateDlg: the small dialog in the bottom-right corner of the primary screen that
// offers a newer version, downloads its installation package with progress and then
// offers to install it:
//
//   tab 0 offer        "确定" downloads, "取消" closes
//   tab 1 downloading  picture, text, percentage and progress bar
//   tab 2 done         "确定" installs (starts the package when its signature is the
//                      vendor's), "取消" closes
//   tab 3 failed       "确定" downloads again, "取消" closes
//
// One dialog at a time (Instance()); it deletes itself when its window is gone, and its
// package download (ZUpdateObj) goes with it. The end of the program ("MsgType_Exit")
// and the removal of the tablet ("DevDisConnected") cancel a running download and close
// the dialog at once. User-interface thread only.
#include "settings/ui/ZBaseDialog.h"

#include "settings/core/UpdateObj.h"

#include "common/CmdMsg.h"

#include <memory>
#include <string>

class ZProgress;

class ZUpdateDlg : public ZBaseDialog, public ICmdMsgHandler {
public:
    enum class Tab { Offer = 0, Downloading = 1, Done = 2, Failed = 3 };

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 218;

    // The open dialog, or null.
    static ZUpdateDlg* Instance();
    // An announced update: makes the dialog when none is open (its download with these
    // settings) and shows it with the package address and the package's announced size
    // (0: not known), beyond which the download fails.
    static ZUpdateDlg* Offer(const std::wstring& address,
                             const UpdateDownloadSettings& settings = UpdateDownloadSettings(),
                             int64_t packageSize = 0);

    // Keeps the address and size and shows the dialog without taking the focus, topmost,
    // at the primary monitor's right edge - 410 and its work area's bottom - 228 (the
    // window is made on the first call). The tab shown stays as it is.
    void ShowUpdate(const std::wstring& address, int64_t packageSize = 0);

    Tab CurrentTab() const;
    const std::wstring& Address() const { return address_; }
    ZUpdateObj& Download() { return *update_; }

    void Notify(uikit::TNotifyUI& msg) override;
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZUpdateDlg"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override { DeleteOnFinalMessage(hWnd); }
    uikit::CControlUI* CreateRootControl() override;
    void InitWindowMetrics() override;
    void InitWindow() override;

private:
    explicit ZUpdateDlg(const UpdateDownloadSettings& settings);
    ~ZUpdateDlg() override;

    uikit::CControlUI* BuildCaption();
    uikit::CControlUI* BuildQuestion(const std::wstring& question, const std::wstring& yes, const std::wstring& no);
    uikit::CControlUI* BuildDownloading();
    void SelectTab(Tab tab);
    void ShowProgress(unsigned percent);
    void StartDownload();
    void Install();
    // Cancels a running download and destroys the window now (the object goes with it).
    void CloseNow();

    std::wstring address_;
    int64_t packageSize_ = 0;
    std::unique_ptr<ZUpdateObj> update_;
    uikit::CTabLayoutUI* tabs_ = nullptr;
    uikit::CLabelUI* percent_ = nullptr;
    ZProgress* progress_ = nullptr;
};
