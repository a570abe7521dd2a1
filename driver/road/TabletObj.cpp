/*
 * Runs one tablet's whole life on a single worker thread: the read job opens the device, applies
 * the settings, and hands each report to the decoder, which calls back the pen and key handlers
 * here. Handlers that need settings take one snapshot of the state at their start and work on it
 * to the end. ApplySettings builds the next snapshot aside and swaps it in under a short lock, so
 * it can run on another thread meanwhile.
 */
#include "driver/road/TabletObj.h"

ZTabletObj::ZTabletObj(const DeviceEntry& entry, const TabletRoad& road)
    : entry_(entry), modelKey_(entry.info.ModelKey()), penDisplay_(IsPenDisplayRdCode(entry.info.strRDCode)),
      road_(road), io_(road.buses, entry.path, entry.bus), stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      decoder_(entry.info.maxPressure)
{
    queue_.Init(this);
}

ZTabletObj::~ZTabletObj()
{
    // The flag is set before the event, so a loop woken from its reopening wait finds it true. The
    // device is closed after StopThread, when the loop can no longer be reading from it.
    stop_ = true;
    if (stopEvent_)
        SetEvent(stopEvent_.Get());
    queue_.StopThread();
    io_.Close();
    queue_.Stop();
}

bool ZTabletObj::Start()
{
    return queue_.Post(kJobReadLoop);
}

void ZTabletObj::OnPackMsg(PackItem& item)
{
    if (item.code == kJobReadLoop)
        ReadLoop();
}

void ZTabletObj::ReadLoop()
{
    ReportBuffer report{};
    while (!stop_) {
        if (io_.IsClosed()) {
            // Also the first pass: a tablet is opened no earlier than one delay after
            // the loop starts, and retried at that pace while it cannot be opened.
            if (road_.clock.Wait(stopEvent_.Get(), kReopenDelayMs) || stop_)
                break;
            if (!io_.Open(entry_.path, entry_.bus))
                continue;
            // Applied after each successful open and before the first read, so settings changed
            // while the tablet was away hold from its first report.
            ApplySettings();
        }
        size_t bytes = 0;
        // A read that brings no report just goes round again, which is where stop_ and a closed
        // device are noticed.
        if (io_.ReadReport(report, bytes))
            DispatchReport(report.data(), bytes);
    }
}

void ZTabletObj::ApplySettings()
{
    // Lock order: this lock, then the configuration lock (inside ReadTabletSettings).
    std::lock_guard<std::mutex> applying(applyLock_);
    TabletSettings settings;
    road_.settings.ReadTabletSettings(modelKey_, settings);

    std::shared_ptr<RoadState> next = std::make_shared<RoadState>();
    ComputeTabletGeometry(road_.screens, settings.screenNum, settings.screenMapArea, next->geometry);
    next->pressureTables.Build(settings.hasSection, settings.curves);
    next->calibrateParam.swap(settings.calibrateParam);
    // The limits read settings.layout, so they must be computed before the layout is moved out
    // below.
    next->map.limits = ComputeTabletLimits(settings.tabletArea, entry_.info.maxX, entry_.info.maxY, settings.enableSKey,
                                           settings.layout);
    next->map.rotateAngle = settings.rotateAngle;
    next->map.mouseSpeed = settings.mouseSpeed;
    next->map.relativeMode = settings.relativeMode;
    next->layout = std::move(settings.layout);
    next->keys = std::move(settings.keys);
    next->enableSKey = settings.enableSKey;
    next->winInk = settings.winInk;
    next->penPressureOff = settings.disablePenKey0;
    next->relativeMode = settings.relativeMode;

    std::shared_ptr<const RoadState> old;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        old = std::move(state_);
        state_ = std::move(next);
    }
    // `old` is freed here, outside the lock (or later by a report still using it).
}

std::shared_ptr<const ZTabletObj::RoadState> ZTabletObj::State() const
{
    // The returned copy shares ownership, so a snapshot replaced by ApplySettings lives until its
    // last user lets go.
    std::lock_guard<std::mutex> guard(stateLock_);
    return state_;
}

TabletKeyContext ZTabletObj::Keys(const RoadState& state)
{
    // Held keys live in the object and not in the snapshot, so a settings change between press and
    // release does not lose them.
    return TabletKeyContext{modelKey_, entry_.path, state.keys, heldKeys_, *this};
}

void ZTabletObj::DispatchReport(const uint8_t* data, size_t bytes)
{
    decoder_.Dispatch(data, bytes, static_cast<DWORD>(road_.clock.Now()), *this);
}

void ZTabletObj::StartCalibrationStream(HWND window)
{
    // The window is stored before the flag, so a reader that sees the stream being switched on
    // finds the window already set.
    calibrationWindow_ = window;
    calibrationOn_ = true;
}

void ZTabletObj::StopCalibrationStream()
{
    calibrationOn_ = false;
    calibrationWindow_ = nullptr;
}

TabletGeometry ZTabletObj::GetGeometry() const
{
    auto st = State();
    return st ? st->geometry : TabletGeometry();
}

bool ZTabletObj::GetWindowsInk() const
{
    auto st = State();
    return st ? st->winInk : true;
}

bool ZTabletObj::IsRelativeMode() const
{
    auto st = State();
    return st && st->relativeMode;
}

size_t ZTabletObj::PressureTableCount() const
{
    auto st = State();
    return st ? st->pressureTables.Count() : 0;
}

int ZTabletObj::HitTestSoftKey(int x, int y) const
{
    auto st = State();
    return st ? HitTestLayoutKey(st->layout, entry_.info.maxX, entry_.info.maxY, x, y) : -1;
}

// ---- the pen road ----------------------------------------------------------------------

void ZTabletObj::OnPenPoint(PenSample& sample)
{
    PenRoadShared& shared = road_.shared;

    // Calibration stream: the touch-down point goes to the calibration window and the
    // road ends here.
    if (calibrationOn_) {
        // The exchange finds the step from no pressure to some: pressures 0, 120, 300, 0 send one
        // point, at 120. Its coordinates are raw, since ApplyCalibration has not run yet.
        const int last = shared.lastCalibrationPressure.exchange(sample.pressure);
        if (sample.pressure > 0 && last == 0)
            road_.calibration.SendCalibrationPoint(calibrationWindow_, sample.x, sample.y);
        return;
    }

    // The whole point runs on one state, even if the settings are replaced meanwhile.
    const std::shared_ptr<const RoadState> st = State();
    if (!st)
        return;  // settings not applied yet

    // Calibration of pen displays.
    ApplyCalibration(st->calibrateParam, penDisplay_, sample.x, sample.y);

    // Soft keys: a point on the strip goes no further; the key fires on lift.
    const SoftKeyHit hit =
        HitSoftKeys(st->enableSKey, st->layout, entry_.info.maxX, entry_.info.maxY, sample, shared.lastSoftKeyPressure);
    // Points on the strip return before the stroke time is updated, so after more than 99 ms there
    // the next mapped point starts a new stroke, unless another tablet's pen drew meanwhile.
    if (hit.consumed) {
        if (hit.fireIndex >= 0)
            road_.keys.OnSoftKey(Keys(*st), hit.fireIndex);
        return;
    }

    // Relative anchor: a new stroke starts after a pause of every tablet's pen.
    const uint64_t now = road_.clock.Now();
    const bool hadPoint = shared.hasLastPoint.exchange(true);
    const uint64_t last = shared.lastPointTime.exchange(now);
    // A gap of 99 ms continues the stroke and 100 ms starts a new one. hadPoint covers the very
    // first point, which has no earlier time to compare with.
    if (!hadPoint || now - last > kStrokeGapMs)
        anchorPending_ = true;
    if (anchorPending_) {
        anchorPending_ = false;
        relative_.anchor.x = sample.x;
        relative_.anchor.y = sample.y;
    }

    // Foreground program.
    road_.foreground.GetForegroundApp(foreground_);

    // Pressure.
    sample.pressure = ProcessPressure(st->pressureTables, st->penPressureOff, foreground_.path, sample.pressure);

    // Mapping and output.
    PenOutputPoint point;
    MapPenPoint(st->map, relative_, sample, point.u, point.v);
    point.sample = sample;
    point.foregroundPid = foreground_.pid;
    // Points into foreground_, which the next pen point refreshes, so the path holds for this call
    // and must not be kept by pointer.
    point.appPath = &foreground_.path;
    const PenOutputTarget target{modelKey_, st->geometry, st->winInk, previousPressure_};
    road_.output.SendPenPoint(target, point);
}

void ZTabletObj::OnPenLeave()
{
    anchorPending_ = true;
    road_.output.LeaveProximity();
}

void ZTabletObj::OnPenButton(int button, KeyState state)
{
    // st keeps the bindings alive through the call, even if the key action re-applies the settings
    // and replaces state_.
    if (const std::shared_ptr<const RoadState> st = State())
        road_.keys.OnPenButton(Keys(*st), button, state);
}

void ZTabletObj::OnExpressKey(int index, KeyState state)
{
    if (const std::shared_ptr<const RoadState> st = State())
        road_.keys.OnExpressKey(Keys(*st), index, state);
}

void ZTabletObj::OnTouchKeys(uint32_t mask, bool pressed)
{
    if (const std::shared_ptr<const RoadState> st = State())
        road_.keys.OnTouchKeys(Keys(*st), mask, pressed);
}

void ZTabletObj::OnTouchKeysReleased()
{
    if (const std::shared_ptr<const RoadState> st = State())
        road_.keys.OnTouchKeysReleased(Keys(*st));
}

void ZTabletObj::OnWheel(uint8_t position)
{
    if (const std::shared_ptr<const RoadState> st = State())
        road_.keys.OnWheel(Keys(*st), position);
}

void ZTabletObj::OnWheel2(uint8_t value)
{
    if (const std::shared_ptr<const RoadState> st = State())
        road_.keys.OnWheel2(Keys(*st), value);
}

// ---- factory ----------------------------------------------------------------------------

std::unique_ptr<ITabletReader> ZTabletObjFactory::CreateReader(const DeviceEntry& entry)
{
    return std::unique_ptr<ITabletReader>(new ZTabletObj(entry, road_));
}
