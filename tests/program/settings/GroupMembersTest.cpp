// Group membership over the group table: paste, remove, drops checked whole,
// and the tree built from the sorted paths.
#include "SettingsFixture.h"
#include "settings/GroupMembers.h"
#include "settings/GroupTree.h"
#include "ui/Form.h"

namespace {

const std::string kA = "Group\\A";
const std::string kB = "Group\\B";

// Starting state for each test, with rows counted from 0: row 0 is in A and A\C, row 1 is in A,
// row 2 is in neither, and B is empty. The settings functions take setting numbers counted from 1,
// so row 0 is setting 1 there.
class GroupMembersTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ResetSettingsState();
        GroupTbl.GroupPath[0] = "A";
        GroupTbl.GroupPath[1] = "B";
        GroupTbl.GroupPath[2] = "A\\C";
        for (int r = 0; r < 3; ++r) Member(r, kAllProjectors);
        Member(0, kA);
        Member(1, kA);
        Member(0, "Group\\A\\C");
    }
    static void Member(int row, const std::string& key)
    {
        // An ASSERT in a helper only leaves the helper. A failed add marks the test as failed, but
        // the caller carries on.
        ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, static_cast<int16_t>(row), "", key), 0);
    }
    static bool In(int row, const std::string& key)
    {
        // GroupListFind gives the position of the key, so a result of kGroupKeys or more means the
        // key is not in the list.
        return GroupListFind(SettingGroupTbl[static_cast<std::size_t>(row)], key, -1) < kGroupKeys;
    }
    // A setting with ten groups has no room for an eleventh.
    static void Fill(int row)
    {
        // Looks for an empty entry before each add and stops when none is left. The names must
        // differ, F0, F1 and so on, so that each add uses up a new entry.
        for (int g = 0; GroupListFind(SettingGroupTbl[static_cast<std::size_t>(row)], "", -1) < kGroupKeys;
             ++g)
            Member(row, "Group\\F" + std::to_string(g));
    }
    BoxRecorder boxes;
};

TEST_F(GroupMembersTest, MarkAndFind)
{
    GroupMemberMark(kA);
    // The table holds setting numbers packed from the front: 1 and 2 are the members of A, and 0
    // marks an unused slot.
    EXPECT_EQ(GroupTbl.GroupMemberTbl[0], 1);
    EXPECT_EQ(GroupTbl.GroupMemberTbl[1], 2);
    EXPECT_EQ(GroupTbl.GroupMemberTbl[2], 0);
    int16_t n = 2, m = 3;
    EXPECT_EQ(GroupMemberFind(n), kTrue);
    EXPECT_EQ(GroupMemberFind(m), kFalse);
}

TEST_F(GroupMembersTest, CutRemovesFromShownGroupOnlyAndPasteAddsOnce)
{
    settings::GroupClipSet({1, 3});
    settings::GroupEntriesRemove({1}, kA);
    EXPECT_FALSE(In(0, kA));
    EXPECT_TRUE(In(0, "Group\\A\\C"));  // a group below keeps it
    EXPECT_TRUE(settings::GroupClipPaste(kB));
    EXPECT_TRUE(In(0, kB));
    EXPECT_TRUE(In(2, kB));
    EXPECT_TRUE(settings::GroupClipPaste(kB));  // already members: unchanged
    // Row 0 began with three keys: All Projectors, A and A\C. Cutting A leaves two, the first
    // paste of B makes three, and the second adds no duplicate.
    EXPECT_EQ(SettingGroupTbl[0].KeyCount, 3);
    EXPECT_FALSE(settings::GroupClipPaste(kAllProjectors));
    EXPECT_FALSE(settings::GroupClipPaste(kGroupRoot));
    EXPECT_EQ(GroupTbl.GroupClipTbl[0], 1);  // paste leaves the clipboard
}

TEST_F(GroupMembersTest, PasteWithoutRoomAddsNone)
{
    Fill(2);
    settings::GroupClipSet({2, 3});
    // True although nothing was added. Setting 2 has room and comes first in the clipboard, so its
    // staying out of B shows that room is checked for all settings before any is added.
    EXPECT_TRUE(settings::GroupClipPaste(kB));
    EXPECT_FALSE(In(1, kB));
    EXPECT_FALSE(In(2, kB));
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, GetResString(2805));
}

// A setting whose ten groups include the target has no empty entry either:
// the paste (and a drop) is refused whole with 2805, as for any full setting.
TEST_F(GroupMembersTest, AFullSettingAlreadyInTheTargetRefusesThePasteAndTheDrop)
{
    // Must come before Fill, which leaves no entry free for B.
    Member(2, kB);
    Fill(2);
    settings::GroupClipSet({3, 2});
    // Starts as true so that the check below proves the paste itself cleared it.
    bool added = true;
    EXPECT_TRUE(settings::GroupClipPaste(kB, &added));
    EXPECT_FALSE(added);
    EXPECT_FALSE(In(1, kB));
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, GetResString(2805));

    // Unlike the paste, a drop refused for lack of room returns false. Its box is the second one
    // counted here.
    EXPECT_FALSE(settings::GroupDrop({2, 3}, kA, kB, false));
    EXPECT_FALSE(In(1, kB));
    EXPECT_EQ(BoxRecorder::Boxes().size(), 2u);
}

TEST_F(GroupMembersTest, DropsAreCheckedWholeBeforeAnythingChanges)
{
    struct Case {
        const char* what;
        std::string target;
        bool full;  // setting 2 has no room
        bool done;
        size_t boxes;
    } cases[] = {
        {"no target", "", false, false, 0},
        {"fixed node", kAllProjectors, false, false, 0},
        {"group root", kGroupRoot, false, false, 0},
        {"the shown group", kA, false, false, 0},
        {"a group that does not exist", "Group\\Gone", false, false, 0},
        {"no room", kB, true, false, 1},
        {"a move that fits", kB, false, true, 0},
    };
    for (const auto& c : cases) {
        // Run again by hand for each case, so that fillers or moves from the case before do not
        // carry over.
        SetUp();
        BoxRecorder::Boxes().clear();
        if (c.full) Fill(1);
        // Taken after Fill, so the filler groups count as part of the state that a refused drop
        // must leave alone.
        const auto before = SettingGroupTbl;
        EXPECT_EQ(settings::GroupDrop({1, 2}, kA, c.target, true), c.done) << c.what;
        EXPECT_EQ(BoxRecorder::Boxes().size(), c.boxes) << c.what;
        if (!c.done) {
            // Compares every key of all three rows. In the "no room" case row 0 could have moved,
            // so a half-done drop would show up here.
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(SettingGroupTbl[static_cast<std::size_t>(r)].GroupKey,
                          before[static_cast<std::size_t>(r)].GroupKey)
                    << c.what;
        } else {
            EXPECT_TRUE(In(0, kB) && In(1, kB)) << c.what;
            EXPECT_FALSE(In(0, kA) || In(1, kA)) << c.what;
        }
    }
    // A copying drop keeps the source.
    SetUp();
    EXPECT_TRUE(settings::GroupDrop({2}, kA, kB, false));
    EXPECT_TRUE(In(1, kA) && In(1, kB));
}

TEST_F(GroupMembersTest, SplitIsDoubleByteSafe)
{
    if (!IsDBCSLeadByte(0x95)) GTEST_SKIP() << "needs code page 932";
    // 0x95 0x5C is one character whose trail byte is a backslash.
    const std::string name("\x95\x5C", 2);
    // Splitting at every 0x5C byte would give four parts, with the character cut in half and an
    // empty name after it, instead of these three.
    EXPECT_EQ(settings::SplitGroupPath("Group\\" + name + "\\x"),
              (std::vector<std::string>{"Group", name, "x"}));
}

class TreeForm : public ui::Form {
 public:
    ui::TreeView tree;
    bool Open()
    {
        ui::FormSpec spec;
        spec.className = "KestruneGroupTreeTest";
        spec.width = 300;
        spec.height = 300;
        return Load(spec);
    }

 protected:
    void OnLoad() override { tree.Create(*this, 100, 0, 0, 300, 300); }
};

TEST_F(GroupMembersTest, TreeHasFixedNodesAndEachLevelOnce)
{
    GroupTbl.SortPath[0] = "A";
    GroupTbl.SortPath[1] = "A\\C";
    GroupTbl.SortPath[2] = "B";
    GroupTbl.SortPath[3] = "Z\\Y";  // its parent level is made on the way
    TreeForm f;
    ASSERT_TRUE(f.Open());
    MakePjManegerTree(f.tree);
    // Two fixed nodes plus A, A\C, B, Z and Z\Y: four sorted paths give five group nodes, because
    // Z has no path of its own.
    EXPECT_EQ(f.tree.Count(), 7);
    for (const char* key :
         {"All Projectors", "Group", "Group\\A", "Group\\A\\C", "Group\\B", "Group\\Z", "Group\\Z\\Y"})
        EXPECT_NE(f.tree.Find(key), nullptr) << key;
    MakePjManegerTree(f.tree);  // a rebuild starts afresh
    EXPECT_EQ(f.tree.Count(), 7);
    f.Unload();
}

}  // namespace

namespace {

TEST_F(GroupMembersTest, RenamingAGroupRekeysItsWholeSubtree)
{
    GroupTbl.SortPath[0] = "A";
    GroupTbl.SortPath[1] = "A\\C";
    GroupTbl.SortPath[2] = "A\\C\\D";
    TreeForm f;
    ASSERT_TRUE(f.Open());
    MakePjManegerTree(f.tree);
    // IndexOf counts from 0 and GroupNodeRename from 1, hence the added one.
    const int16_t index = static_cast<int16_t>(f.tree.IndexOf(f.tree.Find("Group\\A")) + 1);
    // The new name is only the last part of the path; the node's key becomes Group\X.
    EXPECT_EQ(GroupNodeRename(f.tree, index, "X"), kTrue);
    // Each key holds the full path, so the nodes below must change too: Group\A\C\D becomes
    // Group\X\C\D, and no old key may still be found.
    for (const char* gone : {"Group\\A", "Group\\A\\C", "Group\\A\\C\\D"})
        EXPECT_EQ(f.tree.Find(gone), nullptr) << gone;
    for (const char* now : {"Group\\X", "Group\\X\\C", "Group\\X\\C\\D"})
        EXPECT_NE(f.tree.Find(now), nullptr) << now;
    f.Unload();
}

}  // namespace
