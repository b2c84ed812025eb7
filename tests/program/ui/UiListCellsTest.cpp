// Colour and weight of single cells of the virtual list view: drawn on their
// own, given up to a row-wide style, carried through a sort.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "UiTestForm.h"
#include "ui/Layout.h"
#include "ui/ListView.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

class CellsForm : public UiTestForm {
 public:
    CellsForm() : UiTestForm("KestruneUiCellsForm") {}
    ui::ListView list;

 protected:
    void OnLoad() override
    {
        const ui::ControlSpec table[] = {{ui::Bind(list), 400, 0, 0, 9000, 6000}};
        ui::CreateControls(*this, table);
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        for (const char* key : {"A", "B", "C"}) list.AddColumn(key, key, 120);
        for (const char* row : {"K1", "K2"}) {
            const int i = list.AddRow(row, "WWWWWWWW");
            list.SetText(i, 1, "WWWWWWWW");
            list.SetText(i, 2, "WWWWWWWW");
        }
    }
};

int RedIn(const ui::ListView& l, int row, int col)
{
    RECT r{LVIR_LABEL, col, 0, 0};
    SendMessageA(l.Hwnd(), col == 0 ? LVM_GETITEMRECT : LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&r));
    UpdateWindow(l.Hwnd());
    HDC dc = GetDC(l.Hwnd());
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (GetPixel(dc, x, y) == kRed) ++n;
    ReleaseDC(l.Hwnd(), dc);
    return n;
}

TEST(UiListCells, ACellIsStyledAndDrawnOnItsOwn)
{
    CellsForm f;
    ASSERT_TRUE(f.Open());
    f.Show();
    ui::ListView& l = f.list;
    l.SetCellColor(0, 1, kRed);
    l.SetCellBold(0, 1, true);
    EXPECT_EQ(l.CellColor(0, 1), kRed);
    EXPECT_TRUE(l.CellBold(0, 1));
    EXPECT_EQ(l.CellColor(0, 2), CLR_DEFAULT);
    EXPECT_GT(RedIn(l, 0, 1), 0);
    EXPECT_EQ(RedIn(l, 0, 0), 0);
    EXPECT_EQ(RedIn(l, 0, 2), 0);
    EXPECT_EQ(RedIn(l, 1, 1), 0);

    // A row colour is every cell's: own colours give way, own weights stay.
    l.SetRowColor(0, RGB(128, 128, 128));
    EXPECT_EQ(l.CellColor(0, 1), RGB(128, 128, 128));
    EXPECT_TRUE(l.CellBold(0, 1));
    EXPECT_EQ(RedIn(l, 0, 1), 0);
    // A cell styled as its row holds nothing of its own: the row is drawn whole.
    l.SetCellBold(0, 1, false);
    EXPECT_TRUE(l.Row(0)->cells.empty());
    l.SetCellColor(1, 2, CLR_DEFAULT);
    EXPECT_TRUE(l.Row(1)->cells.empty());

    // Styles go with their rows through a sort.
    l.SetCellColor(1, 2, kRed);
    l.SetText(1, 0, "AAAA");
    l.SortByColumn(0, true);
    EXPECT_EQ(l.Key(0), "K2");
    EXPECT_EQ(l.CellColor(0, 2), kRed);
    EXPECT_GT(RedIn(l, 0, 2), 0);
    EXPECT_EQ(RedIn(l, 1, 2), 0);
}

}  // namespace
