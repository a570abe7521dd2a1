#pragma once
// Decoding of the tablet's 12-byte input reports and the key state kept between them.
//
// Report: byte 0 report id (always 8), byte 1 kind, bytes 2-11 the kind's fields.
//   0x80 pen in range / 0x81 touching; 0x82/0x83 with barrel button 1; 0x84/0x85 with
//   barrel button 2: X = b2 + b3 * 0x100 + b8 * 0x10000, Y = b4 + b5 * 0x100 + b9 * 0x10000,
//   pressure = b6 + b7 * 0x100 (touching kinds only), tilt X = b10, tilt Y = b11 (signed)
//   0x00 pen left the range
//   0xE0 express keys, 0xE2 touch keys: bytes 4-7 a 32-bit key mask
//   0xE1 nothing
//   0xF0 ring or dial (byte 5 absolute position, 0 = finger lifted)
//   0xF1 second wheel (byte 5: 1 = one direction, other = the other)
//
// The decoder holds the express key, the barrel button and the touch key last pressed
// and turns the reports into events for an IReportEvents receiver, in order. It
// allocates nothing.
#include "driver/road/PenRoad.h"

#include <cstddef>
#include <cstdint>

const uint8_t kTabletReportId = 8;
const size_t kTabletReportSize = 12;

enum class TabletReportKind : uint8_t {
    PenLeave = 0x00,
    PenHover = 0x80,
    PenTouch = 0x81,
    PenButton1Hover = 0x82,
    PenButton1Touch = 0x83,
    PenButton2Hover = 0x84,
    PenButton2Touch = 0x85,
    ExpressKeys = 0xE0,
    Unused = 0xE1,
    TouchKeys = 0xE2,
    Wheel = 0xF0,
    Wheel2 = 0xF1,
};

// True for a report the decoder acts on: at least 12 bytes with report id 8.
bool IsTabletReport(const uint8_t* data, size_t bytes);
// X, Y, raw pressure (touching kinds only, else 0) and tilt of a pen report.
void DecodePenFields(const uint8_t* report, bool touching, int& x, int& y, int& rawPressure, int8_t& tiltX,
                     int8_t& tiltY);
// The 32-bit little-endian key mask of bytes 4-7.
uint32_t ReportKeyMask(const uint8_t* report);

// Receiver of decoded events, in report order.
class IReportEvents {
public:
    virtual ~IReportEvents() = default;
    virtual void OnPenPoint(PenSample& sample) = 0;
    virtual void OnPenLeave() = 0;
    virtual void OnPenButton(int button, KeyState state) = 0;  // 1 or 2; Press / Release
    virtual void OnExpressKey(int index, KeyState state) = 0;  // Press / Release
    // A non-zero mask; `pressed` for the first report of the touch key it names.
    virtual void OnTouchKeys(uint32_t mask, bool pressed) = 0;
    virtual void OnTouchKeysReleased() = 0;
    virtual void OnWheel(uint8_t position) = 0;
    virtual void OnWheel2(uint8_t value) = 0;
};

class ReportDecoder {
public:
    static constexpr int kNone = -1;

    // maxPressure: the device's maximum pressure (rescaled to 0..8191 on decoding).
    explicit ReportDecoder(int maxPressure = kPressureMax) : maxPressure_(maxPressure) {}

    void SetMaxPressure(int maxPressure) { maxPressure_ = maxPressure; }
    // Decodes one report and raises its events; `tick` is stamped on pen samples.
    // Reports that are too short or carry another id change nothing.
    // Returns false for such a dropped report.
    bool Dispatch(const uint8_t* data, size_t bytes, DWORD tick, IReportEvents& events);

    int HeldExpressKey() const { return heldExpressKey_; }
    int HeldPenButton() const { return heldPenButton_; }
    int HeldTouchKey() const { return heldTouchKey_; }

private:
    void OnPenReport(const uint8_t* report, bool touching, DWORD tick, IReportEvents& events);
    void OnPenButtonReport(const uint8_t* report, TabletReportKind kind, DWORD tick, IReportEvents& events);
    void OnExpressKeyReport(const uint8_t* report, IReportEvents& events);
    void ReleasePenButton(IReportEvents& events);
    void BuildSample(const uint8_t* report, bool touching, DWORD tick, PenSample& sample) const;

    int maxPressure_;
    int heldExpressKey_ = kNone;
    int heldPenButton_ = kNone;
    int heldTouchKey_ = kNone;
};
