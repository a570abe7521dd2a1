#include "driver/KeyActionEngine.h"

#include "common/CmdMsg.h"
#include "common/Util.h"
#include "driver/DriverConfig.h"
#include "driver/PenOutput.h"
#include "driver/ProcessQueries.h"
#include "driver/TabletObj.h"

#include <shellapi.h>

#include <atomic>

const wchar_t kSendCmdToCfgWnd[] = L"SendCmdToCfgWnd";

namespace {

std::atomic<uint32_t> g_heldMouseButtons{0};

class Win32KeyActionSystem : public IKeyActionSystem {
public:
    void LockWorkStation() override { ::LockWorkStation(); }
    void OpenFile(const std::wstring& path) override
    {
        // The path is handed over as the file to open, with no parameters: nothing of
        // it is ever parsed as a command line.
        ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    void PostCmdToCfgWnd(const Json::Value& document) override { PostCmdMsg(kSendCmdToCfgWnd, document); }
};

// Modifier bits with their keys, in the order they go down.
struct Modifier {
    uint16_t bit;
    WORD key;
};
const Modifier kModifiers[] = {
    {KeyModCtrl, kVkCtrl},
    {KeyModShift, kVkShift},
    {KeyModAlt, kVkAlt},
    {KeyModWin, kVkLeftWin},
};
const int kModifierCount = sizeof(kModifiers) / sizeof(kModifiers[0]);

void ModifiersDown(uint16_t mask, std::vector<INPUT>& out)
{
    for (int i = 0; i < kModifierCount; ++i)
        if (mask & kModifiers[i].bit)
            out.push_back(MakeInput(kModifiers[i].key, 0));
}

void ModifiersUp(uint16_t mask, std::vector<INPUT>& out)
{
    for (int i = kModifierCount - 1; i >= 0; --i)
        if (mask & kModifiers[i].bit)
            out.push_back(MakeInput(kModifiers[i].key, KEYEVENTF_KEYUP));
}

INPUT MouseInput(DWORD flags, DWORD data = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = 0;
    input.mi.dy = 0;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    input.mi.time = 0;
    input.mi.dwExtraInfo = 0;
    return input;
}

Json::Value Document(int cmd)
{
    Json::Value document(Json::objectValue);
    document["cmd"] = cmd;
    return document;
}

}  // namespace

uint32_t GetHeldMouseButtons()
{
    return g_heldMouseButtons.load();
}

void ResetHeldMouseButtons()
{
    g_heldMouseButtons = 0;
}

INPUT MakeInput(WORD virtualKey, DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    input.ki.time = 0;
    input.ki.dwExtraInfo = static_cast<ULONG_PTR>(GetMessageExtraInfo());
    return input;
}

WORD MultimediaVirtualKey(int code)
{
    switch (code) {
    case MediaFuncMute: return VK_VOLUME_MUTE;
    case MediaFuncVolumeUp: return VK_VOLUME_UP;
    case MediaFuncVolumeDown: return VK_VOLUME_DOWN;
    case MediaFuncPrevious: return VK_MEDIA_PREV_TRACK;
    case MediaFuncPlayPause: return VK_MEDIA_PLAY_PAUSE;
    case MediaFuncNext: return VK_MEDIA_NEXT_TRACK;
    default: return 0;
    }
}

bool BuildKeyComboInputs(const KeyAction& action, int state, std::vector<INPUT>& out)
{
    out.clear();
    const WORD mainKey = action.keys.empty() ? 0 : action.keys[0];
    const uint16_t mask = action.modifiers & (KeyModCtrl | KeyModShift | KeyModAlt | KeyModWin);
    if ((mask & KeyModWin) && mainKey == kVkLockKey)
        return true;

    int modifierCount = 0;
    for (int i = 0; i < kModifierCount; ++i)
        if (mask & kModifiers[i].bit)
            ++modifierCount;
    const bool simple = modifierCount <= 1 || mainKey == 0 || mainKey == kVkSpace;

    if (simple && state == kKeyPress) {
        ModifiersDown(mask, out);
        if (mainKey)
            out.push_back(MakeInput(mainKey, 0));
    } else if (simple && state == kKeyRelease) {
        if (mainKey)
            out.push_back(MakeInput(mainKey, KEYEVENTF_KEYUP));
        ModifiersUp(mask, out);
    } else if (state == kKeyClick || state == kKeyPress) {
        ModifiersDown(mask, out);
        if (mainKey) {
            out.push_back(MakeInput(mainKey, KEYEVENTF_EXTENDEDKEY));
            out.push_back(MakeInput(mainKey, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP));
        }
        ModifiersUp(mask, out);
    }
    // The release of a combination sent whole at its press: nothing.
    return false;
}

void BuildMouseInputs(const KeyAction& action, int state, std::vector<INPUT>& out)
{
    out.clear();
    DWORD down = 0;
    DWORD up = 0;
    switch (action.mouseFunction) {
    case MouseFuncLeft:
        down = MOUSEEVENTF_LEFTDOWN;
        up = MOUSEEVENTF_LEFTUP;
        break;
    case MouseFuncMiddle:
        down = MOUSEEVENTF_MIDDLEDOWN;
        up = MOUSEEVENTF_MIDDLEUP;
        break;
    case MouseFuncRight:
        down = MOUSEEVENTF_RIGHTDOWN;
        up = MOUSEEVENTF_RIGHTUP;
        break;
    case MouseFuncWheelForward:
        out.push_back(MouseInput(MOUSEEVENTF_WHEEL, static_cast<DWORD>(kKeyWheelStep)));
        return;
    case MouseFuncWheelBack:
        out.push_back(MouseInput(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-kKeyWheelStep)));
        return;
    case MouseFuncLeftDoubleClick:
        out.push_back(MouseInput(MOUSEEVENTF_LEFTDOWN));
        out.push_back(MouseInput(MOUSEEVENTF_LEFTUP));
        out.push_back(MouseInput(MOUSEEVENTF_LEFTDOWN));
        out.push_back(MouseInput(MOUSEEVENTF_LEFTUP));
        return;
    default:
        return;
    }
    if (state == kKeyPress || state == kKeyClick)
        out.push_back(MouseInput(down));
    if (state == kKeyRelease || state == kKeyClick)
        out.push_back(MouseInput(up));
}

bool MKeyTypeAllows(int mkeyType, bool enableMKey)
{
    return mkeyType == 4 ? !enableMKey : enableMKey;
}

IKeyActionSystem& SystemKeyActionSystem()
{
    static Win32KeyActionSystem system;
    return system;
}

// ---- the engine -------------------------------------------------------------------------------

ZKeyActionEngine::ZKeyActionEngine(const KeyActionEnv& env) : env_(env) {}

DriverConfig& ZKeyActionEngine::Config() const
{
    return env_.config ? *env_.config : DriverConfig::Instance();
}

IKeyActionSystem& ZKeyActionEngine::System() const
{
    return env_.system ? *env_.system : SystemKeyActionSystem();
}

BrushModes& ZKeyActionEngine::Brushes() const
{
    return env_.brushes ? *env_.brushes : GlobalBrushModes();
}

std::wstring ZKeyActionEngine::ForegroundPath()
{
    if (!env_.foreground)
        return GetForegroundProcessPath();
    ForegroundApp app;
    env_.foreground->GetForegroundApp(app);
    return app.path;
}

void ZKeyActionEngine::SendInputs(std::vector<INPUT>& inputs)
{
    if (inputs.empty())
        return;
    if (env_.input) {
        for (const INPUT& input : inputs)
            env_.input->Send(input);
        return;
    }
    // One call, so that no other input falls between the events of one sequence.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void ZKeyActionEngine::ExecuteKeyAction(const KeyAction& action, ZTabletObj& tablet, int state)
{
    const uint32_t flags = action.flags;
    if (state == kKeyRelease && !(flags & (KeyFuncCombination | KeyFuncMouse)))
        return;
    if (flags & KeyFuncCombination)
        SendKeyCombo(action, state);
    if (flags & KeyFuncMouse)
        SendMouseButton(action, state);
    if (flags & KeyFuncSwitch)
        DoSwitchFunction(tablet, action);
    if (flags & KeyFuncShow)
        DoShowFunction(tablet, action);
    if (flags & KeyFuncMedia)
        SendMultimediaKey(action.mediaFunction);
    if (flags & KeyFuncNextGroup)
        DoGroupSwitch(tablet, action);
    if ((flags & KeyFuncOpenFile) && !action.programPath.empty())
        System().OpenFile(action.programPath);
}

void ZKeyActionEngine::SendKeyCombo(const KeyAction& action, int state)
{
    std::vector<INPUT> inputs;
    if (BuildKeyComboInputs(action, state, inputs)) {
        System().LockWorkStation();
        return;
    }
    SendInputs(inputs);
}

void ZKeyActionEngine::SendMouseButton(const KeyAction& action, int state)
{
    uint32_t bit = 0;
    switch (action.mouseFunction) {
    case MouseFuncLeft: bit = kHeldMouseLeft; break;
    case MouseFuncMiddle: bit = kHeldMouseMiddle; break;
    case MouseFuncRight: bit = kHeldMouseRight; break;
    default: break;
    }
    if (bit && state == kKeyPress)
        g_heldMouseButtons.fetch_or(bit);
    else if (bit && state == kKeyRelease)
        g_heldMouseButtons.fetch_and(~bit);
    std::vector<INPUT> inputs;
    BuildMouseInputs(action, state, inputs);
    SendInputs(inputs);
}

void ZKeyActionEngine::DoSwitchFunction(ZTabletObj& tablet, const KeyAction& action)
{
    const std::wstring& modelKey = tablet.GetModelKey();
    if (action.switchFunction == SwitchFuncScreen) {
        // A device without a settings section has no screen to switch: nothing is
        // applied and nothing is announced.
        if (!Config().SwitchScreenNum(modelKey))
            return;
        tablet.ApplySettings();
        Json::Value document = Document(kNotifyMonitorChanged);
        document["param"]["DevName"] = WideToUtf8(modelKey);
        System().PostCmdToCfgWnd(document);
    } else if (action.switchFunction == SwitchFuncBrush) {
        Brushes().Toggle(Config(), modelKey, ForegroundPath());
    }
}

void ZKeyActionEngine::DoShowFunction(ZTabletObj& tablet, const KeyAction& action)
{
    if (action.flags != KeyFuncShow)
        return;
    if (action.showFunction == ShowFuncKeyValueView)
        NotifyShowEKeysValue(tablet, ForegroundPath());
    else if (action.showFunction == ShowFuncSettingsWindow)
        NotifyShowCfgWnd();
}

void ZKeyActionEngine::SendMultimediaKey(int code)
{
    const WORD key = MultimediaVirtualKey(code);
    if (!key)
        return;
    std::vector<INPUT> inputs;
    inputs.push_back(MakeInput(key, KEYEVENTF_EXTENDEDKEY));
    inputs.push_back(MakeInput(key, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP));
    SendInputs(inputs);
}

void ZKeyActionEngine::DoGroupSwitch(ZTabletObj& tablet, const KeyAction& action)
{
    if (action.flags != KeyFuncNextGroup)
        return;
    const std::wstring& modelKey = tablet.GetModelKey();
    ModelCaps caps;
    if (!Config().ReadModelCaps(modelKey, caps) || caps.mkeys.empty())
        return;
    if (!MKeyTypeAllows(caps.mkeys[0].mkeyType, Config().GetKeyEnable(modelKey, kCfgKeysMulti)))
        return;
    NotifyMuxKeyDown(tablet);
}

// ---- notifications ------------------------------------------------------------------------------

void ZKeyActionEngine::NotifyTouchKeyUp(ZTabletObj& tablet)
{
    Json::Value document = Document(kNotifyTouchHKeyUp);
    document["param"]["UUID"] = WideToUtf8(tablet.GetDevicePath());
    System().PostCmdToCfgWnd(document);
}

void ZKeyActionEngine::NotifyShowEKeysValue(ZTabletObj& tablet, const std::wstring& appPath)
{
    Json::Value document = Document(kNotifyShowEKeysValue);
    document["param"]["UUID"] = WideToUtf8(tablet.GetDevicePath());
    document["param"]["appPath"] = WideToUtf8(appPath);
    System().PostCmdToCfgWnd(document);
}

void ZKeyActionEngine::NotifyShowCfgWnd()
{
    System().PostCmdToCfgWnd(Document(kNotifyShowCfgWnd));
}

void ZKeyActionEngine::NotifyHKeyDown(ZTabletObj& tablet, const std::wstring& appPath, int index)
{
    Json::Value document = Document(kNotifyHKeyDown);
    document["param"]["UUID"] = WideToUtf8(tablet.GetDevicePath());
    document["param"]["appPath"] = WideToUtf8(appPath);
    document["param"]["HKeyIndex"] = index;
    System().PostCmdToCfgWnd(document);
}

bool ZKeyActionEngine::NotifyMuxKeyDown(ZTabletObj& tablet)
{
    const std::wstring appPath = ForegroundPath();
    int group = 0;
    if (!Config().AdvanceCurGroupIndex(0, group, tablet.GetModelKey(), appPath))
        return false;
    Json::Value document = Document(kNotifyMuxKeyDown);
    document["param"]["UUID"] = WideToUtf8(tablet.GetDevicePath());
    document["param"]["appPath"] = WideToUtf8(appPath);
    document["param"]["mkeyNum"] = 0;
    document["param"]["groupNum"] = group;
    System().PostCmdToCfgWnd(document);
    return true;
}
