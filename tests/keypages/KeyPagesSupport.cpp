/*
 * Builds the surroundings in which key pages and the key-function editor run under test: a real
 * host window and the settings state behind it. A test's KeyPageEnvironment loads settings and
 * layouts and links the program to a hidden sink window that notes the commands sent to a driver.
 * KitHostWindow then loads the skin, creates its window and lets the test's builder fill the root.
 * MakeCurrentTablet turns archive data into the current device record. Settings, current device
 * and skin are global to the process, so the environment clears the first two on its way in and
 * out, while the skin is loaded once.
 */
#include "KeyPagesSupport.h"

#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "common/Util.h"

#include "support/BusRecorder.h"
#include "support/Input.h"
#include "support/KitSkin.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace uikit;

void LoadSettingsSkin()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the load is tried, so a missing skin is reported once and not again for each
    // window opened.
    loaded = true;
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    EXPECT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\")) << "the settings skin is not embedded in the test program";
}

KitHostWindow::KitHostWindow(int width, int height, Builder build)
    : m_width(width), m_height(height), m_build(std::move(build))
{
}

KitHostWindow::~KitHostWindow()
{
    // Destroyed here, while the object is still a KitHostWindow, so that messages sent during
    // destruction still find its own handlers and members.
    Destroy();
}

HWND KitHostWindow::Open(int x, int y)
{
    // The skin and the bus pump come before Create, so they are in place for the controls the
    // builder makes.
    LoadSettingsSkin();
    EnsureTestBusPump();
    Create(nullptr, L"keys", WS_POPUP | WS_VISIBLE, 0, x, y, m_width, m_height);
    ::SetForegroundWindow(m_hWnd);
    ::SetActiveWindow(m_hWnd);
    ::SetFocus(m_hWnd);
    ::UpdateWindow(m_hWnd);
    // Foreground, active window and focus were all set above because injected keyboard input goes
    // to the focus window of the foreground thread. Pumping handles the messages this caused.
    PumpPending();
    return m_hWnd;
}

void KitHostWindow::Destroy()
{
    // A test may destroy the window itself before the fixture does, so a second call finds no
    // window and only pumps.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    PumpPending();
}

POINT KitHostWindow::Centre(CControlUI* control)
{
    // Positions are brought up to date first, since a control shown or moved just before may still
    // have its old rectangle. A button of 100 x 30 at (20, 20) gives the centre (70, 35).
    m_PaintManager.UpdateLayout();
    if (!control) {
        ADD_FAILURE() << "no such control";
        return POINT{-1, -1};
    }
    const RECT rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

POINT KitHostWindow::Centre(const std::wstring& name)
{
    CControlUI* control = Find(name);
    // The name is reported here because the overload called next knows only that the control is
    // null.
    if (!control)
        ADD_FAILURE() << "no control named " << testing::PrintToString(name);
    return Centre(control);
}

void KitHostWindow::Click(CControlUI* control)
{
    // The assertion leaves only this function: the failure is recorded, but the calling test runs
    // on.
    ASSERT_NE(nullptr, control);
    MouseClick(m_hWnd, Centre(control));
    PumpPending();
}

CControlUI* KitHostWindow::BuildRootControl()
{
    m_PaintManager.SetInitSize(m_width, m_height);
    AddMainFrameFonts(m_PaintManager);
    auto* root = new CContainerUI;
    root->SetBkColor(0xFFE1E1E1);
    if (m_build)
        m_build(root);
    return root;
}

LRESULT KitHostWindow::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // Keys are only noted here and then handled as usual. A key taken by a keyboard hook or sent
    // to another window does not show up.
    if (uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN)
        keys.push_back(wParam);
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

// ---- the settings program's state around a key page ---------------------------------------

namespace {

// Offers an existing window as the driver that is already running. A launch fails with "file not
// found", so no real driver process is started by a test.
class SinkHost : public IDriverHost {
public:
    explicit SinkHost(HWND window) : window_(window) {}
    HWND FindDriverWindow() override { return window_; }
    bool LaunchDriver(const std::wstring&, const std::wstring&, DWORD& error) override
    {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }

private:
    HWND window_;
};

}  // namespace

DriverCommandSink::DriverCommandSink()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KeyPagesDriverSink";
    // From the second sink in a process on, this call fails because the class exists already, and
    // the window is created from the first registration.
    RegisterClassW(&wc);
    // A message-only window is invisible and left out of window enumeration, but it still receives
    // sent messages. The last argument hands the object to Proc.
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
}

DriverCommandSink::~DriverCommandSink()
{
    DestroyWindow(hwnd_);
}

LRESULT CALLBACK DriverCommandSink::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The object's pointer arrives with this message and is kept in the window. Before that, self
    // is null and messages go to the default handler, which must also see this one for the
    // creation to go on.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<DriverCommandSink*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        Json::Value document;
        // The text is taken by its length because it need not end in a zero, and it is parsed at
        // once because the sender's data is valid only during the message. Text that does not
        // parse adds no command, yet the message is still answered with 1.
        if (data && data->lpData &&
            Json::Reader().parse(std::string(static_cast<const char*>(data->lpData), data->cbData), document, false))
            self->commands.push_back(JsonInt(document, "cmd"));
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

KeyPageEnvironment::KeyPageEnvironment()
{
    SetUserDataDir(dir.Path());
    // The layouts are read once per process, but the result is checked for each environment, so a
    // failed load shows in every test that depends on it.
    static const bool layouts = LoadTabletLayout(GetDataRsPath());
    EXPECT_TRUE(layouts) << "no key layouts in the program folder's data.rs";
    UserKeySettings() = Json::Value();
    EXPECT_TRUE(LoadKeySettings());
    ClearCurrentDevice();
    DriverLinkEnv env;
    env.host = std::make_shared<SinkHost>(driver.Window());
    link = std::make_unique<ZVirtualDevice>(env);
}

KeyPageEnvironment::~KeyPageEnvironment()
{
    // The link goes before the driver member, whose window it sends to. Clearing the global state
    // keeps one test's tablet and settings out of the next.
    link.reset();
    ClearCurrentDevice();
    UserKeySettings() = Json::Value();
}

DeviceRecord MakeCurrentTablet(const std::wstring& model)
{
    ByteBuffer bytes;
    Json::Value capabilities;
    if (ReadDataRsMember(GetDataRsPath(), L"TabletCfg.dt", bytes))
        ParseJsonText(bytes.data, capabilities, 1);
    const Json::Value& cfg = JsonMember(capabilities, WideToUtf8(model).c_str());
    DeviceRecord record;
    record.deviceType = model;
    record.uuid = L"\\\\?\\hid#vid_nvx&pid_" + model + L"#keypages";
    record.hardKeyCount = JsonInt(cfg, "hkeyNum");
    record.softKeyCount = JsonInt(cfg, "skeyNum");
    record.penKeyCount = JsonInt(cfg, "PenKeyCount");
    record.maxP = 8191;
    const Json::Value& mkeys = JsonMember(cfg, "MKeyConfig");
    for (int i = 0; i < DeviceRecord::kMaxMultiKeys; ++i) {
        const Json::Value& m = JsonMember(mkeys, MakeMKeyNameUtf8(i).c_str());
        // The count covers an unbroken run from key 0: with entries 0 and 2 but no entry 1 it
        // would be 1.
        if (m.isNull())
            break;
        record.multiKeyTypes[i] = JsonInt(m, "MKeyType");
        record.multiKeyCount = i + 1;
    }
    const struct {
        const char* member;
        uint32_t bit;
    } flags[] = {{"bMultimedia", DevCapMultimedia}, {"isTouchMonitor", DevCapTouchMonitor},
                 {"isMonitor", DevCapMonitor},      {"battery", DevCapBattery},
                 {"bluetooth", DevCapBluetooth},    {"wireless", DevCapWireless}};
    for (const auto& f : flags)
        if (JsonBool(cfg, f.member))
            record.capabilityFlags |= f.bit;
    record.multimedia = JsonMember(cfg, "Multimedia");
    record.productNameAbroad = Utf8ToWide(JsonString(cfg, "ProductName_Abroad"));
    SetCurrentDeviceRecord(record);
    return record;
}

ZKeySettingPanel2* AddEditorPanel(CContainerUI* root, int x, int y)
{
    ZKeySettingPanel2* panel = GetKeySettingPanel();
    panel->SetFloat(true);
    panel->SetFixedXY(MakeSize(x, y));
    panel->SetFixedWidth(ZKeySettingPanel2::kWidth);
    panel->SetFixedHeight(ZKeySettingPanel2::kHeight);
    // Hidden until a test has loaded a key into it and shows it.
    panel->SetVisible(false);
    root->Add(panel);
    return panel;
}

ZKeySettingPanel2* AddEditorWithOutsideButton(CContainerUI* root)
{
    auto* outside = new CButtonUI;
    outside->SetName(L"Outside");
    outside->SetFloat(true);
    outside->SetFixedXY(MakeSize(20, 20));
    outside->SetFixedWidth(100);
    outside->SetFixedHeight(30);
    root->Add(outside);
    // The button ends at x = 120 and the editor starts at 200, so a click on the button's centre
    // falls outside the editor.
    return AddEditorPanel(root, 200, 40);
}

EKButton* FindKeyButton(const KeyPicturePage* page, const std::wstring& layoutName)
{
    for (EKButton* button : page->KeyButtons())
        if (button->GetUserData() == layoutName)
            return button;
    return nullptr;
}
