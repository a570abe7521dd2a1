// Report decoding: pen fields, barrel buttons, express keys, touch keys, wheels and
// the reports that are dropped.
#include "PenRoadFakes.h"

#include "driver/road/ReportDecoder.h"

#include <gtest/gtest.h>

using namespace penroad_test;

namespace {

std::vector<std::string> Decode(ReportDecoder& decoder, const std::vector<std::vector<uint8_t>>& reports)
{
    EventLog log;
    for (const auto& r : reports)
        decoder.Dispatch(r.data(), r.size(), 0, log);
    return log.events;
}

typedef std::vector<std::string> Events;

}  // namespace

TEST(ReportDecoding, PenFieldsOfEveryPenKind)
{
    // X from bytes 2, 3, 8; Y from 4, 5, 9; pressure 6-7 only when touching; tilt signed.
    struct Case {
        uint8_t kind;
        int button;  // 0: plain pen report
        bool touching;
    } cases[] = {
        {0x80, 0, false}, {0x81, 0, true}, {0x82, 1, false}, {0x83, 1, true}, {0x84, 2, false}, {0x85, 2, true},
    };
    const auto report = [](uint8_t kind) { return SimPenReport(kind, 0xABCDEF, 0x123456, 0x0F0E, -128, 127); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ReportDecoder decoder(8191);
        const std::string point = std::string("point ") + std::to_string(0xABCDEF) + "," + std::to_string(0x123456) +
                                  " p" + std::to_string(c.touching ? 0x0F0E : 0) + " t-128,127";
        if (c.button == 0) {
            EXPECT_EQ(Decode(decoder, {report(c.kind)}), Events({point}));
        } else {
            // The first report of a barrel kind presses the button and does not move the
            // pen; the next one of the same kind is a point.
            const std::string down = "button" + std::to_string(c.button) + " down";
            EXPECT_EQ(Decode(decoder, {report(c.kind), report(c.kind)}), Events({down, point}));
        }
    }
}

TEST(ReportDecoding, PressureIsRescaledOnlyForTouchingKinds)
{
    ReportDecoder decoder(2047);
    EXPECT_EQ(Decode(decoder,
                     {SimPenReport(0x81, 1, 2, 2047), SimPenReport(0x81, 1, 2, 1024), SimPenReport(0x80, 1, 2, 2047)}),
              Events({"point 1,2 p8191 t0,0", "point 1,2 p4097 t0,0", "point 1,2 p0 t0,0"}));
}

TEST(ReportDecoding, BarrelButtonsPressAndReleaseAroundThePoints)
{
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> reports;
        Events expected;
    } cases[] = {
        {"0x80 after 0x83 releases button 1 before the point",
         {SimPenReport(0x83, 10, 20, 100), SimPenReport(0x83, 11, 21, 100), SimPenReport(0x80, 12, 22, 0)},
         {"button1 down", "point 11,21 p100 t0,0", "button1 up", "point 12,22 p0 t0,0"}},
        {"0x82 while button 2 is held switches buttons without a point",
         {SimPenReport(0x84, 10, 20, 0), SimPenReport(0x82, 11, 21, 0), SimPenReport(0x82, 12, 22, 0)},
         {"button2 down", "button2 up", "button1 down", "point 12,22 p0 t0,0"}},
        {"pen leaving the range releases the button first",
         {SimPenReport(0x85, 1, 1, 5), {8, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
         {"button2 down", "button2 up", "leave"}},
        {"an express-key report releases the held button too",
         {SimPenReport(0x82, 1, 1, 0), KeyReport(0xE0, 1)},
         {"button1 down", "button1 up", "key0 down"}},
        {"an unknown kind and 0xE1 release the button and do nothing else",
         {SimPenReport(0x82, 1, 1, 0), ByteReport(0x42, 9), SimPenReport(0x82, 1, 1, 0), ByteReport(0xE1, 9)},
         {"button1 down", "button1 up", "button1 down", "button1 up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportDecoder decoder(8191);
        EXPECT_EQ(Decode(decoder, c.reports), c.expected);
    }
}

TEST(ReportDecoding, ForeignOrShortReportsChangeNothing)
{
    ReportDecoder decoder(8191);
    EventLog log;
    auto press = SimPenReport(0x84, 1, 1, 0);
    decoder.Dispatch(press.data(), press.size(), 0, log);
    auto key = KeyReport(0xE0, 4);
    decoder.Dispatch(key.data(), key.size(), 0, log);  // releases button 2, presses key 2
    ASSERT_EQ(decoder.HeldExpressKey(), 2);
    auto press2 = SimPenReport(0x84, 1, 1, 0);
    decoder.Dispatch(press2.data(), press2.size(), 0, log);
    ASSERT_EQ(decoder.HeldPenButton(), 2);
    log.events.clear();

    std::vector<uint8_t> otherId = SimPenReport(0x80, 5, 5, 0);
    otherId[0] = 9;
    std::vector<uint8_t> zeroId = KeyReport(0xE0, 0);
    zeroId[0] = 0;
    std::vector<uint8_t> shortOne = SimPenReport(0x80, 5, 5, 0);
    shortOne.resize(11);
    EXPECT_FALSE(decoder.Dispatch(otherId.data(), otherId.size(), 0, log));
    EXPECT_FALSE(decoder.Dispatch(zeroId.data(), zeroId.size(), 0, log));
    EXPECT_FALSE(decoder.Dispatch(shortOne.data(), shortOne.size(), 0, log));
    EXPECT_FALSE(decoder.Dispatch(nullptr, 12, 0, log));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(decoder.HeldPenButton(), 2);
    EXPECT_EQ(decoder.HeldExpressKey(), 2);

    // A longer read (the 64-byte buffer of the reader) is decoded from its first 12 bytes.
    std::vector<uint8_t> longOne = SimPenReport(0x80, 5, 6, 0);
    longOne.resize(64, 0xEE);
    EXPECT_TRUE(decoder.Dispatch(longOne.data(), longOne.size(), 0, log));
    EXPECT_EQ(log.events, Events({"button2 up", "point 5,6 p0 t0,0"}));
}

TEST(ReportDecoding, ExpressKeyMasks)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> masks;
        Events expected;
    } cases[] = {
        {"two keys down: the lower one", {0x5}, {"key0 down"}},
        {"mask changes to the higher key alone", {0x5, 0x4}, {"key0 down", "key0 up", "key2 down"}},
        {"the same mask again presses again", {0x1, 0x1}, {"key0 down", "key0 down"}},
        {"release on mask 0", {0x8, 0x0}, {"key3 down", "key3 up"}},
        {"mask 0 with nothing held", {0x0}, {}},
        {"highest key", {0x80000000u, 0x0}, {"key31 down", "key31 up"}},
        {"a second key joining below takes over", {0x4, 0x6}, {"key2 down", "key2 up", "key1 down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportDecoder decoder(8191);
        std::vector<std::vector<uint8_t>> reports;
        for (uint32_t m : c.masks)
            reports.push_back(KeyReport(0xE0, m));
        EXPECT_EQ(Decode(decoder, reports), c.expected);
    }
}

TEST(ReportDecoding, TouchKeysAndWheels)
{
    ReportDecoder decoder(8191);
    // A touch key repeats in every report while it is held: only the first report of it,
    // or of another lowest key, is its press.
    EXPECT_EQ(Decode(decoder, {KeyReport(0xE2, 0x30), KeyReport(0xE2, 0x30), KeyReport(0xE2, 0x20),
                               KeyReport(0xE2, 0x30), KeyReport(0xE2, 0), KeyReport(0xE2, 0x30), ByteReport(0xF0, 77),
                               ByteReport(0xF0, 0), ByteReport(0xF1, 1), ByteReport(0xF1, 2)}),
              Events({"touch 48 pressed", "touch 48", "touch 32 pressed", "touch 48 pressed", "touch released",
                      "touch 48 pressed", "wheel 77", "wheel 0", "wheel2 1", "wheel2 2"}));
}

TEST(ReportDecoding, MaskAndBitHelpers)
{
    EXPECT_EQ(LowestSetBit(0), -1);
    EXPECT_EQ(LowestSetBit(1), 0);
    EXPECT_EQ(LowestSetBit(0x80000000u), 31);
    EXPECT_EQ(LowestSetBit(0x00F0u), 4);
    const auto r = KeyReport(0xE0, 0xA1B2C3D4u);
    EXPECT_EQ(ReportKeyMask(r.data()), 0xA1B2C3D4u);
}
