// Projector rows dragged from the real list onto the real tree by mouse
// messages: copies, moves (with the question), and drops that change nothing.
#include <algorithm>

#include "GroupTreeFixture.h"
#include "mainwindow/DragIcons.h"

using namespace grouptree_test;

namespace {

// The pixels of a picture of the drag, drawn on white.
std::vector<COLORREF> Pixels(const ui::ImageList& list, const char* key)
{
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list.Handle(), &cx, &cy);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen and not dc, because a new memory DC holds a monochrome bitmap and
    // would give one without colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, cx, cy};
    // The transparent parts of a picture leave the bitmap as it is, so it must be white before the
    // drawing.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(list.Handle(), list.Index(key), dc, 0, 0, ILD_NORMAL);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) pixels.push_back(GetPixel(dc, x, y));
    // The bitmap must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

TEST(GroupTreeDragIcons, ThreeDistinctPicturesOnATransparentGround)
{
    DragIcons icons;
    const ui::ImageList& list = icons.List();
    ASSERT_EQ(list.Count(), 3);
    std::vector<std::vector<COLORREF>> seen;
    for (const char* key : {"NoDrop", "Move", "Copy"}) {
        const auto p = Pixels(list, key);
        EXPECT_EQ(p.front(), RGB(255, 255, 255)) << key << ": the corner shows the ground";
        // More than 40 pixels that are not white show that the picture is not blank.
        EXPECT_GT(std::count_if(p.begin(), p.end(), [](COLORREF c) { return c != RGB(255, 255, 255); }), 40)
            << key;
        // Compares with each picture seen so far, so every pair is checked once.
        for (const auto& other : seen) EXPECT_NE(p, other) << key;
        seen.push_back(p);
    }
    // Entry 0 is NoDrop because the loop above starts with it.
    EXPECT_NE(std::count(seen[0].begin(), seen[0].end(), RGB(200, 0, 0)), 0) << "NoDrop is red";
}

// Rows dragged from the list onto the tree by mouse messages: the list has
// the capture, so every point is in the list's client coordinates.
class GroupTreeDrag : public GroupTreeWindow {
 protected:
    // The message reads from r.left which part of the row is wanted and then overwrites the whole
    // rectangle, so left must be set first. The result is the middle of the label.
    POINT RowPoint(int row)
    {
        RECT r{};
        r.left = LVIR_LABEL;
        SendMessageA(List().Hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Gives the middle of a node's label, or for an empty key a point near the lower right corner
    // of the tree, converted from the tree's coordinates to the list's.
    POINT OverNode(const std::string& key)
    {
        POINT p{};
        if (key.empty()) {
            RECT c{};
            GetClientRect(Tree().Hwnd(), &c);
            p = {c.right - 5, c.bottom - 5};  // beside every node
        } else {
            const RECT r = NodeRect(Tree().Find(key));
            p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
        MapWindowPoints(Tree().Hwnd(), List().Hwnd(), &p, 1);
        return p;
    }
    // A press, one move and a release. The single move both starts the drag and brings it over the
    // target, so moveKeys are the keys seen at the start; Shift over the tree comes from SetShift
    // instead.
    void Drag(int row, const std::string& target, WPARAM moveKeys)
    {
        const POINT down = RowPoint(row);
        SendMessageA(List().Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        const POINT over = OverNode(target);
        SendMessageA(List().Hwnd(), WM_MOUSEMOVE, MK_LBUTTON | moveKeys, MAKELPARAM(over.x, over.y));
        // Over a node, the tree must mark that node as the target before the button is released.
        if (!target.empty() && Tree().Find(target)) {
            EXPECT_EQ(Tree().DropHighlight(), Tree().Find(target));
        }
        SendMessageA(List().Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
        // Lets messages posted by the drop run before the caller looks at the groups.
        ui::PumpPending();
    }
};

TEST_F(GroupTreeDrag, DropsCopyOrMoveOrDoNothing)
{
    // The question for a move of several rows, with the number of rows put in.
    std::string moveTwo = GetResString(2854);
    ReplaceParam(moveTwo, "2");
    // Rows count from 0 but the expected sets hold setting numbers from 1. Moving row 1 of Hall
    // therefore means setting 2: Lobby ends with {2} and Hall keeps {1}. Rows taken from All
    // Projectors are copied even with Shift, as is a drag started with Ctrl.
    struct Case {
        const char* what;
        std::string shown, target;
        std::initializer_list<int> rows;
        bool shift;        // held over the tree
        WPARAM startKeys;  // at the mouse move that starts a one-row drag
        std::set<int> inTarget, inShown;
        std::string question;  // empty: none asked
    } cases[] = {
        {"copy of two rows", HallKey(), kLobbyKey, {0, 1}, false, 0, {1, 2}, {1, 2}, ""},
        {"move with Shift", HallKey(), kLobbyKey, {0, 1}, true, 0, {1, 2}, {}, moveTwo},
        {"move of one row",
         HallKey(),
         kLobbyKey,
         {1},
         true,
         0,
         {2},
         {1},
         "PJ-2(Set11)\r\n" + GetResString(2851)},
        {"Ctrl at the start copies", HallKey(), kLobbyKey, {1}, true, MK_CONTROL, {2}, {1, 2}, ""},
        {"Shift out of All Projectors copies", kAllProjectors, kLobbyKey, {2}, true, 0, {3}, {1, 2, 3}, ""},
        {"on All Projectors", HallKey(), kAllProjectors, {0}, true, 0, {1, 2, 3}, {1, 2}, ""},
        {"on the group root", HallKey(), kGroupRoot, {0}, true, 0, {}, {1, 2}, ""},
        {"on the shown group", HallKey(), HallKey(), {0, 1}, true, 0, {1, 2}, {1, 2}, ""},
        {"beside the nodes", HallKey(), "", {0, 1}, true, 0, {}, {1, 2}, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from the same groups and an empty box list, so the cases do not depend
        // on their order.
        Groups();
        boxes.Boxes().clear();
        ClickNode(c.shown);
        SelectRows(c.rows);
        SetShift(c.shift);
        Drag(*c.rows.begin(), c.target, c.startKeys);
        SetShift(false);
        // A drop beside the nodes has no target group, so Lobby is looked at instead and must
        // still be empty.
        const std::string target = c.target.empty() ? kLobbyKey : c.target;
        EXPECT_EQ(Members(target), c.inTarget) << c.what;
        EXPECT_EQ(Members(c.shown), c.inShown) << c.what;
        if (c.question.empty()) {
            EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u) << c.what;
            EXPECT_EQ(boxes.Boxes()[0].text, c.question) << c.what;
        }
        // However the drop ended, the drag flags, the marked node and the mouse capture must all
        // be gone, or they would disturb the next drag.
        EXPECT_EQ(frmPcViewer.inDragStart, 0) << c.what;
        EXPECT_EQ(frmPcViewer.inDrag, 0) << c.what;
        EXPECT_EQ(Tree().DropHighlight(), nullptr) << c.what;
        EXPECT_NE(GetCapture(), List().Hwnd()) << c.what;
        // Only the move of both rows empties the shown group; the list must follow the change
        // without another click.
        if (!c.question.empty() && c.inShown.empty()) {
            EXPECT_TRUE(Rows().empty()) << "the list shows the group without the moved rows";
        }
    }
}

TEST_F(GroupTreeDrag, AMoveTheTargetCannotTakeChangesNeitherGroup)
{
    // Setting 2 already has ten groups: Lobby cannot take it, so the move
    // leaves both settings in Hall and puts neither into Lobby.
    for (int g = 0; GroupListFind(SettingGroupTbl[1], "", -1) < kGroupKeys; ++g)
        ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 1, "", "Group\\F" + std::to_string(g)), 0);
    ClickNode(HallKey());
    SelectRows({0, 1});
    SetShift(true);
    Drag(0, kLobbyKey, 0);
    SetShift(false);
    // Lobby had room for setting 1, but a move is done for all rows or for none.
    EXPECT_EQ(Members(HallKey()), (std::set<int>{1, 2}));
    EXPECT_TRUE(Members(kLobbyKey).empty());
    // The first box is the question about the move, the second the message that it cannot be done.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, GetResString(2805));
}

}  // namespace
