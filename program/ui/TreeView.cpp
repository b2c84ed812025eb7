/*
 * Wraps the Win32 tree control with string keys, tags and an insertion order, and runs the picture
 * shown during a drag. The control holds the hierarchy, texts and expansion state; m_data, m_byKey
 * and m_order hold what it does not, and Add, Remove, Clear and SetKey keep them in step with it.
 * Navigation always asks the control, so it reflects the present arrangement, while IndexOf and
 * NodeAt follow the order of adding. DragImage is separate from the tree and uses m_images as its
 * sign that a drag is running.
 */
#include "ui/TreeView.h"

#include <algorithm>
#include <unordered_set>

namespace ui {

bool TreeView::Create(Form& form, int id, int x, int y, int w, int h, DWORD style)
{
    // Clear sends to the current handle, so it has to run before m_hwnd is replaced.
    Clear();
    m_hwnd =
        form.AddControl(WC_TREEVIEWA, id, "", WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, WS_EX_CLIENTEDGE);
    return m_hwnd != nullptr;
}

void TreeView::SetImageList(const ImageList* images)
{
    m_images = images;
    SendMessageA(m_hwnd, TVM_SETIMAGELIST, TVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

// An empty key or a tree without an image list gives index 0; a key the list does not know throws,
// so Add fails before anything is inserted.
int TreeView::Image(const std::string& key) const
{
    if (key.empty() || !m_images) return 0;
    const int index = m_images->Index(key);
    if (index < 0) throw KeyError(KeyError::NotFound, key);
    return index;
}

TreeView::Node TreeView::Add(const std::string& relativeKey, Relation relation, const std::string& key,
                             const std::string& text, const std::string& imageKey,
                             const std::string& selectedImageKey)
{
    Node relative = nullptr;
    if (!relativeKey.empty()) {
        relative = Find(relativeKey);
        if (!relative) throw KeyError(KeyError::NotFound, relativeKey);
    }
    // Empty keys skip this test and never enter m_byKey, so many nodes can be without a key.
    if (!key.empty() && m_byKey.count(key)) throw KeyError(KeyError::Duplicate, key);
    TVINSERTSTRUCTA ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    // Without a relative the relation is ignored and the node goes last at the top level.
    if (relative) {
        switch (relation) {
            case Relation::Child:
                ins.hParent = relative;
                break;
            case Relation::Last:
            case Relation::First:
                // A top-level relative has no parent handle, so TVI_ROOT stands in for it here and
                // in the cases below.
                ins.hParent = Parent(relative) ? Parent(relative) : TVI_ROOT;
                ins.hInsertAfter = relation == Relation::Last ? TVI_LAST : TVI_FIRST;
                break;
            case Relation::Next:
                ins.hParent = Parent(relative) ? Parent(relative) : TVI_ROOT;
                ins.hInsertAfter = relative;
                break;
            case Relation::Previous: {
                ins.hParent = Parent(relative) ? Parent(relative) : TVI_ROOT;
                // The control can only insert after an item, so the new node goes after the
                // relative's previous sibling. With siblings A and B, placing before B inserts
                // after A; placing before A finds no sibling and uses TVI_FIRST.
                Node before = PreviousSibling(relative);
                ins.hInsertAfter = before ? before : TVI_FIRST;
                break;
            }
        }
    }
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<char*>(text.c_str());
    ins.item.iImage = Image(imageKey);
    // Without a selected image key the node keeps its normal image when selected.
    ins.item.iSelectedImage = selectedImageKey.empty() ? ins.item.iImage : Image(selectedImageKey);
    auto node =
        reinterpret_cast<Node>(SendMessageA(m_hwnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
    if (!node) throw std::runtime_error("tree node not added: " + key);
    // The bookkeeping starts only after the control has accepted the node, so a throw above leaves
    // the maps and the order unchanged.
    m_data[node].key = key;
    if (!key.empty()) m_byKey.emplace(key, node);
    m_order.push_back(node);
    return node;
}

// Walks the subtree through the control, children first, dropping keys, data and a drop highlight
// on the way. It must run while the items still exist in the control, because FirstChild and
// NextSibling read them from there. The handles collected in gone let Remove clean m_order
// afterwards.
void TreeView::ForgetSubtree(Node node, std::vector<Node>& gone)
{
    for (Node child = FirstChild(node); child; child = NextSibling(child)) ForgetSubtree(child, gone);
    if (node == m_drop) m_drop = nullptr;
    auto it = m_data.find(node);
    if (it != m_data.end()) {
        if (!it->second.key.empty()) m_byKey.erase(it->second.key);
        m_data.erase(it);
    }
    gone.push_back(node);
}

void TreeView::Remove(Node node)
{
    if (!node || !m_data.count(node)) return;
    std::vector<Node> gone;
    ForgetSubtree(node, gone);
    SendMessageA(m_hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node));
    // One pass over m_order with a set lookup, instead of a search of the whole order for each
    // removed node.
    const std::unordered_set<Node> goneSet(gone.begin(), gone.end());
    std::erase_if(m_order, [&](Node n) { return goneSet.count(n) != 0; });
}

void TreeView::Clear()
{
    if (m_hwnd) SendMessageA(m_hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    m_data.clear();
    m_byKey.clear();
    m_order.clear();
    m_drop = nullptr;
}

int TreeView::IndexOf(Node node) const
{
    auto it = std::find(m_order.begin(), m_order.end(), node);
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

TreeView::Node TreeView::NodeAt(int index) const
{
    return index >= 0 && index < Count() ? m_order[static_cast<size_t>(index)] : nullptr;
}

TreeView::Node TreeView::Find(const std::string& key) const
{
    auto it = m_byKey.find(key);
    return it == m_byKey.end() ? nullptr : it->second;
}

std::string TreeView::Key(Node node) const
{
    auto it = m_data.find(node);
    return it == m_data.end() ? std::string() : it->second.key;
}

void TreeView::SetKey(Node node, const std::string& key)
{
    auto it = m_data.find(node);
    if (it == m_data.end()) throw KeyError(KeyError::NotFound, key);
    // Setting a node's own key again must return here, or the duplicate test below would find the
    // node itself.
    if (it->second.key == key) return;
    if (!key.empty() && m_byKey.count(key)) throw KeyError(KeyError::Duplicate, key);
    if (!it->second.key.empty()) m_byKey.erase(it->second.key);
    it->second.key = key;
    if (!key.empty()) m_byKey.emplace(key, node);
}

std::string TreeView::Text(Node node) const
{
    // Texts longer than 1023 bytes come back cut, since the buffer also holds the terminator;
    // FullPath inherits that limit.
    char buf[1024] = {};
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    if (!node || !SendMessageA(m_hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return {};
    return buf;
}

void TreeView::SetText(Node node, const std::string& text) const
{
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(m_hwnd, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

std::string TreeView::FullPath(Node node) const
{
    std::vector<std::string> parts;
    // Collected from the node up to the top level, then joined in reverse.
    for (Node n = node; n; n = Parent(n)) parts.push_back(Text(n));
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        // The second test keeps the separator after an empty top-level text: with the default
        // separator, the texts "" and "B" give "\B", not "B".
        if (!path.empty() || it != parts.rbegin()) path += m_separator;
        path += *it;
    }
    return path;
}

LONG_PTR TreeView::Tag(Node node) const
{
    auto it = m_data.find(node);
    return it == m_data.end() ? 0 : it->second.tag;
}

void TreeView::SetTag(Node node, LONG_PTR tag)
{
    auto it = m_data.find(node);
    if (it != m_data.end()) it->second.tag = tag;
}

// The flag chooses the direction. Root and Selected pass no node; the sibling, parent and child
// wrappers answer nullptr for a null node without asking the control.
TreeView::Node TreeView::Next(Node node, UINT flag) const
{
    return reinterpret_cast<Node>(
        SendMessageA(m_hwnd, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(node)));
}

TreeView::Node TreeView::Root() const
{
    return Next(nullptr, TVGN_ROOT);
}
TreeView::Node TreeView::Parent(Node node) const
{
    return node ? Next(node, TVGN_PARENT) : nullptr;
}
TreeView::Node TreeView::FirstChild(Node node) const
{
    return node ? Next(node, TVGN_CHILD) : nullptr;
}
TreeView::Node TreeView::NextSibling(Node node) const
{
    return node ? Next(node, TVGN_NEXT) : nullptr;
}
TreeView::Node TreeView::PreviousSibling(Node node) const
{
    return node ? Next(node, TVGN_PREVIOUS) : nullptr;
}

TreeView::Node TreeView::FirstSibling(Node node) const
{
    if (!node) return nullptr;
    Node parent = Parent(node);
    // Top-level nodes have no parent to ask for a first child, so their first sibling is the root
    // item.
    return parent ? FirstChild(parent) : Root();
}

TreeView::Node TreeView::LastSibling(Node node) const
{
    Node last = node;
    for (Node n = NextSibling(node); n; n = NextSibling(n)) last = n;
    return last;
}

// Counts direct children only, by walking them one at a time.
int TreeView::ChildCount(Node node) const
{
    int n = 0;
    for (Node c = FirstChild(node); c; c = NextSibling(c)) ++n;
    return n;
}

// Changes the order in the control only; IndexOf and NodeAt keep the order of adding.
void TreeView::SortChildren(Node node) const
{
    SendMessageA(m_hwnd, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(node));
}

TreeView::Node TreeView::Selected() const
{
    return Next(nullptr, TVGN_CARET);
}

void TreeView::Select(Node node) const
{
    SendMessageA(m_hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
}

void TreeView::EnsureVisible(Node node) const
{
    SendMessageA(m_hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(node));
}

void TreeView::Expand(Node node, bool expand) const
{
    SendMessageA(m_hwnd, TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(node));
}

bool TreeView::Expanded(Node node) const
{
    return (SendMessageA(m_hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node), TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
}

HWND TreeView::EditLabel(Node node) const
{
    ::SetFocus(m_hwnd);  // the tree edits only while it has the focus
    return reinterpret_cast<HWND>(SendMessageA(m_hwnd, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(node)));
}

HWND TreeView::EditControl() const
{
    return m_hwnd ? reinterpret_cast<HWND>(SendMessageA(m_hwnd, TVM_GETEDITCONTROL, 0, 0)) : nullptr;
}

TreeView::Node TreeView::HitTest(int x, int y) const
{
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    auto node = reinterpret_cast<Node>(SendMessageA(m_hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // The control can also report a node for a point on its indent, its button or the space right
    // of its label; those count as no hit.
    return (hit.flags & TVHT_ONITEM) ? node : nullptr;
}

void TreeView::SetDropHighlight(Node node)
{
    // A node that is not in the tree is treated as a request to clear the highlight.
    if (node && !m_data.count(node)) node = nullptr;
    if (!node && m_drop) {
        // Wine ignores TVGN_DROPHILITE with no node while no node is selected.
        TVITEMA item{};
        item.mask = TVIF_STATE;
        item.hItem = m_drop;
        item.stateMask = TVIS_DROPHILITED;
        SendMessageA(m_hwnd, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(m_hwnd, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(node));
    m_drop = node;
}

bool DragImage::Begin(const ImageList& images, const std::string& key, POINT screen)
{
    // Ends this object's own running drag first, so Begin can be called again without End.
    End();
    const int index = images.Index(key);
    if (index < 0) return false;
    // Start reads both members, so they are set before the call. On failure m_images goes back to
    // null, so Active answers false and End will not stop a drag this object does not own.
    m_images = &images;
    m_pos = screen;
    if (Start(index)) return true;
    m_images = nullptr;
    return false;
}

bool DragImage::Start(int index)
{
    int cx = 0, cy = 0;
    ImageList_GetIconSize(m_images->Handle(), &cx, &cy);
    // Hot spot at the centre, so the picture sits on the pointer.
    if (!ImageList_BeginDrag(m_images->Handle(), index, cx / 2, cy / 2)) return false;
    // A null window makes the coordinates relative to the screen, which is what Begin and Move are
    // given.
    ImageList_DragEnter(nullptr, m_pos.x, m_pos.y);
    return true;
}

void DragImage::Move(POINT screen)
{
    if (!m_images) return;
    m_pos = screen;
    ImageList_DragMove(screen.x, screen.y);
}

bool DragImage::SetImage(const std::string& key)
{
    if (!m_images) return false;
    // The key is looked up before the old picture is ended, so an unknown key leaves the drag as
    // it was.
    const int index = m_images->Index(key);
    if (index < 0) return false;
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    // The new picture appears at m_pos, the last point given to Begin or Move.
    if (Start(index)) return true;
    m_images = nullptr;  // the drag image is gone
    return false;
}

// Does nothing when no drag is running, so the destructor and Begin can call it freely.
void DragImage::End()
{
    if (!m_images) return;
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    m_images = nullptr;
}

}  // namespace ui
