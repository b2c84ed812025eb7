/*
 * Keeps the menu as a flat list of entries that name their parent by index, and mirrors the
 * visible ones into live Win32 menus. Calls by key resolve to an index first; a change is stored
 * in the entry, then written to the live item, whose place is counted afresh each time. Entries
 * are only ever appended, so an index stays valid for the life of the object and a parent always
 * precedes its children.
 */
#include "ui/Menu.h"

#include "ui/Controls.h"

namespace ui {

Menu::Menu(bool menuBar) : m_root(menuBar ? CreateMenu() : CreatePopupMenu()), m_menuBar(menuBar) {}

Menu::~Menu()
{
    // Taken off the window first, but only if it still shows this menu: another one set since is
    // left alone.
    if (m_window && IsWindow(m_window) && GetMenu(m_window) == m_root) SetMenu(m_window, nullptr);
    // Submenus taken out of their menu are not destroyed with the root.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // DestroyMenu is recursive, so a hidden submenu takes its visible submenus with it; one
        // hidden inside it is detached and gets its own call here.
        if (e.sub && !e.visible) DestroyMenu(e.sub);
    }
    DestroyMenu(m_root);
}

void Menu::AttachTo(HWND window)
{
    m_window = window;
    if (m_menuBar && window) SetMenu(window, m_root);
}

// An unknown key throws, so the calls by key below change nothing in that case.
int Menu::IndexOf(const std::string& key) const
{
    auto it = m_byKey.find(key);
    if (it == m_byKey.end()) throw KeyError(KeyError::NotFound, key);
    return it->second;
}

HMENU Menu::ParentMenu(const Entry& e) const
{
    // A hidden submenu keeps its handle, so its children can still be added or changed while it is
    // out of the menu.
    return e.parent < 0 ? m_root : m_entries[static_cast<size_t>(e.parent)].sub;
}

bool Menu::Shown(int index) const
{
    for (int i = index; i >= 0; i = m_entries[static_cast<size_t>(i)].parent)
        if (!m_entries[static_cast<size_t>(i)].visible) return false;
    return true;
}

UINT Menu::Position(int index) const
{
    // Entries are kept in design order, so the visible siblings before this one
    // give its place in the live menu.
    const int parent = m_entries[static_cast<size_t>(index)].parent;
    // With siblings A, B (hidden) and C, C is at 1. The entry itself is not counted, so its own
    // visible flag does not affect the result.
    UINT pos = 0;
    for (int i = 0; i < index; ++i) {
        const Entry& e = m_entries[static_cast<size_t>(i)];
        if (e.parent == parent && e.visible) ++pos;
    }
    return pos;
}

int Menu::Add(const std::string& parentKey, Entry entry)
{
    // The checks come before push_back, so a throw here leaves the list and the key map as they
    // were.
    if (m_byKey.count(entry.key)) throw KeyError(KeyError::Duplicate, entry.key);
    entry.parent = parentKey.empty() ? -1 : IndexOf(parentKey);
    if (entry.parent >= 0 && !m_entries[static_cast<size_t>(entry.parent)].sub)
        throw KeyError(KeyError::NotFound, parentKey + " (not a submenu)");
    m_entries.push_back(std::move(entry));
    const int index = static_cast<int>(m_entries.size()) - 1;
    m_byKey.emplace(m_entries.back().key, index);
    Insert(index);
    Changed();
    return index;
}

void Menu::AddItem(const std::string& parentKey, const std::string& key, int commandId,
                   const std::string& caption)
{
    Entry e;
    e.key = key;
    e.commandId = commandId;
    e.caption = caption;
    e.separator = caption == "-";
    Add(parentKey, std::move(e));
}

void Menu::AddSubmenu(const std::string& parentKey, const std::string& key, const std::string& caption)
{
    Entry e;
    e.key = key;
    e.caption = caption;
    e.sub = CreatePopupMenu();
    Add(parentKey, std::move(e));
}

// Also runs when an entry returns from hiding: everything is written from the entry, so state and
// caption changed meanwhile show up.
void Menu::Insert(int index)
{
    const Entry& e = m_entries[static_cast<size_t>(index)];
    MENUITEMINFOA mi{};
    mi.cbSize = sizeof mi;
    if (e.separator) {
        mi.fMask = MIIM_FTYPE | MIIM_ID;
        mi.fType = MFT_SEPARATOR;
        mi.wID = static_cast<UINT>(e.commandId);
    } else {
        mi.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | (e.sub ? MIIM_SUBMENU : 0);
        mi.dwTypeData = const_cast<char*>(e.caption.c_str());
        mi.wID = static_cast<UINT>(e.commandId);
        mi.hSubMenu = e.sub;
        mi.fState = (e.enabled ? MFS_ENABLED : MFS_GRAYED) | (e.checked ? MFS_CHECKED : MFS_UNCHECKED);
    }
    InsertMenuItemA(ParentMenu(e), Position(index), TRUE, &mi);
}

void Menu::ApplyState(int index) const
{
    const Entry& e = m_entries[static_cast<size_t>(index)];
    // A hidden entry has no live item: its position now belongs to the next visible sibling, which
    // would get the wrong caption and state. The stored values wait for Insert.
    if (!e.visible || e.separator) return;
    MENUITEMINFOA mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STATE | MIIM_STRING;
    mi.fState = (e.enabled ? MFS_ENABLED : MFS_GRAYED) | (e.checked ? MFS_CHECKED : MFS_UNCHECKED);
    mi.dwTypeData = const_cast<char*>(e.caption.c_str());
    SetMenuItemInfoA(ParentMenu(e), Position(index), TRUE, &mi);
}

void Menu::Changed() const
{
    if (m_menuBar && m_window && IsWindow(m_window)) DrawMenuBar(m_window);
}

void Menu::SetVisible(const std::string& key, bool on)
{
    const int index = IndexOf(key);
    Entry& e = m_entries[static_cast<size_t>(index)];
    // Without this, showing a visible item would insert it twice.
    if (e.visible == on) return;
    if (on) {
        e.visible = true;
        Insert(index);
    } else {
        // RemoveMenu keeps a submenu alive for its return.
        RemoveMenu(ParentMenu(e), Position(index), MF_BYPOSITION);
        e.visible = false;
    }
    Changed();
}

bool Menu::Visible(const std::string& key) const
{
    // Asks for the whole chain, so this can be false right after SetVisible(key, true) if a parent
    // is hidden.
    return Shown(IndexOf(key));
}

void Menu::SetEnabled(const std::string& key, bool on)
{
    const int index = IndexOf(key);
    m_entries[static_cast<size_t>(index)].enabled = on;
    ApplyState(index);
    Changed();
}

bool Menu::Enabled(const std::string& key) const
{
    return m_entries[static_cast<size_t>(IndexOf(key))].enabled;
}

void Menu::SetChecked(const std::string& key, bool on)
{
    const int index = IndexOf(key);
    m_entries[static_cast<size_t>(index)].checked = on;
    ApplyState(index);
}

bool Menu::Checked(const std::string& key) const
{
    return m_entries[static_cast<size_t>(IndexOf(key))].checked;
}

void Menu::SetCaption(const std::string& key, const std::string& caption)
{
    const int index = IndexOf(key);
    m_entries[static_cast<size_t>(index)].caption = caption;
    ApplyState(index);
    Changed();
}

std::string Menu::Caption(const std::string& key) const
{
    return m_entries[static_cast<size_t>(IndexOf(key))].caption;
}

int Menu::CommandId(const std::string& key) const
{
    return m_entries[static_cast<size_t>(IndexOf(key))].commandId;
}

HMENU Menu::Submenu(const std::string& key) const
{
    return m_entries[static_cast<size_t>(IndexOf(key))].sub;
}

void Menu::Popup(const std::string& key, HWND owner, int x, int y, bool rightButton) const
{
    HMENU sub = Submenu(key);
    if (!sub) return;
    // The owner must be foreground or the menu does not close on a click outside.
    SetForegroundWindow(owner);
    TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_TOPALIGN | (rightButton ? TPM_RIGHTBUTTON : 0), x, y, 0, owner,
                   nullptr);
    // TrackPopupMenu returns once the menu is closed; the empty message then makes the owner's
    // queue turn over, without which the next popup may close at once.
    PostMessageA(owner, WM_NULL, 0, 0);
}

}  // namespace ui
