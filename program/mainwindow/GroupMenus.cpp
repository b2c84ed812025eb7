/*
 * Decides from the selected tree node which group and entry commands are enabled and passes that
 * to a menu. The node becomes an index from 1, GroupNameEnablesFor or EntryEnablesFor turns it
 * into a set of flags without touching a window, and the menu functions apply the flags by key.
 * The key arrays let the menu bar and the popup menus share the same rules. GroupMenuObjSet and
 * GroupMenuEnabledSet apply them to the main window once it is loaded.
 */
#include "mainwindow/GroupMenus.h"

#include "mainwindow/frmPcViewer.h"
#include "settings/Groups.h"
#include "ui/Menu.h"
#include "ui/TreeView.h"

namespace mainwindow {

int SelectedNodeIndex(const ui::TreeView& tree)
{
    const auto node = tree.Selected();
    // IndexOf counts from 0; adding 1 frees 0 to mean no selection.
    return node ? tree.IndexOf(node) + 1 : 0;
}

// The braces follow the field order create, rename, del, result. The group root allows Create
// alone, and a group below it allows Rename only when the caller does.
GroupNameEnables GroupNameEnablesFor(int nodeIndex, bool renameAllowed)
{
    switch (nodeIndex) {
        case 0:
        case 1:
            return {};
        case 2:
            return {true, false, false, true};
        default:
            return {true, renameAllowed, true, true};
    }
}

// The order is cut, copy, paste, del, result. "All Projectors" allows Copy alone, the group root
// nothing. For node 5 with rows selected and an empty clipboard, Cut, Copy and Delete are on and
// Paste is off.
EntryEnables EntryEnablesFor(int nodeIndex, bool listSelected, bool clipFilled)
{
    switch (nodeIndex) {
        case 0:
            return {};
        case 1:
            return {false, listSelected, false, false, true};
        case 2:
            return {};
        default:
            return {listSelected, listSelected, clipFilled, listSelected, true};
    }
}

namespace {

// Only a change reaches the menu: a change redraws the menu bar.
void EnabledSet(ui::Menu& m, const char* key, bool on)
{
    // A key the menu does not have is passed over.
    if (m.Has(key) && m.Enabled(key) != on) m.SetEnabled(key, on);
}

}  // namespace

}  // namespace mainwindow

VBool MenuView(const ui::TreeView& tree)
{
    return ToVBool(mainwindow::SelectedNodeIndex(tree) > 1);
}

VBool GroupNameMenuEnable(const ui::TreeView& tree, ui::Menu& menu, const GroupNameMenuKeys& keys,
                          VBool renameAllowed)
{
    const int index = mainwindow::SelectedNodeIndex(tree);
    if (index == 0) return kFalse;
    const auto e = mainwindow::GroupNameEnablesFor(index, renameAllowed != 0);
    mainwindow::EnabledSet(menu, keys[0], e.create);
    mainwindow::EnabledSet(menu, keys[1], e.rename);
    mainwindow::EnabledSet(menu, keys[2], e.del);
    return ToVBool(e.result);
}

VBool EntryGroupEditMenuEnable(const ui::TreeView& tree, VBool listSelected, ui::Menu& menu,
                               const EntryMenuKeys& keys, VBool clipFilled)
{
    const int index = mainwindow::SelectedNodeIndex(tree);
    if (index == 0) return kFalse;
    const auto e = mainwindow::EntryEnablesFor(index, listSelected != 0, clipFilled != 0);
    mainwindow::EnabledSet(menu, keys[0], e.cut);
    mainwindow::EnabledSet(menu, keys[1], e.copy);
    mainwindow::EnabledSet(menu, keys[2], e.paste);
    mainwindow::EnabledSet(menu, keys[3], e.del);
    return ToVBool(e.result);
}

void GroupMenuObjSet()
{
    if (!frmPcViewer.IsLoaded()) return;
    // The clipboard table is filled from the front and ends with 0, so a first element of 0 means
    // it is empty.
    EntryGroupEditMenuEnable(frmPcViewer.tvwMngTree, GroupTbl.PjListSelected, frmPcViewer.menuBar,
                             kPjEntryMenuKeys, ToVBool(GroupTbl.GroupClipTbl[0] != 0));
}

void GroupMenuEnabledSet(bool enable)
{
    if (!frmPcViewer.IsLoaded()) return;
    GroupNameMenuEnable(frmPcViewer.tvwMngTree, frmPcViewer.menuBar, kGroupMenuKeys, ToVBool(enable));
}
