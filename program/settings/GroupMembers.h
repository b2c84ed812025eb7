#pragma once
// Group membership of settings: the group tree built from the sorted group
// paths, the members of the shown group, and the moves of settings between
// groups (cut, copy, paste, delete and drop), over SettingGroupTbl.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "ui/TreeView.h"

// Setting numbers (row + 1), ending at the first 0.
extern std::array<int32_t, 2257> GroupWorkTbl;

void MakePjManegerTree(ui::TreeView& tree);
// The main window's tree; the place for mainwindow::Links().makePjManegerTree.
void MakePjManegerTreeMain();
void GroupMemberMark(const std::string& groupKey);
VBool GroupMemberFind(int16_t& number);

namespace settings {

// "Group\a\b" split at the separators; a trail byte 0x5C is no separator.
std::vector<std::string> SplitGroupPath(const std::string& path);

// Cut, Delete and the moving half of a drop: the settings leave exactly the
// group shown (groups below it keep them). Cut and Copy fill the clipboard.
void GroupEntriesRemove(const std::vector<int32_t>& numbers, const std::string& groupKey);
void GroupClipSet(const std::vector<int32_t>& numbers);
// Paste: adds the clipboard's settings to a group. Refused (false) for the two
// fixed nodes; a setting with ten groups (the target among them or not) shows
// message 2805 and none is added.
// added: whether the settings went in (the list then shows them).
bool GroupClipPaste(const std::string& targetKey, bool* added = nullptr);

// A group that exists, is not a fixed node and is not the group the settings
// come from: the only targets a drop may change anything for.
bool GroupDropTargetOk(const std::string& sourceKey, const std::string& targetKey);

// A drop of settings from the shown group on a tree node. Checked whole
// before anything changes: no target, a fixed node, the shown group itself or
// a group that does not exist do nothing; a setting with ten groups shows
// message 2805 and nothing changes. Then the settings are
// added to the target and, for a move, leave the source.
bool GroupDrop(const std::vector<int32_t>& numbers, const std::string& sourceKey,
               const std::string& targetKey, bool move);

}  // namespace settings
