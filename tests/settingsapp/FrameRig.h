#pragma once
// The main window of the settings program in a test: the real ZMainFrame2 with a real
// driver link (no driver runs: the link finds none and every launch is refused), recorded
// stand-ins for the jobs it hands to other parts, a user data folder of the test's own
// with the product archive's default key settings, and a recorder of the bus.
#include "settings/app/ProgramServices.h"
#include "settings/app/ZMainFrame2.h"
#include "settings/core/DriverHost.h"
#include "settings/core/DriverLink.h"
#include "settings/core/PageController.h"

#include "common/Util.h"

#include "support/BusRecorder.h"
#include "support/TempDir.h"

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct RecordingWeb : IWebPageOpener {
    bool OpenWebPage(const std::wstring& url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<std::wstring> opened;
};

struct RecordingServices : IUpdateCheck,
                           IUpdateOffer,
                           INoticeSwitch,
                           IShowHotKey,
                           IKeyFeedback,
                           ISelfRelaunch,
                           IWintabPacketReader {
    void RequestUpdateCheck(int32_t senderId, const std::wstring&) override { updateChecks.push_back(senderId); }
    void OfferUpdate(HWND, const std::wstring& url, int64_t packageSize) override
    {
        offers.push_back(url);
        offerSizes.push_back(packageSize);
    }
    void ApplyRecvAdviseMsg(bool receive) override { notices.push_back(receive); }
    bool IsShowMainWindowHotKey(WPARAM id) override { return id == hotKeyId; }
    void ShowKeyValues(HWND, const Json::Value& argument) override
    {
        keyValues.push_back(Member(argument, "DevRDCode") + L"|" + Member(argument, "AppPath"));
    }
    void ShowHardKeyValue(const Json::Value& argument) override
    {
        hardKeys.push_back(Member(argument, "DevRDCode") + L"|" + Member(argument, "AppPath") + L"|" +
                           std::to_wstring(argument["HKeyIndex"].asInt()));
    }
    void HideHardKeyValue(const Json::Value&) override { ++hardKeyHides; }
    static std::wstring Member(const Json::Value& argument, const char* name)
    {
        return TrimWhiteSpace(Utf8ToWide(argument[name].asString()));
    }
    bool IsElevated() override { return elevated; }
    bool StartElevatedCopy() override
    {
        ++relaunches;
        return relaunchStarts;
    }
    void EndProcessNow() override { ++endNow; }
    bool ReadPacket(LPARAM, WPARAM, WintabPenPacket& out) override
    {
        out.pressure = packetPressure;
        return true;
    }

    std::vector<int32_t> updateChecks;
    std::vector<std::wstring> offers;
    std::vector<int64_t> offerSizes;
    std::vector<bool> notices;
    WPARAM hotKeyId = 0xC123;
    std::vector<std::wstring> keyValues;
    std::vector<std::wstring> hardKeys;
    int hardKeyHides = 0;
    bool elevated = false;
    bool relaunchStarts = false;
    int relaunches = 0;
    int endNow = 0;
    UINT packetPressure = 0;
};

// No driver: none is found, launches are refused.
class NoDriverHost : public IDriverHost {
public:
    HWND FindDriverWindow() override { return nullptr; }
    bool LaunchDriver(const std::wstring&, const std::wstring&, DWORD& error) override
    {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
};

class FrameRig {
public:
    // screen: the screen the window's size class is chosen for (0: the real one).
    explicit FrameRig(SIZE screen = {0, 0});
    ~FrameRig();
    FrameRig(const FrameRig&) = delete;
    FrameRig& operator=(const FrameRig&) = delete;

    // Creates the hidden window and lets its start settle (the posted "HideWnd").
    bool Create();
    HWND Window() const { return frame ? frame->GetHWND() : nullptr; }
    // The driver lists a tablet of that model alone and describes it, so it becomes the
    // current one; the window follows ("DevConnected").
    void Connect(const std::string& model, const std::string& productName, const std::string& uuid,
                 bool battery = false, bool wireless = false);
    // The driver lists no tablet any more ("DevDisConnected").
    void Disconnect();
    // Delivers what was posted.
    void Settle();

    template <class T>
    T* Find(const wchar_t* name)
    {
        return static_cast<T*>(frame->FindControl(name));
    }

    // The tablet page the window gets (set before Create; none: an empty stand-in).
    std::unique_ptr<uikit::CControlUI> platePage;

    TempDir data{L"app"};
    TempDir program{L"appprog"};
    BusRecorder bus;
    RecordingWeb web;
    RecordingServices services;
    std::unique_ptr<ZVirtualDevice> link;
    std::unique_ptr<ZMainFrame2> frame;
    MainFrameOptions options;
    // The page stand-ins the window got, and how often the key editor was committed.
    uikit::CControlUI* keyEditor = nullptr;
    int keyEditorCommits = 0;
};

// A device description as the driver sends it (answer 258).
Json::Value Description(const std::string& model, const std::string& productName, const std::string& uuid,
                        bool battery = false, bool wireless = false);

// Runs work on the thread that made it (the user-interface thread) on behalf of another
// thread, e.g. a script of input that needs positions of controls in a modal window:
// the call is a sent message, handled inside whatever loop that thread runs.
class UiThreadCall {
public:
    UiThreadCall();
    ~UiThreadCall();
    UiThreadCall(const UiThreadCall&) = delete;
    UiThreadCall& operator=(const UiThreadCall&) = delete;
    // From another thread: runs `work` on the owning thread and returns when it has run.
    bool Run(const std::function<void()>& work, DWORD timeoutMs = 5000);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

// The window object of a kit window (null when it is not one).
template <class Window>
Window* KitWindow(HWND hwnd)
{
    return dynamic_cast<Window*>(reinterpret_cast<uikit::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

// A settings-channel message from the driver to the window (WM_COPYDATA, 20200707).
LRESULT SendDriverMessage(HWND window, int cmd, const Json::Value& param);

// The brand the test program runs as (its marker value and title).
constexpr INT_PTR kTestMarkValue = 70417;
void UseTestBrand();
