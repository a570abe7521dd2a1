#pragma once
// The settings program's own preferences, which belong to no tablet, in "Setting.json"
// in the user data folder: the hot key that opens the window, whether notices are
// received, the interface language chosen by the user and the skin. One process-wide
// document, loaded once at start-up and written whole (styled JSON) after every change,
// through a temporary file and a replace, so a crash or a full disk never leaves a
// truncated file. Also the skin switch. User-interface thread only.
//
//   "HotKey"          {"Shift", "Ctrl", "Alt", "Win": booleans, "Key": virtual-key code};
//                     without "Key" there is no stored hot key
//   "RecvAdviseMsg"   boolean, true when absent
//   "Language"        language code; empty or null: the system's language
//   "Skin"            0 black, 1 blue, 2 gray; anything else reads as black
#include <windows.h>

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr wchar_t kAppSettingsFileName[] = L"Setting.json";

// GetUserDataDir() + "\Setting.json".
std::wstring GetAppSettingsPath();

// The process-wide document (null until loaded or set).
Json::Value& AppSettingsDocument();

// Reads the file into the document: true when it was read and parsed; otherwise the
// document is empty (null), so every getter gives its default. Fills the language cache.
bool LoadAppSettings();
// Writes the document (creating the user data folder); false when it could not be
// written, in which case the old file stays whole and the document keeps its values.
bool SaveAppSettings();

struct ShowHotKey {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool win = false;
    int key = 0;
};
// False when no hot key is stored ("HotKey" absent, not an object, or without "Key"), and
// when the stored one is no hot key by the rule of the hot-key field (IsValidShowHotKey,
// e.g. a key without a modifier in a hand-edited file).
bool GetShowHotKey(ShowHotKey& out);
void SetShowHotKey(const ShowHotKey& hotKey);

bool GetRecvAdviseMsg();
void SetRecvAdviseMsg(bool receive);

// The language stored at start-up: the first non-empty value read is kept for the whole
// run, so a choice made later reads back only in the next run (the restart hint compares
// with it). SetLanguageSetting stores and saves; it neither changes this value nor
// switches the interface.
std::wstring GetLanguageSetting();
void SetLanguageSetting(const std::wstring& language);

// ---- skins -------------------------------------------------------------------------------------------
int GetSkin();
// Stores and saves the skin, applies it and posts "MsgType_SkinChanged" (0).
void SetSkin(int skin);

struct SkinPalette {
    std::wstring image;   // skin resource path + "UI\bk_EKeySetting.png"
    uint32_t colour = 0;  // ARGB
};
// The palette of skin 1 (blue) or 2 (gray); any other number gives skin 0 (black).
SkinPalette GetSkinPalette(int skin);

// Something that follows the skin: an image setter (preferred) or a colour setter.
struct SkinSetter {
    std::function<void(const std::wstring&)> setImage;
    std::function<void(uint32_t)> setColour;
};
struct SkinTarget {
    int paletteIndex = 0;
    std::vector<SkinSetter> setters;
};
// The process-wide targets (one target with index 0 and no setters at start).
std::vector<SkinTarget>& SkinTargets();
// Calls every setter of every target with the stored skin's palette.
void ApplySkin();

// The window kit's resource path of the skin pictures.
constexpr wchar_t kSkinResourcePath[] = L"Images1\\";
