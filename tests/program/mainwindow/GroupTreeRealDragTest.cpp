// Projector rows dragged onto the group tree with the real mouse while Shift is
// held with the real keyboard: held from before the press or pressed during
// the drag, it moves (after the question); without Shift, or let go before the
// drop, the drag copies.
#include <vector>

#include "GroupTreeFixture.h"
#include "RealInput.h"

using namespace grouptree_test;

namespace {

class GroupTreeRealDrag : public GroupTreeWindow {
 protected:
    void SetUp() override
    {
        GroupTreeWindow::SetUp();
        ASSERT_TRUE(testui::BringToFront(frmPcViewer.Hwnd()));
        ui::PumpFor(100);
    }
    void TearDown() override
    {
        Key(VK_SHIFT, true);
        Send(testui::MouseAt(testui::ScreenPoint(List().Hwnd(), {1, 1}), MOUSEEVENTF_LEFTUP));
        GroupTreeWindow::TearDown();
    }
    // One event at a time, each taken in before the next: Wine picks the
    // window of a mouse event when it is queued, and the list takes the
    // capture only once its drag has begun.
    static void Send(INPUT in)
    {
        SendInput(1, &in, sizeof in);
        ui::PumpFor(40);
    }
    static void Key(WORD vk, bool up)
    {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        Send(in);
    }
    static POINT RowScreen(int row)
    {
        RECT r{};
        r.left = LVIR_LABEL;
        SendMessageA(List().Hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        return testui::ScreenPoint(List().Hwnd(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    static POINT NodeScreen(const std::string& key)
    {
        const RECT r = NodeRect(Tree().Find(key));
        return testui::ScreenPoint(Tree().Hwnd(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // Press on the row, eight moves to the node, release there. Shift goes
    // down before the press (shiftAt 0), before move shiftAt (1 to 8), or never
    // (-1), and up before move shiftUpAt or else after the release.
    static void Drag(int row, const std::string& target, int shiftAt, int shiftUpAt)
    {
        const POINT a = RowScreen(row), b = NodeScreen(target);
        if (shiftAt == 0) Key(VK_SHIFT, false);
        Send(testui::MouseAt(a, 0));
        Send(testui::MouseAt(a, MOUSEEVENTF_LEFTDOWN));
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
            if (i == shiftAt) Key(VK_SHIFT, false);
            if (i == shiftUpAt) Key(VK_SHIFT, true);
            Send(testui::MouseAt({a.x + (b.x - a.x) * i / kSteps, a.y + (b.y - a.y) * i / kSteps}, 0));
        }
        Send(testui::MouseAt(b, MOUSEEVENTF_LEFTUP));
        if (shiftAt >= 0 && shiftUpAt < 0) Key(VK_SHIFT, true);
        ui::PumpFor(100);
    }
};

TEST_F(GroupTreeRealDrag, ShiftHeldByTheKeyboardMovesAndAPlainDragCopies)
{
    const std::string moveOne = "PJ-2(Set11)\r\n" + GetResString(2851);
    std::string moveTwo = GetResString(2854);
    ReplaceParam(moveTwo, "2");
    struct Case {
        const char* what;
        std::vector<int> rows;
        int shiftAt, shiftUpAt;
        std::set<int> inLobby, inHall;
        std::string question;  // empty: none asked
    } cases[] = {
        {"one row, Shift before the press", {1}, 0, -1, {2}, {1}, moveOne},
        {"one row, Shift during the drag", {1}, 4, -1, {2}, {1}, moveOne},
        {"two rows, Shift before the press", {0, 1}, 0, -1, {1, 2}, {}, moveTwo},
        {"two rows, Shift during the drag", {0, 1}, 3, -1, {1, 2}, {}, moveTwo},
        {"one row, no Shift", {1}, -1, -1, {2}, {1, 2}, ""},
        {"two rows, no Shift", {0, 1}, -1, -1, {1, 2}, {1, 2}, ""},
        {"two rows, Shift let go during the drag", {0, 1}, 0, 6, {1, 2}, {1, 2}, ""},
    };
    for (const Case& c : cases) {
        Groups();
        boxes.Boxes().clear();
        ClickNode(HallKey());
        // The rows picked with the keyboard: Home, Down to the first one, and
        // Shift+Down for the second. (A click on a row can open its label
        // edit: Wine's list keeps the row a drag began on as the row to edit.)
        SetFocus(List().Hwnd());
        Key(VK_HOME, false);
        Key(VK_HOME, true);
        for (int r = 0; r < c.rows.front(); ++r) {
            Key(VK_DOWN, false);
            Key(VK_DOWN, true);
        }
        if (c.rows.size() == 2) {
            Key(VK_SHIFT, false);
            Key(VK_DOWN, false);
            Key(VK_DOWN, true);
            Key(VK_SHIFT, true);
        }
        ASSERT_EQ(List().SelectedCount(), static_cast<int>(c.rows.size())) << c.what;
        for (int r : c.rows) ASSERT_TRUE(List().Selected(r)) << c.what;

        // With Shift the press extends the selection from the first row: it
        // goes on the last.
        Drag(c.rows.back(), kLobbyKey, c.shiftAt, c.shiftUpAt);
        EXPECT_EQ(Members(kLobbyKey), c.inLobby) << c.what;
        EXPECT_EQ(Members(HallKey()), c.inHall) << c.what;
        EXPECT_EQ(Rows().size(), c.inHall.size()) << c.what << ": the list shows Hall as it is now";
        if (c.question.empty()) {
            EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
        } else {
            EXPECT_EQ(boxes.Boxes().size(), 1u) << c.what;
            if (!boxes.Boxes().empty()) {
                EXPECT_EQ(boxes.Boxes()[0].text, c.question) << c.what;
            }
        }
        EXPECT_EQ(frmPcViewer.inDragStart, 0) << c.what;
        EXPECT_EQ(frmPcViewer.inDrag, 0) << c.what;
        EXPECT_EQ(Tree().DropHighlight(), nullptr) << c.what;
        EXPECT_NE(GetCapture(), List().Hwnd()) << c.what;
    }
}

}  // namespace
