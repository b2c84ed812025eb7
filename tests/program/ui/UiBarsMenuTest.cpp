// Keyed toolbar buttons, status-bar panels that hide, menu items that hide.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestForm.h"
#include "ui/Bars.h"
#include "ui/Menu.h"

namespace {

// Exercises keyed toolbars, status bars and menus on real windows, changing them by string key and
// then asking Windows what the control or menu now holds. BarsForm creates its bars while loading,
// and toolbar clicks come back through the form's click handlers into a list. MenuForm builds its
// menu in the constructor instead, so one menu serves both loads of the window. Hidden panels and
// menu items really leave their bar or menu, while a hidden toolbar entry stays in the toolbar
// with a flag.
std::string PartText(HWND bar, int part)
{
    char buf[256] = {};
    SendMessageA(bar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buf));
    return buf;
}

std::vector<int> PartEdges(HWND bar)
{
    // The values are right edges in client pixels. The result is cut to the returned part count,
    // which must not exceed the 16 slots.
    int edges[16] = {};
    const int n = static_cast<int>(SendMessageA(bar, SB_GETPARTS, 16, reinterpret_cast<LPARAM>(edges)));
    return std::vector<int>(edges, edges + n);
}

class BarsForm : public UiTestForm {
 public:
    BarsForm() : UiTestForm("KestruneUiBarsForm") {}
    ui::Toolbar tlbMainTBar;
    ui::StatusBar staStatus;
    std::vector<std::string> clicks;

 protected:
    void OnLoad() override
    {
        tlbMainTBar.Create(*this, 600);
        tlbMainTBar.AddButton("KeyDspSignalCtl", 610, "", "Control");
        tlbMainTBar.AddSeparator("KeySepa1");
        tlbMainTBar.AddButton("KeyHelpHelp", 611, "", "Help");
        OnClick(610, [this] { clicks.push_back("control"); });
        OnClick(611, [this] { clicks.push_back("help"); });
        staStatus.Create(*this, 601);
        staStatus.AddPanel("A", 100, "first");
        staStatus.AddPanel("B", 50, "second");
        // A width of -1 runs to the end of the bar, which gives the edges 100, 100 + 50 = 150 and
        // the full width.
        staStatus.AddPanel("C", -1, "third");
    }
    void OnResize(int, int, UINT) override { staStatus.ParentResized(); }
};

TEST(UiStatusBar, HiddenPanelsLeaveThePartsAndComeBackInOrder)
{
    BarsForm f;
    ASSERT_TRUE(f.Open());
    HWND bar = f.staStatus.Hwnd();
    const int width = f.staStatus.Width();
    EXPECT_EQ(PartEdges(bar), (std::vector<int>{100, 150, width}));

    f.staStatus.SetPanelVisible("B", false);
    EXPECT_EQ(PartEdges(bar), (std::vector<int>{100, width}));
    EXPECT_EQ(PartText(bar, 1), "third");
    EXPECT_EQ(f.staStatus.PartIndex("B"), -1);

    f.staStatus.SetPanelText("B", "changed while hidden");
    f.staStatus.SetPanelVisible("A", false);
    // B is now the first visible panel, so it takes part 0 and its edge falls from 150 to 50.
    f.staStatus.SetPanelVisible("B", true);
    EXPECT_EQ(PartText(bar, 0), "changed while hidden");
    EXPECT_EQ(PartText(bar, 1), "third");
    EXPECT_EQ(PartEdges(bar), (std::vector<int>{50, width}));

    f.staStatus.SetPanelVisible("B", false);
    // No panel is left visible now; C must still come back, as part 0.
    f.staStatus.SetPanelVisible("C", false);
    EXPECT_EQ(f.staStatus.PartIndex("C"), -1);
    f.staStatus.SetPanelVisible("C", true);
    EXPECT_EQ(PartText(bar, 0), "third");
    EXPECT_THROW(f.staStatus.SetPanelText("D", "x"), ui::KeyError);
}

TEST(UiToolbar, KeyedButtonsClickEnableHideAndGiveTips)
{
    BarsForm f;
    ASSERT_TRUE(f.Open());
    f.Show();
    auto& tb = f.tlbMainTBar;
    // A real click on the button: the toolbar sends the command to the form.
    RECT r{};
    // TB_GETRECT takes a command id and answers in toolbar client coordinates, which the mouse
    // messages use too.
    SendMessageA(tb.Hwnd(), TB_GETRECT, 611, reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(tb.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(tb.Hwnd(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(f.clicks, std::vector<std::string>{"help"});

    tb.SetEnabled("KeyDspSignalCtl", false);
    EXPECT_FALSE(tb.Enabled("KeyDspSignalCtl"));
    EXPECT_TRUE(tb.Enabled("KeyHelpHelp"));
    EXPECT_EQ(SendMessageA(tb.Hwnd(), TB_ISBUTTONENABLED, 610, 0), 0);
    tb.SetVisible("KeySepa1", false);
    EXPECT_FALSE(tb.Visible("KeySepa1"));
    EXPECT_NE(SendMessageA(tb.Hwnd(), TB_ISBUTTONHIDDEN, tb.CommandId("KeySepa1"), 0), 0);
    EXPECT_THROW(tb.SetEnabled("KeyNone", true), ui::KeyError);

    // What the tool tip window asks when the pointer rests on a button.
    tb.SetTip("KeyHelpHelp", "Hilfe");
    // lpszText starts as null, so a text found there was supplied in answer to the notification.
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = tb.Tooltips() ? tb.Tooltips() : tb.Hwnd();
    info.hdr.idFrom = 611;
    info.hdr.code = TTN_GETDISPINFOA;
    SendMessageA(f.Hwnd(), WM_NOTIFY, 611, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "Hilfe");
}

class MenuForm : public UiTestForm {
 public:
    MenuForm() : UiTestForm("KestruneUiMenuForm")
    {
        mnu.AddSubmenu("", "mnuFile", "&File");
        mnu.AddItem("mnuFile", "mnuFileOffLine", 700, "Work &Offline");
        mnu.AddItem("mnuFile", "mnuFileExport", 701, "&Export");
        // Added with id 0, so the test finds the separator by position and not by command.
        mnu.AddItem("mnuFile", "mnuFileSepa", 0, "-");
        mnu.AddItem("mnuFile", "mnuFileExit", 702, "E&xit");
        mnu.AddSubmenu("", "mnuDebug", "&Debug Menu");
        m_spec.menuBar = &mnu;
    }
    ui::Menu mnu;
    int exports = 0;

 protected:
    void OnLoad() override
    {
        OnClick(701, [this] { ++exports; });
    }
};

TEST(UiMenu, HiddenItemsLeaveTheMenuAndReturnToTheirPlaceWithTheirState)
{
    MenuForm f;
    ASSERT_TRUE(f.Open());
    HMENU bar = GetMenu(f.Hwnd());
    ASSERT_EQ(bar, f.mnu.Handle());
    HMENU file = f.mnu.Submenu("mnuFile");

    SendMessageA(f.Hwnd(), WM_COMMAND, MAKEWPARAM(701, 0), 0);
    EXPECT_EQ(f.exports, 1);

    f.mnu.SetVisible("mnuFileExport", false);
    // GetMenuState gives -1 for an id the menu does not contain, so the item is gone and not just
    // greyed.
    EXPECT_EQ(GetMenuState(file, 701, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemCount(file), 3);
    f.mnu.SetEnabled("mnuFileExport", false);  // while hidden
    f.mnu.SetChecked("mnuFileOffLine", true);
    f.mnu.SetVisible("mnuFileExport", true);
    // Place 1 is between Work Offline and the separator, where the item was first added. The grey
    // state checked next was set while the item was out of the menu.
    EXPECT_EQ(GetMenuItemID(file, 1), 701u);
    EXPECT_TRUE(GetMenuState(file, 701, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(file, 700, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);

    f.mnu.SetVisible("mnuDebug", false);
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    f.mnu.SetVisible("mnuFile", false);
    EXPECT_FALSE(f.mnu.Visible("mnuFileExit")) << "an item under a hidden menu is not shown";
    f.mnu.SetVisible("mnuDebug", true);
    // Debug is back already, so File has to be inserted before it, not appended.
    f.mnu.SetVisible("mnuFile", true);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    char caption[64] = {};
    GetMenuStringA(bar, 1, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_STREQ(caption, "&Debug Menu");

    // The bar outlives its window and serves the next load.
    f.Unload();
    // Destroying a window also destroys a menu still set on it, and the count would then be -1; 2
    // shows that the handle is still valid.
    EXPECT_EQ(GetMenuItemCount(f.mnu.Handle()), 2);
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(GetMenu(f.Hwnd()), f.mnu.Handle());
}

}  // namespace
