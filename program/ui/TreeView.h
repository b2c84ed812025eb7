#pragma once
// Tree view with keyed nodes, image keys, full paths and label edit. Nodes are
// HTREEITEM handles (stable while the node lives); a key finds its node in O(1).
// Removing a node removes its children and their keys.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Controls.h"
#include "ui/Form.h"

namespace ui {

class TreeView : public Control {
 public:
    enum class Relation { Child, Last, Next, Previous, First };
    using Node = HTREEITEM;

    TreeView() = default;

    bool Create(Form& form, int id, int x, int y, int w, int h,
                DWORD style = TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    // Image list whose keys Add takes (not owned; must outlive the tree).
    void SetImageList(const ImageList* images);
    void SetPathSeparator(const std::string& sep) { m_separator = sep; }

    // Adds a node. With no relative it goes to the top level, last. Relation
    // Child appends below the relative; Next / Previous place it beside it;
    // First / Last at the start / end of the relative's siblings. Throws
    // KeyError(NotFound) for an unknown relative key and KeyError(Duplicate) for
    // a used key (an empty key is allowed: no key).
    Node Add(const std::string& relativeKey, Relation relation, const std::string& key,
             const std::string& text, const std::string& imageKey = {},
             const std::string& selectedImageKey = {});
    void Remove(Node node);
    void Clear();
    int Count() const { return static_cast<int>(m_order.size()); }
    // Position in the order the nodes were added (0-based; removals close up).
    int IndexOf(Node node) const;
    Node NodeAt(int index) const;
    Node Find(const std::string& key) const;  // nullptr when unknown

    std::string Key(Node node) const;
    void SetKey(Node node, const std::string& key);  // KeyError(Duplicate) on a used key
    std::string Text(Node node) const;
    void SetText(Node node, const std::string& text) const;
    std::string FullPath(Node node) const;  // texts from the top joined by the separator
    LONG_PTR Tag(Node node) const;
    void SetTag(Node node, LONG_PTR tag);

    Node Root() const;  // first top-level node
    Node Parent(Node node) const;
    Node FirstChild(Node node) const;
    Node NextSibling(Node node) const;
    Node PreviousSibling(Node node) const;
    Node FirstSibling(Node node) const;
    Node LastSibling(Node node) const;
    int ChildCount(Node node) const;
    void SortChildren(Node node) const;

    Node Selected() const;
    void Select(Node node) const;
    void EnsureVisible(Node node) const;
    void Expand(Node node, bool expand = true) const;
    bool Expanded(Node node) const;
    HWND EditLabel(Node node) const;
    HWND EditControl() const;  // the running label edit's box, or nullptr

    // Drag and drop onto nodes: the node at a point of the tree's client area
    // (on its label or icon; nullptr elsewhere), and the drop highlight.
    Node HitTest(int x, int y) const;
    void SetDropHighlight(Node node);  // nullptr clears it
    Node DropHighlight() const { return m_drop; }

 private:
    struct NodeData {
        std::string key;
        LONG_PTR tag = 0;
    };
    void ForgetSubtree(Node node, std::vector<Node>& gone);
    Node Next(Node node, UINT flag) const;
    int Image(const std::string& key) const;

    const ImageList* m_images = nullptr;
    std::string m_separator = "\\";
    std::unordered_map<Node, NodeData> m_data;
    std::unordered_map<std::string, Node> m_byKey;
    std::vector<Node> m_order;
    Node m_drop = nullptr;
};

// The picture that follows the mouse during a drag, taken from a keyed image
// list and changed by key while the drag runs (no drop, move, copy).
class DragImage {
 public:
    DragImage() = default;
    ~DragImage() { End(); }
    DragImage(const DragImage&) = delete;
    DragImage& operator=(const DragImage&) = delete;

    // Screen coordinates. False when the key is unknown or a drag image runs
    // elsewhere (the system has one at a time).
    bool Begin(const ImageList& images, const std::string& key, POINT screen);
    void Move(POINT screen);
    bool SetImage(const std::string& key);  // false for an unknown key: the picture stays
    void End();
    bool Active() const { return m_images != nullptr; }

 private:
    bool Start(int index);
    const ImageList* m_images = nullptr;
    POINT m_pos{};
};

}  // namespace ui
