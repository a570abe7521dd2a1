#include "FrameRig.h"

#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"
#include "settings/ui/GdiplusGuard.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/KeyLayout.h"
#include "common/Util.h"

#include "support/KitSkin.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

void UseTestBrand()
{
    Json::Value brand;
    brand["BrandName"] = "NvxAppTest";
    brand["ProjectName"] = "NvxAppTest";
    brand["WndMarkValue"] = static_cast<Json::Int>(kTestMarkValue);
    brand["WndTitle"] = "Norvex Tablet Test";
    brand["MallUrl"] = "https://shop.norvex.example/";
    brand["MallUrl_CN"] = "https://shop.norvex.example/cn/";
    SetBrandConfig(brand);
}

Json::Value Description(const std::string& model, const std::string& productName, const std::string& uuid, bool battery,
                        bool wireless)
{
    Json::Value d;
    d["UUID"] = uuid;
    d["sDevType"] = model;
    d["sProductName"] = productName;
    d["sProductName_Abroad"] = productName;
    d["maxX"] = 50800;
    d["maxY"] = 31750;
    d["maxP"] = 8191;
    d["bBattery"] = battery;
    d["bBluetooth"] = wireless;
    d["bWireless"] = wireless;
    return d;
}

FrameRig::FrameRig(SIZE screen)
{
    static GdiplusGuard gdiplus;
    static bool skin = UseSkinResource(L"ZIP", 137, L"Images1\\");
    EXPECT_TRUE(skin);
    static bool layouts = LoadTabletLayout(GetDataRsPath());
    EXPECT_TRUE(layouts);
    UseTestBrand();
    SetUserDataDir(data.Path());
    EXPECT_TRUE(LoadKeySettings());  // the archive's defaults, written to the user data folder
    ClearCurrentDevice();
    options.screen = screen;
    options.programFolder = program.Path();
    DriverLinkEnv env;
    env.host = std::make_shared<NoDriverHost>();
    env.programFolder = program.Path();
    env.tickMs = 60000;
    link = std::make_unique<ZVirtualDevice>(env);
    PumpPending();
    bus.Clear();
}

FrameRig::~FrameRig()
{
    frame.reset();
    link.reset();
    PumpPending();
    ClearCurrentDevice();
    UserKeySettings() = Json::Value();
}

bool FrameRig::Create()
{
    MainFramePages pages;
    pages.plate = std::move(platePage);
    pages.keyEditor = std::make_unique<uikit::CContainerUI>();
    keyEditor = pages.keyEditor.get();
    pages.commitKeyEditor = [this] {
        ++keyEditorCommits;
        keyEditor->SetVisible(false);
    };
    MainFrameServices s{*link, services, web, services, services, services, services, services, services};
    frame = std::make_unique<ZMainFrame2>(s, std::move(pages), options);
    if (!frame->CreateHidden())
        return false;
    Settle();
    return true;
}

void FrameRig::Connect(const std::string& model, const std::string& productName, const std::string& uuid, bool battery,
                       bool wireless)
{
    Json::Value dev;
    dev["UUID"] = uuid;
    dev["sDevType"] = model;
    Json::Value list;
    list["devs"].append(dev);
    SendDriverMessage(Window(), 257, list);
    SendDriverMessage(Window(), 258, Description(model, productName, uuid, battery, wireless));
    Settle();
}

void FrameRig::Disconnect()
{
    Json::Value list;
    list["devs"] = Json::Value(Json::arrayValue);
    SendDriverMessage(Window(), 257, list);
    Settle();
}

LRESULT SendDriverMessage(HWND window, int cmd, const Json::Value& param)
{
    Json::Value message;
    message["cmd"] = cmd;
    message["param"] = param;
    const std::string text = Json::StyledWriter().write(message);
    COPYDATASTRUCT data = {};
    data.dwData = 20200707;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    return SendMessageW(window, WM_COPYDATA, 20200707, reinterpret_cast<LPARAM>(&data));
}

void FrameRig::Settle()
{
    PumpPending();
    PumpPending();
}

UiThreadCall::UiThreadCall()
{
    static const wchar_t kClass[] = L"NorvexTestUiThreadCall";
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &UiThreadCall::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

UiThreadCall::~UiThreadCall()
{
    if (hwnd_)
        DestroyWindow(hwnd_);
}

bool UiThreadCall::Run(const std::function<void()>& work, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(hwnd_, WM_APP, 0, reinterpret_cast<LPARAM>(&work), SMTO_NORMAL, timeoutMs, &result) != 0;
}

LRESULT CALLBACK UiThreadCall::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
