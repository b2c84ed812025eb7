#pragma once
// The group tree of the main window: node click, label edit (the rename),
// focus and the group popup; the drag of projector rows from the list onto a
// group; the Group menu and the settings clipboard commands.
#include <vector>

#include "ui/Form.h"

class frmPcViewerForm;

namespace mainwindow {

// Routes the tree's events, the list's mouse events (drag source) and the
// Group / clipboard menu items; fills the link place groupMenuEnabledSet.
void PcViewerTreeRoutes(frmPcViewerForm& f);
// The Group menu, the tree popup and the setting clipboard items.
void PcViewerGroupCmdRoutes(frmPcViewerForm& f);
// Ctrl+X, Ctrl+C, Ctrl+V and Del as the Projector menu's Cut, Copy, Paste and
// Delete. A running label edit keeps these keys for its box.
std::vector<ui::Shortcut> PcViewerEditShortcuts(const frmPcViewerForm& f);
// The keys beside the captions of the items they are shortcuts of; after
// the text routine has set the captions.
void EditShortcutHintsSet(frmPcViewerForm& f);
// F2 is Group > Rename while that item is enabled and the tree has the focus;
// true when the key was taken.
bool PcViewerTreeKeyDown(int vk);

// The tree's handlers (client pixels of the tree; state 0 enter, 1 leave, 2 over).
void tvwMngTree_NodeClick();
void tvwMngTree_DragOver(int x, int y, int state);
void tvwMngTree_DragDrop(int x, int y);
void tvwMngTree_GotFocus();
void tvwMngTree_LostFocus();

// Group menu and setting clipboard commands.
void mnuGroupCreate_Click();
void mnuGroupDelete_Click();
void mnuGroupRename_Click();
enum class EntryCommand { Cut, Copy, Paste, Delete };
// fromPopup: the list's popup menu (its Copy sets the entries afterwards too).
void EntryCommand_Click(EntryCommand command, bool fromPopup);

}  // namespace mainwindow
