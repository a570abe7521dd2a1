#include "driver/KeyActions.h"

#include "driver/DriverConfig.h"
#include "driver/ReportDecoder.h"
#include "driver/TabletObj.h"

namespace {

// Sources of keys with a press and a release (keys of the held map).
const int kSourcePenButton = 0;
const int kSourceExpressKey = 1;
const int kSourceSpan = 64;

}  // namespace

// ---- wheel history ------------------------------------------------------------------------------

int WheelDirection(int a, int b, int c)
{
    if (a == b || b == c || a == c)
        return kWheelNoStep;
    if ((a < b && b < c) || (b < c && c < a) || (c < a && a < b))
        return kWheelForward;
    if ((c < b && b < a) || (b < a && a < c) || (a < c && c < b))
        return kWheelBackward;
    return kWheelNoStep;
}

int WheelHistory::Push(uint8_t position)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (position == 0) {
        count_ = 0;
        return kWheelNoStep;
    }
    if (count_ == 3) {
        positions_[0] = positions_[1];
        positions_[1] = positions_[2];
        count_ = 2;
    }
    positions_[count_++] = position;
    if (count_ < 3)
        return kWheelNoStep;
    return WheelDirection(positions_[0], positions_[1], positions_[2]);
}

void WheelHistory::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    count_ = 0;
}

size_t WheelHistory::Size()
{
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
}

WheelHistory& GlobalWheelHistory()
{
    static WheelHistory history;
    return history;
}

// ---- key dispatch -------------------------------------------------------------------------------

ZKeyActions::ZKeyActions(const KeyActionEnv& env) : engine_(env) {}

void ZKeyActions::RunHeldKey(ZTabletObj& tablet, int source, int index, int state, bool found,
                             const KeyAction& looked)
{
    const std::pair<ZTabletObj*, int> key(&tablet, source * kSourceSpan + index);
    KeyAction pressed;
    bool hasPressed = false;
    {
        std::lock_guard<std::mutex> guard(heldLock_);
        auto it = held_.find(key);
        if (state == kKeyRelease) {
            if (it != held_.end()) {
                pressed = it->second;
                hasPressed = true;
                held_.erase(it);
            }
        } else if (state == kKeyPress) {
            // What the press runs (flags 0: nothing) is what its release will undo.
            held_[key] = found ? looked : KeyAction();
        }
    }
    if (hasPressed) {
        engine_.ExecuteKeyAction(pressed, tablet, state);
        return;
    }
    if (found)
        engine_.ExecuteKeyAction(looked, tablet, state);
}

void ZKeyActions::OnPenButton(ZTabletObj& tablet, int button, int state)
{
    DriverConfig& config = engine_.Config();
    KeyAction action;
    const bool found =
        config.ReadKeyMap(tablet.GetModelKey(), kCfgKeysPen, button, engine_.ForegroundPath(), action);
    RunHeldKey(tablet, kSourcePenButton, button, state, found, action);
}

void ZKeyActions::OnExpressKey(ZTabletObj& tablet, int index, int state)
{
    DriverConfig& config = engine_.Config();
    const std::wstring& modelKey = tablet.GetModelKey();

    // A multimedia key of the model runs its own function, at the press and again at
    // the release.
    ModelCaps caps;
    KeyAction media;
    if (config.ReadModelCaps(modelKey, caps) && FindMultimediaKey(caps, index, media) &&
        config.GetEnableMultimedia(modelKey)) {
        engine_.ExecuteKeyAction(media, tablet, kKeyClick);
        return;
    }

    KeyAction action;
    const bool found = config.GetKeyEnable(modelKey, kCfgKeysHard) &&
                       config.ReadKeyMap(modelKey, kCfgKeysHard, index, engine_.ForegroundPath(), action);
    RunHeldKey(tablet, kSourceExpressKey, index, state, found, action);
}

void ZKeyActions::OnSoftKey(ZTabletObj& tablet, int index)
{
    if (index < 0)
        return;
    KeyAction action;
    if (engine_.Config().ReadKeyMap(tablet.GetModelKey(), kCfgKeysSoft, index, engine_.ForegroundPath(), action))
        engine_.ExecuteKeyAction(action, tablet, kKeyClick);
}

void ZKeyActions::OnTouchKeys(ZTabletObj& tablet, uint32_t mask)
{
    const int index = LowestSetBit(mask);
    if (index < 0)
        return;
    DriverConfig& config = engine_.Config();
    const std::wstring& modelKey = tablet.GetModelKey();
    if (!config.GetKeyEnable(modelKey, kCfgKeysHard) || !config.GetEnableHKeyTouch(modelKey))
        return;
    // Touch keys always use the device's own section.
    KeyAction action;
    if (!config.ReadKeyMap(modelKey, kCfgKeysTouch, index, std::wstring(), action))
        return;

    if (action.flags == KeyFuncShow) {
        switch (action.showFunction) {
        case ShowFuncKeyFunctions: engine_.NotifyHKeyDown(tablet, engine_.ForegroundPath(), index); break;
        case ShowFuncKeyValueView: engine_.NotifyShowEKeysValue(tablet, engine_.ForegroundPath()); break;
        case ShowFuncSettingsWindow: engine_.NotifyShowCfgWnd(); break;
        default: break;
        }
        return;
    }
    if (action.flags == KeyFuncNextGroup) {
        engine_.NotifyMuxKeyDown(tablet);
        return;
    }
    engine_.ExecuteKeyAction(action, tablet, kKeyClick);
}

void ZKeyActions::OnTouchKeysReleased(ZTabletObj& tablet)
{
    engine_.NotifyTouchKeyUp(tablet);
}

bool ZKeyActions::WheelTypeIfEnabled(ZTabletObj& tablet, int& mkeyType)
{
    DriverConfig& config = engine_.Config();
    const std::wstring& modelKey = tablet.GetModelKey();
    if (!config.GetKeyEnable(modelKey, kCfgKeysHard))
        return false;
    ModelCaps caps;
    if (!config.ReadModelCaps(modelKey, caps) || caps.mkeys.empty())
        return false;
    mkeyType = caps.mkeys[0].mkeyType;
    return true;
}

void ZKeyActions::RunWheelKey(ZTabletObj& tablet, int mkeyType, int key)
{
    DriverConfig& config = engine_.Config();
    const std::wstring& modelKey = tablet.GetModelKey();
    if (!MKeyTypeAllows(mkeyType, config.GetKeyEnable(modelKey, kCfgKeysMulti)))
        return;
    const std::wstring appPath = engine_.ForegroundPath();
    const int group = config.GetCurGroupIndex(modelKey, 0, appPath);
    KeyAction action;
    if (config.ReadMKeyMap(modelKey, 0, appPath, group, key, action))
        engine_.ExecuteKeyAction(action, tablet, kKeyClick);
}

void ZKeyActions::OnWheel(ZTabletObj& tablet, uint8_t position)
{
    int mkeyType = 0;
    if (!WheelTypeIfEnabled(tablet, mkeyType))
        return;
    const int direction = GlobalWheelHistory().Push(position);
    if (direction == kWheelForward)
        RunWheelKey(tablet, mkeyType, 0);
    else if (direction == kWheelBackward)
        RunWheelKey(tablet, mkeyType, 1);
}

void ZKeyActions::OnWheel2(ZTabletObj& tablet, uint8_t value)
{
    int mkeyType = 0;
    if (!WheelTypeIfEnabled(tablet, mkeyType))
        return;
    RunWheelKey(tablet, mkeyType, value == 1 ? 1 : 0);
}

ZKeyActions& GlobalKeyActions()
{
    // Never destroyed: tablet readers may still run during process exit.
    static ZKeyActions* actions = new ZKeyActions;
    return *actions;
}

void InstallKeyActions()
{
    PenRoadEnv env = GetDefaultPenRoadEnv();
    env.keys = &GlobalKeyActions();
    SetDefaultPenRoadEnv(env);
}
