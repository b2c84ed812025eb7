// Keyed tree view: keys, paths, label edit and its edit commands, drop targets,
// and rows of a list dragged onto a group.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SolidIcon.h"
#include "UiTestForm.h"
#include "ui/Controls.h"
#include "ui/ListView.h"
#include "ui/TreeView.h"

namespace {

// Opens one tree under control id 500. Creation and notification handler share that id, so
// changing one without the other would leave label edits unanswered.
class TreeForm : public UiTestForm {
 public:
    TreeForm() : UiTestForm("KestruneUiTreeForm") {}
    ui::TreeView tvwMngTree;
    std::string editedText;
    bool acceptEdit = true;

 protected:
    void OnLoad() override
    {
        tvwMngTree.Create(*this, 500, 0, 0, 300, 400,
                          TVS_HASLINES | TVS_HASBUTTONS | TVS_EDITLABELS | TVS_SHOWSELALWAYS);
        // For TVN_ENDLABELEDIT the tree takes the handler's result as its answer: TRUE stores the
        // typed text in the node, FALSE keeps the old one. The text is recorded before the answer
        // is given, so a test also sees an edit that was refused.
        OnNotifyCode(500, TVN_ENDLABELEDITA, [this](NMHDR* h) {
            auto* info = reinterpret_cast<NMTVDISPINFOA*>(h);
            // The tree passes a null text when the edit was cancelled. Returning here leaves
            // editedText at its last value and avoids building a string from null.
            if (!info->item.pszText) return LRESULT{FALSE};
            editedText = info->item.pszText;
            return LRESULT{acceptEdit ? TRUE : FALSE};
        });
    }
};

// A local object of each test, not a gtest fixture class. The reference t points into f, so f has
// to be declared first and the struct must not outlive its scope.
struct TreeFixture {
    TreeForm f;
    ui::TreeView& t = f.tvwMngTree;
    TreeFixture()
    {
        // gtest's ASSERT macros do not compile in a constructor, so a form that fails to open is
        // recorded as a failure and the lines below still run.
        EXPECT_TRUE(f.Open());
        t.Add("", ui::TreeView::Relation::Last, "AllProjectors", "All Projectors");
        t.Add("", ui::TreeView::Relation::Last, "RootGroup", "Group");
        // The first argument names an existing node by key, so parents are added before their
        // children. An empty one, as in the two lines above, puts the node at the top level. The
        // result is five nodes: two roots, Hall under RootGroup, East and West under Hall.
        t.Add("RootGroup", ui::TreeView::Relation::Child, "Group\\Hall", "Hall");
        t.Add("Group\\Hall", ui::TreeView::Relation::Child, "Group\\Hall\\East", "East");
        t.Add("Group\\Hall", ui::TreeView::Relation::Child, "Group\\Hall\\West", "West");
    }
    // Prepares a label edit: the form has to be on screen, and Hall hidden under a collapsed
    // RootGroup could not be edited in view. The returned handle stays good when the label
    // changes, which the edit tests rely on.
    ui::TreeView::Node ShowAndSelectHall()
    {
        f.Show();
        auto hall = t.Find("Group\\Hall");
        t.Expand(t.Find("RootGroup"));
        t.Select(hall);
        return hall;
    }
};

TEST(UiTreeView, KeysPathsAndKeyErrors)
{
    TreeFixture fx;
    auto& t = fx.t;
    // The path is joined from the captions, not the keys. RootGroup has the caption Group, so
    // East's path happens to equal its key, while AllProjectors gives "All Projectors" with the
    // space.
    EXPECT_EQ(t.FullPath(t.Find("Group\\Hall\\East")), "Group\\Hall\\East");
    EXPECT_EQ(t.FullPath(t.Find("AllProjectors")), "All Projectors");
    EXPECT_EQ(t.Text(t.NodeAt(0)), "All Projectors");
    EXPECT_EQ(t.IndexOf(t.Find("RootGroup")), 1);
    EXPECT_EQ(t.ChildCount(t.Find("Group\\Hall")), 2);
    EXPECT_EQ(t.Parent(t.Find("Group\\Hall\\West")), t.Find("Group\\Hall"));

    // Each case breaks one rule. The first has a valid parent but a key already in use; the second
    // has a new key but a parent that does not exist. The kind of the error therefore tells which
    // check failed.
    struct Case {
        const char* relative;
        const char* key;
        ui::KeyError::Kind kind;
    } cases[] = {{"RootGroup", "Group\\Hall", ui::KeyError::Duplicate},
                 {"Group\\Nowhere", "Group\\Nowhere\\X", ui::KeyError::NotFound}};
    for (const Case& c : cases) {
        try {
            t.Add(c.relative, ui::TreeView::Relation::Child, c.key, "x");
            // Reached when Add did not throw. An exception of another type is not caught here and
            // fails the whole test.
            ADD_FAILURE() << c.key;
        } catch (const ui::KeyError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.key;
        }
    }
    // A rejected Add must leave no node behind, so the count is still the fixture's five.
    EXPECT_EQ(t.Count(), 5);
}

TEST(UiTreeView, RemovingANodeTakesItsChildrenAndTheirKeys)
{
    TreeFixture fx;
    auto& t = fx.t;
    // Tail stands behind the branch that is removed, so its index shows whether later nodes move
    // up.
    t.Add("", ui::TreeView::Relation::Last, "Tail", "Tail");
    t.Remove(t.Find("Group\\Hall"));
    // Six nodes less Hall, East and West leave three. Tail moves from index 5 to 2, and looking up
    // a removed key gives null instead of an exception.
    EXPECT_EQ(t.Count(), 3);
    EXPECT_EQ(t.Find("Group\\Hall\\East"), nullptr);
    EXPECT_EQ(t.IndexOf(t.Find("Tail")), 2);
    EXPECT_EQ(t.ChildCount(t.Find("RootGroup")), 0);
    // The keys are free again.
    t.Add("RootGroup", ui::TreeView::Relation::Child, "Group\\Hall", "Hall");
    EXPECT_EQ(t.FullPath(t.Find("Group\\Hall")), "Group\\Hall");
}

TEST(UiTreeView, RelationsPlaceSiblingsAndKeysCanChange)
{
    TreeFixture fx;
    auto& t = fx.t;
    // Starting from East, West: Previous of West gives East, Middle, West. First puts its node at
    // the head of East's siblings, and Next puts AfterEast directly behind East, which yields the
    // order expected below.
    t.Add("Group\\Hall\\West", ui::TreeView::Relation::Previous, "P", "Middle");
    t.Add("Group\\Hall\\East", ui::TreeView::Relation::First, "F", "First");
    t.Add("Group\\Hall\\East", ui::TreeView::Relation::Next, "N", "AfterEast");
    std::vector<std::string> order;
    for (auto n = t.FirstChild(t.Find("Group\\Hall")); n; n = t.NextSibling(n)) order.push_back(t.Text(n));
    EXPECT_EQ(order, (std::vector<std::string>{"First", "East", "AfterEast", "Middle", "West"}));
    // Both calls work from a sibling in the middle or at the far end, not from the parent.
    EXPECT_EQ(t.FirstSibling(t.Find("P")), t.Find("F"));
    EXPECT_EQ(t.LastSibling(t.Find("F")), t.Find("Group\\Hall\\West"));

    auto east = t.Find("Group\\Hall\\East");
    // The handle stays the same while its key changes: the new key finds the node and the old one
    // finds nothing. A key held by another node is refused with KeyError, as in Add.
    t.SetKey(east, "Group\\Hall\\Ost");
    EXPECT_EQ(t.Find("Group\\Hall\\Ost"), east);
    EXPECT_EQ(t.Find("Group\\Hall\\East"), nullptr);
    EXPECT_THROW(t.SetKey(east, "RootGroup"), ui::KeyError);
}

TEST(UiTreeView, LabelEditEndsInTheFormsHandler)
{
    TreeFixture fx;
    auto& t = fx.t;
    auto hall = fx.ShowAndSelectHall();
    EXPECT_EQ(t.Selected(), hall);
    // Refusal comes first, while the caption is still Hall. In the other order the refused pass
    // would start from Lobby and the expected text would be wrong.
    for (bool accept : {false, true}) {
        fx.f.acceptEdit = accept;
        HWND edit = t.EditLabel(hall);
        ASSERT_NE(edit, nullptr);
        SetWindowTextA(edit, "Lobby");
        // FALSE means the edit is saved, not cancelled. SendMessage returns after the form's
        // handler has answered, so the result can be checked at once.
        SendMessageA(t.Hwnd(), TVM_ENDEDITLABELNOW, FALSE, 0);
        EXPECT_EQ(fx.f.editedText, "Lobby");
        EXPECT_EQ(t.Text(hall), accept ? "Lobby" : "Hall");
    }
    // The edit changes the caption and leaves the keys alone: East is still found under its old
    // key, while its path now reads Lobby.
    EXPECT_EQ(t.FullPath(t.Find("Group\\Hall\\East")), "Group\\Lobby\\East");
}

TEST(UiTreeView, CutCopyPasteAndDeleteActOnTheLabelsEditBox)
{
    TreeFixture fx;
    auto& t = fx.t;
    auto hall = fx.ShowAndSelectHall();
    // Without a running edit there is no edit box to receive the command, and SendEditCommand
    // reports that with false.
    EXPECT_FALSE(ui::SendEditCommand(t.EditControl(), ui::EditCommand::Paste)) << "no edit runs";
    HWND edit = t.EditLabel(hall);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(t.EditControl(), edit);
    // The clipboard commands are counted at the box and stop there: Wine's
    // clipboard goes through the X server and can hang a test run with many
    // processes. Delete needs no clipboard and goes through.
    std::vector<UINT> reached;
    ui::Subclass spy;
    // The handler returns true to stop a message at the spy and false to pass it on to the box. It
    // writes to reached by reference, so that vector is declared before the spy.
    spy.Install(edit, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_CUT && msg != WM_COPY && msg != WM_PASTE) return false;
        reached.push_back(msg);
        result = 0;
        return true;
    });
    SetWindowTextA(edit, "Hello");
    for (ui::EditCommand c : {ui::EditCommand::Cut, ui::EditCommand::Copy, ui::EditCommand::Paste})
        EXPECT_TRUE(ui::SendEditCommand(t.EditControl(), c));
    EXPECT_EQ(reached, (std::vector<UINT>{WM_CUT, WM_COPY, WM_PASTE}));
    // The selection from 0 to 2 covers "He", so Delete turns "Hello" into "llo".
    SendMessageA(edit, EM_SETSEL, 0, 2);
    EXPECT_TRUE(ui::SendEditCommand(t.EditControl(), ui::EditCommand::Delete));
    EXPECT_EQ(ui::WindowText(edit), "llo");
    EXPECT_EQ(t.Text(hall), "Hall") << "the node is untouched while the edit runs";
    // Saving goes through the form's handler, which accepts by default. The box is gone
    // afterwards, so EditControl returns null again.
    SendMessageA(t.Hwnd(), TVM_ENDEDITLABELNOW, FALSE, 0);
    EXPECT_EQ(t.Text(hall), "llo");
    EXPECT_EQ(t.EditControl(), nullptr);
}

TEST(UiTreeView, HitTestAndDropHighlight)
{
    TreeFixture fx;
    auto& t = fx.t;
    fx.f.Show();
    // TVM_GETITEMRECT fails for a node inside a collapsed parent, so RootGroup is expanded before
    // Hall's rectangle is asked for.
    t.Expand(t.Find("RootGroup"));
    auto hall = t.Find("Group\\Hall");
    RECT r{};
    std::memcpy(&r, &hall, sizeof hall);  // TVM_GETITEMRECT takes the node in the rectangle
    // TRUE asks for the rectangle of the caption alone, so its centre is certain to lie on the
    // node's text.
    ASSERT_TRUE(SendMessageA(t.Hwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(t.HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2), hall);
    EXPECT_EQ(t.HitTest(290, 390), nullptr) << "below the nodes";

    t.SetDropHighlight(hall);
    EXPECT_EQ(t.DropHighlight(), hall);
    // The message may return other state bits as well, hence the mask on the result. Asking the
    // control itself shows that the highlight is really set there, not just remembered by the
    // wrapper.
    EXPECT_TRUE(SendMessageA(t.Hwnd(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hall), TVIS_DROPHILITED) &
                TVIS_DROPHILITED);
    t.SetDropHighlight(nullptr);
    EXPECT_EQ(t.DropHighlight(), nullptr);
    EXPECT_FALSE(SendMessageA(t.Hwnd(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hall), TVIS_DROPHILITED) &
                 TVIS_DROPHILITED);
}

TEST(UiTreeView, DragImageShowsThePictureOfItsKey)
{
    ui::ImageList ilsMngTree;
    ASSERT_TRUE(ilsMngTree.Create(16, 16));
    ilsMngTree.Add("NoDrop", MakeSolidIcon(RGB(255, 0, 0)));
    ilsMngTree.Add("Move", MakeSolidIcon(RGB(0, 255, 0)));
    ilsMngTree.Add("Copy", MakeSolidIcon(RGB(0, 0, 255)));
    ui::DragImage drag;
    // An unknown key starts no drag: Begin returns false and the system holds no drag image.
    EXPECT_FALSE(drag.Begin(ilsMngTree, "Nothing", {100, 100}));
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    ASSERT_TRUE(drag.Begin(ilsMngTree, "NoDrop", {100, 100}));
    // Reads the colour from the image the system is dragging, so the checks do not depend on what
    // the wrapper believes. CLR_INVALID stands for no image and differs from the three icon
    // colours.
    auto shown = [] {
        HIMAGELIST list = ImageList_GetDragImage(nullptr, nullptr);
        return list ? ImageCentre(list, 0) : CLR_INVALID;
    };
    EXPECT_EQ(shown(), RGB(255, 0, 0));
    drag.Move({120, 130});
    EXPECT_TRUE(drag.SetImage("Copy"));
    EXPECT_EQ(shown(), RGB(0, 0, 255));
    // An unknown key changes nothing during a drag: the picture stays blue, the one set by "Copy".
    EXPECT_FALSE(drag.SetImage("Unknown"));
    EXPECT_EQ(shown(), RGB(0, 0, 255));
    EXPECT_TRUE(drag.SetImage("Move"));
    EXPECT_EQ(shown(), RGB(0, 255, 0));
    drag.End();
    EXPECT_FALSE(drag.Active());
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
}

// Rows of the projector list dragged onto a group of the tree, as the main
// window does it: the list's mouse handlers drive the drag image and the drop
// highlight, the release drops on the highlighted node.
class DragForm : public UiTestForm {
 public:
    DragForm() : UiTestForm("KestruneUiDragForm") {}
    ui::ListView lvwPjManeger;
    ui::TreeView tvwMngTree;
    ui::ImageList ilsMngTree;
    ui::DragImage drag;
    std::string droppedOn;
    // Filled during the move, because the drag image no longer exists once the button is released
    // and the test can look.
    COLORREF imageWhileOver = CLR_INVALID;

 protected:
    void OnLoad() override
    {
        // The list covers x 0 to 300 and the tree starts at 320, so a pointer over the tree is
        // outside the list.
        lvwPjManeger.Create(*this, 600, 0, 0, 300, 400);
        lvwPjManeger.AddColumn("KeyPjName", "Projector Name", 150);
        tvwMngTree.Create(*this, 601, 320, 0, 300, 400);
        ilsMngTree.Create(16, 16);
        ilsMngTree.Add("NoDrop", MakeSolidIcon(RGB(255, 0, 0)));
        ilsMngTree.Add("Copy", MakeSolidIcon(RGB(0, 0, 255)));
        lvwPjManeger.OnMouseDown([this](const ui::MouseArgs& m) {
            const int row = lvwPjManeger.HitTest(m.x, m.y);
            // A drag starts with the left button on a row that is already selected. HitTest gives
            // a negative row for empty space, which must be ruled out before Selected is asked.
            if (m.button != 1 || row < 0 || !lvwPjManeger.Selected(row)) return;
            // With the capture the list keeps receiving moves and the release while the pointer is
            // over the tree. Without it the handlers below would not see them.
            SetCapture(lvwPjManeger.Hwnd());
            drag.Begin(ilsMngTree, "NoDrop", ToScreen(m));
        });
        lvwPjManeger.OnMouseMove([this](const ui::MouseArgs& m) {
            if (!drag.Active()) return;
            // The point goes from list coordinates to the screen and then into the tree's own
            // client area, as HitTest expects. Off the nodes the result is null, which clears the
            // highlight and shows the NoDrop picture.
            POINT p = ToScreen(m);
            ScreenToClient(tvwMngTree.Hwnd(), &p);
            auto node = tvwMngTree.HitTest(p.x, p.y);
            tvwMngTree.SetDropHighlight(node);
            drag.SetImage(node ? "Copy" : "NoDrop");
            drag.Move(ToScreen(m));
            HIMAGELIST shown = ImageList_GetDragImage(nullptr, nullptr);
            imageWhileOver = shown ? ImageCentre(shown, 0) : CLR_INVALID;
        });
        lvwPjManeger.OnMouseUp([this](const ui::MouseArgs&) {
            if (!drag.Active()) return;
            // The highlight carries the target from the last move to the release, so its key is
            // read before the highlight is cleared.
            droppedOn = tvwMngTree.Key(tvwMngTree.DropHighlight());
            tvwMngTree.SetDropHighlight(nullptr);
            drag.End();
            ReleaseCapture();
        });
    }

 private:
    // Mouse arguments are relative to the list's client area; the drag image is placed in screen
    // coordinates.
    POINT ToScreen(const ui::MouseArgs& m) const
    {
        POINT p{m.x, m.y};
        ClientToScreen(lvwPjManeger.Hwnd(), &p);
        return p;
    }
};

TEST(UiListTreeDrag, SelectedRowsDropOnTheGroupUnderThePointer)
{
    DragForm f;
    ASSERT_TRUE(f.Open());
    f.Show();
    auto& l = f.lvwPjManeger;
    auto& t = f.tvwMngTree;
    for (const char* name : {"PJ-1", "PJ-2"}) l.AddRow(name, name);
    t.Add("", ui::TreeView::Relation::Last, "RootGroup", "Group");
    auto hall = t.Add("RootGroup", ui::TreeView::Relation::Child, "Group\\Hall", "Hall");
    t.Expand(t.Find("RootGroup"));
    // Row 1 is PJ-2. It has to be selected beforehand, or the mouse-down handler starts no drag.
    l.SelectOnly(1);

    RECT label{};
    // LVM_GETITEMRECT reads the wanted part from the left field and then overwrites the whole
    // rectangle.
    label.left = LVIR_LABEL;
    SendMessageA(l.Hwnd(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label));
    const POINT row{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    RECT r{};
    std::memcpy(&r, &hall, sizeof hall);
    ASSERT_TRUE(SendMessageA(t.Hwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    POINT over{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MapWindowPoints(t.Hwnd(), l.Hwnd(), &over, 1);  // list coordinates: the list has the capture

    // The messages are sent, not posted, so each handler has finished before the next check.
    // Press, move and release must keep this order: the move sets the highlight that the release
    // drops on.
    SendMessageA(l.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    EXPECT_EQ(GetCapture(), l.Hwnd());
    SendMessageA(l.Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
    EXPECT_EQ(t.DropHighlight(), hall);
    EXPECT_EQ(f.imageWhileOver, RGB(0, 0, 255));
    SendMessageA(l.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
    // The drop reports the node's key, and the release also has to clear the highlight, end the
    // drag image and give up the capture.
    EXPECT_EQ(f.droppedOn, "Group\\Hall");
    EXPECT_EQ(t.DropHighlight(), nullptr);
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_NE(GetCapture(), l.Hwnd());
}

}  // namespace
