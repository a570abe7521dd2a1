#pragma once
// Brush modes: per application, the pen writes (pen) or erases (eraser). A map from a
// key (an application path with its own "Apps" entry in the device's settings, else
// "Brush_AllApp") to the mode, and the last mode sent on each of the two roads (the
// virtual pen device; mouse events and WinTab). Nothing of it is stored in a file. One
// per driver, shared by all tablets and the key functions, used under one lock.
#include <functional>
#include <map>
#include <mutex>
#include <string>

class DriverConfig;

// The values are the WinTab cursors of the two modes.
enum class BrushMode : int {
    Pen = 1,
    Eraser = 2,
};

// The brush-mode key of every application without its own "Apps" entry.
extern const wchar_t kBrushAllAppKey[];  // "Brush_AllApp"

class BrushModes {
public:
    // The key of an application: its path when the device's "Apps" list has an entry
    // for it (ignoring case), else "Brush_AllApp". The result refers to `appPath` or
    // to a static text.
    static const std::wstring& BrushKey(DriverConfig& config, const std::wstring& modelKey,
                                        const std::wstring& appPath);
    // The stored mode of the application's key, or Pen.
    BrushMode GetMode(DriverConfig& config, const std::wstring& modelKey, const std::wstring& appPath);
    // A missing key becomes Eraser, a stored Eraser becomes Pen, anything else Eraser.
    // Returns the new mode.
    BrushMode Toggle(DriverConfig& config, const std::wstring& modelKey, const std::wstring& appPath);
    // Remember `mode` as the last one of the virtual pen (or of the mouse and WinTab
    // road); true when it differs from the one remembered before.
    bool ChangeLastVirtualPenMode(BrushMode mode);
    bool ChangeLastMouseMode(BrushMode mode);

private:
    std::mutex lock_;
    std::map<std::wstring, BrushMode, std::less<>> modes_;
    BrushMode lastVirtualPen_ = BrushMode::Pen;
    BrushMode lastMouse_ = BrushMode::Pen;
};
