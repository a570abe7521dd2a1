#pragma once
// ZTabletObj: the driver's object for one connected tablet. It owns the tablet's
// DeviceIo and a worker thread on which one job runs for the object's whole life: the
// read loop. The loop (re)opens the device no earlier than 1000 ms after it found it
// closed, reads 12-byte reports, decodes them and drives the pen road and the key
// events on the same thread:
//
//   calibration stream -> calibration -> soft-key strip -> relative anchor ->
//   foreground program -> pressure -> mapping -> IPenOutput
//
// Keys, wheels and soft keys go to ITabletKeyActions with the tablet's key bindings.
// ApplySettings may also run on another thread (the settings reload, or a key function
// that changed the settings): it builds a complete new state (geometry, pressure
// tables, calibration, mapping settings, key bindings, flags) and swaps it in as a
// whole; every report runs on the one state it took at its start, so it never sees a
// half-built table, and no lock of the tablet is held while the outputs or the key
// actions run (they may take the configuration and WinTab locks freely).
#include <windows.h>

#include "common/Handles.h"
#include "common/PackQueue.h"
#include "driver/devices/DeviceInfo.h"
#include "driver/devices/DeviceIo.h"
#include "driver/road/PenMapping.h"
#include "driver/road/PenRoad.h"
#include "driver/road/Pressure.h"
#include "driver/road/ReportDecoder.h"
#include "driver/road/TabletReader.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZTabletObj : public CPackHandle, public ITabletReader, public ITabletSettingsReapply, private IReportEvents {
public:
    static constexpr int kJobReadLoop = 21;
    // Wait before every (re)opening of the device.
    static constexpr DWORD kReopenDelayMs = 1000;
    // A pen point later than this after the previous one of any tablet starts a new
    // relative-mode stroke.
    static constexpr uint64_t kStrokeGapMs = 99;

    // Copies the entry, creates the DeviceIo; opens nothing and starts nothing.
    ZTabletObj(const DeviceEntry& entry, const TabletRoad& road);
    // Stops the read loop (within one read wait, or at once while it waits to
    // reopen), joins the worker thread, closes the device.
    ~ZTabletObj() override;
    ZTabletObj(const ZTabletObj&) = delete;
    ZTabletObj& operator=(const ZTabletObj&) = delete;

    // Starts the worker thread when none runs and posts the read job.
    bool Start() override;
    void OnPackMsg(PackItem& item) override;
    // The read loop; runs until the object is destroyed.
    void ReadLoop();

    // Reads the device's settings and recomputes everything derived from them: map
    // areas and rectangles, scale, screen area, pressure tables, calibration, the
    // tablet limits, the key bindings and the Windows Ink / pen pressure off / relative
    // mode flags.
    void ApplySettings() override;

    // Decodes one report (drops it unless it has 12 or more bytes and id 8) and runs
    // what it asks for on the calling thread.
    void DispatchReport(const uint8_t* data, size_t bytes);

    // Calibration point stream (settings commands 6 and 7).
    void StartCalibrationStream(HWND window) override;
    void StopCalibrationStream() override;
    bool IsCalibrationStreamOn() const { return calibrationOn_.load(); }

    const DeviceEntry& GetEntry() const override { return entry_; }
    const std::wstring& GetModelKey() const { return modelKey_; }
    DeviceIo& GetDeviceIo() override { return io_; }

    // ---- the applied settings (latest state; any thread) ---------------------------
    TabletGeometry GetGeometry() const;
    bool GetWindowsInk() const;
    bool IsRelativeMode() const;
    size_t PressureTableCount() const;
    // The soft key under a tablet point, -1 when none.
    int HitTestSoftKey(int x, int y) const;

    // ---- reader-thread state (read it from the reader thread, or while it is idle) ---
    int GetHeldExpressKey() const { return decoder_.HeldExpressKey(); }
    int GetHeldPenButton() const { return decoder_.HeldPenButton(); }
    RelativeState GetRelativeState() const { return relative_; }

private:
    // Everything derived from the settings; replaced as a whole by ApplySettings.
    struct RoadState {
        TabletGeometry geometry;
        PressureTables pressureTables;
        std::vector<int> calibrateParam;
        LayoutGeometry layout;
        PenMapSettings map;
        KeyBindings keys;
        bool enableSKey = false;
        bool winInk = true;
        bool penPressureOff = false;
        bool relativeMode = false;
    };
    std::shared_ptr<const RoadState> State() const;
    // The key actions' view of the tablet on a state.
    TabletKeyContext Keys(const RoadState& state);

    // IReportEvents
    void OnPenPoint(PenSample& sample) override;
    void OnPenLeave() override;
    void OnPenButton(int button, KeyState state) override;
    void OnExpressKey(int index, KeyState state) override;
    void OnTouchKeys(uint32_t mask, bool pressed) override;
    void OnTouchKeysReleased() override;
    void OnWheel(uint8_t position) override;
    void OnWheel2(uint8_t value) override;

    const DeviceEntry entry_;
    const std::wstring modelKey_;
    const bool penDisplay_;
    const TabletRoad road_;
    DeviceIo io_;

    std::atomic<bool> stop_{false};
    UniqueHandle stopEvent_;

    mutable std::mutex stateLock_;  // guards the pointer only
    // Serialises whole applications of the settings (the reader's reopening and a
    // reload on another thread), so the one that read the newer settings is the one
    // whose state stays.
    std::mutex applyLock_;
    std::shared_ptr<const RoadState> state_;

    // Reader-thread state.
    ReportDecoder decoder_;
    bool anchorPending_ = true;
    RelativeState relative_;
    int previousPressure_ = 0;
    ForegroundApp foreground_;
    HeldKeyActions heldKeys_;

    std::atomic<bool> calibrationOn_{false};
    std::atomic<HWND> calibrationWindow_{nullptr};

    ZPackQueue queue_;
};

// Creates the tablet objects of the device registry, on one road for all tablets.
class ZTabletObjFactory final : public ITabletReaderFactory {
public:
    explicit ZTabletObjFactory(const TabletRoad& road) : road_(road) {}
    std::unique_ptr<ITabletReader> CreateReader(const DeviceEntry& entry) override;

private:
    const TabletRoad road_;
};
