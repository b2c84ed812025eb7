#pragma once
// A menu bar or popup tree whose items are found by key and can be hidden.
// Win32 menus have no hidden items, so a hidden item is taken out of its menu
// and put back at its place in design order when shown again; its enabled,
// checked and caption state is kept meanwhile. The object owns every HMENU.
#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

class Menu {
 public:
    explicit Menu(bool menuBar = true);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    HMENU Handle() const { return m_root; }
    // Shows the bar on a window (FormSpec::menu does this at load) and redraws
    // it after each change. The window never destroys it.
    void AttachTo(HWND window);

    // parentKey empty: the top level. A caption of "-" makes a separator.
    void AddItem(const std::string& parentKey, const std::string& key, int commandId,
                 const std::string& caption);
    void AddSubmenu(const std::string& parentKey, const std::string& key, const std::string& caption);
    bool Has(const std::string& key) const { return m_byKey.count(key) != 0; }

    void SetVisible(const std::string& key, bool on);
    bool Visible(const std::string& key) const;
    void SetEnabled(const std::string& key, bool on);
    bool Enabled(const std::string& key) const;
    void SetChecked(const std::string& key, bool on);
    bool Checked(const std::string& key) const;
    void SetCaption(const std::string& key, const std::string& caption);
    std::string Caption(const std::string& key) const;
    int CommandId(const std::string& key) const;
    HMENU Submenu(const std::string& key) const;

    // Pops a submenu up at screen x, y; its commands go to owner as WM_COMMAND.
    void Popup(const std::string& key, HWND owner, int x, int y, bool rightButton = true) const;

 private:
    struct Entry {
        std::string key;
        int parent;  // -1: top level
        int commandId = 0;
        std::string caption;
        HMENU sub = nullptr;
        bool separator = false;
        bool visible = true;
        bool enabled = true;
        bool checked = false;
    };
    int Add(const std::string& parentKey, Entry entry);
    int IndexOf(const std::string& key) const;
    HMENU ParentMenu(const Entry& e) const;
    bool Shown(int index) const;  // visible and every parent visible
    UINT Position(int index) const;
    void Insert(int index);
    void ApplyState(int index) const;
    void Changed() const;

    HMENU m_root;
    bool m_menuBar;
    HWND m_window = nullptr;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, int> m_byKey;
};

}  // namespace ui
