#pragma once
// Report-style list view with keyed rows and columns, a tag per row, per-row
// text colour and bold, check boxes and a one-shot sort. Rows are addressed by
// their 0-based position (what the control shows now) or found by key; a row
// keeps its key and tag through sorting. Built for thousands of rows: keyed
// lookups are hashed, filling runs with redraw off, sorting compares cached texts.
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

class ListView : public Control, private NotifySink {
 public:
    ListView() = default;
    ~ListView() override;

    // Creates the control on the form (report view, the given extra styles and
    // LVS_EX_* styles) and hooks its notifications for the row colours.
    bool Create(Form& form, int id, int x, int y, int w, int h, DWORD style = 0,
                DWORD exStyle = LVS_EX_FULLROWSELECT);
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

    // Filling many rows: redraw off and room made once.
    void BeginUpdate(int expectedRows = 0);
    void EndUpdate();

    // Appends a row (or inserts at index). An empty key means no key; a used key
    // throws KeyError(Duplicate). Returns the row's index.
    int AddRow(const std::string& key, const std::string& text, LONG_PTR tag = 0, int index = -1);
    void RemoveRow(int index);
    void Clear();
    int Count() const;
    int FindKey(const std::string& key) const;  // index, or -1
    std::string Key(int index) const;
    LONG_PTR Tag(int index) const;
    void SetTag(int index, LONG_PTR tag);

    std::string Text(int index, int col = 0) const;
    void SetText(int index, int col, const std::string& text) const;
    std::string Text(int index, const std::string& colKey) const;
    void SetText(int index, const std::string& colKey, const std::string& text) const;

    bool Selected(int index) const;
    void SetSelected(int index, bool on) const;
    void SelectOnly(int index) const;  // -1 clears the selection
    int SelectedCount() const;
    int NextSelected(int after = -1) const;  // -1 when none follows
    int Current() const;                     // the row with the focus, -1 none
    void SetCurrent(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool on) const;
    int HitTest(int x, int y) const;  // client pixels; -1 off the rows
    void EnsureVisible(int index) const;
    HWND EditLabel(int index) const;  // starts an in-place edit of column 0

    // Drawn with this colour (CLR_DEFAULT: the list's own) and weight.
    void SetRowColor(int index, COLORREF color);
    COLORREF RowColor(int index) const;
    void SetRowBold(int index, bool bold);
    bool RowBold(int index) const;

    // Sorts the rows once by a column's texts (not kept sorted afterwards). The
    // default order compares without case; `less` may replace it.
    using Less = std::function<bool(const std::string&, const std::string&)>;
    void SortByColumn(int col, bool ascending, const Less& less = {});

    // Whether an LVN_ITEMCHANGED notification reports a check box change, and
    // the new state.
    static bool IsCheckChange(const NMLISTVIEW* nm, bool* nowChecked = nullptr);

 private:
    struct Row {
        std::string key;
        LONG_PTR tag = 0;
        COLORREF color = CLR_DEFAULT;
        bool bold = false;
        std::string sortText;
    };
    struct Column {
        std::string key;
    };
    struct SortContext {
        const Less* less;
        bool ascending;
    };
    static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM context);
    Row* RowAt(int index) const;
    bool OnNotify(NMHDR* hdr, LRESULT& result) override;
    void ForgetRows();
    HFONT BoldFont();

    Form* m_form = nullptr;
    std::vector<Column> m_columns;
    std::unordered_map<Row*, std::unique_ptr<Row>> m_rows;
    std::unordered_map<std::string, Row*> m_byKey;
    HFONT m_boldFont = nullptr;
    int m_updateDepth = 0;
};

}  // namespace ui
