/*
 * Keeps the pen or eraser mode per application key, and the last mode sent on each output road.
 * Reading and toggling both resolve the key through the settings first, before the lock is taken,
 * so the lock covers only the map and the two remembered modes.
 */
#include "driver/output/BrushModes.h"

#include "driver/DriverConfig.h"

const wchar_t kBrushAllAppKey[] = L"Brush_AllApp";

const std::wstring& BrushModes::BrushKey(DriverConfig& config, const std::wstring& modelKey,
                                         const std::wstring& appPath)
{
    static const std::wstring allApps(kBrushAllAppKey);
    return config.GetAppSettings(modelKey, appPath) ? appPath : allApps;
}

BrushMode BrushModes::GetMode(DriverConfig& config, const std::wstring& modelKey, const std::wstring& appPath)
{
    const std::wstring& key = BrushKey(config, modelKey, appPath);
    std::lock_guard<std::mutex> guard(lock_);
    auto it = modes_.find(key);
    return it == modes_.end() ? BrushMode::Pen : it->second;
}

BrushMode BrushModes::Toggle(DriverConfig& config, const std::wstring& modelKey, const std::wstring& appPath)
{
    const std::wstring& key = BrushKey(config, modelKey, appPath);
    std::lock_guard<std::mutex> guard(lock_);
    auto it = modes_.find(key);
    // A missing key reads as Pen, so the first toggle must store Eraser; the following ones give
    // Pen, then Eraser again.
    if (it == modes_.end()) {
        modes_.emplace(key, BrushMode::Eraser);
        return BrushMode::Eraser;
    }
    it->second = it->second == BrushMode::Eraser ? BrushMode::Pen : BrushMode::Eraser;
    return it->second;
}

bool BrushModes::ChangeLastVirtualPenMode(BrushMode mode)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Compared before the overwrite, so a repeated mode returns false.
    const bool changed = lastVirtualPen_ != mode;
    lastVirtualPen_ = mode;
    return changed;
}

bool BrushModes::ChangeLastMouseMode(BrushMode mode)
{
    std::lock_guard<std::mutex> guard(lock_);
    const bool changed = lastMouse_ != mode;
    lastMouse_ = mode;
    return changed;
}
