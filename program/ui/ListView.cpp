#include "ui/ListView.h"

namespace ui {
namespace {

std::string ItemText(HWND hwnd, int index, int col)
{
    std::vector<char> buf(256);
    for (;;) {
        LVITEMA item{};
        item.iSubItem = col;
        item.pszText = buf.data();
        item.cchTextMax = static_cast<int>(buf.size());
        const auto n = static_cast<size_t>(SendMessageA(hwnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(index),
                                                        reinterpret_cast<LPARAM>(&item)));
        if (n + 1 < buf.size() || buf.size() >= 65536)
            return std::string(buf.data(), std::min(n, buf.size() - 1));
        buf.resize(buf.size() * 4);
    }
}

}  // namespace

ListView::~ListView()
{
    if (m_form && m_hwnd) m_form->AddNotifySink(m_hwnd, nullptr);
    if (m_boldFont) DeleteObject(m_boldFont);
}

bool ListView::Create(Form& form, int id, int x, int y, int w, int h, DWORD style, DWORD exStyle)
{
    if (m_form && m_hwnd) m_form->AddNotifySink(m_hwnd, nullptr);
    ForgetRows();
    m_columns.clear();
    m_form = &form;
    m_hwnd = form.AddControl(WC_LISTVIEWA, id, "",
                             WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | style, x, y, w, h,
                             WS_EX_CLIENTEDGE);
    if (!m_hwnd) return false;
    SendMessageA(m_hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, exStyle, exStyle);
    form.AddNotifySink(m_hwnd, this);
    if (m_boldFont) DeleteObject(m_boldFont);
    m_boldFont = nullptr;
    return true;
}

int ListView::AddColumn(const std::string& key, const std::string& text, int width, int align)
{
    for (const Column& c : m_columns)
        if (!key.empty() && c.key == key) throw KeyError(KeyError::Duplicate, key);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.fmt = align;
    col.cx = width;
    col.pszText = const_cast<char*>(text.c_str());
    col.iSubItem = ColumnCount();
    const int at = static_cast<int>(SendMessageA(
        m_hwnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(ColumnCount()), reinterpret_cast<LPARAM>(&col)));
    if (at < 0) return -1;
    m_columns.push_back({key});
    return at;
}

int ListView::ColumnIndex(const std::string& key) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].key == key) return static_cast<int>(i);
    return -1;
}

std::string ListView::ColumnKey(int col) const
{
    return col >= 0 && col < ColumnCount() ? m_columns[static_cast<size_t>(col)].key : std::string();
}

std::string ListView::ColumnText(int col) const
{
    char buf[260] = {};
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = buf;
    c.cchTextMax = sizeof buf;
    SendMessageA(m_hwnd, LVM_GETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&c));
    return buf;
}

void ListView::SetColumnText(int col, const std::string& text) const
{
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = const_cast<char*>(text.c_str());
    SendMessageA(m_hwnd, LVM_SETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&c));
}

int ListView::ColumnWidth(int col) const
{
    return static_cast<int>(SendMessageA(m_hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col), 0));
}

void ListView::SetColumnWidth(int col, int width) const
{
    SendMessageA(m_hwnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), MAKELPARAM(width, 0));
}

int ListView::ColumnAlign(int col) const
{
    LVCOLUMNA c{};
    c.mask = LVCF_FMT;
    SendMessageA(m_hwnd, LVM_GETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&c));
    return c.fmt & LVCFMT_JUSTIFYMASK;
}

void ListView::SetColumnAlign(int col, int align) const
{
    LVCOLUMNA c{};
    c.mask = LVCF_FMT;
    c.fmt = align;
    SendMessageA(m_hwnd, LVM_SETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&c));
}

void ListView::BeginUpdate(int expectedRows)
{
    if (m_updateDepth++ == 0) SendMessageA(m_hwnd, WM_SETREDRAW, FALSE, 0);
    if (expectedRows > 0)
        SendMessageA(m_hwnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(Count() + expectedRows),
                     LVSICF_NOINVALIDATEALL);
}

void ListView::EndUpdate()
{
    if (m_updateDepth == 0 || --m_updateDepth > 0) return;
    SendMessageA(m_hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

int ListView::AddRow(const std::string& key, const std::string& text, LONG_PTR tag, int index)
{
    if (!key.empty() && m_byKey.count(key)) throw KeyError(KeyError::Duplicate, key);
    auto row = std::make_unique<Row>();
    row->key = key;
    row->tag = tag;
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index < 0 ? Count() : index;
    item.pszText = const_cast<char*>(text.c_str());
    item.lParam = reinterpret_cast<LPARAM>(row.get());
    const int at =
        static_cast<int>(SendMessageA(m_hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) return -1;
    Row* raw = row.get();
    if (!key.empty()) m_byKey.emplace(key, raw);
    m_rows.emplace(raw, std::move(row));
    return at;
}

ListView::Row* ListView::RowAt(int index) const
{
    if (index < 0) return nullptr;
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!SendMessageA(m_hwnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    auto* row = reinterpret_cast<Row*>(item.lParam);
    return m_rows.count(row) ? row : nullptr;
}

void ListView::RemoveRow(int index)
{
    Row* row = RowAt(index);
    if (!SendMessageA(m_hwnd, LVM_DELETEITEM, static_cast<WPARAM>(index), 0)) return;
    if (!row) return;
    if (!row->key.empty()) m_byKey.erase(row->key);
    m_rows.erase(row);
}

void ListView::Clear()
{
    SendMessageA(m_hwnd, LVM_DELETEALLITEMS, 0, 0);
    ForgetRows();
}

void ListView::ForgetRows()
{
    m_byKey.clear();
    m_rows.clear();
}

int ListView::Count() const
{
    return static_cast<int>(SendMessageA(m_hwnd, LVM_GETITEMCOUNT, 0, 0));
}

int ListView::FindKey(const std::string& key) const
{
    auto it = m_byKey.find(key);
    if (it == m_byKey.end()) return -1;
    LVFINDINFOA find{};
    find.flags = LVFI_PARAM;
    find.lParam = reinterpret_cast<LPARAM>(it->second);
    return static_cast<int>(
        SendMessageA(m_hwnd, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

std::string ListView::Key(int index) const
{
    Row* row = RowAt(index);
    return row ? row->key : std::string();
}

LONG_PTR ListView::Tag(int index) const
{
    Row* row = RowAt(index);
    return row ? row->tag : 0;
}

void ListView::SetTag(int index, LONG_PTR tag)
{
    if (Row* row = RowAt(index)) row->tag = tag;
}

std::string ListView::Text(int index, int col) const
{
    if (index < 0 || index >= Count() || col < 0) return {};
    return ItemText(m_hwnd, index, col);
}

void ListView::SetText(int index, int col, const std::string& text) const
{
    LVITEMA item{};
    item.iSubItem = col;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(m_hwnd, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

std::string ListView::Text(int index, const std::string& colKey) const
{
    const int col = ColumnIndex(colKey);
    if (col < 0) throw KeyError(KeyError::NotFound, colKey);
    return Text(index, col);
}

void ListView::SetText(int index, const std::string& colKey, const std::string& text) const
{
    const int col = ColumnIndex(colKey);
    if (col < 0) throw KeyError(KeyError::NotFound, colKey);
    SetText(index, col, text);
}

bool ListView::Selected(int index) const
{
    return SendMessageA(m_hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_SELECTED) != 0;
}

void ListView::SetSelected(int index, bool on) const
{
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = on ? LVIS_SELECTED : 0;
    SendMessageA(m_hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void ListView::SelectOnly(int index) const
{
    SetSelected(-1, false);  // -1: every row
    if (index >= 0) {
        SetSelected(index, true);
        SetCurrent(index);
    }
}

int ListView::SelectedCount() const
{
    return static_cast<int>(SendMessageA(m_hwnd, LVM_GETSELECTEDCOUNT, 0, 0));
}

int ListView::NextSelected(int after) const
{
    return static_cast<int>(SendMessageA(m_hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
}

int ListView::Current() const
{
    return static_cast<int>(SendMessageA(m_hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void ListView::SetCurrent(int index) const
{
    LVITEMA item{};
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    SendMessageA(m_hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

bool ListView::Checked(int index) const
{
    const auto state = static_cast<UINT>(
        SendMessageA(m_hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK));
    return (state >> 12) == 2;
}

void ListView::SetChecked(int index, bool on) const
{
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    SendMessageA(m_hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

int ListView::HitTest(int x, int y) const
{
    LVHITTESTINFO hit{};
    hit.pt = {x, y};
    const int index =
        static_cast<int>(SendMessageA(m_hwnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return (hit.flags & LVHT_ONITEM) ? index : -1;
}

void ListView::EnsureVisible(int index) const
{
    SendMessageA(m_hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

HWND ListView::EditLabel(int index) const
{
    ::SetFocus(m_hwnd);  // the list edits only while it has the focus
    return reinterpret_cast<HWND>(SendMessageA(m_hwnd, LVM_EDITLABELA, static_cast<WPARAM>(index), 0));
}

void ListView::SetRowColor(int index, COLORREF color)
{
    if (Row* row = RowAt(index)) {
        row->color = color;
        SendMessageA(m_hwnd, LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
    }
}

COLORREF ListView::RowColor(int index) const
{
    Row* row = RowAt(index);
    return row ? row->color : CLR_DEFAULT;
}

void ListView::SetRowBold(int index, bool bold)
{
    if (Row* row = RowAt(index)) {
        row->bold = bold;
        SendMessageA(m_hwnd, LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
    }
}

bool ListView::RowBold(int index) const
{
    Row* row = RowAt(index);
    return row && row->bold;
}

void ListView::SortByColumn(int col, bool ascending, const Less& less)
{
    if (col < 0 || col >= ColumnCount()) return;
    // One text read per row; the comparisons then touch no window.
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (Row* row = RowAt(i)) row->sortText = ItemText(m_hwnd, i, col);
    SortContext ctx{&less, ascending};
    SendMessageA(m_hwnd, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&ctx),
                 reinterpret_cast<LPARAM>(&ListView::CompareRows));
}

int CALLBACK ListView::CompareRows(LPARAM a, LPARAM b, LPARAM context)
{
    const auto* ctx = reinterpret_cast<const SortContext*>(context);
    const std::string& x = reinterpret_cast<const Row*>(a)->sortText;
    const std::string& y = reinterpret_cast<const Row*>(b)->sortText;
    int r;
    if (*ctx->less) {
        r = (*ctx->less)(x, y) ? -1 : (*ctx->less)(y, x) ? 1 : 0;
    } else {
        r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.data(), static_cast<int>(x.size()),
                           y.data(), static_cast<int>(y.size())) -
            CSTR_EQUAL;
    }
    return ctx->ascending ? r : -r;
}

bool ListView::IsCheckChange(const NMLISTVIEW* nm, bool* nowChecked)
{
    if (!nm || !(nm->uChanged & LVIF_STATE)) return false;
    const UINT oldImage = (nm->uOldState & LVIS_STATEIMAGEMASK) >> 12;
    const UINT newImage = (nm->uNewState & LVIS_STATEIMAGEMASK) >> 12;
    // 0 -> 1 is the box appearing on a new row, not a user's change.
    if (oldImage == 0 || oldImage == newImage || newImage == 0) return false;
    if (nowChecked) *nowChecked = newImage == 2;
    return true;
}

HFONT ListView::BoldFont()
{
    if (!m_boldFont) {
        LOGFONTA lf{};
        auto font = reinterpret_cast<HFONT>(SendMessageA(m_hwnd, WM_GETFONT, 0, 0));
        GetObjectA(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        m_boldFont = CreateFontIndirectA(&lf);
    }
    return m_boldFont;
}

bool ListView::OnNotify(NMHDR* hdr, LRESULT& result)
{
    if (hdr->code != NM_CUSTOMDRAW) return false;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
        return true;
    }
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        result = CDRF_DODEFAULT;
        auto* row = reinterpret_cast<Row*>(cd->nmcd.lItemlParam);
        if (!m_rows.count(row)) return true;
        if (row->color != CLR_DEFAULT) cd->clrText = row->color;
        if (row->bold) {
            SelectObject(cd->nmcd.hdc, BoldFont());
            result = CDRF_NEWFONT;
        }
        return true;
    }
    return false;
}

}  // namespace ui
