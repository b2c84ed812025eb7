#pragma once
// Report-style list view with keyed rows and columns, a tag, an icon, a text
// colour, bold and a check box per row, label edit and sorting. The rows live
// here, not in the control: the control is virtual (LVS_OWNERDATA) and asks for
// the texts of the rows it draws, so a fill of thousands of rows is one count
// change and a sort is an in-memory sort. Rows are addressed by their 0-based
// position (what the control shows now) or found by key in O(1); a row keeps its
// key, tag, texts and selection through sorting.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Controls.h"
#include "ui/Form.h"

namespace ui {

// What a row holds; sort callbacks and the form read it.
struct ListRow {
    std::string key;
    LONG_PTR tag = 0;
    std::vector<std::string> texts;  // by column; missing ones are empty
    int image = -1;                  // index in the list's image list, -1 none
    COLORREF color = CLR_DEFAULT;    // every cell without its own colour
    bool bold = false;               // every cell without its own weight
    bool checked = false;
    // Cells styled on their own, by column; empty while none is.
    struct CellStyle {
        COLORREF color = CLR_DEFAULT;  // CLR_DEFAULT: the row's
        int8_t bold = -1;              // -1: the row's
    };
    std::vector<CellStyle> cells;
    const std::string& Text(int col) const;
    COLORREF CellColor(int col) const;
    bool CellBold(int col) const;
};

class ListView : public Control, private NotifySink {
 public:
    ListView() = default;
    ~ListView() override;
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    // Creates the control on the form (report view, the given extra styles and
    // LVS_EX_* styles; LVS_EX_CHECKBOXES gives a check box per row).
    bool Create(Form& form, int id, int x, int y, int w, int h, DWORD style = 0,
                DWORD exStyle = LVS_EX_FULLROWSELECT);
    // LVS_EX_* styles after creation (lists made from a control table).
    void SetExtendedStyle(DWORD exStyle);
    int AddColumn(const std::string& key, const std::string& text, int width, int align = LVCFMT_LEFT);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int ColumnIndex(const std::string& key) const;  // -1 when unknown
    std::string ColumnKey(int col) const;
    std::string ColumnText(int col) const;
    void SetColumnText(int col, const std::string& text) const;
    int ColumnWidth(int col) const;
    void SetColumnWidth(int col, int width) const;
    int ColumnAlign(int col) const;
    void SetColumnAlign(int col, int align) const;

    // Row icons come from this image list by key (not owned; must outlive the list).
    void SetImageList(const ImageList* images);

    // Filling or emptying many rows: redraw off, and appended rows reach the
    // control once, at EndUpdate. With redrawOff false the list keeps painting
    // meanwhile, and an update that only appended rows repaints only them
    // (redraw off and on repaints every row shown under Wine).
    void BeginUpdate(int expectedRows = 0, bool redrawOff = true);
    void EndUpdate();

    // Appends a row (or inserts at index). An empty key means no key; a used key
    // throws KeyError(Duplicate). Returns the row's index.
    int AddRow(const std::string& key, const std::string& text, LONG_PTR tag = 0, int index = -1);
    void RemoveRow(int index);
    void Clear();
    int Count() const { return static_cast<int>(m_rows.size()); }
    int FindKey(const std::string& key) const;  // index, or -1; a hash lookup
    std::string Key(int index) const;
    LONG_PTR Tag(int index) const;
    void SetTag(int index, LONG_PTR tag);
    const ListRow* Row(int index) const;  // nullptr off the rows

    std::string Text(int index, int col = 0) const;
    void SetText(int index, int col, const std::string& text);
    std::string Text(int index, const std::string& colKey) const;
    void SetText(int index, const std::string& colKey, const std::string& text);
    // The icon by image key; KeyError(NotFound) for a key the image list lacks.
    void SetIcon(int index, const std::string& imageKey);
    int Icon(int index) const;  // image index, -1 none

    bool Selected(int index) const;
    void SetSelected(int index, bool on) const;
    void SelectOnly(int index) const;  // -1 clears the selection
    int SelectedCount() const;
    int NextSelected(int after = -1) const;  // -1 when none follows
    int Current() const;                     // the row with the focus, -1 none
    void SetCurrent(int index) const;
    // A change, by the user (click on the box, Space) or by SetChecked, reaches
    // the form as LVN_ITEMCHANGED (see IsCheckChange).
    bool Checked(int index) const;
    void SetChecked(int index, bool on);
    int HitTest(int x, int y) const;  // client pixels; -1 off the rows
    void EnsureVisible(int index) const;
    HWND EditLabel(int index) const;  // starts an in-place edit of column 0
    HWND EditControl() const;         // the running label edit's box, or nullptr

    // The end of a label edit with a text: the handler may change the text and
    // returns whether the row takes it. Without a handler the row keeps its text.
    using AfterLabelEdit = std::function<bool(int index, std::string& text)>;
    void OnAfterLabelEdit(AfterLabelEdit handler) { m_afterEdit = std::move(handler); }
    // Every end of a label edit, a cancelled one too, after the handler above.
    void OnLabelEditEnd(std::function<void(int index)> handler) { m_editEnd = std::move(handler); }

    // Mouse events of the list (x, y in its client pixels), before the list
    // handles them: drag sources and popup menus.
    using MouseHandler = std::function<void(const MouseArgs&)>;
    void OnMouseDown(MouseHandler h) { m_mouseDown = std::move(h); }
    void OnMouseMove(MouseHandler h) { m_mouseMove = std::move(h); }
    void OnMouseUp(MouseHandler h) { m_mouseUp = std::move(h); }

    // Drawn with this colour (CLR_DEFAULT: the list's own) and weight: the
    // whole row, every cell's own colour or weight given up,
    void SetRowColor(int index, COLORREF color);
    COLORREF RowColor(int index) const;  // the first column's
    void SetRowBold(int index, bool bold);
    bool RowBold(int index) const;
    // or one cell (column 0 is the row's own text).
    void SetCellColor(int index, int col, COLORREF color);
    COLORREF CellColor(int index, int col) const;
    void SetCellBold(int index, int col, bool bold);
    bool CellBold(int index, int col) const;

    // Sorts the rows once (not kept sorted afterwards); equal rows keep their
    // order. By a column's texts, without case unless `less` replaces the order:
    using Less = std::function<bool(const std::string&, const std::string&)>;
    void SortByColumn(int col, bool ascending, const Less& less = {});
    // or by anything the rows hold (keys, tags):
    using RowLess = std::function<bool(const ListRow&, const ListRow&)>;
    void Sort(const RowLess& less);

    // Whether an LVN_ITEMCHANGED notification reports a check box change, and
    // the new state.
    static bool IsCheckChange(const NMLISTVIEW* nm, bool* nowChecked = nullptr);

 private:
    struct Entry {
        ListRow row;
        int pos = 0;          // index in m_rows, kept current for FindKey
        std::string sortKey;  // during SortByColumn only
    };
    struct Column {
        std::string key;
    };
    Entry* At(int index) const;
    void SortEntries(const std::function<bool(const Entry&, const Entry&)>& less);
    bool OnNotify(NMHDR* hdr, LRESULT& result) override;
    bool CustomDraw(NMLVCUSTOMDRAW* cd, LRESULT& result);
    void GiveDispInfo(LVITEMA& item) const;
    int FindText(int iStart, UINT flags, const std::string& typed) const;
    bool EndLabelEdit(const NMLVDISPINFOA* info);
    const MouseHandler* BeforeInput(UINT msg, WPARAM wParam, LPARAM lParam);
    void ToggleCheck(int index);
    void NotifyCheck(int index, bool was, bool now);
    void Renumber(size_t from);
    // The control keeps selection and focus by position: these carry them over
    // a change of the rows' order.
    struct Marks {
        std::vector<const Entry*> selected;
        std::vector<int> was;  // their positions in the control before the change
        const Entry* focused = nullptr;
    };
    Marks TakeMarks() const;
    std::vector<int> SelectedPositions() const;
    void PutMarks(const Marks& marks) const;
    void SyncCount(bool now = false, bool appended = false) const;
    void RedrawRow(int index) const;
    void SetCellStyle(int index, int col, COLORREF color, int8_t bold);
    static void DropPlainCells(ListRow& row);
    HFONT BoldFont();

    Form* m_form = nullptr;
    const ImageList* m_images = nullptr;
    std::vector<Column> m_columns;
    std::vector<std::unique_ptr<Entry>> m_rows;
    std::unordered_map<std::string, Entry*> m_byKey;
    HFONT m_boldFont = nullptr;
    int m_updateDepth = 0;
    bool m_redrawOff = false;
    size_t m_heldFrom = 0;          // rows when the update began
    mutable bool m_heldDirty = false;  // a row shown before the update changed
    bool m_checkBoxes = false;
    AfterLabelEdit m_afterEdit;
    std::function<void(int)> m_editEnd;
    MouseHandler m_mouseDown, m_mouseMove, m_mouseUp;
    Subclass m_input;
};

}  // namespace ui
