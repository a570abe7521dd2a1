/*
 * Checks the record of what a key does: the text shown for it, its JSON form in both directions,
 * its lookup by key and group, and the names of gestures. Make supplies a record with only its
 * flags set, and each test fills in the fields that those flags select. Parse supplies JSON for
 * the reader and for the translation table. Language and table are global state, so the fixture
 * resets them around each test. Writing and reading are also run back to back, through real JSON
 * text.
 */
#include "common/KeyAction.h"
#include "common/Language.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Display texts are checked in the source language with no translation table.
class KeyActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
    }
    // The translation test leaves English and its own table behind, which would change the texts
    // expected by later tests in the same process.
    void TearDown() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
    }
};

// The other fields keep their defaults, among them a showFunction of 2.
KeyAction Make(uint32_t flags)
{
    KeyAction a;
    a.flags = flags;
    return a;
}

Json::Value Parse(const char* text)
{
    Json::Value v;
    // A parse error is reported but does not stop the test, since the ASSERT macros cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

}  // namespace

TEST_F(KeyActionTest, DisplayTexts)
{
    struct Case {
        const char* what;
        KeyAction action;
        std::wstring text;
    };
    std::vector<Case> cases;

    // The record is reused from case to case, and assigning a fresh one from Make keeps fields of
    // the previous case from leaking into the next.
    KeyAction a = Make(0x01);
    a.modifiers = 1;
    a.keys = {0x5A};
    cases.push_back({"Ctrl+Z", a, L"Ctrl+Z"});

    a = Make(0x02);
    a.mouseFunction = 2;
    cases.push_back({"right button", a, L"鼠标右键"});

    cases.push_back({"no function", Make(0x40000000), L"未定义"});
    cases.push_back({"nothing set", Make(0), L"未定义"});
    cases.push_back({"group switch", Make(0x80000000), L""});

    a = Make(0x80000001);
    a.keys = {0x41};
    a.customName = L"Name";
    cases.push_back({"group switch wins over everything", a, L""});

    a = Make(0x21);
    a.showFunction = 0;
    a.keys = {0x41};
    cases.push_back({"show + key", a, L"显示驱动界面;A"});

    // Every kind at once, in the fixed order; the file title carries no separator.
    a = Make(0x3F);
    a.showFunction = 2;
    a.modifiers = 1 | 2 | 4 | 8;
    a.keys = {0x5A};
    a.mouseFunction = 5;
    a.switchFunction = 1;
    // Only the directory and the last extension are cut off, so the inner dot survives and the
    // title is "my.editor".
    a.programPath = L"C:\\Tools\\my.editor.exe";
    a.mediaFunction = 4;
    cases.push_back({"all parts", a, L"显示键值视图;Ctrl+Shift+Alt+Win+Z;左键双击;切换笔刷;my.editor暂停/播放"});

    a = Make(0x08);
    a.programPath = L"C:/Apps/Paint.exe";
    cases.push_back({"file title", a, L"Paint"});

    // Values outside the tables show nothing, leaving only their separators behind.
    a = Make(0x02 | 0x04 | 0x10 | 0x20);
    // Of the four values only switchFunction 0 is in its table. The expected text has no semicolon
    // at either end, so the separators of the empty parts do not reach the final result.
    a.mouseFunction = 9;
    a.switchFunction = 0;
    a.mediaFunction = -1;
    a.showFunction = 7;
    cases.push_back({"unknown values", a, L"切换屏幕"});

    a = Make(0x02 | 0x10);
    // When no part yields a text, the result falls back to the undefined text, although flags are
    // set.
    a.mouseFunction = 6;
    a.mediaFunction = 6;
    cases.push_back({"only unknown values", a, L"未定义"});

    a = Make(0x01);
    a.modifiers = 1;
    a.keys = {0x65};  // Numpad5
    cases.push_back({"numpad", a, L"Ctrl+5"});

    a = Make(0x01);
    // The plus sign after the last modifier stays even when no key follows.
    a.modifiers = 1 | 2;
    cases.push_back({"modifiers alone", a, L"Ctrl+Shift+"});

    a = Make(0x01);
    // Keys are joined without a separator: the first gives "ErrKeyCode", the second nothing and
    // the third "Space".
    a.keys = {0x7C, 0x11, 0x20};  // F13 is not capturable; Ctrl is, but has no name
    cases.push_back({"uncapturable and nameless keys", a, L"ErrKeyCodeSpace"});

    a = Make(0x10);
    a.mediaFunction = 3;
    // Tabs are trimmed as well as blanks, and the name is put in brackets before the function's
    // text.
    a.customName = L" \t我的键 ";
    cases.push_back({"custom name", a, L"(我的键)上一首"});

    a = Make(0x40000000);
    a.customName = L"Undo";
    cases.push_back({"custom name on nothing", a, L"(Undo)未定义"});

    for (auto& c : cases) {
        // The const overload must run first. The other one trims the custom name inside the
        // record, so in the opposite order the const overload would never see an untrimmed name.
        EXPECT_EQ(c.text, static_cast<const KeyAction&>(c.action).GetDisplayText()) << c.what;
        EXPECT_EQ(c.text, c.action.GetDisplayText()) << c.what;
    }
}

TEST_F(KeyActionTest, ComboTextKeepsBlanksAndDropsNumpad)
{
    KeyAction a;
    a.modifiers = 1;
    a.keys = {0x65};
    // The trailing blank is kept here, while GetDisplayText gives "Ctrl+5" for the same key.
    EXPECT_EQ(L"Ctrl+5 ", a.GetComboText());
    a.modifiers = 8 | 4;
    // This key's own name is a plus sign, which follows the joining plus after "Win".
    a.keys = {0x6B};
    EXPECT_EQ(L"Alt+Win++ ", a.GetComboText());
    a.modifiers = 0;
    a.keys = {0x21};
    EXPECT_EQ(L"PageUp ", a.GetComboText());
}

TEST_F(KeyActionTest, DisplayTextTrimsTheRecordsCustomName)
{
    KeyAction a = Make(0x02);
    a.customName = L"  Pan  ";
    EXPECT_EQ(L"(Pan)鼠标左键", a.GetDisplayText());
    EXPECT_EQ(L"Pan", a.customName);
    // A name of blanks only is trimmed to nothing, and then the brackets are left out too.
    a.customName = L"   ";
    EXPECT_EQ(L"鼠标左键", a.GetDisplayText());
    EXPECT_EQ(L"", a.customName);
}

TEST_F(KeyActionTest, TextsAreTranslated)
{
    SetLangTable(Parse(R"({"鼠标右键": {"English": "Right button"}, "未定义": {"English": "Undefined"},
                           "切换屏幕": {"English": "Switch screen"}, "左旋": {"English": "Turn left"}})"));
    SetCurrentLanguage(L"English");
    // Flags 0x06 select the mouse and switch parts. switchFunction stays at its default of 0,
    // which is the screen switch.
    KeyAction a = Make(0x06);
    a.mouseFunction = 2;
    EXPECT_EQ(L"Right button;Switch screen", a.GetDisplayText());
    EXPECT_EQ(L"Undefined", Make(0).GetDisplayText());
    EXPECT_EQ(L"Undefined", KeyMap().GetFirstKeyText());
    EXPECT_EQ(L"Turn left", GetGestureName(4, 0));
}

TEST_F(KeyActionTest, ReadingTakesTheLowByteAndUnsignedFlags)
{
    KeyAction a;
    // Old contents show that reading replaces the whole record: the keys are not appended to, and
    // the two strings missing from the JSON become empty.
    a.keys = {1, 2};
    a.programPath = L"old";
    a.customName = L"old";
    // 346 is 0x15A, and its low byte 0x5A becomes the key. 2147483648 is 0x80000000, one more than
    // a signed 32-bit integer can hold, so the flags have to be read as unsigned.
    ASSERT_TRUE(ReadKeyAction(Parse(R"({"KeyValue": 346, "EKFunc": 2147483648, "CombKeyMask": 3,
                                        "MouseKeyFun": 1, "SwitchFun": 1, "Multimedia": 5, "ShowFunc": 1,
                                        "mekIndex": 4, "ekType": 9})"),
                              a));
    EXPECT_EQ(std::vector<uint8_t>{0x5A}, a.keys);
    EXPECT_EQ(0x80000000u, a.flags);
    EXPECT_EQ(3, a.modifiers);
    EXPECT_EQ(1, a.mouseFunction);
    EXPECT_EQ(1, a.switchFunction);
    EXPECT_EQ(5, a.mediaFunction);
    EXPECT_EQ(1, a.showFunction);
    EXPECT_EQ(4, a.mekIndex);
    EXPECT_EQ(L"", a.programPath);
    EXPECT_EQ(L"", a.customName);

    Json::Value written = WriteKeyAction(a);
    // Stored as a signed number, the top bit would turn the flags into a negative value in the
    // file.
    EXPECT_TRUE(written["EKFunc"].isUInt());
    EXPECT_EQ(2147483648u, written["EKFunc"].asUInt());
    EXPECT_NE(std::string::npos, Json::FastWriter().write(written).find("\"EKFunc\":2147483648,"));
    EXPECT_EQ(0x5A, written["KeyValue"].asInt());
}

TEST_F(KeyActionTest, WritesExactlyTheTenMembersInOrder)
{
    KeyAction fresh;
    // A new record starts with 2, whereas reading a document without a usable ShowFunc gives 0.
    EXPECT_EQ(2, fresh.showFunction);
    EXPECT_EQ(0u, fresh.flags);
    EXPECT_TRUE(fresh.keys.empty());

    std::string text = Json::FastWriter().write(WriteKeyAction(fresh));
    // JsonCpp keeps object members sorted by name, capitals before small letters, which is why
    // mekIndex comes last. An empty key list is written as KeyValue 0.
    EXPECT_EQ("{\"AppPath\":\"\",\"CombKeyMask\":0,\"CustomName\":\"\",\"EKFunc\":0,\"KeyValue\":0,"
              "\"MouseKeyFun\":0,\"Multimedia\":0,\"ShowFunc\":2,\"SwitchFun\":0,\"mekIndex\":0}\n",
              text);
}

TEST_F(KeyActionTest, EverythingSurvivesTheFileForm)
{
    KeyAction a;
    a.flags = 0xFFFFFFFFu;
    // Numbers outside the display tables must come back unchanged; the file form does not check
    // them against the tables.
    a.mouseFunction = -7;
    a.switchFunction = 12;
    a.mediaFunction = 99;
    a.showFunction = 0;
    a.mekIndex = 3;
    a.modifiers = 0xFFFF;
    // One key only, because KeyValue has room for a single code.
    a.keys = {0xDE};
    a.programPath = L"D:\\Программы\\绘图 Pro\\app.exe";
    a.customName = L"撤销 \u00e9\U0001F58C";

    Json::Value parsed;
    ASSERT_TRUE(Json::Reader().parse(Json::FastWriter().write(WriteKeyAction(a)), parsed));
    KeyAction b;
    ReadKeyAction(parsed, b);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.programPath, b.programPath);
    EXPECT_EQ(a.customName, b.customName);
}

TEST_F(KeyActionTest, MistypedMembersReadAsDefaults)
{
    // The documents cover wrong types, numbers of the right kind but out of range, such as
    // 4294967296 for an int, and values that are no object at all. Reading reports success for all
    // of them and falls back to zero or empty.
    const char* documents[] = {
        R"({"EKFunc": "x", "CombKeyMask": "a", "KeyValue": "b", "MouseKeyFun": "1", "SwitchFun": [1],
            "Multimedia": {}, "ShowFunc": "2", "mekIndex": true, "AppPath": 5, "CustomName": ["n"]})",
        R"({"EKFunc": -1, "CombKeyMask": -1, "KeyValue": -3, "MouseKeyFun": 1.5, "SwitchFun": 4294967296,
            "Multimedia": null, "ShowFunc": 1e300, "mekIndex": -9223372036854775808, "AppPath": null, "CustomName": false})",
        R"({"EKFunc": 1.5, "KeyValue": 1e300})",
        "[1, 2]",
        "7",
        "\"text\"",
        "null",
    };
    for (const char* text : documents) {
        KeyAction a;
        // A key left from before must be gone after reading. The negative KeyValue of -3 must
        // likewise give no key, not its low byte.
        a.keys = {9};
        EXPECT_NO_THROW(EXPECT_TRUE(ReadKeyAction(Parse(text), a))) << text;
        EXPECT_EQ(0u, a.flags) << text;
        EXPECT_EQ(0, a.modifiers) << text;
        EXPECT_TRUE(a.keys.empty()) << text;
        EXPECT_EQ(0, a.mouseFunction) << text;
        EXPECT_EQ(0, a.switchFunction) << text;
        EXPECT_EQ(0, a.mediaFunction) << text;
        EXPECT_EQ(0, a.showFunction) << text;
        EXPECT_EQ(L"", a.programPath) << text;
        EXPECT_EQ(L"", a.customName) << text;
        EXPECT_NO_THROW(a.GetDisplayText());
    }
}

TEST_F(KeyActionTest, KeyMapAndMultiKeyLookups)
{
    KeyMap map;
    KeyAction action = Make(0x02);
    action.mouseFunction = 1;
    // SetKey only replaces an entry that exists. For a missing one it returns false and adds
    // nothing, so the entry has to be created through the map first.
    EXPECT_FALSE(map.SetKey(3, action));
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(L"未定义", map.GetFirstKeyText());

    map["key3"] = KeyAction();
    EXPECT_TRUE(map.SetKey(3, action));
    KeyAction out;
    EXPECT_TRUE(map.GetKey(3, out));
    EXPECT_EQ(1, out.mouseFunction);
    EXPECT_FALSE(map.GetKey(0, out));
    // The first key is looked up by the name "key0", not taken from the front of the map, so
    // "key3" alone does not count.
    EXPECT_EQ(L"未定义", map.GetFirstKeyText());  // no "key0"
    map["key0"] = action;
    EXPECT_EQ(L"鼠标中键", map.GetFirstKeyText());

    MKeyConfig mkey;
    mkey.groups["group1"] = map;
    // A current group that does not exist gives an empty text, unlike a group without a first key,
    // which gives the undefined text.
    mkey.currentGroup = 0;
    EXPECT_EQ(L"", mkey.GetGroupText());
    mkey.currentGroup = 1;
    EXPECT_EQ(L"鼠标中键", mkey.GetGroupText());
    // A missing group is a null pointer, so callers have to check before using it.
    EXPECT_EQ(nullptr, mkey.GetGroup(0));
    ASSERT_NE(nullptr, mkey.GetGroup(1));
    KeyMap copy;
    EXPECT_FALSE(mkey.CopyGroup(2, copy));
    EXPECT_TRUE(mkey.CopyGroup(1, copy));
    EXPECT_EQ(2u, copy.size());
    EXPECT_TRUE(mkey.GetKey(1, 3, out));
    EXPECT_FALSE(mkey.GetKey(1, 4, out));
    EXPECT_FALSE(mkey.GetKey(0, 3, out));
}

TEST_F(KeyActionTest, GestureNames)
{
    EXPECT_EQ(L"上划", GetGestureName(1, 0));
    EXPECT_EQ(L"下划", GetGestureName(1, 1));
    EXPECT_EQ(L"左旋", GetGestureName(2, 0));
    EXPECT_EQ(L"右旋", GetGestureName(4, 1));
    EXPECT_EQ(L"单指单击", GetGestureName(32, 0));
    EXPECT_EQ(L"双指顺时针旋转", GetGestureName(32, 8));
    EXPECT_EQ(L"四指单击", GetGestureName(32, 12));
    // Type 32 has thirteen names, 0 to 12. An index past the end, a negative one or an unknown
    // type gives an empty text.
    EXPECT_EQ(L"", GetGestureName(32, 13));
    EXPECT_EQ(L"", GetGestureName(1, 2));
    EXPECT_EQ(L"", GetGestureName(2, -1));
    // The type is compared as a whole: 3 is not taken as types 1 and 2 together.
    EXPECT_EQ(L"", GetGestureName(3, 0));
    EXPECT_EQ(L"", GetGestureName(0, 0));
}
