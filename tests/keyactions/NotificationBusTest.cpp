// The notifications travel the real way: posted on the command bus from a reader-like
// thread, delivered on this thread's message loop to the driver's device registry,
// which sends them by WM_COPYDATA to the kept settings window.
#include "KeyActionsFakes.h"

#include "common/CmdMsg.h"
#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "driver/DeviceRegistry.h"

#include <gtest/gtest.h>

#include <thread>

using namespace keyactions_test;

namespace {

const UINT kBusMessage = WM_APP + 77;

// A message-only window: the bus pump of this process, and the settings window that
// keeps every settings document it receives.
struct ReceiverWindow {
    HWND hwnd = nullptr;
    std::vector<std::string> texts;
    std::vector<ULONG_PTR> codes;
    std::vector<WPARAM> wParams;

    ReceiverWindow()
    {
        static bool registered = false;
        HINSTANCE module = GetModuleHandleW(nullptr);
        if (!registered) {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &Proc;
            wc.hInstance = module;
            wc.lpszClassName = L"NorvexKeyActionsReceiver";
            RegisterClassExW(&wc);
            registered = true;
        }
        hwnd =
            CreateWindowExW(0, L"NorvexKeyActionsReceiver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ReceiverWindow()
    {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kBusMessage)
            return DispatchCmdMsg(wParam);
        ReceiverWindow* self = reinterpret_cast<ReceiverWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_COPYDATA && self) {
            const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            self->texts.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
            self->codes.push_back(data->dwData);
            self->wParams.push_back(wParam);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Runs the message loop until `count` documents arrived or 3 s passed.
    void Pump(size_t count)
    {
        const DWORD start = GetTickCount();
        while (texts.size() < count && GetTickCount() - start < 3000) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(5);
        }
    }
};

}  // namespace

TEST_F(KeyActionsTest, NotificationsReachTheSettingsWindowThroughTheBus)
{
    ReceiverWindow window;
    ASSERT_TRUE(window.hwnd != nullptr);
    SetCmdMsgPump(window.hwnd, kBusMessage);
    ASSERT_EQ(window.hwnd, CmdMsgPumpWindow()) << "the bus pump of this test program is set once, here";
    // The settings link of a device registry sends the bus's documents on.
    class NoDiag : public IDeviceDiagSink {
    public:
        void SendDiagText(const std::string&) override {}
    } noDiag;
    class NoReaders : public ITabletReaderFactory {
    public:
        std::unique_ptr<ITabletReader> CreateReader(const DeviceEntry&) override { return nullptr; }
    } noReaders;
    DeviceRegistry registry(machine.buses, noDiag, noReaders);
    registry.SetCfgWnd(window.hwnd);

    // The real system seam: PostCmdMsg("SendCmdToCfgWnd", ...).
    Win32KeyActionSystem busSystem;
    ZKeyActions real(KeyActionParts{*config, input, foreground, busSystem, brushes, heldButtons});

    // From another thread, as the tablet's reader would.
    std::thread reader([&] {
        real.OnTouchKeys(Keys(), 0x1, true);            // 266
        real.OnTouchKeys(Keys(), 0x2, true);            // 264
        real.OnTouchKeys(Keys(), 0x4, true);            // 265
        real.OnTouchKeys(Keys(), 0x8, true);            // 263
        real.OnTouchKeysReleased(Keys());               // 267
        real.OnExpressKey(Keys(), 6, KeyState::Press);  // 256
    });
    reader.join();
    window.Pump(6);

    ASSERT_EQ(6u, window.texts.size());
    const int expected[] = {266, 264, 265, 263, 267, 256};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<ULONG_PTR>(kSettingsProtocol), window.codes[i]);
        EXPECT_EQ(static_cast<WPARAM>(kSettingsProtocol), window.wParams[i]);
        // Styled JSON without a terminating NUL.
        EXPECT_EQ(std::string::npos, window.texts[i].find('\0'));
        const Json::Value d = ParseJson(window.texts[i]);
        EXPECT_EQ(expected[i], JsonInt(d, "cmd"));
    }
    const Json::Value hkey = ParseJson(window.texts[0]);
    EXPECT_EQ(kDevicePath, JsonString(JsonMember(hkey, "param"), "UUID"));
    EXPECT_EQ("C:\\Apps\\Other.exe", JsonString(JsonMember(hkey, "param"), "appPath"));
    EXPECT_EQ(0, JsonInt(JsonMember(hkey, "param"), "HKeyIndex", -1));
    EXPECT_FALSE(ParseJson(window.texts[2]).isMember("param"));
    const Json::Value mux = ParseJson(window.texts[3]);
    EXPECT_EQ(1, JsonInt(JsonMember(mux, "param"), "groupNum", -1));
    EXPECT_EQ(0, JsonInt(JsonMember(mux, "param"), "mkeyNum", -1));
    EXPECT_EQ("NVX_P106", JsonString(JsonMember(ParseJson(window.texts[5]), "param"), "DevName"));
}
