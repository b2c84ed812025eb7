// Creating, checking and renaming group nodes on a real tree view.
#include "../ui/UiTestForm.h"
#include "SettingsFixture.h"
#include "settings/GroupTree.h"

namespace {

// Drives the group functions against a live tree view on a test form and checks the node texts,
// keys, paths and message boxes that result. The fixture opens the form and adds two root nodes; a
// test then hangs groups below "Group", selects a node and calls the function. A node's key is its
// full path joined by "\", so lookup by key and the path built from the texts have to agree after
// a successful create or rename. The derived Japanese fixture repeats the checks with names whose
// bytes contain the separator's value.
class GroupTreeTest : public SettingsTest {
 protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(m_form.Open());
        ASSERT_TRUE(m_tree.Create(m_form, 300, 0, 0, 300, 400, TVS_HASLINES | TVS_EDITLABELS));
        m_tree.SetPathSeparator("\\");
        m_tree.Add("", ui::TreeView::Relation::Last, "All Projectors", "All Projectors");
        m_tree.Add("", ui::TreeView::Relation::Last, "Group", "Group");
    }
    void TearDown() override
    {
        m_form.Unload();
        SettingsTest::TearDown();
    }
    ui::TreeView::Node AddGroup(const std::string& parentKey, const std::string& name)
    {
        // The key repeats the whole path while the text is only the last part: parent "Group\A"
        // and name "B" give the key "Group\A\B". The parent is named by its key, so levels have to
        // be added from the top down.
        return m_tree.Add(parentKey, ui::TreeView::Relation::Child, parentKey + "\\" + name, name);
    }
    std::vector<std::string> ChildTexts(const std::string& key)
    {
        std::vector<std::string> out;
        for (auto n = m_tree.FirstChild(m_tree.Find(key)); n; n = m_tree.NextSibling(n))
            out.push_back(m_tree.Text(n));
        return out;
    }

    UiTestForm m_form{"KestruneGroupTreeTestForm"};
    ui::TreeView m_tree;
};

}  // namespace

TEST_F(GroupTreeTest, CreateTakesTheFirstFreeDefaultNameAndStartsTheEdit)
{
    const std::string base = GetResString(174);
    ASSERT_FALSE(base.empty());
    AddGroup("Group", base + "(1)");
    AddGroup("Group", base + "(2)");
    // Numbers 1 and 2 are taken exactly; a search that ignored case would also skip 3 and go on to
    // 4.
    std::string lower = base + "(3)";
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    AddGroup("Group", lower);  // differs only in case: not a duplicate
    m_tree.Select(m_tree.Find("Group"));
    // Starts as kTrue so that the kFalse expected below can only come from GroupCreate.
    GroupTbl.LabelEditIdle = kTrue;

    ASSERT_EQ(GroupCreate(m_tree), kTrue);
    const auto created = m_tree.Selected();
    EXPECT_EQ(m_tree.Key(created), "Group\\" + base + "(3)");
    EXPECT_EQ(m_tree.FullPath(created), "Group\\" + base + "(3)");
    EXPECT_EQ(GroupTbl.LabelEditIdle, kFalse);
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << BoxTexts();
    // TRUE cancels the edit, so no label edit is still open when TearDown unloads the form.
    SendMessageA(m_tree.Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
}

TEST_F(GroupTreeTest, CreateRefusesASixthLevelAndAHundredAndFirstGroup)
{
    std::string key = "Group";
    // Leaves key at "Group\A\B\C\D\E", five levels below "Group" and the deepest a group may be.
    for (const char* level : {"A", "B", "C", "D", "E"}) {
        AddGroup(key, level);
        key += std::string("\\") + level;
    }
    m_tree.Select(m_tree.Find("Group\\A\\B\\C\\D"));
    EXPECT_EQ(GroupCreate(m_tree), kTrue);  // the fifth level
    SendMessageA(m_tree.Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
    m_tree.Select(m_tree.Find(key));
    // A refusal must leave the tree alone, so the node count is compared as well as the result.
    const int before = m_tree.Count();
    EXPECT_EQ(GroupCreate(m_tree), kFalse);
    EXPECT_EQ(m_tree.Count(), before);
    EXPECT_EQ(BoxTexts(), GetResString(2802) + "|");

    while (m_tree.Count() < 102) AddGroup("Group", "G" + std::to_string(m_tree.Count()));
    // The tree now holds 102 nodes: the two roots and 100 groups. A child of "Group" would be only
    // at the first level, so this refusal comes from the number of groups, not the depth.
    m_tree.Select(m_tree.Find("Group"));
    EXPECT_EQ(GroupCreate(m_tree), kFalse);
    EXPECT_EQ(BoxTexts(), GetResString(2802) + "|" + GetResString(2803) + "|");
    EXPECT_EQ(BoxRecorder::Boxes().back().title, GetResString(3));
    // The mask has two bits (0x30), so a stop icon (0x10) or a question icon (0x20) would fail the
    // comparison.
    EXPECT_EQ(BoxRecorder::Boxes().back().style & MB_ICONEXCLAMATION,
              static_cast<uint32_t>(MB_ICONEXCLAMATION));
}

TEST_F(GroupTreeTest, NameCheckAppliesEachRuleWithItsMessage)
{
    AddGroup("Group", "Alpha");
    AddGroup("Group", "Beta");
    m_tree.Select(m_tree.Find("Group\\Alpha"));
    struct Case {
        std::string name;
        // With 2 the name is compared with the selected node's own level and a duplicate brings a
        // message; with 1 it is compared with the selected node's children and a duplicate is
        // refused silently.
        int32_t mode;
        VBool ok;
        int32_t message;  // 0: none
    } cases[] = {
        {std::string(64, 'x'), 2, kTrue, 0},
        {std::string(65, 'x'), 2, kFalse, 2800},
        {"", 2, kFalse, 0},
        {"a\\b", 2, kFalse, 2801},
        {"Beta", 2, kFalse, 2804},
        {"beta", 2, kTrue, 0},
        {"Beta", 1, kTrue, 0},  // Alpha has no children
    };
    for (const auto& c : cases) {
        BoxRecorder::Boxes().clear();
        EXPECT_EQ(GroupNameCheck(m_tree, c.name, c.mode), c.ok) << c.name;
        if (c.message == 0) {
            EXPECT_TRUE(BoxRecorder::Boxes().empty()) << c.name;
        } else {
            std::string text = GetResString(c.message);
            ReplaceParam(text, "\\");
            EXPECT_EQ(BoxTexts(), text + "|") << c.name;
        }
    }
    m_tree.Select(m_tree.Find("Group"));
    BoxRecorder::Boxes().clear();
    EXPECT_EQ(GroupNameCheck(m_tree, "Beta", 1), kFalse);  // a child of the selected node: silent
    EXPECT_TRUE(BoxRecorder::Boxes().empty());
}

TEST_F(GroupTreeTest, RenameSetsTextAndKeyAndReportsADuplicateKey)
{
    AddGroup("Group", "Alpha");
    AddGroup("Group", "Beta");
    AddGroup("Group\\Alpha", "Inner");
    // The rename takes the node's position plus one as a 16-bit number, not its key.
    const int16_t alpha = static_cast<int16_t>(m_tree.IndexOf(m_tree.Find("Group\\Alpha")) + 1);
    EXPECT_EQ(GroupNodeRename(m_tree, alpha, "Zeta"), kTrue);
    EXPECT_NE(m_tree.Find("Group\\Zeta"), nullptr);
    // Zeta comes after Beta although Alpha was added first, so the rename also puts the siblings
    // back in name order.
    EXPECT_EQ(ChildTexts("Group"), (std::vector<std::string>{"Beta", "Zeta"}));
    // The nodes below take the new path as their key too.
    EXPECT_EQ(m_tree.Find("Group\\Alpha\\Inner"), nullptr);
    const auto inner = m_tree.Find("Group\\Zeta\\Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(m_tree.FullPath(inner), "Group\\Zeta\\Inner");

    const int16_t beta = static_cast<int16_t>(m_tree.IndexOf(m_tree.Find("Group\\Beta")) + 1);
    // The key "Group\Zeta" is taken, so the call fails, but the text has been set by then: the
    // node shows "Zeta" and is still found under "Group\Beta". A caller that gets kFalse has to
    // expect this mismatch.
    EXPECT_EQ(GroupNodeRename(m_tree, beta, "Zeta"), kFalse);
    EXPECT_EQ(m_tree.Text(m_tree.Find("Group\\Beta")), "Zeta");
}

namespace {

class JapaneseGroupTree : public GroupTreeTest {
 protected:
    void SetUp() override
    {
        // Checked before the form is opened: in another code page the two-byte names below would
        // be read as single bytes. A fatal failure here also keeps the test body from running.
        ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
        GroupTreeTest::SetUp();
    }
};

// Shift-JIS characters whose trail byte is 0x5C, the byte of "\".
const std::string kSo = "\x83\x5C";
const std::string kHyo = "\x95\x5C";
const std::string kJu = "\x8F\x5C";

}  // namespace

TEST_F(JapaneseGroupTree, NamesWhoseTrailByteIsTheSeparatorPassTheChecks)
{
    AddGroup("Group", kSo);
    m_tree.Select(m_tree.Find("Group\\" + kSo));
    // The length limit counts bytes, not characters: 62 x's and one two-byte character make 64 and
    // pass, while 63 and one make 65 and fail, though that is only 64 characters. The last case is
    // the selected node's own name, which counts as a duplicate too.
    struct Case {
        std::string name;
        VBool ok;
        int32_t message;
    } cases[] = {
        {kSo + "\x83\x74\x83\x67", kTrue, 0},
        {"a" + kHyo + "b", kTrue, 0},
        {"x" + kHyo, kTrue, 0},
        {kJu + kJu, kTrue, 0},
        {std::string(62, 'x') + kHyo, kTrue, 0},
        {std::string(63, 'x') + kHyo, kFalse, 2800},
        {kSo + "\\" + kHyo, kFalse, 2801},
        {kSo, kFalse, 2804},
    };
    for (const auto& c : cases) {
        BoxRecorder::Boxes().clear();
        EXPECT_EQ(GroupNameCheck(m_tree, c.name, 2), c.ok) << c.name;
        std::string text = c.message ? GetResString(c.message) : std::string();
        if (c.message == 2801) ReplaceParam(text, "\\");
        EXPECT_EQ(BoxTexts(), c.message ? text + "|" : std::string()) << c.name;
    }
}

TEST_F(JapaneseGroupTree, LevelsAreCountedByWholeSeparators)
{
    // The first four names hold five trail bytes equal to "\". With the four real separators that
    // makes nine such bytes in keys[3], so counting bytes would put it past the fifth level.
    const std::string levels[5] = {kJu + kHyo, kSo, "a" + kHyo, kHyo + "z", kSo + kSo};
    std::string keys[5];
    std::string key = "Group";
    for (int i = 0; i < 5; ++i) {
        AddGroup(key, levels[i]);
        keys[i] = key += "\\" + levels[i];
    }
    m_tree.Select(m_tree.Find(keys[3]));
    EXPECT_EQ(GroupCreate(m_tree), kTrue);  // the fifth level
    SendMessageA(m_tree.Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << BoxTexts();

    m_tree.Select(m_tree.Find(keys[4]));
    EXPECT_EQ(GroupCreate(m_tree), kFalse);
    EXPECT_EQ(BoxTexts(), GetResString(2802) + "|");

    // Renaming the top group has to rebuild the keys of the four levels below it without cutting a
    // name at a trail byte.
    const int16_t first = static_cast<int16_t>(m_tree.IndexOf(m_tree.Find(keys[0])) + 1);
    EXPECT_EQ(GroupNodeRename(m_tree, first, kJu), kTrue);
    EXPECT_NE(m_tree.Find("Group\\" + kJu), nullptr);
    const std::string renamed =
        "Group\\" + kJu + "\\" + levels[1] + "\\" + levels[2] + "\\" + levels[3] + "\\" + levels[4];
    EXPECT_EQ(m_tree.Find(keys[4]), nullptr);
    ASSERT_NE(m_tree.Find(renamed), nullptr);
    EXPECT_EQ(m_tree.FullPath(m_tree.Find(renamed)), renamed);
}
