#include "driver/TabletObj.h"

#include "driver/devices/InstalledBuses.h"

ZTabletObj::ZTabletObj(const DeviceEntry& entry, const PenRoadEnv& env)
    : entry_(entry),
      modelKey_(entry.info.ModelKey()),
      penDisplay_(IsPenDisplayRdCode(entry.info.strRDCode)),
      env_(env),
      io_(new DeviceIo(InstalledDeviceBuses(), entry.path, entry.bus)),
      decoder_(entry.info.maxPressure)
{
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    queue_.Init(this);
}

ZTabletObj::~ZTabletObj()
{
    stop_ = true;
    if (stopEvent_)
        SetEvent(stopEvent_);
    queue_.StopThread();
    io_.reset();
    queue_.Stop();
    if (stopEvent_)
        CloseHandle(stopEvent_);
}

IScreenSource& ZTabletObj::Screens() const
{
    return env_.screens ? *env_.screens : SystemScreenSource();
}

IForegroundApp& ZTabletObj::Foreground() const
{
    return env_.foreground ? *env_.foreground : SystemForegroundAppSource();
}

IPenClock& ZTabletObj::Clock() const
{
    return env_.clock ? *env_.clock : SystemPenClock();
}

ICalibrationSink& ZTabletObj::Calibration() const
{
    return env_.calibration ? *env_.calibration : SystemCalibrationSink();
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
    IPenClock& clock = Clock();
    while (!stop_) {
        if (io_->IsClosed()) {
            // Also the first pass: a tablet is opened no earlier than one delay after
            // the loop starts, and retried at that pace while it cannot be opened.
            if (clock.Wait(stopEvent_, kReopenDelayMs) || stop_)
                break;
            if (!io_->Open(entry_.path, entry_.bus))
                continue;
            ApplySettings();
        }
        size_t bytes = 0;
        if (io_->ReadReport(report, bytes))
            DispatchReport(report.data(), bytes);
    }
}

void ZTabletObj::ApplySettings()
{
    // Lock order: this lock, then the configuration lock (inside ReadTabletSettings).
    std::lock_guard<std::mutex> applying(applyLock_);
    TabletSettings settings;
    if (env_.settings)
        env_.settings->ReadTabletSettings(modelKey_, settings);

    std::shared_ptr<RoadState> next = std::make_shared<RoadState>();
    ComputeTabletGeometry(Screens(), settings.screenNum, settings.screenMapArea, next->geometry);
    next->pressureTables.Build(settings.hasSection, settings.curves);
    next->calibrateParam.swap(settings.calibrateParam);
    next->map.limits = ComputeTabletLimits(settings.tabletArea, entry_.info.maxX, entry_.info.maxY,
                                           settings.enableSKey, settings.layout);
    next->map.rotateAngle = settings.rotateAngle;
    next->map.mouseSpeed = settings.mouseSpeed;
    next->map.relativeMode = settings.relativeMode;
    next->layout = std::move(settings.layout);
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
    // `old` is freed here, outside the lock (or later by a pen point still using it).
}

std::shared_ptr<const ZTabletObj::RoadState> ZTabletObj::State() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return state_;
}

void ZTabletObj::DispatchReport(const uint8_t* data, size_t bytes)
{
    decoder_.Dispatch(data, bytes, static_cast<DWORD>(Clock().Now()), *this);
}

void ZTabletObj::StartCalibrationStream(HWND window)
{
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

bool ZTabletObj::IsPenPressureOff() const
{
    auto st = State();
    return st && st->penPressureOff;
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

void ZTabletObj::ApplyCalibration(PenSample& sample) const
{
    if (auto st = State())
        ::ApplyCalibration(st->calibrateParam, penDisplay_, sample.x, sample.y);
}

int ZTabletObj::MapPressure(const std::wstring& appPath, int pressure) const
{
    auto st = State();
    return st ? st->pressureTables.Map(appPath, pressure) : PressureTables().Map(appPath, pressure);
}

void ZTabletObj::MapPenPoint(PenSample& sample, float& u, float& v)
{
    auto st = State();
    ::MapPenPoint(st ? st->map : PenMapSettings(), relative_, sample, u, v);
}

int ZTabletObj::HitTestSoftKey(int x, int y) const
{
    auto st = State();
    return st ? HitTestLayoutKey(st->layout, entry_.info.maxX, entry_.info.maxY, x, y) : -1;
}

// ---- the pen road ----------------------------------------------------------------------

void ZTabletObj::OnPenPoint(PenSample& sample)
{
    PenRoadShared& shared = PenRoadGlobals();

    // 1. Calibration stream: the touch-down point goes to the calibration window and
    //    the road ends here.
    if (calibrationOn_) {
        const int last = shared.lastCalibrationPressure.exchange(sample.pressure);
        if (sample.pressure > 0 && last == 0)
            Calibration().SendCalibrationPoint(calibrationWindow_, sample.x, sample.y);
        return;
    }

    // The whole point runs on one state, even if the settings are replaced meanwhile.
    const std::shared_ptr<const RoadState> st = State();
    if (!st)
        return;  // settings not applied yet

    // 2. Calibration.
    ::ApplyCalibration(st->calibrateParam, penDisplay_, sample.x, sample.y);

    // 3. Soft keys: a point on the strip goes no further; the key fires on lift.
    const SoftKeyHit hit =
        HitSoftKeys(st->enableSKey, st->layout, entry_.info.maxX, entry_.info.maxY, sample, shared.lastSoftKeyPressure);
    if (hit.consumed) {
        if (hit.fireIndex >= 0 && env_.keys)
            env_.keys->OnSoftKey(*this, hit.fireIndex);
        return;
    }

    // 4. Relative anchor: a new stroke starts after a pause of every tablet's pen.
    const uint64_t now = Clock().Now();
    const bool hadPoint = shared.hasLastPoint.exchange(true);
    const uint64_t last = shared.lastPointTime.exchange(now);
    if (!hadPoint || now - last > kStrokeGapMs)
        anchorPending_ = true;
    if (anchorPending_) {
        anchorPending_ = false;
        relative_.anchor.x = sample.x;
        relative_.anchor.y = sample.y;
    }

    // 5. Foreground program.
    Foreground().GetForegroundApp(foreground_);

    // 6. Pressure.
    sample.pressure = ProcessPressure(st->pressureTables, st->penPressureOff, foreground_.path, sample.pressure);

    // 7. Mapping and output.
    PenOutputPoint point;
    ::MapPenPoint(st->map, relative_, sample, point.u, point.v);
    point.sample = sample;
    point.foregroundPid = foreground_.pid;
    point.appPath = &foreground_.path;
    point.geometry = &st->geometry;
    point.winInk = st->winInk;
    if (env_.output)
        env_.output->SendPenPoint(*this, point);
}

void ZTabletObj::OnPenLeave()
{
    anchorPending_ = true;
    if (env_.output)
        env_.output->LeaveProximity(*this);
}

void ZTabletObj::OnPenButton(int button, int state)
{
    if (env_.keys)
        env_.keys->OnPenButton(*this, button, state);
}

void ZTabletObj::OnExpressKey(int index, int state)
{
    if (env_.keys)
        env_.keys->OnExpressKey(*this, index, state);
}

void ZTabletObj::OnTouchKeys(uint32_t mask)
{
    if (env_.keys)
        env_.keys->OnTouchKeys(*this, mask);
}

void ZTabletObj::OnTouchKeysReleased()
{
    if (env_.keys)
        env_.keys->OnTouchKeysReleased(*this);
}

void ZTabletObj::OnWheel(uint8_t position)
{
    if (env_.keys)
        env_.keys->OnWheel(*this, position);
}

void ZTabletObj::OnWheel2(uint8_t value)
{
    if (env_.keys)
        env_.keys->OnWheel2(*this, value);
}

// ---- factory ----------------------------------------------------------------------------

std::unique_ptr<ITabletReader> ZTabletObjFactory::CreateReader(const DeviceEntry& entry)
{
    return std::unique_ptr<ITabletReader>(new ZTabletObj(entry, GetDefaultPenRoadEnv()));
}

ITabletReaderFactory& TabletObjFactory()
{
    static ZTabletObjFactory factory;
    return factory;
}

void InstallTabletObjFactory()
{
    SetTabletReaderFactory(&TabletObjFactory());
}
