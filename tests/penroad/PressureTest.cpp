// Pressure: rescaling to 0..8191, tables of 8193 entries, per-application lookup and
// the sketchbook transform.
#include "driver/road/Pressure.h"

#include <gtest/gtest.h>

TEST(Pressure, RescaledTo8191)
{
    struct Case {
        int raw, max, expected;
    } cases[] = {
        {2047, 2047, 8191},
        {1024, 2047, 4097},
        {0, 2047, 0},
        {5000, 8191, 5000},
        {5000, 0, 5000},
        {4095, 4095, 8191},
        {1, 1023, 8},
        {8191, 8191, 8191},
        // Beyond the device's maximum, or beyond the common range with no scaling: clamped.
        {3000, 2047, 8191},
        {65535, 1023, 8191},
        {65535, 8191, 8191},
        {9000, 0, 8191},
        {-5, 2047, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RescalePressure(c.raw, c.max), c.expected) << c.raw << " of " << c.max;
}

TEST(Pressure, TablesHave8193EntriesWithinTheRange)
{
    std::vector<int> table;
    PressureCurvePoints linear;  // all 0: the straight line
    BuildPressureTable(&linear, table);
    ASSERT_EQ(table.size(), 8193u);
    EXPECT_EQ(table[0], 0);
    for (int i = 1; i < 8192; ++i) {
        ASSERT_LE(std::abs(table[i] - i), 1) << i;
        ASSERT_GE(table[i], table[i - 1]) << i;
    }
    EXPECT_LE(table[8192], 8191);
    EXPECT_GE(table[8192], 8190);

    PressureCurvePoints soft;
    soft.ctr0x = 0;
    soft.ctr0y = 8192;
    soft.ctr1x = 0;
    soft.ctr1y = 8192;
    BuildPressureTable(&soft, table);
    EXPECT_GT(table[4096], 4096 + 1000);

    // Control points far outside the square cannot push entries out of 0..8191.
    PressureCurvePoints wild;
    wild.ctr0x = 100;
    wild.ctr0y = 50000;
    wild.ctr1x = 8000;
    wild.ctr1y = -40000;
    BuildPressureTable(&wild, table);
    for (int i = 0; i < 8193; ++i) {
        ASSERT_GE(table[i], 0) << i;
        ASSERT_LE(table[i], 8191) << i;
    }

    // A device without a settings section: every entry 0.
    BuildPressureTable(nullptr, table);
    ASSERT_EQ(table.size(), 8193u);
    for (int v : table)
        ASSERT_EQ(v, 0);
}

TEST(Pressure, PerApplicationTablesAreChosenByExactPath)
{
    PressureCurvePoints soft;
    soft.ctr0y = 8192;
    soft.ctr1y = 8192;
    PressureCurvePoints linear;
    PressureTables tables;
    tables.Build(true, {{L"AllApp", soft}, {L"C:\\Apps\\Paint.exe", linear}});
    EXPECT_EQ(tables.Count(), 2u);

    const int own = tables.Map(L"C:\\Apps\\Paint.exe", 4096);
    EXPECT_LE(std::abs(own - 4096), 1);
    // Another letter case is another application: the shared table.
    EXPECT_GT(tables.Map(L"c:\\apps\\paint.exe", 4096), 5000);
    EXPECT_GT(tables.Map(L"", 4096), 5000);
    // Index clamped to the table.
    EXPECT_EQ(tables.Map(L"C:\\Apps\\Paint.exe", 100000), tables.Map(L"C:\\Apps\\Paint.exe", 8192));
    EXPECT_EQ(tables.Map(L"C:\\Apps\\Paint.exe", -50), 0);

    // No settings section: one all-zero shared table, the pen never presses.
    tables.Build(false, {{L"AllApp", soft}});
    EXPECT_EQ(tables.Count(), 1u);
    EXPECT_EQ(tables.Map(L"C:\\Apps\\Paint.exe", 8191), 0);

    // Before any build the pressure passes, clamped.
    PressureTables none;
    EXPECT_EQ(none.Map(L"x", 1234), 1234);
    EXPECT_EQ(none.Map(L"x", 99999), 8191);
}

TEST(Pressure, SketchbookTransform)
{
    struct Case {
        int in, out;
    } cases[] = {{0, 0}, {512, 2004}, {4096, 6353}, {8191, 8191}};
    for (const auto& c : cases)
        EXPECT_EQ(SketchbookPressure(c.in), c.out) << c.in;
    int previous = 0;
    for (int p = 0; p <= 8191; ++p) {
        const int v = SketchbookPressure(p);
        ASSERT_GE(v, previous) << p;
        ASSERT_LE(v, 8191) << p;
        previous = v;
    }

    EXPECT_TRUE(IsSketchbookPath(L"C:\\Program Files\\Autodesk\\SketchBook\\SketchBookPro.exe"));
    EXPECT_TRUE(IsSketchbookPath(L"D:\\SKETCHBOOK.EXE"));
    EXPECT_TRUE(IsSketchbookPath(L"sketchbook"));
    EXPECT_FALSE(IsSketchbookPath(L"C:\\Sketch Book\\draw.exe"));
    EXPECT_FALSE(IsSketchbookPath(L"sketchboo"));
    EXPECT_FALSE(IsSketchbookPath(L""));
}

TEST(Pressure, ProcessedPressureOfTheForegroundProgram)
{
    PressureCurvePoints linear;
    PressureTables tables;
    tables.Build(true, {{L"AllApp", linear}});
    const std::wstring sketch = L"C:\\Apps\\SketchBook.exe";
    const int direct = ProcessPressure(tables, false, L"C:\\Apps\\Paint.exe", 512);
    EXPECT_LE(std::abs(direct - 512), 1);
    EXPECT_EQ(ProcessPressure(tables, false, sketch, 512), SketchbookPressure(tables.Map(sketch, 512)));
    // "DisablePenKey0": always 0, also through the transform.
    EXPECT_EQ(ProcessPressure(tables, true, L"C:\\Apps\\Paint.exe", 8191), 0);
    EXPECT_EQ(ProcessPressure(tables, true, sketch, 8191), 0);
}
