// The group table rules: which paths the tree may show, and how adding,
// renaming and deleting groups change slots, flags and memberships.
#include "SettingsFixture.h"

namespace {

// Tests the group table and the membership rows directly, without a tree view. Table slots hold
// paths without the leading "Group\", while the edit calls and the row keys carry it.
// GroupTableEdit takes an old and a new path: an empty old path adds, an empty new one deletes,
// and two paths rename. Such an edit changes the slots, the slots below them, the rows that name
// them, and the flags that tell a later save what to write. The two helpers here reduce a table or
// a row to a plain list for comparison.
std::vector<std::string> Sorted(std::initializer_list<const char*> paths)
{
    GroupDataReset();
    int s = 0;
    for (const char* p : paths) GroupTbl.GroupPath[static_cast<std::size_t>(s++)] = p;
    EXPECT_EQ(GroupTableCheck(GroupTbl), kTrue);
    return std::vector<std::string>(GroupTbl.SortPath.begin(),
                                    GroupTbl.SortPath.begin() + GroupTbl.SortCount);
}

std::vector<std::string> Keys(int row)
{
    std::vector<std::string> out;
    // Removing a key can leave an empty entry between others, so empty ones are skipped; the
    // result shows the order of the keys, not their positions.
    for (const auto& k : SettingGroupTbl[static_cast<std::size_t>(row)].GroupKey)
        if (!k.empty()) out.push_back(k);
    return out;
}

}  // namespace

using GroupsTest = SettingsTest;

TEST_F(GroupsTest, CheckShowsOnlyValidUniqueRootedPathsInOrder)
{
    const std::string name64(64, 'x'), name65(65, 'x');
    // Seventeen paths go in and ten come out. Dropped are the second "A", the six-level path, the
    // one with an empty level, the 65-byte name, both orphans, and "a\c", because its parent "a"
    // is not the same as "A". Sorting does ignore case, which puts "b" between "A" and "E". A
    // parent may sit in a later slot than its child, as "A" does here.
    EXPECT_EQ(Sorted({"b", "A\\B\\", "A", "a\\c", "A", "1\\2\\3\\4\\5\\6", "1", "1\\2", "1\\2\\3",
                      "1\\2\\3\\4", "1\\2\\3\\4\\5", "E\\\\F", "E", "Orphan\\Child", "Orphan\\Child\\Deeper",
                      name64.c_str(), name65.c_str()}),
              (std::vector<std::string>{"1", "1\\2", "1\\2\\3", "1\\2\\3\\4", "1\\2\\3\\4\\5", "A", "A\\B",
                                        "b", "E", name64}));
    EXPECT_EQ(GroupTbl.GroupPath[1], "A\\B\\");  // the table keeps what the file holds
}

TEST_F(GroupsTest, RenameAndDeleteReachSlotsBelowAndEveryMembership)
{
    GroupDataReset();
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "", "Group\\A"));
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "", "Group\\A\\B"));
    // Shares its first letters with "Group\A" but is not below it, so a rename that compared
    // prefixes without the separator would wrongly change it.
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "", "Group\\AB"));
    for (int i = 0; i < 3; ++i) GroupTbl.EditFlag[static_cast<std::size_t>(i)] = 0;  // as saved
    GroupListDataSet("", 0);
    GroupListDataSet("", 1);
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 0, "", "Group\\A\\B"), 0);
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 1, "", "Group\\AB"), 0);
    SettingGroupTbl[0].ListFlag = SettingGroupTbl[1].ListFlag = 0;

    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\A", "Group\\X"));
    EXPECT_EQ(GroupTbl.GroupPath[0], "X");
    EXPECT_EQ(GroupTbl.GroupPath[1], "X\\B");
    EXPECT_EQ(GroupTbl.GroupPath[2], "AB");
    EXPECT_EQ(GroupTbl.EditFlag[1], 2);
    EXPECT_EQ(GroupTbl.EditFlag[2], 0);
    EXPECT_EQ(Keys(0), (std::vector<std::string>{"All Projectors", "Group\\X\\B"}));
    EXPECT_EQ(SettingGroupTbl[0].ListFlag, 2);
    EXPECT_EQ(SettingGroupTbl[1].ListFlag, 0);

    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\X", ""));
    EXPECT_EQ(GroupTbl.GroupPath[0], "");
    EXPECT_EQ(GroupTbl.GroupPath[1], "");
    EXPECT_EQ(GroupTbl.EditFlag[0], 2);  // renamed, then deleted: still written
    EXPECT_EQ(GroupTbl.EditFlag[1], 2);
    EXPECT_EQ(Keys(0), std::vector<std::string>{"All Projectors"});
    EXPECT_EQ(SettingGroupTbl[0].KeyCount, 1);
    EXPECT_EQ(Keys(1), (std::vector<std::string>{"All Projectors", "Group\\AB"}));
    // A path with nothing after the separator names no group and is refused.
    EXPECT_FALSE(GroupTableEdit(GroupTbl, "Group\\", ""));
}

TEST_F(GroupsTest, SlotFlagsStillClearTheFileAfterAddAndDeleteBeforeASave)
{
    GroupDataReset();
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "", "Group\\Fresh"));
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\Fresh", ""));
    EXPECT_EQ(GroupTbl.EditFlag[0], 0);  // never saved: nothing to write

    // Written straight into the slot with its flag still 0, as a path that came from the file
    // would be.
    GroupTbl.GroupPath[0] = "Saved";
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\Saved", ""));
    // The new group reuses slot 0. Deleting it again must not reset the flag as it did for
    // "Fresh", or the save would leave "Saved" in the file.
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "", "Group\\Other"));
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "Group\\Other", ""));
    EXPECT_NE(GroupTbl.EditFlag[0], 0);  // the file's "Saved" entry must still go

    WriteAll(m_path, kHead + "[Group]\r\n001=\"Saved\"\r\n");
    GroupListDataSaveFile(m_path);
    // Slot 0 is entry 001 in the file. A deleted group's entry stays there with an empty value.
    EXPECT_EQ(ReadAll(m_path), kHead + "[Group]\r\n001=\"\"\r\n");
}

TEST_F(GroupsTest, AddingIntoAFullTableFails)
{
    GroupDataReset();
    for (int s = 0; s < kGroupSlots; ++s)
        GroupTbl.GroupPath[static_cast<std::size_t>(s)] = "G" + std::to_string(s);
    EXPECT_FALSE(GroupTableEdit(GroupTbl, "", "Group\\One more"));
    // A path that starts with the separator is not valid for the tree, so its slot counts as free
    // and is overwritten.
    GroupTbl.GroupPath[77] = "\\never shown";
    EXPECT_TRUE(GroupTableEdit(GroupTbl, "", "Group\\One more"));
    EXPECT_EQ(GroupTbl.GroupPath[77], "One more");
}

TEST_F(GroupsTest, MembershipEditsKeepTheirLimits)
{
    GroupListDataSet("", 3);
    EXPECT_EQ(GroupSettingAdd(SettingGroupTbl, 3, "Group", ""), -1);
    for (int g = 0; g < 10; ++g)
        ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 3, "", "Group\\G" + std::to_string(g)), 0);
    // The row is already full here, yet an existing key still gives 0: the duplicate check comes
    // before the limit.
    EXPECT_EQ(GroupSettingAdd(SettingGroupTbl, 3, "", "Group\\G0"), 0);  // already there
    EXPECT_EQ(GroupSettingAdd(SettingGroupTbl, 3, "", "Group\\Eleventh"), -3);
    EXPECT_EQ(SettingGroupTbl[3].KeyCount, 11);
    // Compares only the first 7 characters, so "Group\G0" at index 1 matches; index 0 is "All
    // Projectors". With -1 the whole key has to match, and a miss gives 11, one past the last key.
    EXPECT_EQ(GroupListFind(SettingGroupTbl[3], "Group\\G", 7), 1);
    EXPECT_EQ(GroupListFind(SettingGroupTbl[3], "Group\\Nope", -1), 11);
}

TEST_F(GroupsTest, MovingARowRefusesAChangedTargetAndTakesEveryKey)
{
    GroupListDataSet("", 0);
    GroupSettingAdd(SettingGroupTbl, 0, "", "Group\\A");
    GroupSettingAdd(SettingGroupTbl, 0, "", "Group\\B");
    GroupSettingAdd(SettingGroupTbl, 0, "", "Group\\C");
    GroupSettingAdd(SettingGroupTbl, 0, "Group\\A", "");  // leaves a gap before the last key
    SettingGroupTbl[0].NoteText = "remark";
    // A target row with a flag set has changes of its own, so the move must refuse it and copy
    // nothing.
    SettingGroupTbl[5].ListFlag = 1;
    EXPECT_EQ(GroupListDataMove(0, 5), kFalse);
    EXPECT_TRUE(SettingGroupTbl[5].GroupKey[0].empty());

    EXPECT_EQ(GroupListDataMove(0, 6), kTrue);
    // A copy that stopped at the first empty entry would lose both groups, as the gap comes right
    // after "All Projectors".
    EXPECT_EQ(Keys(6), (std::vector<std::string>{"All Projectors", "Group\\B", "Group\\C"}));
    EXPECT_EQ(SettingGroupTbl[6].NoteText, "remark");
    EXPECT_EQ(SettingGroupTbl[6].ListFlag, 3);
    EXPECT_EQ(SettingGroupTbl[0].ListFlag, 0);
}
