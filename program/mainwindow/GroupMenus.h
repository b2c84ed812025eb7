#pragma once
// Which Group and Cut/Copy/Paste/Delete entries the group tree's selected node
// allows. Node indexes count from 1: node 1 is "All Projectors", node 2 the
// group root "Group".
#include <array>
#include <cstdint>

#include "core/Globals.h"

namespace ui {
class Menu;
class TreeView;
}  // namespace ui

namespace mainwindow {

// The selected node's index from 1; 0 when none is selected.
int SelectedNodeIndex(const ui::TreeView& tree);

struct GroupNameEnables {
    bool create = false;
    bool rename = false;
    bool del = false;
    bool result = false;
    bool operator==(const GroupNameEnables&) const = default;
};
GroupNameEnables GroupNameEnablesFor(int nodeIndex, bool renameAllowed);

struct EntryEnables {
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool del = false;
    bool result = false;
    bool operator==(const EntryEnables&) const = default;
};
EntryEnables EntryEnablesFor(int nodeIndex, bool listSelected, bool clipFilled);

}  // namespace mainwindow

using GroupNameMenuKeys = std::array<const char*, 3>;  // Create, Rename, Delete
using EntryMenuKeys = std::array<const char*, 4>;      // Cut, Copy, Paste, Delete

// False when the selected node is "All Projectors" or none is selected.
VBool MenuView(const ui::TreeView& tree);
// Without a selected node the entries stay as they are and the result is False.
VBool GroupNameMenuEnable(const ui::TreeView& tree, ui::Menu& menu, const GroupNameMenuKeys& keys,
                          VBool renameAllowed);
VBool EntryGroupEditMenuEnable(const ui::TreeView& tree, VBool listSelected, ui::Menu& menu,
                               const EntryMenuKeys& keys, VBool clipFilled);
// The Projector menu's Cut, Copy, Paste and Delete from the main window's tree,
// PjListSelected and the settings clipboard.
void GroupMenuObjSet();
// The Group menu's Create, Rename and Delete; Rename only with enable.
void GroupMenuEnabledSet(bool enable);

inline constexpr GroupNameMenuKeys kGroupMenuKeys = {"mnuGroupCreate", "mnuGroupRename", "mnuGroupDelete"};
inline constexpr GroupNameMenuKeys kPopGroupMenuKeys = {"mnuPopGroupCreate", "mnuPopGroupRename",
                                                        "mnuPopGroupDelete"};
inline constexpr EntryMenuKeys kPjEntryMenuKeys = {"mnuPjCut", "mnuPjCopy", "mnuPjPaste", "mnuPjDelete"};
inline constexpr EntryMenuKeys kPopEntryMenuKeys = {"mnuPopManegerCut", "mnuPopManegerCopy",
                                                    "mnuPopManegerPaste", "mnuPopManegerDelete"};
