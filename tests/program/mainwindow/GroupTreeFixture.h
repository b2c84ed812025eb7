/*
 * Builds the main window on the scripted library for each test and takes it down again. SetUp
 * fills the group and projector tables first and then makes the tree from them, so the nodes match
 * the data. The helpers drive the tree and the list by window messages and read results back from
 * the controls or from SettingGroupTbl. These tables are globals shared by all tests, so TearDown
 * empties them again. Keys of groups start with "Group\" and join nested names with a backslash.
 */
#pragma once
// The real main window with three groups and four projectors, for the group
// tree tests, and the helpers that drive it by messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <set>

#include "../core/BoxRecorder.h"
#include "../core/FakeQuorrane.h"
#include "PjListRecords.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/ResString.h"
#include "mainwindow/GroupListEdit.h"
#include "mainwindow/GroupMenus.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PcViewerTree.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/GroupMembers.h"
#include "settings/Groups.h"
#include "ui/Controls.h"
#include "ui/Pump.h"

namespace grouptree_test {

using namespace mainwindow;
using namespace pjlist_test;

// Asks only whether the two lead bytes used in the names below are lead bytes in the system's ANSI
// code page.
inline bool CodePage932()
{
    return IsDBCSLeadByte(0x95) && IsDBCSLeadByte(0x83);
}

// "Hall" and "East", or under code page 932 names whose characters end in the
// byte 0x5C (hyou-ji and so-to), which must never count as a separator.
inline std::string HallName()
{
    return CodePage932() ? std::string("\x95\x5C\x8E\xA6") : "Hall";
}
inline std::string EastName()
{
    return CodePage932() ? std::string("\x83\x5C\x83\x67") : "East";
}
inline std::string HallKey()
{
    return "Group\\" + HallName();
}
inline std::string EastKey()
{
    return HallKey() + "\\" + EastName();
}
const std::string kLobbyKey = "Group\\Lobby";

// Works on its own copy of the projector. The number is the one that Members reports, which is the
// row in SettingGroupTbl plus one.
inline PjInfo WithSetting(PjInfo pj, int number)
{
    Put(pj.DevSet.SectoinName, "Setting " + std::to_string(number));
    return pj;
}

class GroupTreeWindow : public testing::Test {
 protected:
    void SetUp() override
    {
        core::ProgramEndHook() = [](unsigned) {};
        mainwindow::Links() = {};
        GlobalInit();
        ResIdOffset = CodePage932() ? 0 : 4000;
        AsianFontUse = kFalse;
        TwipsPerPixelX = ui::ScreenTwipsPerPixelX();
        TwipsPerPixelY = ui::ScreenTwipsPerPixelY();
        ResFontInit();
        ManegerListSortCol = -1;
        frmPcViewer.Create();
        // A failure here skips the test body but TearDown still runs, so it checks IsLoaded before
        // it unloads the window.
        ASSERT_TRUE(frmPcViewer.IsLoaded());
        Groups();
        // The first three rows carry settings 1 to 3; the USB projector is given none.
        TableSet({WithSetting(Serial(10, "PJ-1", 38400, 0), 1),
                  WithSetting(Lan(11, "PJ-2", "10.0.0.2", "", 7142), 2),
                  WithSetting(Lan(12, "PJ-3", "10.0.0.3", "", 7142), 3), Usb(13, "PJ-USB", 1)});
        MakePjManegerTree(Tree());
        // The root is opened before Hall, which makes East visible. The tree gives no rectangle
        // for a node inside a closed parent, so NodeRect would fail for it.
        for (const std::string& key : {std::string(kGroupRoot), HallKey()}) Tree().Expand(Tree().Find(key));
        ui::PumpPending();
    }
    void TearDown() override
    {
        // The key state belongs to the thread and outlives the window, so a Shift left down would
        // reach the next test.
        SetShift(false);
        if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
        mainwindow::Links() = {};
        TableSet({});
        GroupDataReset();
        SettingGroupTbl.assign(2257, {});
    }
    // Hall holds settings 1 and 2, East setting 1, Lobby none.
    static void Groups()
    {
        GroupDataReset();
        SettingGroupTbl.assign(2257, {});
        GroupTbl.GroupPath[0] = HallName();
        GroupTbl.GroupPath[1] = HallName() + "\\" + EastName();
        GroupTbl.GroupPath[2] = "Lobby";
        GroupListDataSet("1,2", 0);
        GroupListDataSet("1", 1);
        GroupListDataSet("", 2);
        ASSERT_TRUE(GroupTableCheck(GroupTbl));
    }
    static ui::TreeView& Tree() { return frmPcViewer.tvwMngTree; }
    static ui::ListView& List() { return frmPcViewer.lvwPjManeger; }
    static RECT NodeRect(ui::TreeView::Node node)
    {
        RECT r{};
        std::memcpy(&r, &node, sizeof node);  // TVM_GETITEMRECT takes the node in the rectangle
        // TRUE asks for the label's rectangle and not the whole line, so a click on its middle
        // hits the text.
        EXPECT_TRUE(SendMessageA(Tree().Hwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    // A click as the mouse gives it: the tree waits for the release after the press.
    // A click on the selected node would start its label edit: another node first.
    static void ClickNode(const std::string& key)
    {
        SetFocus(Tree().Hwnd());
        // When the wanted node is already selected, All Projectors is pressed first, or the group
        // root if All Projectors itself is wanted.
        if (Tree().Key(Tree().Selected()) == key) Press(key == kAllProjectors ? kGroupRoot : kAllProjectors);
        Press(key);
        ASSERT_EQ(Tree().Key(Tree().Selected()), key);
    }
    static void Press(const std::string& key)
    {
        const RECT r = NodeRect(Tree().Find(key));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The release is posted before the press is sent. SendMessageA returns only when the tree
        // has handled the press, and the tree waits for the release inside that handling, so a
        // release given afterwards would come too late.
        PostMessageA(Tree().Hwnd(), WM_LBUTTONUP, 0, at);
        SendMessageA(Tree().Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ui::PumpPending();
    }
    static void Command(const char* key)
    {
        SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, MAKEWPARAM(frmPcViewer.MenuId(key), 0), 0);
    }
    static std::vector<std::string> Rows()
    {
        std::vector<std::string> names;
        for (int i = 0; i < List().Count(); ++i) names.push_back(List().Text(i, 0));
        return names;
    }
    static void SelectRows(std::initializer_list<int> rows)
    {
        // Row -1 selects nothing and so clears the old selection.
        List().SelectOnly(-1);
        for (int r : rows) List().SetSelected(r, true);
        if (rows.size()) List().SetCurrent(*rows.begin());
        // Sends the timer's message at once, so the test need not wait for the delayed handling of
        // the click.
        SendMessageA(frmPcViewer.Hwnd(), WM_TIMER, frmPcViewer.tmrPjManagerClickEvent.Id(), 0);
    }
    // Reads the table and not the list, so it also works for groups that are not shown.
    // GroupListFind gives an index below kGroupKeys when the row holds the key.
    static std::set<int> Members(const std::string& key)
    {
        std::set<int> numbers;
        for (int r = 0; r < kSettingRows; ++r)
            if (GroupListFind(SettingGroupTbl[static_cast<std::size_t>(r)], key, -1) < kGroupKeys)
                numbers.insert(r + 1);
        return numbers;
    }
    static bool Enabled(const char* key) { return frmPcViewer.menuBar.Enabled(key); }
    static void SetShift(bool down)
    {
        // The current state is read first so that the other keys keep theirs. The high bit 0x80
        // means the key is down. This changes the state for the test's thread only and sends no
        // key message.
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    // Built before SetUp, so the scripted library is in place when the window is created.
    FakeQuorrane fake;
    BoxRecorder boxes;
};

}  // namespace grouptree_test
