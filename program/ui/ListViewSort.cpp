// Sorting of the list's rows: in memory, the control keeps only the count.
#include <algorithm>

#include "ui/ListView.h"

namespace ui {
namespace {

std::string SortKey(const std::string& text)
{
    const int len = static_cast<int>(text.size());
    const int n =
        LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text.data(), len, nullptr, 0);
    if (n <= 0) return text;
    std::string key(static_cast<size_t>(n), '\0');
    LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text.data(), len,
                 reinterpret_cast<char*>(key.data()), n);
    return key;
}

}  // namespace

void ListView::SortByColumn(int col, bool ascending, const Less& less)
{
    if (col < 0 || col >= ColumnCount()) return;
    if (less) {
        Sort([&](const ListRow& a, const ListRow& b) {
            return ascending ? less(a.Text(col), b.Text(col)) : less(b.Text(col), a.Text(col));
        });
        return;
    }
    // One sort key per row, then byte comparisons: the order of CompareString
    // without case, without its cost at every comparison.
    for (auto& e : m_rows) e->sortKey = SortKey(e->row.Text(col));
    SortEntries([ascending](const Entry& a, const Entry& b) {
        return ascending ? a.sortKey < b.sortKey : b.sortKey < a.sortKey;
    });
    for (auto& e : m_rows) std::string().swap(e->sortKey);
}

void ListView::Sort(const RowLess& less)
{
    if (less) SortEntries([&](const Entry& a, const Entry& b) { return less(a.row, b.row); });
}

void ListView::SortEntries(const std::function<bool(const Entry&, const Entry&)>& less)
{
    if (m_rows.size() < 2) return;
    SyncCount(true);  // appends of an update so far
    const Marks marks = TakeMarks();
    std::stable_sort(
        m_rows.begin(), m_rows.end(),
        [&](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) { return less(*a, *b); });
    Renumber(0);
    PutMarks(marks);
    if (m_updateDepth == 0 && m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
    else
        m_heldDirty = true;
}

}  // namespace ui
