/*
 * Applies the rules for creating, naming, renaming and removing nodes of a group tree. Node keys
 * are full paths joined by backslashes, so a rename must also reach the keys of the nodes below.
 * The tree holds this state; the stored group paths and memberships are not changed here.
 * GroupCreate tests its default names through GroupNameCheck in mode 1 and ends in LabelEditStart,
 * which clears GroupTbl.LabelEditIdle.
 */
#include "settings/GroupTree.h"

#include <windows.h>

#include "core/ByteText.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "settings/Groups.h"

namespace {

void GroupMessage(int32_t id, const std::string& param = {})
{
    std::string text = GetResString(id);
    if (!param.empty()) ReplaceParam(text, param);
    core::ShowMessageBox(text, GetResString(3), MB_OK | MB_ICONEXCLAMATION);
}

// A standard exception ends just the step passed in; what the step set before the throw stays set.
template <class Fn>
void Skipping(Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception&) {
    }
}

}  // namespace

VBool GroupNameCheck(ui::TreeView& tree, const std::string& name, int32_t mode)
{
    bool done = false;
    VBool result = kTrue;
    Skipping([&] {
        // The limit is in bytes, so a double-byte character uses two of the 64.
        if (ByteLen(name) > 64) {
            GroupMessage(2800);
            result = kFalse;
            done = true;
        }
    });
    if (done) return result;
    if (name.empty()) return kFalse;
    Skipping([&] {
        if (core::FindAnsi(name, "\\") != std::string::npos) {
            GroupMessage(2801, "\\");
            result = kFalse;
            done = true;
        }
    });
    if (done) return result;
    Skipping([&] {
        const auto selected = tree.Selected();
        if (!selected) return;
        ui::TreeView::Node node = mode == 1 ? tree.FirstChild(selected) : tree.FirstSibling(selected);
        for (; node; node = tree.NextSibling(node)) {
            if (tree.Text(node) != name) continue;
            if (mode != 1) GroupMessage(2804);
            result = kFalse;
            return;
        }
    });
    return result;
}

VBool GroupCreate(ui::TreeView& tree)
{
    try {
        const auto selected = tree.Selected();
        if (!selected) return kFalse;
        const std::string path = tree.FullPath(selected);
        // The path Group\a\b\c\d has four separators and may still take a child; one with five may
        // not.
        if (PathDepth(path, "\\") >= 5) {
            GroupMessage(2802);
            return kFalse;
        }
        if (tree.Count() >= 102) {
            GroupMessage(2803);
            return kFalse;
        }
        std::string name;
        // With (1) and (2) taken, the new group gets (3). Mode 1 reports no duplicate, so the
        // search stays silent.
        for (int n = 1; n <= 256; ++n) {
            name = GetResString(174) + "(" + std::to_string(n) + ")";
            if (GroupNameCheck(tree, name, 1)) break;
        }
        const auto node =
            tree.Add(tree.Key(selected), ui::TreeView::Relation::Child, path + "\\" + name, name, "Close");
        tree.SortChildren(selected);
        tree.Select(node);
        LabelEditStart(tree);
        return kTrue;
    } catch (const std::exception&) {
        return kFalse;
    }
}

namespace {
// The nodes below a renamed group take its new path, so none keeps the old one.
void RekeySubtree(ui::TreeView& tree, ui::TreeView::Node node, const std::string& oldKey,
                  const std::string& newKey)
{
    // When Group\a becomes Group\x, the child key Group\a\b becomes Group\x\b, and the recursion
    // carries this to the deeper levels.
    for (auto child = tree.FirstChild(node); child; child = tree.NextSibling(child)) {
        const std::string key = tree.Key(child);
        if (key.compare(0, oldKey.size(), oldKey) == 0)
            tree.SetKey(child, newKey + key.substr(oldKey.size()));
        RekeySubtree(tree, child, oldKey, newKey);
    }
}
}  // namespace

VBool GroupNodeRename(ui::TreeView& tree, int16_t index, const std::string& newName)
{
    VBool result = kTrue;
    const auto node = tree.NodeAt(index - 1);
    if (!node) return kFalse;
    const auto parent = tree.Parent(node);
    try {
        // The old key must be read before SetKey replaces it, because RekeySubtree recognises the
        // keys to change by that prefix.
        const std::string oldKey = tree.Key(node);
        const std::string newKey = (parent ? tree.Key(parent) : std::string()) + "\\" + newName;
        tree.SetKey(node, newKey);
        RekeySubtree(tree, node, oldKey, newKey);
    } catch (const std::exception&) {
        result = kFalse;
    }
    try {
        tree.SetText(node, newName);
        if (parent) tree.SortChildren(parent);
    } catch (const std::exception&) {
        result = kFalse;
    }
    return result;
}

void LabelEditStart(ui::TreeView& tree)
{
    // Cleared before the editor opens, so code that runs during the opening already sees an edit
    // in progress.
    GroupTbl.LabelEditIdle = kFalse;
    if (const auto node = tree.Selected()) tree.EditLabel(node);
}

VBool GroupNodeRemove(ui::TreeView& tree, int16_t index)
{
    const auto node = tree.NodeAt(index - 1);
    if (!node) return kFalse;
    tree.Remove(node);
    return kTrue;
}
