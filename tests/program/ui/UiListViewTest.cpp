// Keyed list view, read back with the control's own messages.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SolidIcon.h"
#include "UiTestForm.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/ListView.h"

namespace {

// Asks the control itself, not the ui::ListView wrapper, so a difference between the wrapper's
// rows and what the control reports would show. The buffer is zeroed, so a message that writes
// nothing gives an empty string.
std::string RawItemText(HWND list, int row, int col)
{
    char buf[256] = {};
    LVITEMA item{};
    item.iSubItem = col;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buf;
}

class ListForm : public UiTestForm {
 public:
    ListForm() : UiTestForm("KestruneUiListForm") {}
    ui::ListView lvwDevList;
    int checkChanges = 0;
    bool lastChecked = false;
    std::vector<std::string> mouse;  // "down 1 sel", "up 2"
    // The default of -1 matches no row, so every edit is allowed until a test sets it.
    int refuseEditOf = -1;           // a row whose label edit the form refuses

 protected:
    void OnLoad() override
    {
        const ui::ControlSpec table[] = {{ui::Bind(lvwDevList), 400, 0, 0, 9000, 6000, LVS_EDITLABELS}};
        ui::CreateControls(*this, table);
        lvwDevList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
        lvwDevList.AddColumn("SetName", "Name", 150);
        lvwDevList.AddColumn("Port", "Port", 80);
        OnNotifyCode(400, LVN_ITEMCHANGED, [this](NMHDR* h) {
            bool checked = false;
            // LVN_ITEMCHANGED also comes for selection and focus changes, which must not be
            // counted here.
            if (ui::ListView::IsCheckChange(reinterpret_cast<NMLISTVIEW*>(h), &checked)) {
                ++checkChanges;
                lastChecked = checked;
            }
            return LRESULT{0};
        });
        OnNotifyCode(400, LVN_BEGINLABELEDITA, [this](NMHDR* h) {
            // A nonzero result refuses the edit, so the comparison gives 1 for the refused row and
            // 0 for the others.
            return LRESULT{reinterpret_cast<NMLVDISPINFOA*>(h)->item.iItem == refuseEditOf};
        });
        lvwDevList.OnMouseDown([this](const ui::MouseArgs& m) {
            const int row = lvwDevList.HitTest(m.x, m.y);
            // Asks for the selection as it stands when the handler runs: " sel" is added only if
            // the list has already dealt with the press.
            mouse.push_back("down " + std::to_string(m.button) + (lvwDevList.Selected(row) ? " sel" : ""));
        });
        lvwDevList.OnMouseUp(
            [this](const ui::MouseArgs& m) { mouse.push_back("up " + std::to_string(m.button)); });
    }
};

// Three rows whose names are out of order, so that a sort moves them. The tags follow insertion:
// KeyB 10, KeyA 11, KeyC 12.
struct Fixture {
    ListForm f;
    Fixture()
    {
        // The ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT here.
        EXPECT_TRUE(f.Open());
        auto& l = f.lvwDevList;
        const char* rows[][3] = {
            {"KeyB", "beta", "COM3"}, {"KeyA", "Alpha", "COM10"}, {"KeyC", "gamma", "COM2"}};
        LONG_PTR tag = 10;
        for (auto& r : rows) {
            const int i = l.AddRow(r[0], r[1], tag++);
            l.SetText(i, "Port", r[2]);
        }
    }
};

TEST(UiListView, RowsKeepKeysTagsAndTextsThroughSorting)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    HWND h = l.Hwnd();
    EXPECT_EQ(RawItemText(h, 1, 1), "COM10");

    l.SortByColumn(0, true);  // case does not count
    EXPECT_EQ(RawItemText(h, 0, 0), "Alpha");
    EXPECT_EQ(RawItemText(h, 1, 0), "beta");
    EXPECT_EQ(RawItemText(h, 2, 0), "gamma");
    EXPECT_EQ(l.FindKey("KeyA"), 0);
    EXPECT_EQ(l.Tag(0), 11);
    EXPECT_EQ(l.Text(0, "Port"), "COM10");

    // Skips "COM" and compares the rest as numbers. As text, "COM10" would come before "COM2".
    // std::stoi throws on a text without digits, so each port must have the form COMn.
    l.SortByColumn(1, false, [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(3)) < std::stoi(b.substr(3));
    });
    EXPECT_EQ(l.Key(0), "KeyA");  // COM10 above COM3 above COM2
    EXPECT_EQ(l.Key(1), "KeyB");
    EXPECT_EQ(l.Key(2), "KeyC");
}

TEST(UiListView, KeysAreUniqueAndFollowRemoval)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    // Caught by hand rather than with EXPECT_THROW, so that the kind of the error can be checked
    // as well.
    try {
        l.AddRow("KeyA", "again");
        ADD_FAILURE() << "a used key was accepted";
    } catch (const ui::KeyError& e) {
        EXPECT_EQ(e.kind(), ui::KeyError::Duplicate);
    }
    // The refused row must not have been added in part.
    EXPECT_EQ(l.Count(), 3);
    l.AddRow("", "no key");
    l.AddRow("", "no key either");  // rows without a key do not clash
    l.RemoveRow(l.FindKey("KeyB"));
    EXPECT_EQ(l.FindKey("KeyB"), -1);
    // KeyC stood at 2 and moves up when row 0 goes. The count is 3 + 2 - 1 = 4, so the row added
    // next lands at index 4.
    EXPECT_EQ(l.FindKey("KeyC"), 1);
    EXPECT_EQ(l.Count(), 4);
    l.AddRow("KeyB", "back");  // a removed key is free again
    EXPECT_EQ(l.FindKey("KeyB"), 4);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.FindKey("KeyA"), -1);
    // The list is empty by now, so the unknown column is reported even though row 0 does not
    // exist.
    EXPECT_THROW(l.Text(0, "NoSuchColumn"), ui::KeyError);
}

TEST(UiListView, SelectionCurrentRowAndCheckBoxes)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    EXPECT_EQ(fx.f.checkChanges, 0) << "new rows are not check changes";
    l.SetSelected(0, true);
    l.SetSelected(2, true);
    EXPECT_EQ(l.SelectedCount(), 2);
    // The search begins after the row given, so -1 starts at the top; a result of -1 means there
    // are no more.
    EXPECT_EQ(l.NextSelected(-1), 0);
    EXPECT_EQ(l.NextSelected(0), 2);
    EXPECT_EQ(l.NextSelected(2), -1);
    l.SelectOnly(1);
    EXPECT_EQ(l.SelectedCount(), 1);
    EXPECT_EQ(l.Current(), 1);

    l.SetChecked(2, true);
    EXPECT_TRUE(l.Checked(2));
    EXPECT_FALSE(l.Checked(0));
    EXPECT_EQ(fx.f.checkChanges, 1);
    EXPECT_TRUE(fx.f.lastChecked);
    l.SetChecked(2, false);
    EXPECT_EQ(fx.f.checkChanges, 2);
    EXPECT_FALSE(fx.f.lastChecked);
}

TEST(UiListView, RowColourIsDrawn)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    fx.f.Show();
    // A long run of wide bold letters gives strokes thick enough to hold pixels of the exact
    // colour, which the count below requires.
    l.SetText(1, 0, "WWWWWWWWWWWWWWWW");
    l.SetRowColor(1, RGB(255, 0, 0));
    l.SetRowBold(1, true);
    EXPECT_EQ(l.RowColor(1), RGB(255, 0, 0));
    EXPECT_TRUE(l.RowBold(1));
    // Painting is done here at once; otherwise the pixels could be read before the new colour is
    // drawn.
    UpdateWindow(l.Hwnd());
    auto redPixels = [&](int row) {
        RECT rr{};
        // The message reads left as the code of the wanted part, then overwrites the whole
        // rectangle with the result.
        rr.left = LVIR_LABEL;
        SendMessageA(l.Hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rr));
        HDC dc = GetDC(l.Hwnd());
        int n = 0;
        for (int y = rr.top; y < rr.bottom; ++y)
            for (int x = rr.left; x < rr.right; ++x)
                if (GetPixel(dc, x, y) == RGB(255, 0, 0)) ++n;
        ReleaseDC(l.Hwnd(), dc);
        return n;
    };
    EXPECT_GT(redPixels(1), 0);
    EXPECT_EQ(redPixels(0), 0);
}

TEST(UiListView, FillsThousandsOfRowsInOneUpdate)
{
    ListForm f;
    ASSERT_TRUE(f.Open());
    auto& l = f.lvwDevList;
    l.BeginUpdate(2000);
    for (int i = 0; i < 2000; ++i) {
        char text[16];
        // Texts run against the insertion order: i = 0 gives "row 1999" and i = 1999 gives "row
        // 0000". The padding to four digits makes text order the same as number order, so sorting
        // reverses the rows and K0 ends at 1999.
        snprintf(text, sizeof text, "row %04d", 1999 - i);
        const int at = l.AddRow("K" + std::to_string(i), text, i);
        l.SetText(at, 1, std::to_string(i % 7));
    }
    l.EndUpdate();
    ASSERT_EQ(l.Count(), 2000);
    l.SortByColumn(0, true);
    EXPECT_EQ(l.Text(0, 0), "row 0000");
    EXPECT_EQ(l.Key(0), "K1999");
    EXPECT_EQ(l.FindKey("K0"), 1999);
    EXPECT_EQ(l.Tag(l.FindKey("K1234")), 1234);
}

// Gives the middle of one part of a row in the list's client coordinates, ready for mouse messages
// and GetPixel.
POINT RowCentre(HWND list, int row, int part = LVIR_LABEL)
{
    RECT r{};
    r.left = part;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(UiListView, SelectionFollowsRowsThroughSortInsertAndRemoval)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    HWND h = l.Hwnd();
    l.SelectOnly(l.FindKey("KeyC"));
    // By our own data: tags descending (KeyC 12, KeyA 11, KeyB 10).
    l.Sort([](const ui::ListRow& a, const ui::ListRow& b) { return a.tag > b.tag; });
    EXPECT_EQ(RawItemText(h, 0, 0), "gamma");
    EXPECT_EQ(RawItemText(h, 2, 1), "COM3");
    EXPECT_EQ(l.FindKey("KeyB"), 2);
    EXPECT_EQ(l.NextSelected(-1), 0);
    EXPECT_EQ(l.SelectedCount(), 1);
    EXPECT_EQ(l.Current(), 0);

    // The last argument is the position. Inserting at 0 pushes the selected KeyC to row 1, and the
    // selection has to move with it rather than stay on index 0.
    l.AddRow("KeyD", "delta", 13, 0);
    EXPECT_EQ(RawItemText(h, 0, 0), "delta");
    EXPECT_EQ(l.FindKey("KeyC"), 1);
    EXPECT_TRUE(l.Selected(1));
    EXPECT_FALSE(l.Selected(0));
    l.RemoveRow(0);
    l.RemoveRow(l.FindKey("KeyA"));
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.NextSelected(-1), 0);
    EXPECT_EQ(l.Key(0), "KeyC");
    EXPECT_EQ(l.FindKey("KeyB"), 1);
    EXPECT_EQ(l.Row(1)->Text(1), "COM3");
    // Two rows are left, so index 2 is just past the end and gives null instead of an error.
    EXPECT_EQ(l.Row(2), nullptr);

    // Inside an update (redraw off) too, while rows are appended and removed.
    l.BeginUpdate();
    // From C, B the rows become C, B, E, then F, C, B, E, and after the removal F, C, E. That puts
    // epsilon at row 2 and the selected KeyC at row 1.
    l.AddRow("KeyE", "epsilon");
    l.AddRow("KeyF", "zeta", 0, 0);
    l.RemoveRow(l.FindKey("KeyB"));
    EXPECT_EQ(l.NextSelected(-1), l.FindKey("KeyC"));
    l.EndUpdate();
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(RawItemText(h, 2, 0), "epsilon");
    EXPECT_EQ(l.SelectedCount(), 1);
    EXPECT_TRUE(l.Selected(1));
}

TEST(UiListView, RowIconsComeFromTheImageListByKey)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    ui::ImageList ilsPjSetting;
    ASSERT_TRUE(ilsPjSetting.Create(16, 16));
    ilsPjSetting.Add("FilerIcon", MakeSolidIcon(RGB(255, 0, 0)));
    ilsPjSetting.Add("NoFilerIcon", MakeSolidIcon(RGB(0, 0, 255)));
    l.SetImageList(&ilsPjSetting);
    l.SetIcon(0, "NoFilerIcon");
    l.SetIcon(1, "FilerIcon");
    // The failed call leaves row 2 without an icon, which the check for a negative image index
    // relies on.
    EXPECT_THROW(l.SetIcon(2, "Unknown"), ui::KeyError);
    auto image = [&](int row) {
        LVITEMA item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageA(l.Hwnd(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    };
    // Images are numbered in the order they were added: FilerIcon is 0 and NoFilerIcon is 1.
    EXPECT_EQ(image(0), 1);
    EXPECT_EQ(image(1), 0);
    EXPECT_LT(image(2), 0);
    // Alpha moves from row 1 to row 0 with image 0, the red one, and beta goes down to row 1 with
    // the blue one.
    l.SortByColumn(0, true);  // the icon goes with its row
    EXPECT_EQ(image(0), 0);
    EXPECT_EQ(l.Key(0), "KeyA");

    fx.f.Show();
    UpdateWindow(l.Hwnd());
    HDC dc = GetDC(l.Hwnd());
    const POINT icon0 = RowCentre(l.Hwnd(), 0, LVIR_ICON), icon1 = RowCentre(l.Hwnd(), 1, LVIR_ICON);
    EXPECT_EQ(GetPixel(dc, icon0.x, icon0.y), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, icon1.x, icon1.y), RGB(0, 0, 255));
    ReleaseDC(l.Hwnd(), dc);
    // The image list is declared after the fixture and so is destroyed before it. Detaching it
    // keeps the list view from being left with a list that is gone.
    l.SetImageList(nullptr);
}

TEST(UiListView, UserChecksByClickOnTheBoxAndBySpace)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    HWND h = l.Hwnd();
    fx.f.Show();
    // The box is left of the label: walk right from the row's left edge.
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageA(h, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&bounds));
    // An x of -1 means not found yet; the walk stops at the first pixel that the control reports
    // as the state icon, or after 40 pixels.
    POINT box{-1, (bounds.top + bounds.bottom) / 2};
    for (int x = bounds.left; x < bounds.left + 40 && box.x < 0; ++x) {
        LVHITTESTINFO hit{};
        hit.pt = {x, box.y};
        SendMessageA(h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.flags & LVHT_ONITEMSTATEICON) box.x = x;
    }
    ASSERT_GE(box.x, 0) << "no check box on the row";
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
    EXPECT_TRUE(l.Checked(1));
    // State image 2 is the ticked box and 1 the empty one, so the control's own answer is compared
    // with the wrapper's.
    EXPECT_EQ(SendMessageA(h, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(fx.f.checkChanges, 1);
    EXPECT_TRUE(fx.f.lastChecked);

    // Space toggles the row that has the focus, so row 0 is made current first.
    l.SetCurrent(0);
    SendMessageA(h, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(h, WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(l.Checked(0));
    EXPECT_EQ(fx.f.checkChanges, 2);
    l.SetChecked(0, true);  // no change, no notification
    EXPECT_EQ(fx.f.checkChanges, 2);
    // Before the sort beta and Alpha are checked, at rows 0 and 1, and gamma is not. Descending
    // order puts gamma on top, so the checks belong at rows 1 and 2.
    l.SortByColumn(0, false);  // gamma, beta, Alpha: checks go with their rows
    EXPECT_FALSE(l.Checked(0));
    EXPECT_TRUE(l.Checked(1));
    EXPECT_TRUE(l.Checked(2));
}

TEST(UiListView, MouseHandlersRunAfterTheListsOwnClick)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    fx.f.Show();
    const POINT p = RowCentre(l.Hwnd(), 2);
    SendMessageA(l.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(l.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // Only the release of the right button is sent, so "up 2" has no "down 2" before it.
    SendMessageA(l.Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(fx.f.mouse, (std::vector<std::string>{"down 1 sel", "up 1", "up 2"}));
    EXPECT_EQ(l.NextSelected(-1), 2);
}

TEST(UiListView, LabelEditEndsInTheListsHandler)
{
    Fixture fx;
    auto& l = fx.f.lvwDevList;
    fx.f.Show();
    // Returning false keeps the old text; returning true stores whatever the string holds by then.
    l.OnAfterLabelEdit([](int, std::string& text) {
        if (text.size() > 5) return false;
        text += "!";  // the handler may change what the row takes
        return true;
    });
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"Zed", "Zed!"}, {"TooLongName", "Zed!"}};
    // The cases depend on their order: "Zed" is stored as "Zed!", and "TooLongName", with 11
    // characters, is refused and leaves that text in place.
    for (const Case& c : cases) {
        HWND edit = l.EditLabel(1);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(l.EditControl(), edit);
        SetWindowTextA(edit, c.typed);
        SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(l.Text(1), c.shown) << c.typed;
        EXPECT_EQ(RawItemText(l.Hwnd(), 1, 0), c.shown);
    }
    EXPECT_EQ(l.EditControl(), nullptr);
    fx.f.refuseEditOf = 1;  // the form refuses before the edit starts (a USB row)
    EXPECT_EQ(l.EditLabel(1), nullptr);
    EXPECT_EQ(l.EditControl(), nullptr);
    // Row 0 is not the refused one, so this edit opens although refuseEditOf is still set.
    HWND edit = l.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);  // abandoned: the row keeps its text
    EXPECT_EQ(l.Text(0), "beta");
    EXPECT_EQ(l.EditControl(), nullptr);
}

// With LVFI_PARTIAL the text need only be a prefix, so "GA" finds gamma whatever its case. With
// LVFI_STRING alone the whole text must match, so "beta" is found and "bet" is not.
TEST(UiListView, TypeAheadFindsRowsByTheirFirstColumn)
{
    Fixture fx;
    struct Case {
        const char* text;
        UINT flags;
        int row;
    } cases[] = {{"GA", LVFI_PARTIAL | LVFI_STRING, 2},
                 {"al", LVFI_PARTIAL | LVFI_STRING, 1},
                 {"beta", LVFI_STRING, 0},
                 {"bet", LVFI_STRING, -1},
                 {"zz", LVFI_PARTIAL | LVFI_STRING, -1}};
    for (const Case& c : cases) {
        LVFINDINFOA find{};
        find.flags = c.flags;
        find.psz = c.text;
        // A start index of -1 searches from the first row.
        EXPECT_EQ(SendMessageA(fx.f.lvwDevList.Hwnd(), LVM_FINDITEMA, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(&find)),
                  c.row)
            << c.text;
    }
}

}  // namespace
