#include "driver/road/ReportDecoder.h"

#include "driver/road/Pressure.h"

bool IsTabletReport(const uint8_t* data, size_t bytes)
{
    return data != nullptr && bytes >= kTabletReportSize && data[0] == kTabletReportId;
}

void DecodePenFields(const uint8_t* r, bool touching, int& x, int& y, int& rawPressure, int8_t& tiltX, int8_t& tiltY)
{
    x = static_cast<int>(r[2] | (static_cast<uint32_t>(r[3]) << 8) | (static_cast<uint32_t>(r[8]) << 16));
    y = static_cast<int>(r[4] | (static_cast<uint32_t>(r[5]) << 8) | (static_cast<uint32_t>(r[9]) << 16));
    rawPressure = touching ? static_cast<int>(r[6] | (static_cast<uint32_t>(r[7]) << 8)) : 0;
    tiltX = static_cast<int8_t>(r[10]);
    tiltY = static_cast<int8_t>(r[11]);
}

uint32_t ReportKeyMask(const uint8_t* r)
{
    return static_cast<uint32_t>(r[4]) | (static_cast<uint32_t>(r[5]) << 8) | (static_cast<uint32_t>(r[6]) << 16) |
           (static_cast<uint32_t>(r[7]) << 24);
}

void ReportDecoder::BuildSample(const uint8_t* report, bool touching, DWORD tick, PenSample& sample) const
{
    int raw = 0;
    DecodePenFields(report, touching, sample.x, sample.y, raw, sample.tiltX, sample.tiltY);
    sample.pressure = touching ? RescalePressure(raw, maxPressure_) : 0;
    sample.tick = tick;
}

bool ReportDecoder::Dispatch(const uint8_t* data, size_t bytes, DWORD tick, IReportEvents& events)
{
    if (!IsTabletReport(data, bytes))
        return false;
    const TabletReportKind kind = static_cast<TabletReportKind>(data[1]);
    if (data[1] >= static_cast<uint8_t>(TabletReportKind::PenButton1Hover) &&
        data[1] <= static_cast<uint8_t>(TabletReportKind::PenButton2Touch)) {
        OnPenButtonReport(data, kind, tick, events);
        return true;
    }
    // Any other report ends a held barrel button before it is acted on.
    ReleasePenButton(events);
    switch (kind) {
    case TabletReportKind::PenHover:
    case TabletReportKind::PenTouch: OnPenReport(data, kind == TabletReportKind::PenTouch, tick, events); break;
    case TabletReportKind::ExpressKeys: OnExpressKeyReport(data, events); break;
    case TabletReportKind::TouchKeys: {
        const uint32_t mask = ReportKeyMask(data);
        if (mask != 0) {
            // The device repeats the report while a key is touched: the first report of
            // a key is its press.
            const int key = LowestSetBit(mask);
            const bool pressed = key != heldTouchKey_;
            heldTouchKey_ = key;
            events.OnTouchKeys(mask, pressed);
        } else {
            heldTouchKey_ = kNone;
            events.OnTouchKeysReleased();
        }
        break;
    }
    case TabletReportKind::Wheel: events.OnWheel(data[5]); break;
    case TabletReportKind::Wheel2: events.OnWheel2(data[5]); break;
    case TabletReportKind::PenLeave: events.OnPenLeave(); break;
    default:  // 0xE1 and unknown kinds
        break;
    }
    return true;
}

void ReportDecoder::ReleasePenButton(IReportEvents& events)
{
    if (heldPenButton_ == kNone)
        return;
    const int button = heldPenButton_;
    heldPenButton_ = kNone;
    events.OnPenButton(button, KeyState::Release);
}

void ReportDecoder::OnPenReport(const uint8_t* report, bool touching, DWORD tick, IReportEvents& events)
{
    PenSample sample;
    BuildSample(report, touching, tick, sample);
    events.OnPenPoint(sample);
}

void ReportDecoder::OnPenButtonReport(const uint8_t* report, TabletReportKind kind, DWORD tick, IReportEvents& events)
{
    const bool touching = kind == TabletReportKind::PenButton1Touch || kind == TabletReportKind::PenButton2Touch;
    const int button = (kind == TabletReportKind::PenButton1Hover || kind == TabletReportKind::PenButton1Touch) ? 1 : 2;
    if (button == heldPenButton_) {
        PenSample sample;
        BuildSample(report, touching, tick, sample);
        events.OnPenPoint(sample);
        return;
    }
    // A new button: the old one goes up, the new one down; this report does not move the pen.
    ReleasePenButton(events);
    heldPenButton_ = button;
    events.OnPenButton(button, KeyState::Press);
}

void ReportDecoder::OnExpressKeyReport(const uint8_t* report, IReportEvents& events)
{
    const uint32_t mask = ReportKeyMask(report);
    if (mask == 0) {
        if (heldExpressKey_ != kNone) {
            const int key = heldExpressKey_;
            heldExpressKey_ = kNone;
            events.OnExpressKey(key, KeyState::Release);
        }
        return;
    }
    const int key = LowestSetBit(mask);
    if (heldExpressKey_ != kNone && heldExpressKey_ != key) {
        const int old = heldExpressKey_;
        heldExpressKey_ = kNone;
        events.OnExpressKey(old, KeyState::Release);
    }
    heldExpressKey_ = key;
    events.OnExpressKey(key, KeyState::Press);
}
