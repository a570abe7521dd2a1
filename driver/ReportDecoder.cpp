#include "driver/ReportDecoder.h"

#include "driver/Pressure.h"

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

int LowestSetBit(uint32_t mask)
{
    if (mask == 0)
        return -1;
    int i = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++i;
    }
    return i;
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
    const uint8_t kind = data[1];
    if (kind >= kReportPenButton1Hover && kind <= kReportPenButton2Touch) {
        OnPenButtonReport(data, kind, tick, events);
        return true;
    }
    // Any other report ends a held barrel button before it is acted on.
    ReleasePenButton(events);
    switch (kind) {
    case kReportPenHover:
    case kReportPenTouch:
        OnPenReport(data, kind == kReportPenTouch, tick, events);
        break;
    case kReportExpressKeys:
        OnExpressKeyReport(data, events);
        break;
    case kReportTouchKeys: {
        const uint32_t mask = ReportKeyMask(data);
        if (mask != 0)
            events.OnTouchKeys(mask);
        else
            events.OnTouchKeysReleased();
        break;
    }
    case kReportWheel:
        events.OnWheel(data[5]);
        break;
    case kReportWheel2:
        events.OnWheel2(data[5]);
        break;
    case kReportPenLeave:
        events.OnPenLeave();
        break;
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
    events.OnPenButton(button, kKeyRelease);
}

void ReportDecoder::OnPenReport(const uint8_t* report, bool touching, DWORD tick, IReportEvents& events)
{
    PenSample sample;
    BuildSample(report, touching, tick, sample);
    events.OnPenPoint(sample);
}

void ReportDecoder::OnPenButtonReport(const uint8_t* report, uint8_t kind, DWORD tick, IReportEvents& events)
{
    const bool touching = kind == kReportPenButton1Touch || kind == kReportPenButton2Touch;
    const int button = (kind == kReportPenButton1Hover || kind == kReportPenButton1Touch) ? 1 : 2;
    if (button == heldPenButton_) {
        PenSample sample;
        BuildSample(report, touching, tick, sample);
        events.OnPenPoint(sample);
        return;
    }
    // A new button: the old one goes up, the new one down; this report does not move the pen.
    ReleasePenButton(events);
    heldPenButton_ = button;
    events.OnPenButton(button, kKeyPress);
}

void ReportDecoder::OnExpressKeyReport(const uint8_t* report, IReportEvents& events)
{
    const uint32_t mask = ReportKeyMask(report);
    if (mask == 0) {
        if (heldExpressKey_ != kNone) {
            const int key = heldExpressKey_;
            heldExpressKey_ = kNone;
            events.OnExpressKey(key, kKeyRelease);
        }
        return;
    }
    const int key = LowestSetBit(mask);
    if (heldExpressKey_ != kNone && heldExpressKey_ != key) {
        const int old = heldExpressKey_;
        heldExpressKey_ = kNone;
        events.OnExpressKey(old, kKeyRelease);
    }
    heldExpressKey_ = key;
    events.OnExpressKey(key, kKeyPress);
}
