// The multi-function key's function list and group rows: entries, texts, item data and
// which entry marks the current group.
#include "settings/pages/MKeyFunctionItems.h"

#include "common/Language.h"

#include <gtest/gtest.h>

namespace {

KeyAction Combo(uint16_t modifiers, uint8_t key)
{
    KeyAction a;
    a.flags = KeyFuncCombination;
    a.modifiers = modifiers;
    a.keys = {key};
    return a;
}

// A key of `groups` groups of `perGroup` gestures; gesture j of group i is Ctrl+<'A'+i>
// for j = 0 and Shift+<'A'+i> otherwise.
MKeyConfig Key(uint32_t type, int groups, int perGroup, int current = 0)
{
    MKeyConfig m;
    m.keyType = type;
    m.currentGroup = current;
    for (int i = 0; i < groups; ++i) {
        KeyMap map;
        for (int j = 0; j < perGroup; ++j)
            map[KeyMap::KeyName(j)] = Combo(j == 0 ? 1 : 2, static_cast<uint8_t>('A' + i));
        m.groups[MKeyConfig::GroupName(i)] = map;
    }
    return m;
}

std::vector<std::wstring> Texts(const std::vector<MKeyFunctionItem>& items)
{
    std::vector<std::wstring> out;
    for (const auto& i : items)
        out.push_back(i.text);
    return out;
}

class MKeyFunctionItemsTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
    }
};

}  // namespace

TEST_F(MKeyFunctionItemsTest, WheelWithTwoGroupsListsFourNumberedEntries)
{
    const auto items = BuildMKeyFunctionItems(Key(2, 2, 2, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"0 左旋 Ctrl+A", L"0 右旋 Shift+A", L"1 左旋 Ctrl+B", L"1 右旋 Shift+B"}),
              Texts(items));
    EXPECT_EQ(2, FirstItemOfGroup(items, 1));
    EXPECT_EQ(1, items[3].group);
    EXPECT_EQ(1, items[3].gesture);
    // The item data is the styled writer's text, "EKIndex" first.
    EXPECT_EQ(L"{\n   \"EKIndex\" : 1,\n   \"FuncIndex\" : 1\n}\n", items[3].userData);
}

TEST_F(MKeyFunctionItemsTest, OneGroupListsItsEntriesWithoutTheGroupNumber)
{
    const auto items = BuildMKeyFunctionItems(Key(1, 1, 2));
    EXPECT_EQ((std::vector<std::wstring>{L"上划 Ctrl+A", L"下划 Shift+A"}), Texts(items));
}

TEST_F(MKeyFunctionItemsTest, TheCurrentGroupIsMarkedByItsFirstEntryWhateverTheGroupSize)
{
    // Touch pads hold thirteen gestures per group: group g starts at 13 g, not at 2 g.
    const auto touchPad = BuildMKeyFunctionItems(Key(32, 3, 13));
    ASSERT_EQ(39u, touchPad.size());
    EXPECT_EQ(L"0 单指单击 Ctrl+A", touchPad[0].text);
    EXPECT_EQ(L"2 四指单击 Shift+C", touchPad[38].text);
    struct Case {
        int group;
        int first;
    };
    for (const Case c : {Case{0, 0}, Case{1, 13}, Case{2, 26}, Case{3, -1}, Case{-1, -1}}) {
        EXPECT_EQ(c.first, FirstItemOfGroup(touchPad, c.group)) << c.group;
        std::vector<std::wstring> data;
        for (const auto& item : touchPad)
            data.push_back(item.userData);
        EXPECT_EQ(c.first, FirstItemOfGroup(data, c.group)) << c.group;
    }

    // Groups of unequal size and a group with no entries left.
    MKeyConfig uneven = Key(2, 3, 2);
    uneven.groups["group0"].erase("key1");
    uneven.groups["group1"].clear();
    const auto items = BuildMKeyFunctionItems(uneven);
    EXPECT_EQ((std::vector<std::wstring>{L"0 左旋 Ctrl+A", L"2 左旋 Ctrl+C", L"2 右旋 Shift+C"}), Texts(items));
    EXPECT_EQ(-1, FirstItemOfGroup(items, 1));
    EXPECT_EQ(1, FirstItemOfGroup(items, 2));
}

TEST_F(MKeyFunctionItemsTest, MissingGroupsAndKeysAreLeftOut)
{
    MKeyConfig gaps = Key(2, 2, 2);
    gaps.groups["group0"].erase("key0");  // entry 1 remains, under the count of 1: not reached
    gaps.groups.erase("group1");
    gaps.groups["group5"] = gaps.groups["group0"];  // beyond the group count
    EXPECT_TRUE(BuildMKeyFunctionItems(gaps).empty());
    EXPECT_TRUE(BuildMKeyFunctionItems(MKeyConfig()).empty());
}

TEST_F(MKeyFunctionItemsTest, ItemDataThatIsNotAnIndexPairIsRefused)
{
    int gesture = -1, group = -1;
    EXPECT_TRUE(ParseMKeyItemUserData(MakeMKeyItemUserData(12, 3), gesture, group));
    EXPECT_EQ(12, gesture);
    EXPECT_EQ(3, group);
    for (const wchar_t* bad : {L"", L"[]", L"{\"EKIndex\":1}", L"{\"EKIndex\":\"1\",\"FuncIndex\":0}", L"{"})
        EXPECT_FALSE(ParseMKeyItemUserData(bad, gesture, group)) << bad;
}

TEST_F(MKeyFunctionItemsTest, GroupRowsJoinTheirFunctionsAndShowMissingOnesAsUndefined)
{
    MKeyConfig m = Key(2, 3, 2);
    m.groups["group1"].erase("key0");
    m.groups["group1"]["key5"] = Combo(1, 'Z');  // beyond the entry count of 2: not shown
    EXPECT_EQ((std::vector<std::wstring>{L"Ctrl+A/Shift+A", L"未定义/Shift+B", L"Ctrl+C/Shift+C"}),
              MKeyGroupRowTexts(m));
    m.groups.erase("group2");
    m.groups["group7"] = KeyMap();
    EXPECT_EQ((std::vector<std::wstring>{L"Ctrl+A/Shift+A", L"未定义/Shift+B", L""}), MKeyGroupRowTexts(m));
}
