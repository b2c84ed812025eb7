#pragma once
// The group rules that act on the main window's group tree: creating a group
// node with a default name, checking a new name, renaming a node.
#include <cstdint>
#include <string>

#include "core/Globals.h"
#include "ui/TreeView.h"

VBool GroupCreate(ui::TreeView& tree);
// mode 1: a new child of the selected node (no message for a duplicate);
// any other mode: a new name for the selected node itself.
VBool GroupNameCheck(ui::TreeView& tree, const std::string& name, int32_t mode);
// index counts from 1, as node 1 is "All Projectors".
VBool GroupNodeRename(ui::TreeView& tree, int16_t index, const std::string& newName);
void LabelEditStart(ui::TreeView& tree);
// Removes node index (from 1) with the nodes below it; False when it failed.
VBool GroupNodeRemove(ui::TreeView& tree, int16_t index);
