// The driver's configuration access: defaults of every accessor (missing member versus
// missing section), section selection for applications, caches and reload, the two
// writers and the saved file, capabilities and layouts from real data archives, and
// reload under concurrent readers.
#include "common/Display.h"
#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "common/Util.h"
#include "driver/DriverConfig.h"
#include "support/OutOfRangeNumbers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Model keys are matched by exact spelling, so this must equal the key in kSettingsText and the
// one in the archive fixture; "nvx_p106" would read as a device without section.
const wchar_t kModel[] = L"NVX_P106";

// The expected numbers throughout the fixture's tests come from here, and so does the order of
// "Apps": Sketch.exe is reached as index 4. The sections stand for a full device, one without
// members, one whose members have wrong types, and two that are no objects. The raw string passes
// its backslashes on to the JSON parser, so Paint's path really ends in a blank and a tab and has
// to be trimmed.
const char kSettingsText[] = R"({
 "NVX_P106": {
  "EnableHKey": true, "EnableSKey": true, "EnableMKey": true, "EnableMultimedia": true,
  "EnableHKeyTouch": true, "WinInk": true, "AbsoluteMode": true, "DisablePenKey0": true,
  "ScreenNum": 2, "RotateAngle": 90, "MouseSpeed": 15,
  "CalibrateParam": [1, -2, 3, 4, 5, 6, 7],
  "Left": 0.125, "Top": 0.25, "Right": 0.75, "Bottom": 0.5,
  "ScreenMapAreaLeft": 0.5, "ScreenMapAreaTop": 0, "ScreenMapAreaRight": 1, "ScreenMapAreaBottom": 0.5,
  "Ctr0X": 100, "Ctr0Y": 200, "Ctr1X": 300, "Ctr1Y": 400,
  "PenKeys": {"key1": {"EKFunc": 2, "MouseKeyFun": 2}},
  "HKeys": {"key3": {"EKFunc": 1, "CombKeyMask": 1, "KeyValue": 90}, "key4": "not an object"},
  "SKeys": {"key15": {"EKFunc": 16, "Multimedia": 4}},
  "TouchHKeys": {"key0": {"EKFunc": 32, "ShowFunc": 1}},
  "MKeys": {"MKey0": {"CurGroupIndex": 1, "group2": {"key1": {"EKFunc": 1, "KeyValue": 65}}}},
  "Apps": [
   {"AppPath": "  C:\\Apps\\Paint.exe \t", "Ctr0X": 10, "Ctr0Y": 20, "Ctr1X": 30, "Ctr1Y": 40,
    "HKeys": {"key3": {"EKFunc": 1, "KeyValue": 66}},
    "MKeys": {"MKey0": {"CurGroupIndex": 2, "group0": {"key0": {"EKFunc": 1, "KeyValue": 67}}}}},
   {"AppPath": ""},
   {"AppPath": 7},
   "not an object",
   {"AppPath": "D:\\Tools\\Sketch.exe"}
  ]
 },
 "NVX_EMPTY": {},
 "NVX_BAD": {
  "EnableHKey": "yes", "WinInk": [true], "AbsoluteMode": "true", "DisablePenKey0": {},
  "ScreenNum": "2", "RotateAngle": 90.5, "MouseSpeed": [15], "CalibrateParam": {"0": 1},
  "Left": "0.5", "Top": true, "Right": null, "Bottom": [1],
  "Ctr0X": "100", "PenKeys": [1], "MKeys": 3, "Apps": {"AppPath": "C:\\x.exe"}
 },
 "NVX_NULL": null,
 "NVX_NUMBER": 5
})";

// The NUL is added as a string of length 1 because appending the literal "\0" would add nothing.
// No byte-order mark is written here; the reload test puts one in front itself.
std::string SettingsFileBytes(const std::string& json)
{
    // The settings program's form: optional BOM, compact text, one NUL.
    return json + std::string(1, '\0');
}

// Screen source whose only variable is the number of monitors. The displays are always empty and
// the monitors are default records, which is enough for wrapping the screen number.
class FakeMonitors : public IScreenSource {
public:
    // Tests change this after config has been built and expect the next switch to follow it, so
    // config must keep using this very object and not a copy.
    int count = 1;
    void ListDisplays(std::vector<DisplayInfo>& out) override { out.clear(); }
    // assign replaces whatever the caller's vector held; a count of 0 gives an empty list. The
    // count must not be negative, since the cast would turn it into a huge size.
    void ListMonitors(std::vector<MonitorInfo>& out) override { out.assign(static_cast<size_t>(count), MonitorInfo()); }
    float MonitorScale(const MonitorInfo&) override { return 1.0f; }
};

// Gives each test its own folder with kSettingsText already saved and loaded, so a test may
// overwrite, lock or delete the settings file without touching another test's.
class DriverConfigTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. Only the key settings are loaded; a
    // test that needs capabilities or the layout has to load them from the archive itself.
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_TRUE(WriteWholeFile(dir.File(L"EKeySetting.dt"), SettingsFileBytes(kSettingsText)));
        ASSERT_TRUE(config.LoadKeySettings());
    }

    // The raw bytes with the closing NUL included, so comparing two results shows whether the file
    // was rewritten with other content.
    std::string FileBytes() { return ReadWholeFile(dir.File(L"EKeySetting.dt")); }

    // Members are built in the order they are declared: config takes the folder's path and the
    // monitors in its initializer, so both must stay above it. They are destroyed in reverse,
    // config before the folder.
    TempDir dir{L"drvcfg"};
    FakeMonitors monitors;
    DriverConfig config{dir.Path(), GetModuleDir() + L"\\fixtures\\data.rs", monitors};
};

std::string AreaText(bool found, const AreaFractions& f)
{
    // The edges are not looked at when nothing was found; what a failed read leaves in them is
    // checked in the tablet settings test.
    if (!found)
        return "not found";
    // Large enough for any four floats: %g needs at most 12 characters for one, as in
    // "-3.40282e+38", so 4 * 12 plus three blanks and the NUL make 52.
    char text[96];
    snprintf(text, sizeof(text), "%g %g %g %g", f.left, f.top, f.right, f.bottom);
    return text;
}

// Joins with commas and no blanks, so {1, -2, 3} gives "1,-2,3" and an empty list gives an empty
// string, which stands for "no parameters" in the table below.
std::string IntsText(const std::vector<int>& values)
{
    std::string text;
    for (int v : values)
        text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

}  // namespace

// ---- accessor defaults ----------------------------------------------------------------------------------

TEST_F(DriverConfigTest, EveryAccessorGivesItsValueOrTheDefaultOfAMissingMemberOrSection)
{
    using Reader = std::function<std::string(DriverConfig&, const std::wstring&)>;
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    // Makes the reader for one of the two areas. The inner lambda captures the flag by value
    // because it runs long after this call's parameter is gone.
    auto areaOf = [](bool tablet) {
        return [tablet](DriverConfig& c, const std::wstring& m) {
            AreaFractions f;  // the caller's initial values: all 0
            bool found = tablet ? c.GetTabletArea(m, f) : c.GetScreenMapArea(m, f);
            return AreaText(found, f);
        };
    };
    // One accessor with its expected text for each kind of section. The last two columns are kept
    // apart from "empty" because the defaults differ: the mouse speed is 0 in a section without
    // the member but 10 without a section, and a missing "AbsoluteMode" means relative mode while
    // a missing section does not.
    struct Row {
        const char* name;
        Reader read;
        const char* full;   // NVX_P106
        const char* empty;  // section without members
        const char* bad;    // members of the wrong type
        const char* none;   // no section
    } rows[] = {
        {"EnableHKey", [&](DriverConfig& c, const std::wstring& m) { return b(c.GetKeyEnable(m, KeyGroup::Hard)); },
         "true", "false", "false", "false"},
        {"EnableSKey", [&](DriverConfig& c, const std::wstring& m) { return b(c.GetKeyEnable(m, KeyGroup::Soft)); },
         "true", "false", "false", "false"},
        {"EnableMKey", [&](DriverConfig& c, const std::wstring& m) { return b(c.GetKeyEnable(m, KeyGroup::Multi)); },
         "true", "false", "false", "false"},
        {"kind 2 has no switch",
         [&](DriverConfig& c, const std::wstring& m) { return b(c.GetKeyEnable(m, KeyGroup::Pen)); }, "false", "false",
         "false", "false"},
        {"EnableMultimedia", [&](DriverConfig& c, const std::wstring& m) { return b(c.GetEnableMultimedia(m)); },
         "true", "false", "false", "false"},
        {"EnableHKeyTouch", [&](DriverConfig& c, const std::wstring& m) { return b(c.GetEnableHKeyTouch(m)); }, "true",
         "false", "false", "false"},
        {"WinInk", [&](DriverConfig& c, const std::wstring& m) { return b(c.GetWinInk(m)); }, "true", "false", "false",
         "false"},
        {"relative mode", [&](DriverConfig& c, const std::wstring& m) { return b(c.IsRelativeMode(m)); }, "false",
         "true", "true", "false"},
        {"DisablePenKey0", [&](DriverConfig& c, const std::wstring& m) { return b(c.GetDisablePenKey0(m)); }, "true",
         "false", "false", "false"},
        {"ScreenNum", [](DriverConfig& c, const std::wstring& m) { return std::to_string(c.GetScreenNum(m)); }, "2",
         "0", "0", "0"},
        {"RotateAngle", [](DriverConfig& c, const std::wstring& m) { return std::to_string(c.GetRotateAngle(m)); },
         "90", "0", "0", "0"},
        {"MouseSpeed", [](DriverConfig& c, const std::wstring& m) { return std::to_string(c.GetMouseSpeed(m)); }, "15",
         "0", "0", "10"},
        {"CalibrateParam", [](DriverConfig& c, const std::wstring& m) { return IntsText(c.GetCalibrateParam(m)); },
         "1,-2,3,4,5,6,7", "", "", ""},
        {"tablet area", areaOf(true), "0.125 0.25 0.75 0.5", "0 0 1 1", "0 0 1 1", "not found"},
        {"screen map area", areaOf(false), "0.5 0 1 0.5", "0 0 1 1", "0 0 1 1", "not found"},
        {"ListAppPaths",
         [](DriverConfig& c, const std::wstring& m) {
             std::string text;
             // The brackets would make an empty path visible as "[]". Of the five entries in
             // "Apps", the empty path, the number and the plain string are left out, so two
             // remain.
             for (const std::wstring& p : c.ListAppPaths(m))
                 text += "[" + WideToUtf8(p) + "]";
             return text;
         },
         "[C:\\Apps\\Paint.exe][D:\\Tools\\Sketch.exe]", "", "", ""},
        {"pressure curve",
         [](DriverConfig& c, const std::wstring& m) {
             PressureCurvePoints p;
             // The -1 shows whether the call writes the member: a section without curve members
             // must give 0 here, not leave the caller's value.
             p.ctr0x = -1;
             if (!c.GetPressureCurve(m, L"", p))
                 return std::string("no section");
             return IntsText({p.ctr0x, p.ctr0y, p.ctr1x, p.ctr1y});
         },
         "100,200,300,400", "0,0,0,0", "0,0,0,0", "no section"},
    };
    // All rows run through the same expectations, so the trace with the row's name is what tells a
    // failure's accessor.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.full, row.read(config, L"NVX_P106"));
        EXPECT_EQ(row.empty, row.read(config, L"NVX_EMPTY"));
        // Values of another type are not converted. "ScreenNum": "2" gives 0, "RotateAngle": 90.5
        // gives 0 and not 90, and the text "true" for "AbsoluteMode" leaves the device in relative
        // mode. A null "Right" falls back to 1.
        EXPECT_EQ(row.bad, row.read(config, L"NVX_BAD"));
        EXPECT_EQ(row.none, row.read(config, L"NVX_NONE"));
        // A section that is null or not an object is no section at all.
        EXPECT_EQ(row.none, row.read(config, L"NVX_NULL"));
        EXPECT_EQ(row.none, row.read(config, L"NVX_NUMBER"));
        // Model keys are matched exactly.
        EXPECT_EQ(row.none, row.read(config, L"nvx_p106"));
    }
}

// Numbers beyond the float range in the stored areas are mistyped members: the edge's
// default, never an infinity in the mapping. Numbers within it are read as they are.
TEST_F(DriverConfigTest, AreaFractionsBeyondTheFloatRangeReadAsTheirDefaults)
{
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        std::string section;
        // All eight edges get the same literal, so one file tests both areas at once.
        for (const char* key : {"Left", "Top", "Right", "Bottom", "ScreenMapAreaLeft", "ScreenMapAreaTop",
                                "ScreenMapAreaRight", "ScreenMapAreaBottom"})
            section += std::string(section.empty() ? "" : ",") + "\"" + key + "\":" + n.literal;
        ASSERT_TRUE(
            WriteWholeFile(dir.File(L"EKeySetting.dt"), SettingsFileBytes("{\"NVX_P106\":{" + section + "}}")));
        ASSERT_TRUE(config.LoadKeySettings());
        // std::stof throws for a number beyond the float range. The conditional evaluates just the
        // chosen branch, so it is never called with such a literal.
        const float number = n.beyondFloat ? 0.0f : std::stof(n.literal);
        // Beyond the range each edge takes its own default, 0 for left and top and 1 for right and
        // bottom. Within it all four edges are equal, and such an area without extent is still
        // handed out unchanged.
        const std::string expected =
            n.beyondFloat ? "0 0 1 1" : AreaText(true, AreaFractions{number, number, number, number});
        AreaFractions tablet, screen;
        // AreaText takes the area by reference, so it sees the values the call has filled in, in
        // whatever order the two arguments are evaluated.
        EXPECT_EQ(expected, AreaText(config.GetTabletArea(kModel, tablet), tablet));
        EXPECT_EQ(expected, AreaText(config.GetScreenMapArea(kModel, screen), screen));
    }
}

// ReadTabletSettings gathers into one record what the single accessors give, so the values here
// must agree with the NVX_P106 column of the table above.
TEST_F(DriverConfigTest, TabletSettingsOfTheDeviceAndOfADeviceWithoutSection)
{
    TabletSettings s;
    config.ReadTabletSettings(kModel, s);
    EXPECT_TRUE(s.hasSection);
    EXPECT_EQ(2, s.screenNum);
    EXPECT_EQ("0.5 0 1 0.5", AreaText(true, s.screenMapArea));
    EXPECT_EQ("0.125 0.25 0.75 0.5", AreaText(true, s.tabletArea));
    EXPECT_EQ(90, s.rotateAngle);
    EXPECT_EQ(15, s.mouseSpeed);
    // The file stores the opposite, "AbsoluteMode": true.
    EXPECT_FALSE(s.relativeMode);
    EXPECT_TRUE(s.winInk);
    EXPECT_TRUE(s.disablePenKey0);
    EXPECT_TRUE(s.enableSKey);
    EXPECT_EQ("1,-2,3,4,5,6,7", IntsText(s.calibrateParam));
    // "AllApp" first (the device section's curve), then every listed application.
    ASSERT_EQ(3u, s.curves.size());
    // The name is a fixed one and not a path from the file; applications without an entry of their
    // own are meant to find their curve under it.
    EXPECT_EQ(L"AllApp", s.curves[0].appPath);
    EXPECT_EQ("100,200,300,400", IntsText({s.curves[0].curve.ctr0x, s.curves[0].curve.ctr0y, s.curves[0].curve.ctr1x,
                                           s.curves[0].curve.ctr1y}));
    // The path comes out trimmed: the file has two blanks before it and a blank and a tab after
    // it.
    EXPECT_EQ(L"C:\\Apps\\Paint.exe", s.curves[1].appPath);
    EXPECT_EQ("10,20,30,40", IntsText({s.curves[1].curve.ctr0x, s.curves[1].curve.ctr0y, s.curves[1].curve.ctr1x,
                                       s.curves[1].curve.ctr1y}));
    // An entry without curve members has the curve of zeros, not the device's.
    EXPECT_EQ(L"D:\\Tools\\Sketch.exe", s.curves[2].appPath);
    EXPECT_EQ(0, s.curves[2].curve.ctr0x);

    TabletSettings none;
    none.curves.push_back(AppPressureCurve());  // whatever the record held is replaced
    // The defaults are those of a missing section, not of missing members: speed 10 instead of 0,
    // and absolute mode.
    config.ReadTabletSettings(L"NVX_NONE", none);
    EXPECT_FALSE(none.hasSection);
    EXPECT_EQ(10, none.mouseSpeed);
    EXPECT_FALSE(none.relativeMode);
    EXPECT_FALSE(none.winInk);
    // The area stays all 0 when there is no section; an existing section without edges would give
    // 0 0 1 1.
    EXPECT_EQ("0 0 0 0", AreaText(true, none.tabletArea));
    EXPECT_TRUE(none.curves.empty());
}

// " allapp " equals "AllApp" once it is trimmed and compared without case, so the first curve
// takes the entry's 2 and not the device section's 1. The size of 2 shows that the entry is still
// listed as an application as well.
TEST_F(DriverConfigTest, AnApplicationEntryNamedAllAppGivesTheSharedCurve)
{
    Json::Value doc;
    ASSERT_TRUE(ParseJsonText(R"({"M_1": {"Ctr0X": 1, "Apps": [{"AppPath": " allapp ", "Ctr0X": 2}]}})", doc, 1));
    // Replaces the document that SetUp loaded, so from here on "M_1" is the one device known.
    config.SetSettingsDocument(doc);
    TabletSettings s;
    config.ReadTabletSettings(L"M_1", s);
    ASSERT_EQ(2u, s.curves.size());
    EXPECT_EQ(L"AllApp", s.curves[0].appPath);
    EXPECT_EQ(2, s.curves[0].curve.ctr0x);
}

// ---- section selection -----------------------------------------------------------------------------------

TEST_F(DriverConfigTest, TheSectionForAnApplicationIsItsEntryAloneWithoutFallback)
{
    // kind picks the member and index the key in it: Hard with 3 reads "HKeys", "key3". An
    // application with an entry is looked up in that entry alone, any other in the device section.
    struct Case {
        const wchar_t* app;
        KeyGroup kind;
        int index;
        bool found;
        // 0 means that the key list is not compared, for keys that carry no "KeyValue".
        int keyValue;  // first key code when found
    } cases[] = {
        // The device section (no application, or one without an entry).
        {L"", KeyGroup::Hard, 3, true, 90},
        {L"C:\\Other.exe", KeyGroup::Hard, 3, true, 90},
        {L"C:\\Other.exe", KeyGroup::Pen, 1, true, 0},
        {L"C:\\Other.exe", KeyGroup::Soft, 15, true, 0},
        {L"C:\\Other.exe", KeyGroup::Touch, 0, true, 0},
        {L"", KeyGroup::Hard, 4, false, 0},   // not an object
        {L"", KeyGroup::Hard, 5, false, 0},   // no such key
        {L"", KeyGroup::Multi, 0, false, 0},  // kind 3 has no key group
        // The entry, matched trimmed and ignoring case.
        {L"C:\\Apps\\Paint.exe", KeyGroup::Hard, 3, true, 66},
        {L"c:\\APPS\\paint.EXE", KeyGroup::Hard, 3, true, 66},
        {L" C:\\Apps\\Paint.exe ", KeyGroup::Hard, 3, true, 66},
        // No member-wise fallback: the entry has no "PenKeys" and no "SKeys".
        {L"C:\\Apps\\Paint.exe", KeyGroup::Pen, 1, false, 0},
        {L"C:\\Apps\\Paint.exe", KeyGroup::Soft, 15, false, 0},
        {L"D:\\Tools\\Sketch.exe", KeyGroup::Hard, 3, false, 0},
        // A longer or shorter path is another application.
        {L"C:\\Apps\\Paint.exe2", KeyGroup::Hard, 3, true, 90},
        {L"C:\\Apps\\Paint.ex", KeyGroup::Hard, 3, true, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.app) + " kind " + std::to_string(static_cast<int>(c.kind)) + " key " +
                     std::to_string(c.index));
        KeyAction action;
        EXPECT_EQ(c.found, config.ReadKeyMap(kModel, c.kind, c.index, c.app, action));
        if (c.found && c.keyValue) {
            // Compares the whole list, not just its first code: the device's "key3" has a
            // "CombKeyMask" beside its 90, and the list must still hold 90 alone.
            EXPECT_EQ(std::vector<uint8_t>{static_cast<uint8_t>(c.keyValue)}, action.keys);
        }
    }
    // The table skips the contents of keys without a code, so one of them is checked here:
    // "MouseKeyFun": 2 has to arrive.
    KeyAction pen;
    ASSERT_TRUE(config.ReadKeyMap(kModel, KeyGroup::Pen, 1, L"", pen));
    EXPECT_EQ(2, pen.mouseFunction);

    // Unlike ReadKeyMap, this does not turn to the device section when the application has no
    // entry.
    EXPECT_TRUE(config.GetAppSettings(kModel, L"c:\\apps\\PAINT.exe"));
    EXPECT_TRUE(config.GetAppSettings(kModel, L"D:\\Tools\\Sketch.exe"));
    // "Apps" does hold an entry with an empty path, but that must not match an empty request.
    EXPECT_FALSE(config.GetAppSettings(kModel, L""));
    // The entry whose path is the number 7 is not read as the text "7".
    EXPECT_FALSE(config.GetAppSettings(kModel, L"7"));
    // "Apps" is an object in this section and not a list, so the path inside it is no entry.
    EXPECT_FALSE(config.GetAppSettings(L"NVX_BAD", L"C:\\x.exe"));
    EXPECT_FALSE(config.GetAppSettings(L"NVX_NONE", L"C:\\Apps\\Paint.exe"));
}

// The numbers after the application are the group and the key in it: 2, 1 reads "MKey0", "group2",
// "key1". The rule of the entry without fallback holds here too, both for the actions and for the
// current group.
TEST_F(DriverConfigTest, MultiFunctionKeysAndTheirGroupIndexPerApplication)
{
    KeyAction action;
    EXPECT_TRUE(config.ReadMKeyMap(kModel, 0, L"", 2, 1, action));
    EXPECT_EQ(std::vector<uint8_t>{65}, action.keys);
    EXPECT_FALSE(config.ReadMKeyMap(kModel, 0, L"", 0, 0, action));
    EXPECT_FALSE(config.ReadMKeyMap(kModel, 1, L"", 2, 1, action));
    EXPECT_TRUE(config.ReadMKeyMap(kModel, 0, L"C:\\APPS\\Paint.exe", 0, 0, action));
    EXPECT_EQ(std::vector<uint8_t>{67}, action.keys);
    // The device section has this key, with code 65, but Paint's entry has no "group2" and is not
    // filled up from the device.
    EXPECT_FALSE(config.ReadMKeyMap(kModel, 0, L"C:\\Apps\\Paint.exe", 2, 1, action));
    EXPECT_FALSE(config.ReadMKeyMap(L"NVX_BAD", 0, L"", 0, 0, action));

    EXPECT_EQ(1, config.GetCurGroupIndex(kModel, 0, L""));
    EXPECT_EQ(2, config.GetCurGroupIndex(kModel, 0, L"C:\\Apps\\Paint.exe"));
    // Sketch has an entry without "MKeys", so its index is the default 0 and not the device's 1.
    EXPECT_EQ(0, config.GetCurGroupIndex(kModel, 0, L"D:\\Tools\\Sketch.exe"));
    EXPECT_EQ(0, config.GetCurGroupIndex(kModel, 3, L""));
    EXPECT_EQ(0, config.GetCurGroupIndex(L"NVX_NONE", 0, L""));
}

// ---- loading, caches, saving ---------------------------------------------------------------------------------

TEST_F(DriverConfigTest, ReloadEmptiesTheCachesAndAnUnreadableFileLeavesAnEmptyDocument)
{
    // Cached values are read once ...
    EXPECT_EQ(15, config.GetMouseSpeed(kModel));
    EXPECT_EQ(90, config.GetRotateAngle(kModel));
    AreaFractions area;
    ASSERT_TRUE(config.GetTabletArea(kModel, area));
    ASSERT_EQ(2u, config.ListAppPaths(kModel).size());

    // ... and come again from the new file after a reload. A byte-order mark is skipped.
    const std::string changed = R"({"NVX_P106":{"MouseSpeed":5,"RotateAngle":180,"Left":0.5,"Apps":[]}})";
    // "garbage" stands behind the NUL, and the load must still succeed: the text ends at the first
    // NUL, whatever follows in the file.
    ASSERT_TRUE(WriteWholeFile(dir.File(L"EKeySetting.dt"), "\xEF\xBB\xBF" + SettingsFileBytes(changed) + "garbage"));
    // Writing the file changes nothing by itself; the old value holds until LoadKeySettings is
    // called.
    EXPECT_EQ(15, config.GetMouseSpeed(kModel));
    ASSERT_TRUE(config.LoadKeySettings());
    EXPECT_EQ(5, config.GetMouseSpeed(kModel));
    EXPECT_EQ(180, config.GetRotateAngle(kModel));
    ASSERT_TRUE(config.GetTabletArea(kModel, area));
    // Just "Left" is stored now. The other edges must be defaults and not the 0.25, 0.75 and 0.5
    // of the earlier file.
    EXPECT_EQ("0.5 0 1 1", AreaText(true, area));
    EXPECT_TRUE(config.ListAppPaths(kModel).empty());
    EXPECT_FALSE(config.GetAppSettings(kModel, L"C:\\Apps\\Paint.exe"));

    // A file that does not parse: every device reads as having no section.
    ASSERT_TRUE(WriteWholeFile(dir.File(L"EKeySetting.dt"), "{\"NVX_P106\":{\"MouseSpeed\":"));
    // A failed load also drops the document that was in use: the speed becomes 10, the value
    // without a section, and not the 5 of the last good file.
    EXPECT_FALSE(config.LoadKeySettings());
    EXPECT_EQ(10, config.GetMouseSpeed(kModel));
    EXPECT_FALSE(config.HasDeviceSection(kModel));

    // A missing file likewise; there is no fallback to the archive's default copy.
    ASSERT_TRUE(DeleteFileW(dir.File(L"EKeySetting.dt").c_str()));
    EXPECT_FALSE(config.LoadKeySettings());
    EXPECT_TRUE(config.GetSettingsDocument().isNull());
    EXPECT_EQ(10, config.GetMouseSpeed(kModel));
}

// The next number is the stored one plus 1, or 0 when that is not below the monitor count: 0 of 2
// gives 1, 1 of 2 gives 0, and 5 of 3 gives 0. With -1 the sum is already 0, and with no monitors
// the result is 0 as well.
TEST_F(DriverConfigTest, SwitchScreenNumWrapsByTheMonitorCountAndSavesTheFile)
{
    struct Case {
        int stored;
        int monitors;
        int next;
    } cases[] = {
        {0, 1, 0}, {0, 2, 1}, {1, 2, 0}, {2, 3, 0}, {5, 3, 0}, {-1, 3, 0}, {1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + " monitors " + std::to_string(c.monitors));
        // This is a copy, so the edit takes effect only when it is handed back with
        // SetSettingsDocument.
        Json::Value doc = config.GetSettingsDocument();
        doc["NVX_P106"]["ScreenNum"] = c.stored;
        config.SetSettingsDocument(doc);
        monitors.count = c.monitors;
        ASSERT_TRUE(config.SwitchScreenNum(kModel));
        EXPECT_EQ(c.next, config.GetScreenNum(kModel));
        // The file holds the change: compact JSON, the closing brace, one NUL.
        const std::string bytes = FileBytes();
        // Guards the two indexes counted from the end below.
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ('\0', bytes[bytes.size() - 1]);
        EXPECT_EQ('}', bytes[bytes.size() - 2]);
        EXPECT_EQ(std::string::npos, bytes.find('\n'));
        // A second reader on the same folder knows nothing of config's memory, so its value can
        // only come from the file. It needs no archive for that, hence the empty path.
        DriverConfig reread(dir.Path(), L"", monitors);
        ASSERT_TRUE(reread.LoadKeySettings());
        EXPECT_EQ(c.next, reread.GetScreenNum(kModel));
    }

    // Two switches on a single monitor leave it at 0.
    monitors.count = 1;
    ASSERT_TRUE(config.SwitchScreenNum(kModel));
    ASSERT_TRUE(config.SwitchScreenNum(kModel));
    EXPECT_EQ(0, config.GetScreenNum(kModel));

    // Without a section nothing is written.
    ASSERT_TRUE(DeleteFileW(dir.File(L"EKeySetting.dt").c_str()));
    // The file was deleted first, so a save by any of these calls would show up as a new file.
    EXPECT_FALSE(config.SwitchScreenNum(L"NVX_NONE"));
    EXPECT_FALSE(config.SwitchScreenNum(L"NVX_NULL"));
    // JsonCpp throws when a member is accessed by name on a number, so the section's type has to
    // be checked before its members are touched.
    EXPECT_NO_THROW(EXPECT_FALSE(config.SwitchScreenNum(L"NVX_NUMBER")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"EKeySetting.dt").c_str()));
}

TEST_F(DriverConfigTest, AdvanceCurGroupIndexCyclesThroughThreeGroupsInTheApplicationsSection)
{
    int group = -1;
    // Device section: 1 -> 2 -> 0 -> 1.
    for (int expected : {2, 0, 1}) {
        // Other.exe has no entry, so this moves the device section's index, which starts at 1.
        ASSERT_TRUE(config.AdvanceCurGroupIndex(0, group, kModel, L"C:\\Other.exe"));
        EXPECT_EQ(expected, group);
    }
    // The application's entry has its own index: 2 -> 0.
    ASSERT_TRUE(config.AdvanceCurGroupIndex(0, group, kModel, L"C:\\APPS\\paint.exe"));
    EXPECT_EQ(0, group);
    // The application's step has left the device's own index alone.
    EXPECT_EQ(1, config.GetCurGroupIndex(kModel, 0, L""));

    // Saved: a fresh reader sees both values.
    DriverConfig reread(dir.Path(), L"", monitors);
    ASSERT_TRUE(reread.LoadKeySettings());
    EXPECT_EQ(1, reread.GetCurGroupIndex(kModel, 0, L""));
    EXPECT_EQ(0, reread.GetCurGroupIndex(kModel, 0, L"C:\\Apps\\Paint.exe"));

    // A stored value out of the range starts again at 0.
    Json::Value doc = config.GetSettingsDocument();
    // 7 must give 0. Plain counting modulo 3 would give (7 + 1) % 3 = 2.
    doc["NVX_P106"]["MKeys"]["MKey0"]["CurGroupIndex"] = 7;
    config.SetSettingsDocument(doc);
    ASSERT_TRUE(config.AdvanceCurGroupIndex(0, group, kModel, L""));
    EXPECT_EQ(0, group);

    // Missing "MKeys" or "MKey%d": false, nothing changes.
    const std::string before = FileBytes();
    // A value that no successful call returns, so the check below shows that the failed calls left
    // the caller's variable alone.
    group = 9;
    EXPECT_FALSE(config.AdvanceCurGroupIndex(1, group, kModel, L""));
    EXPECT_FALSE(config.AdvanceCurGroupIndex(0, group, kModel, L"D:\\Tools\\Sketch.exe"));
    EXPECT_FALSE(config.AdvanceCurGroupIndex(0, group, L"NVX_BAD", L""));
    EXPECT_FALSE(config.AdvanceCurGroupIndex(0, group, L"NVX_NONE", L""));
    EXPECT_NO_THROW(EXPECT_FALSE(config.AdvanceCurGroupIndex(0, group, L"NVX_NUMBER", L"")));
    EXPECT_EQ(9, group);
    EXPECT_EQ(before, FileBytes());
    // JsonCpp's operator[] on a value that can be changed adds a missing member as null. The
    // failed call for Sketch.exe, entry 4, must not have left such a "MKeys" behind, as a later
    // save would write it out.
    EXPECT_FALSE(config.GetSettingsDocument()["NVX_P106"]["Apps"][4].isMember("MKeys"));
}

TEST_F(DriverConfigTest, AFailedSaveKeepsTheChangeInMemoryAndTheOldFile)
{
    // The file is locked against replacement (open without delete sharing).
    const std::wstring path = dir.File(L"EKeySetting.dt");
    const std::string before = FileBytes();
    // Sharing for reading alone: while this handle is open, Windows lets nobody write, delete or
    // replace the file, so the save has to fail.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    monitors.count = 4;
    // The result tells that the setting was switched, not that it was saved. With 4 monitors the
    // stored 2 becomes 3.
    EXPECT_TRUE(config.SwitchScreenNum(kModel));
    CloseHandle(held);
    EXPECT_EQ(3, config.GetScreenNum(kModel));
    EXPECT_EQ(before, FileBytes());
    // No temporary file is left behind.
    WIN32_FIND_DATAW found;
    // FindFirstFileW gives INVALID_HANDLE_VALUE when no name matches, which is the wanted outcome.
    // The handle is closed below just in case a file was found.
    HANDLE find = FindFirstFileW((dir.Path() + L"\\*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, find);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

// ---- capabilities and layouts from the data archive ---------------------------------------------------------

TEST_F(DriverConfigTest, CapabilitiesAndLayoutComeFromTheArchive)
{
    // SetUp does not load the archive, so the capabilities must be loaded before ReadModelCaps can
    // find a model.
    ASSERT_TRUE(config.LoadTabletCfg());
    ModelCaps caps;
    ASSERT_TRUE(config.ReadModelCaps(kModel, caps));
    EXPECT_EQ(8, caps.hkeyNum);
    EXPECT_EQ(16, caps.skeyNum);
    EXPECT_TRUE(caps.hasTilt);
    EXPECT_EQ("PN06", caps.penModel);
    ASSERT_EQ(1u, caps.mkeys.size());
    EXPECT_EQ(3, caps.mkeys[0].funcGroupCount);
    EXPECT_FALSE(config.ReadModelCaps(L"NVX_UNKNOWN", caps));
    EXPECT_FALSE(config.ReadModelCaps(L"nvx_p106", caps));

    // Media keys sit on express keys 6 and 7.
    ASSERT_TRUE(config.ReadModelCaps(kModel, caps));
    KeyAction media;
    // The lookup goes by key code, and the action found overwrites the one passed in, so the same
    // variable serves for both keys.
    ASSERT_TRUE(FindMultimediaKey(caps, 7, media));
    EXPECT_EQ(static_cast<uint32_t>(KeyFuncMedia), media.flags);
    EXPECT_EQ(MediaFuncVolumeDown, media.mediaFunction);
    ASSERT_TRUE(FindMultimediaKey(caps, 6, media));
    EXPECT_EQ(MediaFuncVolumeUp, media.mediaFunction);
    EXPECT_FALSE(FindMultimediaKey(caps, 0, media));

    // The layout reaches the pen road's settings.
    ASSERT_TRUE(config.LoadTabletLayout());
    TabletSettings s;
    config.ReadTabletSettings(kModel, s);
    ASSERT_TRUE(s.layout.valid);
    EXPECT_EQ(110, s.layout.workArea.left);
    EXPECT_EQ(440, s.layout.workArea.bottom);
    ASSERT_EQ(16u, s.layout.softKeys.size());
    EXPECT_EQ(118, s.layout.softKeys.front().left);
    EXPECT_EQ(666, s.layout.softKeys.back().right);
    // s still holds the valid layout of the first device. Reading a device without one must clear
    // the flag and not leave the old layout in place.
    config.ReadTabletSettings(L"NVX_NONE", s);
    EXPECT_FALSE(s.layout.valid);
    // The layout document is set through a free function and does not belong to config, so it
    // would outlive this test. The null document puts it back for the tests that follow in the
    // process.
    SetTabletLayoutDocument(Json::Value());

    // An archive whose capabilities do not parse leaves no capabilities.
    DriverConfig bad(dir.Path(), GetModuleDir() + L"\\fixtures\\data_badjson.rs", monitors);
    EXPECT_FALSE(bad.LoadTabletCfg());
    EXPECT_FALSE(bad.ReadModelCaps(kModel, caps));
    DriverConfig missing(dir.Path(), dir.File(L"no-such.rs"), monitors);
    EXPECT_FALSE(missing.LoadTabletCfg());
}

// Works without the fixture: the capabilities are handed over as a document, so neither a folder
// nor an archive is needed and the paths may lead nowhere.
TEST(DriverConfigCaps, MultimediaKeysFromOddRecords)
{
    Json::Value doc;
    ASSERT_TRUE(ParseJsonText(R"({
      "A": {"Multimedia": {"KeyCount": 3, "Key0": {"KeyCode": "2", "EKInfo": {"EKFunc": 1}},
                           "Key1": 5, "Key2": {"KeyCode": 2}}},
      "B": {"Multimedia": {"KeyCount": 2147483647, "Key0": {"KeyCode": 1, "EKInfo": {"EKFunc": 16}}}},
      "C": {"Multimedia": [1, 2]},
      "D": {"Multimedia": {"KeyCount": 1, "Key0": {"KeyCode": 4, "EKInfo": {"EKFunc": 16}},
                           "Key1": {"KeyCode": 0, "EKInfo": {"EKFunc": 16}}}}
    })",
                              doc, 1));
    FakeMonitors monitors;
    DriverConfig config(L"C:\\nowhere", L"", monitors);
    config.SetCapabilitiesDocument(doc);
    ModelCaps caps;
    KeyAction action;

    // A key code of the wrong type is no match; a key without "EKInfo" has no function.
    ASSERT_TRUE(config.ReadModelCaps(L"A", caps));
    // A value that is not 0, so that the check shows the lookup resetting the flags and not merely
    // leaving them.
    action.flags = 77;
    // Code 2 is found in "Key2". "Key0" has it as text and "Key1" is no object, and neither may
    // end the search.
    ASSERT_TRUE(FindMultimediaKey(caps, 2, action));
    EXPECT_EQ(0u, action.flags);

    // A huge count is no reason to hang.
    ASSERT_TRUE(config.ReadModelCaps(L"B", caps));
    EXPECT_TRUE(FindMultimediaKey(caps, 1, action));
    // This is the case that could hang: no key matches, so a plain loop would try 2147483647 names
    // before giving up.
    EXPECT_FALSE(FindMultimediaKey(caps, 9, action));

    // A "Multimedia" of the wrong type does not make the model unreadable; it just has no media
    // keys.
    ASSERT_TRUE(config.ReadModelCaps(L"C", caps));
    EXPECT_FALSE(FindMultimediaKey(caps, 0, action));

    // Only "Key0" .. "KeyCount" - 1 are looked at.
    ASSERT_TRUE(config.ReadModelCaps(L"D", caps));
    EXPECT_TRUE(FindMultimediaKey(caps, 4, action));
    // "Key1" does have code 0, but with a "KeyCount" of 1 the search ends after "Key0".
    EXPECT_FALSE(FindMultimediaKey(caps, 0, action));
}

// ---- threads -----------------------------------------------------------------------------------------------------

TEST_F(DriverConfigTest, ReaderThreadsSeeOneWholeDocumentWhileTheSettingsAreReloaded)
{
    // Two versions of the file alternate; every reader must see one of them whole.
    const std::string a = R"({"NVX_P106":{"MouseSpeed":4,"RotateAngle":90,"Left":0.25,
        "Apps":[{"AppPath":"C:\\A.exe","Ctr0X":4}]}})";
    // Every value the readers look at differs from the first version, and A.exe moves from the
    // first entry to the second, so a mixture of the two documents cannot pass for either.
    const std::string b = R"({"NVX_P106":{"MouseSpeed":8,"RotateAngle":180,"Left":0.5,
        "Apps":[{"AppPath":"C:\\B.exe","Ctr0X":8},{"AppPath":"C:\\A.exe","Ctr0X":8}]}})";
    const std::wstring path = dir.File(L"EKeySetting.dt");
    const std::wstring pathA = dir.File(L"a.dt");
    const std::wstring pathB = dir.File(L"b.dt");
    ASSERT_TRUE(WriteWholeFile(pathA, SettingsFileBytes(a)));
    ASSERT_TRUE(WriteWholeFile(pathB, SettingsFileBytes(b)));
    ASSERT_TRUE(CopyFileW(pathA.c_str(), path.c_str(), FALSE));
    ASSERT_TRUE(config.LoadKeySettings());

    // The readers and this thread use these without a common lock, so they have to be atomic. The
    // threads hold them by reference and must be joined before the variables go out of scope.
    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                // Held for the whole round: it keeps a reload from coming between two reads, which
                // would mix the versions, and it keeps the pointer from GetDeviceSettings valid
                // until its last use.
                DriverConfigLock lock(config);
                const int speed = config.GetMouseSpeed(kModel);
                const int angle = config.GetRotateAngle(kModel);
                const Json::Value* app = config.GetDeviceSettings(kModel, L"c:\\a.exe");
                // -1 occurs in neither version, so a missing entry counts as inconsistent.
                const int ctr = app ? JsonInt(*app, "Ctr0X", -1) : -1;
                TabletSettings s;
                config.ReadTabletSettings(kModel, s);
                // The curves are the shared one plus one for each application, which makes 2 in
                // the first version and 3 in the second.
                const bool isA = speed == 4 && angle == 90 && ctr == 4 && s.curves.size() == 2 && s.mouseSpeed == 4;
                const bool isB = speed == 8 && angle == 180 && ctr == 8 && s.curves.size() == 3 && s.mouseSpeed == 8;
                if (!isA && !isB)
                    ++inconsistent;
                ++reads;
            }
        });
    }
    // The first version is already loaded and an even i copies the second, so each of the 60 loads
    // really changes the document. Copying and loading take turns in this one thread, so no load
    // meets a half-copied file.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(CopyFileW((i % 2 ? pathA : pathB).c_str(), path.c_str(), FALSE));
        EXPECT_TRUE(config.LoadKeySettings());
    }
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    // A count of 0 means something only together with the next check, which shows that the readers
    // did get to read.
    EXPECT_EQ(0, inconsistent.load());
    EXPECT_GT(reads.load(), 0);
}
