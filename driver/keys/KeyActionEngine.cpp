#include "driver/keys/KeyActionEngine.h"

#include "common/CmdMsg.h"
#include "common/Util.h"
#include "driver/DriverConfig.h"
#include "driver/output/BrushModes.h"
#include "driver/output/InputInjector.h"

#include <shellapi.h>

const wchar_t kSendCmdToCfgWnd[] = L"SendCmdToCfgWnd";

void Win32KeyActionSystem::LockWorkStation()
{
    ::LockWorkStation();
}

void Win32KeyActionSystem::OpenFile(const std::wstring& path)
{
    // The path is handed over as the file to open, with no parameters: nothing of it is
    // ever parsed as a command line.
    ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32KeyActionSystem::PostCmdToCfgWnd(const Json::Value& document)
{
    PostCmdMsg(kSendCmdToCfgWnd, document);
}

namespace {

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

bool BuildKeyComboInputs(const KeyAction& action, KeyState state, std::vector<INPUT>& out)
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

    if (simple && state == KeyState::Press) {
        ModifiersDown(mask, out);
        if (mainKey)
            out.push_back(MakeInput(mainKey, 0));
    } else if (simple && state == KeyState::Release) {
        if (mainKey)
            out.push_back(MakeInput(mainKey, KEYEVENTF_KEYUP));
        ModifiersUp(mask, out);
    } else if (state == KeyState::Click || state == KeyState::Press) {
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

void BuildMouseInputs(const KeyAction& action, KeyState state, std::vector<INPUT>& out)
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
    case MouseFuncWheelForward: out.push_back(MouseInput(MOUSEEVENTF_WHEEL, static_cast<DWORD>(kKeyWheelStep))); return;
    case MouseFuncWheelBack: out.push_back(MouseInput(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-kKeyWheelStep))); return;
    case MouseFuncLeftDoubleClick:
        out.push_back(MouseInput(MOUSEEVENTF_LEFTDOWN));
        out.push_back(MouseInput(MOUSEEVENTF_LEFTUP));
        out.push_back(MouseInput(MOUSEEVENTF_LEFTDOWN));
        out.push_back(MouseInput(MOUSEEVENTF_LEFTUP));
        return;
    default: return;
    }
    if (state == KeyState::Press || state == KeyState::Click)
        out.push_back(MouseInput(down));
    if (state == KeyState::Release || state == KeyState::Click)
        out.push_back(MouseInput(up));
}

bool MKeyTypeAllows(int mkeyType, bool enableMKey)
{
    return mkeyType == 4 ? !enableMKey : enableMKey;
}

// ---- the engine -------------------------------------------------------------------------------

ZKeyActionEngine::ZKeyActionEngine(const KeyActionParts& parts) : parts_(parts) {}

std::wstring ZKeyActionEngine::ForegroundPath()
{
    ForegroundApp app;
    parts_.foreground.GetForegroundApp(app);
    return app.path;
}

void ZKeyActionEngine::SendInputs(std::vector<INPUT>& inputs)
{
    if (!inputs.empty())
        parts_.input.Send(inputs.data(), inputs.size());
}

void ZKeyActionEngine::ExecuteKeyAction(const KeyAction& action, const TabletKeyContext& tablet, KeyState state)
{
    const uint32_t flags = action.flags;
    if (flags & KeyFuncCombination)
        SendKeyCombo(action, state);
    if (flags & KeyFuncMouse)
        SendMouseButton(action, state);
    // A key that follows the key (a combination, a mouse button) goes up at the release;
    // nothing else of the action runs a second time.
    if (state == KeyState::Release)
        return;
    if (flags & KeyFuncSwitch)
        DoSwitchFunction(tablet, action);
    if (flags & KeyFuncShow)
        DoShowFunction(tablet, action);
    if (flags & KeyFuncMedia)
        SendMultimediaKey(action.mediaFunction);
    if (flags & KeyFuncNextGroup)
        DoGroupSwitch(tablet, action);
    if ((flags & KeyFuncOpenFile) && !action.programPath.empty())
        parts_.system.OpenFile(action.programPath);
}

void ZKeyActionEngine::SendKeyCombo(const KeyAction& action, KeyState state)
{
    std::vector<INPUT> inputs;
    if (BuildKeyComboInputs(action, state, inputs)) {
        parts_.system.LockWorkStation();
        return;
    }
    SendInputs(inputs);
}

void ZKeyActionEngine::SendMouseButton(const KeyAction& action, KeyState state)
{
    uint32_t bit = 0;
    switch (action.mouseFunction) {
    case MouseFuncLeft: bit = kHeldMouseLeft; break;
    case MouseFuncMiddle: bit = kHeldMouseMiddle; break;
    case MouseFuncRight: bit = kHeldMouseRight; break;
    default: break;
    }
    if (bit && state == KeyState::Press)
        parts_.heldButtons.fetch_or(bit);
    else if (bit && state == KeyState::Release)
        parts_.heldButtons.fetch_and(~bit);
    std::vector<INPUT> inputs;
    BuildMouseInputs(action, state, inputs);
    SendInputs(inputs);
}

void ZKeyActionEngine::DoSwitchFunction(const TabletKeyContext& tablet, const KeyAction& action)
{
    if (action.switchFunction == SwitchFuncScreen) {
        // A device without a settings section has no screen to switch: nothing is
        // applied and nothing is announced.
        if (!parts_.config.SwitchScreenNum(tablet.modelKey))
            return;
        tablet.reapply.ApplySettings();
        Json::Value document = Document(kNotifyMonitorChanged);
        document["param"]["DevName"] = WideToUtf8(tablet.modelKey);
        parts_.system.PostCmdToCfgWnd(document);
    } else if (action.switchFunction == SwitchFuncBrush) {
        parts_.brushes.Toggle(parts_.config, tablet.modelKey, ForegroundPath());
    }
}

void ZKeyActionEngine::DoShowFunction(const TabletKeyContext& tablet, const KeyAction& action)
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

void ZKeyActionEngine::DoGroupSwitch(const TabletKeyContext& tablet, const KeyAction& action)
{
    if (action.flags != KeyFuncNextGroup)
        return;
    const KeyBindings& keys = tablet.bindings;
    if (!keys.hasMultiFunctionKey || !MKeyTypeAllows(keys.mkeyType, keys.enableMKey))
        return;
    NotifyMuxKeyDown(tablet);
}

// ---- notifications ------------------------------------------------------------------------------

void ZKeyActionEngine::NotifyTouchKeyUp(const TabletKeyContext& tablet)
{
    Json::Value document = Document(kNotifyTouchHKeyUp);
    document["param"]["UUID"] = WideToUtf8(tablet.devicePath);
    parts_.system.PostCmdToCfgWnd(document);
}

void ZKeyActionEngine::NotifyShowEKeysValue(const TabletKeyContext& tablet, const std::wstring& appPath)
{
    Json::Value document = Document(kNotifyShowEKeysValue);
    document["param"]["UUID"] = WideToUtf8(tablet.devicePath);
    document["param"]["appPath"] = WideToUtf8(appPath);
    parts_.system.PostCmdToCfgWnd(document);
}

void ZKeyActionEngine::NotifyShowCfgWnd()
{
    parts_.system.PostCmdToCfgWnd(Document(kNotifyShowCfgWnd));
}

void ZKeyActionEngine::NotifyHKeyDown(const TabletKeyContext& tablet, const std::wstring& appPath, int index)
{
    Json::Value document = Document(kNotifyHKeyDown);
    document["param"]["UUID"] = WideToUtf8(tablet.devicePath);
    document["param"]["appPath"] = WideToUtf8(appPath);
    document["param"]["HKeyIndex"] = index;
    parts_.system.PostCmdToCfgWnd(document);
}

bool ZKeyActionEngine::NotifyMuxKeyDown(const TabletKeyContext& tablet)
{
    const std::wstring appPath = ForegroundPath();
    int group = 0;
    if (!parts_.config.AdvanceCurGroupIndex(0, group, tablet.modelKey, appPath))
        return false;
    // The wheels now run the new group's keys.
    tablet.reapply.ApplySettings();
    Json::Value document = Document(kNotifyMuxKeyDown);
    document["param"]["UUID"] = WideToUtf8(tablet.devicePath);
    document["param"]["appPath"] = WideToUtf8(appPath);
    document["param"]["mkeyNum"] = 0;
    document["param"]["groupNum"] = group;
    parts_.system.PostCmdToCfgWnd(document);
    return true;
}
