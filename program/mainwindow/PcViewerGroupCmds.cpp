// The Group menu, the tree's popup and the setting clipboard commands of the
// main window.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <utility>

#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "mainwindow/GroupListEdit.h"
#include "mainwindow/GroupMenus.h"
#include "mainwindow/PcViewerTree.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/GroupMembers.h"
#include "settings/GroupTree.h"
#include "settings/Groups.h"
#include "ui/Controls.h"

namespace mainwindow {

namespace {

ui::TreeView& Tree()
{
    return frmPcViewer.tvwMngTree;
}

// The list shows the group of the tree's selected node after a change of groups.
void ShowSelectedGroup()
{
    // With nothing selected the path stays empty and the list is still rebuilt, so it does not
    // keep showing the rows of a group that is gone.
    const auto node = Tree().Selected();
    const std::string path = node ? Tree().FullPath(node) : std::string();
    GroupMemberMark(path);
    GroupPjListMake(path, frmPcViewer.lvwPjManeger, GroupTbl, 9999);
    ManegerListSortMain(ManegerListSortCol, false);
    GroupMenuEnabledSet(true);
    GroupMenuObjSet();
}

// A group the table has no slot for would vanish at the next start: it goes
// from the tree at once.
void DropUnsavedNode(ui::TreeView::Node node)
{
    // TRUE cancels the label edit, so the control drops the typed text; ending it with FALSE, as
    // TreeEditFinish does, would try to take a name for a node that is about to go.
    SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
    // EntryCommand_Click refuses Paste while this flag is false, so it is set back by hand once
    // the edit has been cancelled.
    GroupTbl.LabelEditIdle = kTrue;
    // The parent is read before Remove, because the node's handle means nothing afterwards. A node
    // at the root has no parent, and the selection is then left to the tree.
    const auto parent = Tree().Parent(node);
    Tree().Remove(node);
    if (parent) Tree().Select(parent);
    core::ShowMessageBox(GetResString(2803), GetResString(3), MB_OK | MB_ICONEXCLAMATION);
}

// A group command first ends a running rename as a click elsewhere would:
// the typed name is taken (or refused) before the tree changes under it.
void TreeEditFinish()
{
    if (Tree().EditControl()) SendMessageA(Tree().Hwnd(), TVM_ENDEDITLABELNOW, FALSE, 0);
}

// The edit box of a label edit that runs in the tree or the list.
HWND RunningLabelEdit()
{
    // The tree is asked before the list; the result is null when neither is being edited, and
    // EntryCommand_Click takes that as leave to act on the settings.
    if (HWND edit = Tree().EditControl()) return edit;
    return frmPcViewer.lvwPjManeger.EditControl();
}

}  // namespace

// Serves both the Group menu and the tree's popup. The running edit is ended first, then
// GroupCreate works on the tree, and the node selected after it is taken as the new group. Only
// then is the group entered in GroupTbl, since its full path exists only once the node does.
void mnuGroupCreate_Click()
{
    ui::TreeView& tree = Tree();
    TreeEditFinish();
    tvwMngTree_LostFocus();
    if (!MenuView(tree) || !GroupCreate(tree)) return;
    const auto node = tree.Selected();
    if (!node) return;
    if (!GroupTableEdit(GroupTbl, "", tree.FullPath(node))) {
        // The table refused the group, so the node is removed to keep tree and table alike; the
        // list then shows whatever is selected now, usually the parent.
        DropUnsavedNode(node);
        ShowSelectedGroup();
        return;
    }
    ShowSelectedGroup();
}

void mnuGroupDelete_Click()
{
    ui::TreeView& tree = Tree();
    TreeEditFinish();
    tvwMngTree_LostFocus();
    const auto node = tree.Selected();
    if (!node) return;
    std::string question;
    // A group without children is asked about with its name on a line above the text; one with
    // children gets another text, into which ReplaceParam puts the name.
    if (tree.ChildCount(node) == 0) {
        question = tree.Text(node) + "\r\n" + GetResString(2852);
    } else {
        question = GetResString(2855);
        ReplaceParam(question, tree.Text(node));
    }
    const int answer = core::ShowMessageBox(question, GetResString(3),
                                            MB_OKCANCEL | MB_ICONQUESTION | MB_SETFOREGROUND | MB_DEFBUTTON1);
    if (answer != IDOK) {
        // Cancel leaves tree and table as they were. The menu state is set again because the
        // focus-lost handling has already run above.
        GroupMenuEnabledSet(true);
        return;
    }
    // The table is changed first, while the node can still give its full path. If MenuView or the
    // table says no, the node stays in the tree.
    if (!MenuView(tree) || !GroupTableEdit(GroupTbl, tree.FullPath(node), "")) return;
    const auto parent = tree.Parent(node);
    // GroupNodeRemove is given the tree's index plus one, so index 4 is passed as 5.
    GroupNodeRemove(tree, static_cast<int16_t>(tree.IndexOf(node) + 1));
    // The parent is selected only when the removal left no selection; one the tree has already
    // made is kept.
    if (!tree.Selected() && parent) tree.Select(parent);
    ShowSelectedGroup();
}

// The focus test also covers a rename in progress: the edit box then has the focus, not the tree,
// so the command does not start the edit again.
void mnuGroupRename_Click()
{
    ui::TreeView& tree = Tree();
    if (GetFocus() == tree.Hwnd() && MenuView(tree)) LabelEditStart(tree);
}

void EntryCommand_Click(EntryCommand command, bool fromPopup)
{
    // During a label edit the command is the edit box's: it never reaches the
    // settings, nor whatever other window has the focus.
    if (HWND edit = RunningLabelEdit()) {
        // Indexed by the number of the EntryCommand, as is kMode below; both must follow the order
        // of that enumeration.
        static const ui::EditCommand kEdit[] = {ui::EditCommand::Cut, ui::EditCommand::Copy,
                                                ui::EditCommand::Paste, ui::EditCommand::Delete};
        ui::SendEditCommand(edit, kEdit[static_cast<int>(command)]);
        return;
    }
    if (command == EntryCommand::Paste && !GroupTbl.LabelEditIdle) return;
    static const int32_t kMode[] = {0, 1, 2, 3};
    EntryGroupEdit(kMode[static_cast<int>(command)], TreeGroupKey(), frmPcViewer.lvwPjManeger);
    // Paste does not set the object state here, and Copy does so only from the popup; Ctrl+C goes
    // through mnuPjCopy, which is routed with fromPopup false.
    if (command == EntryCommand::Cut || command == EntryCommand::Delete ||
        (command == EntryCommand::Copy && fromPopup))
        GroupMenuObjSet();
}

std::vector<ui::Shortcut> PcViewerEditShortcuts(const frmPcViewerForm& f)
{
    return {{'X', 2, f.MenuId("mnuPjCut")},
            {'C', 2, f.MenuId("mnuPjCopy")},
            {'V', 2, f.MenuId("mnuPjPaste")},
            {VK_DELETE, 0, f.MenuId("mnuPjDelete")}};
}

void EditShortcutHintsSet(frmPcViewerForm& f)
{
    const std::pair<const char*, const char*> hints[] = {{"mnuGroupRename", "F2"}, {"mnuPjCut", "Ctrl+X"},
                                                         {"mnuPjCopy", "Ctrl+C"},  {"mnuPjPaste", "Ctrl+V"},
                                                         {"mnuPjDelete", "Del"},   {"mnuPcHelp", "F1"}};
    for (const auto& [key, hint] : hints) {
        if (!f.menuBar.Has(key)) continue;
        const std::string caption = f.menuBar.Caption(key);
        // A caption that already has a tab is left alone, so repeated calls do not add the hint
        // twice: "Copy" becomes "Copy", tab, "Ctrl+C", and stays so.
        if (caption.find('\t') == std::string::npos) f.menuBar.SetCaption(key, caption + "\t" + hint);
    }
}

// True tells the caller that the key has been used. F2 is left to others unless the form is
// loaded, the tree itself has the focus and Rename is enabled.
bool PcViewerTreeKeyDown(int vk)
{
    frmPcViewerForm& f = frmPcViewer;
    if (vk != VK_F2 || !f.IsLoaded() || GetFocus() != Tree().Hwnd() || !f.menuBar.Enabled("mnuGroupRename"))
        return false;
    mnuGroupRename_Click();
    return true;
}

void PcViewerGroupCmdRoutes(frmPcViewerForm& f)
{
    f.OnClick(f.MenuId("mnuGroupCreate"), mnuGroupCreate_Click);
    f.OnClick(f.MenuId("mnuGroupDelete"), mnuGroupDelete_Click);
    f.OnClick(f.MenuId("mnuGroupRename"), mnuGroupRename_Click);
    f.OnClick(f.MenuId("mnuPopGroupCreate"), mnuGroupCreate_Click);
    f.OnClick(f.MenuId("mnuPopGroupDelete"), mnuGroupDelete_Click);
    f.OnClick(f.MenuId("mnuPopGroupRename"), mnuGroupRename_Click);
    const struct {
        const char* key;
        EntryCommand command;
        bool popup;
    } entries[] = {
        {"mnuPjCut", EntryCommand::Cut, false},
        {"mnuPjCopy", EntryCommand::Copy, false},
        {"mnuPjPaste", EntryCommand::Paste, false},
        {"mnuPjDelete", EntryCommand::Delete, false},
        {"mnuPopManegerCut", EntryCommand::Cut, true},
        {"mnuPopManegerCopy", EntryCommand::Copy, true},
        {"mnuPopManegerPaste", EntryCommand::Paste, true},
        {"mnuPopManegerDelete", EntryCommand::Delete, true},
    };
    // Command and popup flag are captured by value, because the table is local and gone by the
    // time a click arrives.
    for (const auto& e : entries)
        f.OnClick(f.MenuId(e.key),
                  [command = e.command, popup = e.popup] { EntryCommand_Click(command, popup); });
}

}  // namespace mainwindow
