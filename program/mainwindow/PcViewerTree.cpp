#include "mainwindow/PcViewerTree.h"

#include <windows.h>

#include <commctrl.h>

#include "core/Globals.h"
#include "mainwindow/DragIcons.h"
#include "mainwindow/DragShift.h"
#include "mainwindow/GroupListEdit.h"
#include "mainwindow/GroupMenus.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/WindowHooks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/GroupMembers.h"
#include "settings/GroupTree.h"
#include "settings/Groups.h"
#include "ui/Scope.h"

namespace mainwindow {

namespace {

constexpr UINT_PTR kReopenEditTimer = 0x4B45;

ui::TreeView& Tree()
{
    return frmPcViewer.tvwMngTree;
}

ui::ListView& List()
{
    return frmPcViewer.lvwPjManeger;
}

void EditEnded()
{
    GroupTbl.LabelEditIdle = kTrue;
    StopHook();
}

// The edit cannot open again inside the notification that ends it: the tree
// destroys its edit box after the notification returns.
void CALLBACK ReopenEdit(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    KillTimer(hwnd, id);
    ui::Guarded([] {
        if (!frmPcViewer.IsLoaded()) return;
        LabelEditStart(Tree());
        // The node may have gone or lost the selection meanwhile.
        if (!Tree().EditControl()) EditEnded();
    });
}

// The node whose label is being edited; none between edits. Wine ends an
// edit a second time, with the box's text, when it hides the box (also after
// a cancelled or refused edit): only the first end counts.
ui::TreeView::Node g_editNode = nullptr;

LRESULT BeforeLabelEdit(NMHDR* hdr)
{
    ui::TreeView& tree = Tree();
    const auto node = reinterpret_cast<NMTVDISPINFOA*>(hdr)->item.hItem;
    // The two fixed nodes keep their texts; an edit of any node but the
    // selected one (Wine's edit timer can outlive the node) is refused too.
    if (node != tree.Selected() || tree.IndexOf(node) < 2) return TRUE;
    g_editNode = node;
    GroupTbl.LabelEditIdle = kFalse;
    HWND hwnd = tree.Hwnd();
    StartHook(hwnd);
    return FALSE;
}

LRESULT AfterLabelEdit(NMHDR* hdr)
{
    ui::TreeView& tree = Tree();
    const auto* info = reinterpret_cast<NMTVDISPINFOA*>(hdr);
    const auto node = info->item.hItem;
    if (!node || node != g_editNode) return FALSE;
    g_editNode = nullptr;
    if (!info->item.pszText || node != tree.Selected()) {
        EditEnded();
        return FALSE;
    }
    const std::string newName = info->item.pszText;
    if (newName == tree.Text(node)) {
        EditEnded();
        return FALSE;
    }
    if (!GroupNameCheck(tree, newName, 2)) {
        // LabelEditStart clears the idle flag again; the hook stays in place.
        GroupTbl.LabelEditIdle = kFalse;
        SetTimer(tree.Hwnd(), kReopenEditTimer, USER_TIMER_MINIMUM, ReopenEdit);
        return FALSE;
    }
    const std::string oldPath = tree.FullPath(node);
    if (GroupNodeRename(tree, static_cast<int16_t>(tree.IndexOf(node) + 1), newName))
        GroupTableEdit(GroupTbl, oldPath, tree.FullPath(node));
    EditEnded();
    return FALSE;  // the rename has set the text and sorted the siblings
}

LRESULT SelChanged(NMHDR* hdr)
{
    // Only the user's choice is a click; the program's own selections refill
    // the list themselves.
    const auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
    if (nm->action == TVC_BYMOUSE || nm->action == TVC_BYKEYBOARD) tvwMngTree_NodeClick();
    return 0;
}

// A click on the node that is selected already moves no selection, yet it
// shows that node's projectors all the same. The tree tells of a click before
// it moves the selection: a click on another node is SelChanged's.
LRESULT LeftClick(NMHDR*)
{
    ui::TreeView& tree = Tree();
    const DWORD pos = GetMessagePos();
    POINT pt{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    ScreenToClient(tree.Hwnd(), &pt);
    const auto node = tree.HitTest(pt.x, pt.y);
    if (node && node == tree.Selected()) tvwMngTree_NodeClick();
    return 0;
}

LRESULT RightClick(NMHDR*)
{
    frmPcViewerForm& f = frmPcViewer;
    if (GroupNameMenuEnable(Tree(), f.mnuPopGroup, kPopGroupMenuKeys, kTrue)) {
        POINT p{};
        GetCursorPos(&p);
        f.mnuPopGroup.Popup("mnuPopGroup", f.Hwnd(), p.x, p.y);
    }
    return TRUE;  // no WM_CONTEXTMENU
}

// --- the drag of list rows ---

DragIcons& Icons()
{
    static DragIcons icons;
    return icons;
}
ui::DragImage g_drag;
bool g_overTree = false;

POINT ScreenOf(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

// The tree's client point under a screen point, when the point is on the tree.
bool TreePoint(POINT screen, POINT& client)
{
    HWND tree = Tree().Hwnd();
    RECT r{};
    if (!tree || !IsWindowVisible(tree) || !GetWindowRect(tree, &r) || !PtInRect(&r, screen)) return false;
    client = screen;
    ScreenToClient(tree, &client);
    return true;
}

void DragIconSet(const char* key)
{
    g_drag.SetImage(key);
}

void DragBegin(const ui::MouseArgs& e)
{
    frmPcViewer.inDrag = static_cast<int16_t>(e.button * 256 + e.shift);
    g_overTree = false;
    SetCapture(List().Hwnd());
    g_drag.Begin(Icons().List(), "NoDrop", ScreenOf(List().Hwnd(), e.x, e.y));
}

void DragEnd()
{
    g_drag.End();
    g_overTree = false;
    if (GetCapture() == List().Hwnd()) ReleaseCapture();
}

void ListMouseDown(const ui::MouseArgs& e)
{
    frmPcViewerForm& f = frmPcViewer;
    if (e.button != 1) return;
    ui::ListView& list = List();
    const int row = list.HitTest(e.x, e.y);
    if (row < 0) {
        PjListSelChange(-1);
        GroupTbl.PjListSelected = kFalse;
        f.PjListSelectCount = -1;
        return;
    }
    PjListSelChange(static_cast<int16_t>(row));
    if (!list.Selected(row)) {
        f.inDrag = 0;
        return;
    }
    f.inDragStart = kTrue;
    if (list.SelectedCount() < 2) {
        f.inDrag = 0;
    } else if (f.inDrag != 0) {
        f.inDrag = 0;  // a drag that never ended: none starts with this click
        f.inDragStart = kFalse;
    } else {
        DragBegin(e);
    }
}

void ListMouseMove(const ui::MouseArgs& e)
{
    frmPcViewerForm& f = frmPcViewer;
    if (g_drag.Active() && !(e.button & 1)) {
        // The button went up elsewhere (the capture was taken away): the
        // picture and the highlight go; the state stays for the next press.
        Tree().SetDropHighlight(nullptr);
        DragEnd();
        return;
    }
    if (e.button == 1 && f.inDragStart && f.inDrag == 0) DragBegin(e);
    if (!f.inDragStart || f.inDrag == 0 || !g_drag.Active()) return;
    const POINT screen = ScreenOf(List().Hwnd(), e.x, e.y);
    POINT client{};
    if (TreePoint(screen, client)) {
        tvwMngTree_DragOver(client.x, client.y, g_overTree ? 2 : 0);
        g_overTree = true;
    } else if (g_overTree) {
        tvwMngTree_DragOver(0, 0, 1);
        g_overTree = false;
    }
    g_drag.Move(screen);
}

void ListMouseUp(const ui::MouseArgs& e)
{
    // The right button is the popup's (NM_RCLICK, with the main-window commands).
    frmPcViewerForm& f = frmPcViewer;
    if (e.button != 1 || !f.inDragStart) return;
    POINT client{};
    if (f.inDrag != 0 && TreePoint(ScreenOf(List().Hwnd(), e.x, e.y), client)) {
        // The node under the release is the target, however fast the pointer came.
        tvwMngTree_DragOver(client.x, client.y, 2);
        tvwMngTree_DragDrop(client.x, client.y);
    }
    Tree().SetDropHighlight(nullptr);
    DragEnd();
    f.inDragStart = kFalse;
    f.inDrag = 0;
}

}  // namespace

void tvwMngTree_NodeClick()
{
    ui::TreeView& tree = Tree();
    const auto node = tree.Selected();
    if (!node) return;
    const std::string path = tree.FullPath(node);
    GroupMemberMark(path);
    GroupPjListMake(path, List(), GroupTbl, 9999);
    ManegerListSortMain(ManegerListSortCol, false);
    LinkCall(Links().toolbarStateSet);
    GroupMenuEnabledSet(true);
    GroupMenuObjSet();
}

void tvwMngTree_DragOver(int x, int y, int state)
{
    frmPcViewerForm& f = frmPcViewer;
    if (state == 1) {
        DragIconSet("NoDrop");
        return;
    }
    if (state != 0 && state != 2) return;
    ui::TreeView& tree = Tree();
    // The key state can lose a Shift still held (DragShift.h); its key
    // messages cannot. Nothing can be moved out of "All Projectors".
    const bool held = (GetKeyState(VK_SHIFT) & 0x8000) != 0 || ShiftKeyHeld();
    const bool shift = held && SelectedNodeIndex(tree) != 1;
    DragIconSet(shift ? "Move" : "Copy");
    f.inDrag = static_cast<int16_t>(shift ? (f.inDrag | 1) : (f.inDrag & ~1));
    const auto node = tree.HitTest(x, y);
    tree.SetDropHighlight(node);
    if (node && tree.IndexOf(node) < 2) DragIconSet("NoDrop");
}

void tvwMngTree_DragDrop(int, int)
{
    frmPcViewerForm& f = frmPcViewer;
    if (!f.inDragStart || f.inDrag == 0) return;
    ui::TreeView& tree = Tree();
    const auto target = tree.DropHighlight();
    // A drop beside the nodes, on a fixed node or on the shown group changes
    // nothing and asks nothing.
    if (target && tree.IndexOf(target) >= 2) {
        const std::string source = TreeGroupKey();
        const std::string path = tree.FullPath(target);
        if (settings::GroupDropTargetOk(source, path)) {
            const int32_t mode = (f.inDrag & 0xFF) == 1 ? 4 : 5;
            if (EntryGroupEdit(mode, source, List())) EntryGroupEdit(6, path, List());
        }
    }
    tree.SetDropHighlight(nullptr);
    DragEnd();
    f.inDragStart = kFalse;
    f.inDrag = 0;
}

void tvwMngTree_GotFocus()
{
    GroupMenuEnabledSet(true);
}

void tvwMngTree_LostFocus()
{
    if (!GroupTbl.LabelEditIdle) EditEnded();
    GroupMenuEnabledSet(false);
}

void PcViewerTreeRoutes(frmPcViewerForm& f)
{
    const int id = frmPcViewerForm::kTvwMngTree;
    f.OnNotifyCode(id, TVN_BEGINLABELEDITA, BeforeLabelEdit);
    f.OnNotifyCode(id, TVN_ENDLABELEDITA, AfterLabelEdit);
    f.OnNotifyCode(id, TVN_SELCHANGEDA, SelChanged);
    f.OnNotifyCode(id, NM_CLICK, LeftClick);
    f.OnNotifyCode(id, NM_RCLICK, RightClick);
    f.OnNotifyCode(id, NM_SETFOCUS, [](NMHDR*) -> LRESULT {
        tvwMngTree_GotFocus();
        return 0;
    });
    f.OnNotifyCode(id, NM_KILLFOCUS, [](NMHDR*) -> LRESULT {
        // The tree's own label edit box taking the focus is no loss of it.
        HWND focus = GetFocus();
        if (!focus || GetParent(focus) != Tree().Hwnd()) tvwMngTree_LostFocus();
        return 0;
    });
    f.lvwPjManeger.OnMouseDown(ListMouseDown);
    f.lvwPjManeger.OnMouseMove(ListMouseMove);
    f.lvwPjManeger.OnMouseUp(ListMouseUp);
    PcViewerGroupCmdRoutes(f);
    PcViewerLinks& l = Links();
    if (!l.groupMenuEnabledSet) l.groupMenuEnabledSet = [] { GroupMenuEnabledSet(true); };
}

}  // namespace mainwindow
