#pragma once
// What the main window asks of the rest of the program, each a narrow job. The
// composition root hands the main window one implementation of each; tests hand in their
// own.
#include <windows.h>

#include <json/json.h>

#include <cstdint>
#include <string>

// Shows a web page (the shop) in the user's default browser.
class IWebPageOpener {
public:
    virtual ~IWebPageOpener() = default;
    virtual bool OpenWebPage(const std::wstring& url) = 0;
};

// Asks, off the user-interface thread, whether a newer version is published; the answer
// comes back on the bus ("AppNeedUpdate" / "AppNotNeedUpdate" with "SenderID").
class IUpdateCheck {
public:
    virtual ~IUpdateCheck() = default;
    virtual void RequestUpdateCheck(int32_t senderId, const std::wstring& controlParam) = 0;
};

// Offers a published update to the user (the update dialog), for the package address and
// the package's size as the update description gives it (0: not given).
class IUpdateOffer {
public:
    virtual ~IUpdateOffer() = default;
    virtual void OfferUpdate(HWND owner, const std::wstring& downloadUrl, int64_t packageSize) = 0;
};

// Switches the vendor's notices on or off (stored, and running notice programs closed).
class INoticeSwitch {
public:
    virtual ~INoticeSwitch() = default;
    virtual void ApplyRecvAdviseMsg(bool receive) = 0;
};

// The global hot key that brings up the main window: whether a WM_HOTKEY id is it.
class IShowHotKey {
public:
    virtual ~IShowHotKey() = default;
    virtual bool IsShowMainWindowHotKey(WPARAM hotKeyId) = 0;
};

// The key pop-ups the tablet's keys bring up, each for its bus event's argument.
class IKeyFeedback {
public:
    virtual ~IKeyFeedback() = default;
    // "ShowEKeysValue" {"DevRDCode", "AppPath"}: the functions of the model's keys for that
    // program, over the monitor the model is mapped to, owned by `owner`.
    virtual void ShowKeyValues(HWND owner, const Json::Value& argument) = 0;
    // "ShowHKeyValue" {"DevRDCode", "AppPath", "HKeyIndex"}: the function of one hard key
    // in the toast.
    virtual void ShowHardKeyValue(const Json::Value& argument) = 0;
    // "TouchHKeyUP" {"DevRDCode"}: the toast goes.
    virtual void HideHardKeyValue(const Json::Value& argument) = 0;
};

// Starting this program again with administrator rights.
class ISelfRelaunch {
public:
    virtual ~ISelfRelaunch() = default;
    virtual bool IsElevated() = 0;
    // Starts the elevated copy (the user may refuse); true when it was started.
    virtual bool StartElevatedCopy() = 0;
    // Ends this process at once, without the usual shutdown.
    virtual void EndProcessNow() = 0;
};
