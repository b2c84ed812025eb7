/*
 * Puts settings into groups and takes them out, and builds the projector manager's tree from the
 * group paths. Settings are passed as 1-based row numbers of SettingGroupTbl, and the fixed number
 * tables end at their first 0. Paste and drop test the whole selection for room before AddAll
 * changes a row, so a full setting leaves everything as it was. GroupMemberMark must run again
 * after a change for GroupMemberFind to answer from current data.
 */
#include "settings/GroupMembers.h"

#include <windows.h>

#include "core/MsgBox.h"
#include "core/ResString.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/Groups.h"

std::array<int32_t, 2257> GroupWorkTbl{};

namespace settings {

std::vector<std::string> SplitGroupPath(const std::string& path)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // The second byte of a double-byte character can have the value of a backslash, so the
        // pair is copied whole and never taken as a separator. An empty path gives one empty part.
        if (IsDBCSLeadByte(c) && i + 1 < path.size()) {
            parts.back() += path.substr(i, 2);
            ++i;
        } else if (c == '\\') {
            parts.emplace_back();
        } else {
            parts.back() += path[i];
        }
    }
    return parts;
}

namespace {

bool IsFixedNode(const std::string& key)
{
    return key == kGroupRoot || key == kAllProjectors;
}

bool GroupExists(const std::string& key)
{
    const std::string prefix = std::string(kGroupRoot) + "\\";
    if (key.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string path = key.substr(prefix.size());
    // The stored paths lack the root, so the key is compared without its prefix. An entry with
    // EditFlag 3 does not count as existing.
    for (std::size_t i = 0; i < GroupTbl.GroupPath.size(); ++i)
        if (GroupTbl.GroupPath[i] == path && GroupTbl.EditFlag[i] != 3) return true;
    return false;
}

bool ValidRow(int32_t number)
{
    // Both limits are needed: a number that passes can be used as index n - 1 in SettingGroupTbl.
    return number >= 1 && number <= kSettingRows &&
           static_cast<std::size_t>(number) <= SettingGroupTbl.size();
}

// Each setting has a free entry, also one that is in the target already: a
// setting with ten groups refuses the paste or drop whole.
bool AllHaveRoom(const std::vector<int32_t>& numbers)
{
    for (const int32_t n : numbers) {
        if (!ValidRow(n)) continue;
        const SettingGroup& g = SettingGroupTbl[static_cast<std::size_t>(n - 1)];
        // Looks for an empty entry; an index of kGroupKeys or more means there is none.
        if (GroupListFind(g, "", -1) >= kGroupKeys) return false;
    }
    return true;
}

void TooManyGroups()
{
    core::ShowMessageBox(GetResString(2805), GetResString(3), MB_ICONEXCLAMATION | MB_OK);
}

void AddAll(const std::vector<int32_t>& numbers, const std::string& targetKey)
{
    for (const int32_t n : numbers)
        if (ValidRow(n) && GroupSettingAdd(SettingGroupTbl, static_cast<int16_t>(n - 1), "", targetKey) != 0)
            return;
}

std::vector<int32_t> WorkNumbers(const std::array<int32_t, 2257>& tbl)
{
    std::vector<int32_t> numbers;
    for (const int32_t n : tbl) {
        if (n == 0) break;
        numbers.push_back(n);
    }
    return numbers;
}

}  // namespace

void GroupEntriesRemove(const std::vector<int32_t>& numbers, const std::string& groupKey)
{
    GroupWorkTbl.fill(0);
    std::size_t k = 0;
    for (const int32_t n : numbers)
        if (ValidRow(n) && k < GroupWorkTbl.size() - 1) GroupWorkTbl[k++] = n;
    for (const int32_t n : WorkNumbers(GroupWorkTbl))
        GroupSettingAdd(SettingGroupTbl, static_cast<int16_t>(n - 1), groupKey, "");
    GroupMemberMark(groupKey);
}

void GroupClipSet(const std::vector<int32_t>& numbers)
{
    GroupTbl.GroupClipTbl.fill(0);
    std::size_t k = 0;
    for (const int32_t n : numbers)
        if (ValidRow(n) && k < GroupTbl.GroupClipTbl.size() - 1) GroupTbl.GroupClipTbl[k++] = n;
}

bool GroupClipPaste(const std::string& targetKey, bool* added)
{
    if (added) *added = false;
    if (IsFixedNode(targetKey)) return false;
    // Works on a copy, so the clipboard stays filled and can be pasted again.
    GroupWorkTbl = GroupTbl.GroupClipTbl;
    const std::vector<int32_t> numbers = WorkNumbers(GroupWorkTbl);
    if (!AllHaveRoom(numbers)) {
        TooManyGroups();
        // A refusal for lack of room also returns true; only added tells the caller whether the
        // paste took place. False is kept for the fixed nodes.
        return true;
    }
    AddAll(numbers, targetKey);
    GroupMemberMark(targetKey);
    if (added) *added = true;
    return true;
}

bool GroupDropTargetOk(const std::string& sourceKey, const std::string& targetKey)
{
    return !targetKey.empty() && !IsFixedNode(targetKey) && targetKey != sourceKey && GroupExists(targetKey);
}

bool GroupDrop(const std::vector<int32_t>& numbers, const std::string& sourceKey,
               const std::string& targetKey, bool move)
{
    if (!GroupDropTargetOk(sourceKey, targetKey)) return false;
    if (!AllHaveRoom(numbers)) {
        TooManyGroups();
        return false;
    }
    AddAll(numbers, targetKey);
    // The new group is added before the old one is removed, so a move also needs a free entry.
    // From a fixed node there is no group entry to remove, and a move acts as a copy.
    if (move && !IsFixedNode(sourceKey)) GroupEntriesRemove(numbers, sourceKey);
    return true;
}

}  // namespace settings

void MakePjManegerTree(ui::TreeView& tree)
{
    try {
        tree.Clear();
        tree.Add("", ui::TreeView::Relation::Last, kAllProjectors, kAllProjectors, "AllProjectors");
        tree.Add("", ui::TreeView::Relation::Last, kGroupRoot, kGroupRoot, "RootGroup");
        for (int i = 0; i < 100; ++i) {
            const std::string& path = GroupTbl.SortPath[static_cast<std::size_t>(i)];
            if (path.empty()) continue;
            const std::vector<std::string> parts =
                settings::SplitGroupPath(std::string(kGroupRoot) + "\\" + path);
            std::string prefix = kGroupRoot;
            // prefix already holds the root, so the walk starts at part 1 and ends after five
            // levels. Missing parents are made on the way: "A\B" adds A, then B below it, and a
            // later "A\C" finds A and adds only C.
            for (std::size_t p = 1; p < parts.size() && p < 6; ++p) {
                const std::string key = prefix + "\\" + parts[p];
                if (!tree.Find(key) && tree.Find(prefix)) {
                    const ui::TreeView::Node node =
                        tree.Add(prefix, ui::TreeView::Relation::Child, key, parts[p], "Close", "Open");
                    // Showing the first group's top-level node brings it into view below the root.
                    if (i == 0 && p == 1) tree.EnsureVisible(node);
                }
                prefix = key;
            }
        }
    } catch (const std::exception&) {
        // The build ends quietly; the nodes made so far stay.
    }
}

void MakePjManegerTreeMain()
{
    MakePjManegerTree(frmPcViewer.tvwMngTree);
    // The window starts on "All Projectors", so the Group and clipboard
    // entries have a node to follow.
    if (const auto all = frmPcViewer.tvwMngTree.Find(kAllProjectors)) frmPcViewer.tvwMngTree.Select(all);
}

void GroupMemberMark(const std::string& groupKey)
{
    std::size_t k = 0;
    for (int i = 0; i < kSettingRows; ++i) {
        // Clearing and filling share one pass. At most one number is stored per row, so k never
        // passes i and no stored number is cleared later. Members in rows 2 and 5 give 2, 5, 0.
        GroupTbl.GroupMemberTbl[static_cast<std::size_t>(i)] = 0;
        if (static_cast<std::size_t>(i) >= SettingGroupTbl.size()) continue;
        for (const std::string& key : SettingGroupTbl[static_cast<std::size_t>(i)].GroupKey) {
            if (key == groupKey) {
                GroupTbl.GroupMemberTbl[k++] = i + 1;
                // One match is enough; going on could list the same row twice.
                break;
            }
        }
    }
}

VBool GroupMemberFind(int16_t& number)
{
    for (int i = 0; i < kSettingRows; ++i) {
        const int32_t v = GroupTbl.GroupMemberTbl[static_cast<std::size_t>(i)];
        // The first 0 ends the list, so looking for number 0 gives kFalse.
        if (v == 0) return kFalse;
        if (v == number) return kTrue;
    }
    return kFalse;
}
