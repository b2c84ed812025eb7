// The group tree of the real main window under Xvfb: node clicks fill the
// list, the Group and clipboard menus by their command ids and keys, their
// enable state, and the rename by label edit. Under code page 932 the group
// names carry double-byte characters whose trail byte is 0x5C.
#include "GroupTreeFixture.h"
#include "RealInput.h"
#include "TypedJapanese.h"

using namespace grouptree_test;

namespace {

TEST(GroupMenuRules, EntriesFollowTheSelectedNode)
{
    struct Case {
        int node;
        bool selected, clip;
        EntryEnables entries;
        GroupNameEnables names;  // rename allowed
    } cases[] = {
        {0, true, true, {}, {}},
        {1, true, true, {false, true, false, false, true}, {}},
        {1, false, true, {false, false, false, false, true}, {}},
        {2, true, true, {}, {true, false, false, true}},
        {3, true, false, {true, true, false, true, true}, {true, true, true, true}},
        {7, false, true, {false, false, true, false, true}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryEnablesFor(c.node, c.selected, c.clip), c.entries) << c.node;
        EXPECT_EQ(GroupNameEnablesFor(c.node, true), c.names) << c.node;
    }
    EXPECT_FALSE(GroupNameEnablesFor(5, false).rename);
}

TEST_F(GroupTreeWindow, TheWindowLoadsOnAllProjectorsWithItsGroupMenu)
{
    frmPcViewer.Unload();
    Links().makePjManegerTree = MakePjManegerTreeMain;
    frmPcViewer.Create();
    ASSERT_TRUE(frmPcViewer.IsLoaded());
    EXPECT_EQ(Tree().Key(Tree().Selected()), kAllProjectors);
    for (const char* key : {"mnuGroupCreate", "mnuGroupRename", "mnuGroupDelete"})
        EXPECT_FALSE(Enabled(key)) << key;
    EXPECT_EQ(frmPcViewer.menuBar.Caption("mnuPjCut"), GetResString(316) + "\tCtrl+X");
    EXPECT_EQ(frmPcViewer.menuBar.Caption("mnuPjDelete"), GetResString(319) + "\tDel");
    ToolbarStateSet();
    for (const char* key : {"mnuPjCut", "mnuPjCopy", "mnuPjPaste", "mnuPjDelete"})
        EXPECT_FALSE(Enabled(key)) << key;
}

TEST_F(GroupTreeWindow, NodeClickShowsTheGroupAndSetsTheMenus)
{
    ClickNode(kAllProjectors);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PJ-1", "PJ-2", "PJ-3", "PJ-USB"}));
    EXPECT_FALSE(Enabled("mnuGroupCreate"));
    EXPECT_FALSE(Enabled("mnuPjCut"));
    SelectRows({0});
    EXPECT_TRUE(Enabled("mnuPjCopy")) << "copy out of All Projectors";
    EXPECT_FALSE(Enabled("mnuPjCut"));

    ClickNode(HallKey());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PJ-1", "PJ-2"})) << "a group shows no USB projector";
    EXPECT_TRUE(Enabled("mnuGroupCreate") && Enabled("mnuGroupRename") && Enabled("mnuGroupDelete"));
    EXPECT_FALSE(Enabled("mnuPjCut")) << "no row selected after the fill";
    EXPECT_FALSE(Enabled("mnuPjPaste"));
    SelectRows({1});
    EXPECT_TRUE(Enabled("mnuPjCut") && Enabled("mnuPjCopy") && Enabled("mnuPjDelete"));
    Command("mnuPjCopy");
    EXPECT_EQ(GroupTbl.GroupClipTbl[0], 2);

    ClickNode(EastKey());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PJ-1"}));
    EXPECT_TRUE(Enabled("mnuPjPaste")) << "the clipboard holds setting 2";

    // One record's row is appended when it belongs to the shown group.
    ClickNode(kLobbyKey);
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 2, "", kLobbyKey), 0);
    GroupMemberMark(kLobbyKey);
    for (int16_t pj : {int16_t{0}, int16_t{2}, int16_t{3}}) GroupPjListMake(kLobbyKey, List(), GroupTbl, pj);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PJ-3"}));

    ClickNode(kGroupRoot);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Enabled("mnuGroupCreate"));
    EXPECT_FALSE(Enabled("mnuGroupRename") || Enabled("mnuGroupDelete") || Enabled("mnuPjPaste"));

    // The tree losing the focus turns Rename off until it has the focus again.
    ClickNode(HallKey());
    SetFocus(List().Hwnd());
    EXPECT_FALSE(Enabled("mnuGroupRename"));
    SetFocus(Tree().Hwnd());
    EXPECT_TRUE(Enabled("mnuGroupRename"));
}

// After the device-setting list's OK every projector is listed while a group
// node stays selected: a click on that node, with the real mouse, shows only
// the group's projectors.
TEST_F(GroupTreeWindow, AClickOnTheSelectedNodeShowsItsProjectors)
{
    ClickNode(HallKey());
    PjListFillAll();
    ASSERT_EQ(Rows().size(), 4u);
    const RECT r = NodeRect(Tree().Find(HallKey()));
    testui::RealClick(Tree().Hwnd(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ui::PumpUntil([] { return List().Count() != 4; }, 3000);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PJ-1", "PJ-2"}));
    EXPECT_EQ(Tree().Key(Tree().Selected()), HallKey());
    EXPECT_TRUE(Enabled("mnuGroupRename"));
}

TEST_F(GroupTreeWindow, ClipboardCommandsOverTheGroupTable)
{
    // Copy out of Hall, paste into Lobby and East: the clipboard stays.
    ClickNode(HallKey());
    SelectRows({0, 1});
    Command("mnuPjCopy");
    ClickNode(kLobbyKey);
    Command("mnuPjPaste");
    EXPECT_EQ(Members(kLobbyKey), (std::set<int>{1, 2}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PJ-1", "PJ-2"}));
    ClickNode(EastKey());
    Command("mnuPopManegerPaste");
    EXPECT_EQ(Members(EastKey()), (std::set<int>{1, 2}));
    EXPECT_TRUE(boxes.Boxes().empty());

    // Cut of two rows asks with their number; Cancel changes nothing.
    BoxRecorder::Answers() = {IDCANCEL};
    ClickNode(kLobbyKey);
    SelectRows({0, 1});
    GroupTbl.GroupClipTbl.fill(0);
    Command("mnuPjCut");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    std::string ask = GetResString(2853);
    ReplaceParam(ask, "2");
    EXPECT_EQ(boxes.Boxes()[0].text, ask);
    EXPECT_EQ(boxes.Boxes()[0].style,
              static_cast<uint32_t>(MB_OKCANCEL | MB_ICONQUESTION | MB_SETFOREGROUND));
    EXPECT_EQ(Members(kLobbyKey), (std::set<int>{1, 2}));
    EXPECT_EQ(GroupTbl.GroupClipTbl[0], 0);

    // Cut of one row names it; the setting leaves the shown group only.
    SelectRows({0});
    Command("mnuPopManegerCut");
    EXPECT_EQ(boxes.Boxes().back().text, "PJ-1(Set10)\r\n" + GetResString(2850));
    EXPECT_EQ(Members(kLobbyKey), (std::set<int>{2}));
    EXPECT_EQ(Members(HallKey()), (std::set<int>{1, 2}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PJ-2"}));
    EXPECT_EQ(GroupTbl.GroupClipTbl[0], 1);
    EXPECT_FALSE(Enabled("mnuPjCut")) << "the refill leaves no row selected";

    // Delete takes the setting out of the group without touching the clipboard.
    SelectRows({0});
    Command("mnuPjDelete");
    EXPECT_TRUE(Members(kLobbyKey).empty());
    EXPECT_EQ(GroupTbl.GroupClipTbl[0], 1);

    // A setting without room for another group: nothing is pasted.
    for (int g = 0; GroupListFind(SettingGroupTbl[2], "", -1) < kGroupKeys; ++g)
        ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 2, "", "Group\\F" + std::to_string(g)), 0);
    settings::GroupClipSet({1, 3});
    boxes.Boxes().clear();
    Command("mnuPjPaste");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(2805));
    EXPECT_TRUE(Members(kLobbyKey).empty());

    // Paste into the fixed nodes does nothing.
    settings::GroupClipSet({3});
    for (const char* fixed : {kAllProjectors, kGroupRoot}) {
        ClickNode(fixed);
        Command("mnuPjPaste");
    }
    EXPECT_EQ(Members(kGroupRoot), std::set<int>{});
    EXPECT_EQ(boxes.Boxes().size(), 1u);

    // Nothing leaves "All Projectors", even when its greyed Delete is sent.
    ClickNode(kAllProjectors);
    SelectRows({0, 1});
    EXPECT_FALSE(Enabled("mnuPjDelete"));
    Command("mnuPjDelete");
    Command("mnuPjCut");
    EXPECT_EQ(Members(kAllProjectors), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(Rows().size(), 4u);
}

// The clipboard commands reaching an edit box are counted there and stop
// (Wine's clipboard goes through the X server); Delete goes through.
std::vector<UINT> CommandsAtBox(HWND edit, std::initializer_list<const char*> commands)
{
    std::vector<UINT> reached;
    ui::Subclass spy;
    spy.Install(edit, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_CUT && msg != WM_COPY && msg != WM_PASTE) return false;
        reached.push_back(msg);
        result = 0;
        return true;
    });
    for (const char* key : commands)
        SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, MAKEWPARAM(frmPcViewer.MenuId(key), 0), 0);
    return reached;
}

TEST_F(GroupTreeWindow, EditCommandsDuringALabelEditReachOnlyItsBox)
{
    ClickNode(HallKey());
    SelectRows({0});
    Command("mnuPjCopy");
    const auto before = SettingGroupTbl;
    GroupTbl.GroupClipTbl[0] = 2;
    HWND edit = Tree().EditLabel(Tree().Find(HallKey()));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GroupTbl.LabelEditIdle, kFalse);
    SetWindowTextA(edit, "Hallway");
    SendMessageA(edit, EM_SETSEL, 0, 4);
    EXPECT_EQ(
        CommandsAtBox(edit, {"mnuPjCut", "mnuPjCopy", "mnuPjPaste", "mnuPopManegerPaste", "mnuPjDelete"}),
        (std::vector<UINT>{WM_CUT, WM_COPY, WM_PASTE, WM_PASTE}));
    EXPECT_EQ(ui::WindowText(edit), "way");
    SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_EQ(GroupTbl.LabelEditIdle, kTrue);
    EXPECT_EQ(Tree().Text(Tree().Find(HallKey())), HallName());

    // A projector name being edited in the list: the same.
    edit = List().EditLabel(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(
        CommandsAtBox(edit, {"mnuPopManegerCut", "mnuPopManegerCopy", "mnuPjPaste", "mnuPopManegerDelete"}),
        (std::vector<UINT>{WM_CUT, WM_COPY, WM_PASTE}));
    SendMessageA(List().Hwnd(), LVM_CANCELEDITLABEL, 0, 0);

    EXPECT_TRUE(boxes.Boxes().empty()) << "no question about settings";
    EXPECT_EQ(GroupTbl.GroupClipTbl[0], 2) << "no copy of settings";
    for (int r = 0; r < 3; ++r) EXPECT_EQ(SettingGroupTbl[r].GroupKey, before[r].GroupKey);
    EXPECT_EQ(Rows().size(), 2u);
}

// Keys as the pump gives them: Ctrl+C and Del are the Projector menu's
// commands, except while a label edit's box has the focus.
TEST_F(GroupTreeWindow, EditKeysAreMenuCommandsOutsideALabelEdit)
{
    auto key = [](HWND to, WORD vk, bool ctrl) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageA(to, WM_KEYDOWN, vk, 1);
        PostMessageA(to, WM_KEYUP, vk, 0xC0000001);
        ui::PumpPending();
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    };
    ClickNode(HallKey());
    SelectRows({1});
    SetFocus(List().Hwnd());
    key(List().Hwnd(), 'C', true);
    EXPECT_EQ(GroupTbl.GroupClipTbl[0], 2);

    SetFocus(Tree().Hwnd());
    HWND edit = Tree().EditLabel(Tree().Find(HallKey()));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(GetFocus(), edit);
    SendMessageA(edit, EM_SETSEL, 0, 1);
    key(edit, VK_DELETE, false);
    EXPECT_EQ(ui::WindowText(edit), HallName().substr(CodePage932() ? 2 : 1));
    EXPECT_TRUE(boxes.Boxes().empty()) << "no question about deleting settings";
    EXPECT_EQ(Members(HallKey()), (std::set<int>{1, 2}));
    SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);

    // Outside the edit, Del deletes the selected setting from the group.
    SetFocus(List().Hwnd());
    key(List().Hwnd(), VK_DELETE, false);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(Members(HallKey()), (std::set<int>{1}));
}

TEST_F(GroupTreeWindow, CreateAndDeleteGroups)
{
    ClickNode(kAllProjectors);
    Command("mnuGroupCreate");
    EXPECT_EQ(Tree().Count(), 5) << "nothing below All Projectors";

    ClickNode(kGroupRoot);
    const std::string newGroup = GetResString(174);
    for (int n : {1, 2}) {
        Command("mnuGroupCreate");
        const auto node = Tree().Selected();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Tree().Text(node), newGroup + "(" + std::to_string(n) + ")");
        EXPECT_NE(Tree().EditControl(), nullptr) << "its name is typed at once";
        EXPECT_EQ(GroupTbl.GroupPath[3 + n - 1], newGroup + "(" + std::to_string(n) + ")");
        EXPECT_TRUE(Rows().empty());
        SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
        ClickNode(kGroupRoot);
    }

    // Five levels are the limit.
    ClickNode(EastKey());
    std::string deep = EastKey();
    for (int level = 3; level <= 5; ++level) {
        Command("mnuGroupCreate");
        SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
        deep = Tree().FullPath(Tree().Selected());
    }
    EXPECT_EQ(PathDepth(deep, "\\"), 5);
    Command("mnuGroupCreate");
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, GetResString(2802));

    // Deleting a group with sub-groups names it in quotes; Cancel keeps it.
    boxes.Boxes().clear();
    BoxRecorder::Answers() = {IDCANCEL};
    ClickNode(HallKey());
    Command("mnuGroupDelete");
    std::string ask = GetResString(2855);
    ReplaceParam(ask, HallName());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, ask);
    EXPECT_NE(Tree().Find(HallKey()), nullptr);
    EXPECT_TRUE(Enabled("mnuGroupDelete")) << "set again after Cancel";
    // OK: the group and everything below it leave the table and the settings.
    Command("mnuGroupDelete");
    EXPECT_EQ(Tree().Find(HallKey()), nullptr);
    EXPECT_EQ(GroupTbl.GroupPath[0], "");
    EXPECT_EQ(GroupTbl.GroupPath[1], "");
    EXPECT_TRUE(Members(HallKey()).empty());
    EXPECT_TRUE(Members(EastKey()).empty());
    ASSERT_NE(Tree().Selected(), nullptr);

    // A group without sub-groups: its name above the question.
    boxes.Boxes().clear();
    ClickNode(kLobbyKey);
    Command("mnuPopGroupDelete");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Lobby\r\n" + GetResString(2852));
    EXPECT_EQ(Tree().Find(kLobbyKey), nullptr);
}

TEST_F(GroupTreeWindow, GroupsTheTableCannotHoldAreNotCreated)
{
    // Every slot taken by paths the tree does not show (their parent is missing).
    for (int slot = 3; slot < kGroupSlots; ++slot)
        GroupTbl.GroupPath[static_cast<std::size_t>(slot)] = "Gone\\" + std::to_string(slot);
    ClickNode(kLobbyKey);
    Command("mnuGroupCreate");
    EXPECT_EQ(Tree().Count(), 5) << "no node without a slot: it would vanish at the next start";
    EXPECT_EQ(Tree().EditControl(), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(2803));
    EXPECT_EQ(Tree().Key(Tree().Selected()), kLobbyKey);
    EXPECT_EQ(GroupTbl.LabelEditIdle, kTrue);

    // A rename still being typed is taken before a new group is made.
    GroupTbl.GroupPath[3].clear();
    Command("mnuGroupRename");
    ASSERT_NE(Tree().EditControl(), nullptr);
    SetWindowTextA(Tree().EditControl(), "Foyer");
    Command("mnuGroupCreate");
    EXPECT_EQ(GroupTbl.GroupPath[2], "Foyer");
    ASSERT_NE(Tree().Find("Group\\Foyer"), nullptr);
    EXPECT_EQ(Tree().Parent(Tree().Selected()), Tree().Find("Group\\Foyer"));
    EXPECT_EQ(GroupTbl.GroupPath[3], "Foyer\\" + GetResString(174) + "(1)");
    SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
}

TEST_F(GroupTreeWindow, RenameByLabelEdit)
{
    // The fixed nodes never open an edit box.
    for (const char* fixed : {kAllProjectors, kGroupRoot}) {
        ClickNode(fixed);
        EXPECT_EQ(Tree().EditLabel(Tree().Selected()), nullptr) << fixed;
        EXPECT_EQ(GroupTbl.LabelEditIdle, kTrue);
    }
    // Group > Rename is the tree's only while the tree has the focus.
    ClickNode(kLobbyKey);
    SetFocus(List().Hwnd());
    Command("mnuGroupRename");
    EXPECT_EQ(Tree().EditControl(), nullptr);
    // A sibling's name is refused and the edit opens again on the node.
    SetFocus(Tree().Hwnd());
    Command("mnuGroupRename");
    HWND edit = Tree().EditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GroupTbl.LabelEditIdle, kFalse);
    SetWindowTextA(edit, HallName().c_str());
    SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, FALSE, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(2804));
    EXPECT_EQ(Tree().Text(Tree().Find(kLobbyKey)), "Lobby");
    EXPECT_EQ(GroupTbl.LabelEditIdle, kFalse);
    ASSERT_TRUE(ui::PumpUntil([] { return Tree().EditControl() != nullptr; }, 2000));

    // A new name for Hall: the node, its subtree's keys, the table and the
    // settings' group lists follow.
    SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
    ClickNode(HallKey());
    Command("mnuGroupRename");
    edit = Tree().EditControl();
    ASSERT_NE(edit, nullptr);
    const std::string newName = CodePage932() ? std::string("\x83\x5C\x95\x5C") : "Aisle";
    SetWindowTextA(edit, newName.c_str());
    SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, FALSE, 0);
    EXPECT_EQ(GroupTbl.LabelEditIdle, kTrue);
    const std::string newKey = "Group\\" + newName;
    const std::string newEast = newKey + "\\" + EastName();
    ASSERT_NE(Tree().Find(newKey), nullptr);
    ASSERT_NE(Tree().Find(newEast), nullptr) << "the subtree is re-keyed";
    EXPECT_EQ(Tree().FullPath(Tree().Find(newEast)), newEast);
    EXPECT_EQ(GroupTbl.GroupPath[0], newName);
    EXPECT_EQ(GroupTbl.GroupPath[1], newName + "\\" + EastName());
    EXPECT_EQ(Members(newKey), (std::set<int>{1, 2}));
    EXPECT_EQ(Members(newEast), (std::set<int>{1}));
    EXPECT_TRUE(Members(HallKey()).empty());

    // F2 with the tree focused renames the group, not a projector.
    ClickNode(newKey);
    SelectRows({0});
    SetFocus(Tree().Hwnd());
    ASSERT_TRUE(Enabled("mnuGroupRename"));
    EXPECT_TRUE(PcViewerTreeKeyDown(VK_F2));
    EXPECT_NE(Tree().EditControl(), nullptr);
    EXPECT_EQ(List().EditControl(), nullptr);
    SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
}

bool g_popupShown = false;

// Run by the popup's own loop: notes the menu and closes it.
void CALLBACK ClosePopup(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_popupShown = FindWindowA("#32768", nullptr) != nullptr;
    EndMenu();
}

TEST_F(GroupTreeWindow, RightClickOpensTheGroupPopupForGroupsOnly)
{
    bool& shown = g_popupShown;
    auto rightClick = [](const std::string& key) {
        const RECT r = NodeRect(Tree().Find(key));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        g_popupShown = false;
        SetTimer(nullptr, 0, 50, ClosePopup);
        PostMessageA(Tree().Hwnd(), WM_RBUTTONUP, 0, at);
        SendMessageA(Tree().Hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, at);
        ui::PumpFor(150);
    };
    ClickNode(kAllProjectors);
    rightClick(kAllProjectors);
    EXPECT_FALSE(shown);
    ClickNode(kGroupRoot);
    rightClick(kGroupRoot);
    EXPECT_TRUE(shown);
    ui::Menu& pop = frmPcViewer.mnuPopGroup;
    EXPECT_TRUE(pop.Enabled("mnuPopGroupCreate"));
    EXPECT_FALSE(pop.Enabled("mnuPopGroupRename") || pop.Enabled("mnuPopGroupDelete"));
    ClickNode(HallKey());
    rightClick(HallKey());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pop.Enabled("mnuPopGroupRename") && pop.Enabled("mnuPopGroupDelete"));
}

// Japanese typed into the rename box as an input method hands over finished
// characters (Unicode keys through SendInput, or the input-method manager's
// result string), then Enter: the group takes the name whole; 32 double-byte
// characters are 64 bytes, a 33rd is refused.
TEST_F(GroupTreeWindow, TypedJapaneseRenamesAGroupWhole)
{
    if (!CodePage932()) GTEST_SKIP() << "needs code page 932";
    struct Case {
        std::wstring typed;
        std::string name;  // the group's name afterwards
        bool refused;
    } cases[] = {
        {testui::kMeetingRoomA, testui::kMeetingRoomA932, false},
        {testui::Kai(32), testui::Kai932(32), false},
        {testui::Kai(33), testui::Kai932(32), true},
    };
    std::string key = kLobbyKey;
    for (const bool ime : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testui::TypedWay(ime, c.typed));
            boxes.Boxes().clear();
            ClickNode(key);
            SetFocus(Tree().Hwnd());
            Command("mnuGroupRename");
            HWND edit = Tree().EditControl();
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(testui::TypeOverAndEnter(edit, c.typed, ime));
            ASSERT_TRUE(
                ui::PumpUntil([&] { return Tree().EditControl() != edit || !boxes.Boxes().empty(); }, 5000));
            if (c.refused) {
                ASSERT_EQ(boxes.Boxes().size(), 1u);
                EXPECT_EQ(boxes.Boxes()[0].text, GetResString(2800));
                ASSERT_TRUE(ui::PumpUntil([] { return Tree().EditControl() != nullptr; }, 2000))
                    << "opened again";
                SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
            } else {
                EXPECT_TRUE(boxes.Boxes().empty());
                key = "Group\\" + c.name;
            }
            ASSERT_NE(Tree().Find("Group\\" + c.name), nullptr);
            EXPECT_EQ(Tree().Text(Tree().Find("Group\\" + c.name)), c.name);
            EXPECT_EQ(GroupTbl.GroupPath[2], c.name);
            EXPECT_EQ(GroupTbl.LabelEditIdle, kTrue);
        }
    }
}

}  // namespace
