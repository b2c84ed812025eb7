/*
 * Keeps the rows of a virtual report list in memory and tells the control only about their number,
 * their repaint and their state. A change goes into an Entry first, then SyncCount reports a new
 * row count or RedrawRow asks for the one row to be painted again. Selection and focus live in the
 * control by position, so changes in the middle of the rows carry them across with TakeMarks and
 * PutMarks. BeginUpdate and EndUpdate bracket bulk changes and share the m_held fields with
 * SyncCount and RedrawRow. Create comes before the calls that talk to the window, and a second
 * Create starts with no rows or columns.
 */
#include "ui/ListView.h"

#include <algorithm>

namespace ui {
namespace {

// Text returns a reference, so a missing text needs an empty string that outlives the call.
const std::string kNoText;

}  // namespace

// A row may hold fewer texts than the list has columns, for instance when a column was added after
// it. Such a column reads as empty, as does a negative one.
const std::string& ListRow::Text(int col) const
{
    return col >= 0 && static_cast<size_t>(col) < texts.size() ? texts[static_cast<size_t>(col)] : kNoText;
}

COLORREF ListRow::CellColor(int col) const
{
    // CLR_DEFAULT in a cell means that the row's colour applies, so it falls through to the last
    // line just as a column without a cell entry does.
    if (col >= 0 && static_cast<size_t>(col) < cells.size() &&
        cells[static_cast<size_t>(col)].color != CLR_DEFAULT)
        return cells[static_cast<size_t>(col)].color;
    return color;
}

bool ListRow::CellBold(int col) const
{
    // Bold has three states: -1 takes the row's weight, 0 is plain even in a bold row, 1 is bold
    // even in a plain row.
    if (col >= 0 && static_cast<size_t>(col) < cells.size() && cells[static_cast<size_t>(col)].bold >= 0)
        return cells[static_cast<size_t>(col)].bold != 0;
    return bold;
}

ListView::~ListView()
{
    // The form was given this object as the window's notification sink. The null takes its place
    // before the object is gone.
    if (m_form && m_hwnd) m_form->AddNotifySink(m_hwnd, nullptr);
    if (m_boldFont) DeleteObject(m_boldFont);
}

bool ListView::Create(Form& form, int id, int x, int y, int w, int h, DWORD style, DWORD exStyle)
{
    // The old window's sink has to be replaced while m_hwnd still names that window; the handle is
    // overwritten below.
    if (m_form && m_hwnd) m_form->AddNotifySink(m_hwnd, nullptr);
    m_input.Remove();
    m_rows.clear();
    m_byKey.clear();
    m_columns.clear();
    // An update left open on an earlier window would otherwise hold back the appends to the new
    // one.
    m_updateDepth = 0;
    m_form = &form;
    m_hwnd = form.AddControl(WC_LISTVIEWA, id, "",
                             WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA | style,
                             x, y, w, h, WS_EX_CLIENTEDGE);
    if (m_boldFont) DeleteObject(m_boldFont);
    m_boldFont = nullptr;
    // On failure the list is left empty with a null m_hwnd, which is what the window checks in the
    // other methods test for.
    if (!m_hwnd) return false;
    SetExtendedStyle(exStyle);
    // An image list set before the window existed was only remembered by SetImageList; it reaches
    // the control here.
    if (m_images) SetImageList(m_images);
    form.AddNotifySink(m_hwnd, this);
    m_input.Install(m_hwnd, [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        const MouseHandler* after = BeforeInput(msg, wParam, lParam);
        // Returning false leaves the message to its normal course. That covers both no handler for
        // this message and a handler slot that is empty.
        if (!after || !*after) return false;
        // The form sees the click after the list has moved its selection.
        const MouseArgs args = MouseArgsFrom(msg, wParam, lParam);
        auto handler = *after;  // it may replace itself
        result = DefSubclassProc(hwnd, msg, wParam, lParam);
        Guarded([&] { handler(args); });
        return true;
    });
    return true;
}

void ListView::SetExtendedStyle(DWORD exStyle)
{
    // The mask of -1 selects every extended style bit, so styles absent from exStyle are switched
    // off, not left as they were.
    SendMessageA(m_hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(-1), exStyle);
    m_checkBoxes = (exStyle & LVS_EX_CHECKBOXES) != 0;
    // The check states are ours: the control asks for them as for the texts.
    SendMessageA(m_hwnd, LVM_SETCALLBACKMASK, m_checkBoxes ? LVIS_STATEIMAGEMASK : 0, 0);
}

// Adds a column at the right end. Columns with an empty key may repeat; a used key throws before
// the control is touched. When the control refuses the column the result is -1 and m_columns stays
// as it was, so both keep the same number of columns.
int ListView::AddColumn(const std::string& key, const std::string& text, int width, int align)
{
    for (const Column& c : m_columns)
        if (!key.empty() && c.key == key) throw KeyError(KeyError::Duplicate, key);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.fmt = align;
    col.cx = width;
    col.pszText = const_cast<char*>(text.c_str());
    // The subitem number equals the column's index in m_columns, which is also the index into a
    // row's texts: the third column gets 2.
    col.iSubItem = ColumnCount();
    const int at = static_cast<int>(SendMessageA(
        m_hwnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(ColumnCount()), reinterpret_cast<LPARAM>(&col)));
    if (at < 0) return -1;
    m_columns.push_back({key});
    return at;
}

// A linear search where the first match wins, so an empty key finds the first column that was
// added without one.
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
    // Holds 259 characters and the terminating null; a longer heading comes back cut. If the
    // control does not know the column, the zeroed buffer yields an empty string.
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
    // The format also carries bits for images and the like; the mask leaves just left, right or
    // center.
    return c.fmt & LVCFMT_JUSTIFYMASK;
}

void ListView::SetColumnAlign(int col, int align) const
{
    LVCOLUMNA c{};
    c.mask = LVCF_FMT;
    c.fmt = align;
    SendMessageA(m_hwnd, LVM_SETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&c));
}

void ListView::SetImageList(const ImageList* images)
{
    // The pointer is kept even without a window, for Create to apply and for SetIcon to look up
    // keys in.
    m_images = images;
    if (m_hwnd)
        SendMessageA(m_hwnd, LVM_SETIMAGELIST, LVSIL_SMALL,
                     reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

// Updates nest: only the outermost call records the starting row count and decides about redraw,
// so redrawOff of an inner call has no effect. The reserve happens at each level and only saves
// reallocations.
void ListView::BeginUpdate(int expectedRows, bool redrawOff)
{
    if (m_updateDepth++ == 0) {
        m_redrawOff = redrawOff;
        m_heldFrom = m_rows.size();
        m_heldDirty = false;
        if (redrawOff) SendMessageA(m_hwnd, WM_SETREDRAW, FALSE, 0);
    }
    if (expectedRows > 0) m_rows.reserve(m_rows.size() + static_cast<size_t>(expectedRows));
}

void ListView::EndUpdate()
{
    // A call without a matching BeginUpdate does nothing, and an inner one only lowers the depth.
    if (m_updateDepth == 0 || --m_updateDepth > 0) return;
    if (!m_redrawOff) {
        // With 100 rows at the start and 20 appended, m_heldFrom is 100 and the size 120: if no
        // earlier row changed, only the new rows are painted. A changed earlier row or a smaller
        // count repaints the whole list.
        const bool appended = !m_heldDirty && m_rows.size() >= m_heldFrom;
        SyncCount(true, appended);
        if (!appended && m_hwnd) InvalidateRect(m_hwnd, nullptr, TRUE);
        return;
    }
    // The depth is 0 by now, so the plain call goes through. It runs while redraw is still off,
    // and the one repaint follows once it is on.
    SyncCount();
    SendMessageA(m_hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// Appends during an update wait for EndUpdate; any other change of the rows
// reaches the control at once, so that selection and focus stay on their rows.
void ListView::SyncCount(bool now, bool appended) const
{
    // With now false this is the held append: the control keeps its old count until EndUpdate.
    // With now true the count goes out even inside an update.
    if (!m_hwnd || (!now && m_updateDepth > 0)) return;
    // Rows removed or inserted in the middle of an update move the rows shown.
    if (m_updateDepth > 0) m_heldDirty = true;
    // A new count redraws the scroll bar at once: only when it changed. Rows
    // only appended repaint only themselves.
    if (SendMessageA(m_hwnd, LVM_GETITEMCOUNT, 0, 0) != static_cast<LRESULT>(m_rows.size()))
        SendMessageA(m_hwnd, LVM_SETITEMCOUNT, m_rows.size(),
                     LVSICF_NOSCROLL | (appended ? LVSICF_NOINVALIDATEALL : 0));
}

// Must follow each insertion or removal, before PutMarks or FindKey reads pos. Rows ahead of
// `from` have not moved and are skipped.
void ListView::Renumber(size_t from)
{
    for (size_t i = from; i < m_rows.size(); ++i) m_rows[i]->pos = static_cast<int>(i);
}

// The control walks its rows to find the next selected one, asking for each
// row's state: the walk stops at the last selected row, not at the end.
std::vector<int> ListView::SelectedPositions() const
{
    std::vector<int> at;
    // With rows 3 and 7 selected the count is 2: the loop takes 3, asks for the next and takes 7,
    // then stops without a search through the rows behind it.
    const auto selected = static_cast<size_t>(std::max(0, SelectedCount()));
    for (int i = selected ? NextSelected(-1) : -1; i >= 0;) {
        at.push_back(i);
        i = at.size() < selected ? NextSelected(i) : -1;
    }
    return at;
}

// Remembers selection and focus as pointers to entries, which stay valid while the rows shift
// because each entry has its own allocation. Call it before the rows change, while positions in
// the control still match m_rows.
ListView::Marks ListView::TakeMarks() const
{
    Marks marks;
    const int shown = static_cast<int>(SendMessageA(m_hwnd, LVM_GETITEMCOUNT, 0, 0));
    // Inside an update the control may show fewer rows than m_rows holds, so the smaller of the
    // two counts bounds what can be looked up.
    const auto limit = static_cast<size_t>(std::min(shown, Count()));
    marks.was = SelectedPositions();
    for (int i : marks.was)
        if (static_cast<size_t>(i) < limit) marks.selected.push_back(m_rows[static_cast<size_t>(i)].get());
    const int focused = Current();
    if (focused >= 0 && static_cast<size_t>(focused) < limit)
        marks.focused = m_rows[static_cast<size_t>(focused)].get();
    return marks;
}

// Row by row: a change of every row at once (index -1) makes the control ask
// for the state of each of them.
void ListView::PutMarks(const Marks& marks) const
{
    // Expects Renumber and SyncCount to have run. With row 4 selected and a row inserted at 2, the
    // control still marks position 4: that is cleared, then the entry's new position 5 is
    // selected. Old positions past the new end are skipped.
    const int shown = static_cast<int>(SendMessageA(m_hwnd, LVM_GETITEMCOUNT, 0, 0));
    for (int i : marks.was)
        if (i < shown) SetSelected(i, false);
    for (const Entry* e : marks.selected) SetSelected(e->pos, true);
    if (marks.focused) SetCurrent(marks.focused->pos);
}

int ListView::AddRow(const std::string& key, const std::string& text, LONG_PTR tag, int index)
{
    // Thrown before anything changes, so a duplicate key leaves the list as it was.
    if (!key.empty() && m_byKey.count(key)) throw KeyError(KeyError::Duplicate, key);
    // An index past the end appends as -1 does: index 7 in a list of 5 rows gives position 5.
    const size_t at = index < 0 || index >= Count() ? m_rows.size() : static_cast<size_t>(index);
    const bool append = at == m_rows.size();
    Marks marks;
    if (!append) marks = TakeMarks();
    auto entry = std::make_unique<Entry>();
    entry->row.key = key;
    entry->row.tag = tag;
    // At least one text exists even before the first column is added, since column 0 is the row's
    // own text.
    entry->row.texts.assign(std::max<size_t>(1, m_columns.size()), std::string());
    entry->row.texts[0] = text;
    Entry* raw = entry.get();
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    Renumber(at);
    if (!key.empty()) m_byKey.emplace(key, raw);
    // An append may wait for EndUpdate. An insertion goes out at once, because PutMarks needs the
    // control to have the new positions.
    SyncCount(!append);
    if (!append) PutMarks(marks);
    return static_cast<int>(at);
}

void ListView::RemoveRow(int index)
{
    Entry* gone = At(index);
    if (!gone) return;
    Marks marks = TakeMarks();
    // The marks must let go of the removed entry before the erase below frees it; PutMarks reads
    // pos through these pointers.
    std::erase(marks.selected, gone);
    if (marks.focused == gone) marks.focused = nullptr;
    if (!gone->row.key.empty()) m_byKey.erase(gone->row.key);
    m_rows.erase(m_rows.begin() + index);
    Renumber(static_cast<size_t>(index));
    SyncCount(true);
    PutMarks(marks);
}

void ListView::Clear()
{
    // The control drops its selection and focus along with its rows. SyncCount then finds the
    // count already matching, but inside an update it still notes that the rows shown have
    // changed.
    if (m_hwnd) SendMessageA(m_hwnd, LVM_DELETEALLITEMS, 0, 0);
    m_rows.clear();
    m_byKey.clear();
    SyncCount(true);
}

// The bounds check behind the row accessors: an index off the rows gives nullptr, which they turn
// into a default value or no action. The entry stays at its address until its row is removed.
ListView::Entry* ListView::At(int index) const
{
    return index >= 0 && index < Count() ? m_rows[static_cast<size_t>(index)].get() : nullptr;
}

const ListRow* ListView::Row(int index) const
{
    const Entry* e = At(index);
    return e ? &e->row : nullptr;
}

// Rows without a key are not in the map, so an empty key gives -1.
int ListView::FindKey(const std::string& key) const
{
    auto it = m_byKey.find(key);
    return it == m_byKey.end() ? -1 : it->second->pos;
}

std::string ListView::Key(int index) const
{
    const Entry* e = At(index);
    return e ? e->row.key : std::string();
}

LONG_PTR ListView::Tag(int index) const
{
    const Entry* e = At(index);
    // An index off the rows reads like a row whose tag is 0.
    return e ? e->row.tag : 0;
}

void ListView::SetTag(int index, LONG_PTR tag)
{
    if (Entry* e = At(index)) e->row.tag = tag;
}

std::string ListView::Text(int index, int col) const
{
    const Entry* e = At(index);
    return e ? e->row.Text(col) : std::string();
}

void ListView::SetText(int index, int col, const std::string& text)
{
    Entry* e = At(index);
    // Column 0 can be written even while the list has no columns.
    if (!e || col < 0 || col >= std::max(1, ColumnCount())) return;
    auto& texts = e->row.texts;
    // Rows older than a column are widened on first use: a row with 2 texts written at column 3
    // grows to 4, the one between staying empty.
    if (texts.size() <= static_cast<size_t>(col)) texts.resize(static_cast<size_t>(col) + 1);
    // An unchanged text costs no redraw: a tick that rewrites every row repaints none.
    if (texts[static_cast<size_t>(col)] == text) return;
    texts[static_cast<size_t>(col)] = text;
    RedrawRow(index);
}

// An unknown column key throws, while an index off the rows just gives an empty text.
std::string ListView::Text(int index, const std::string& colKey) const
{
    const int col = ColumnIndex(colKey);
    if (col < 0) throw KeyError(KeyError::NotFound, colKey);
    return Text(index, col);
}

void ListView::SetText(int index, const std::string& colKey, const std::string& text)
{
    const int col = ColumnIndex(colKey);
    if (col < 0) throw KeyError(KeyError::NotFound, colKey);
    SetText(index, col, text);
}

void ListView::SetIcon(int index, const std::string& imageKey)
{
    // The key is resolved before the row is looked up, so an unknown key throws whatever the index
    // is. An empty key means no icon, and without an image list any other key counts as not found.
    int image = -1;
    if (!imageKey.empty()) {
        image = m_images ? m_images->Index(imageKey) : -1;
        if (image < 0) throw KeyError(KeyError::NotFound, imageKey);
    }
    if (Entry* e = At(index); e && e->row.image != image) {
        e->row.image = image;
        RedrawRow(index);
    }
}

int ListView::Icon(int index) const
{
    const Entry* e = At(index);
    return e ? e->row.image : -1;
}

// Outside an update the row is repainted now. Inside one, a change to a row that was there at the
// start is only noted, for EndUpdate to repaint everything. With m_heldFrom at 10, row 3 sets the
// flag; row 12 does not, as it is painted as a new row anyway.
void ListView::RedrawRow(int index) const
{
    if (m_updateDepth == 0 && m_hwnd)
        SendMessageA(m_hwnd, LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
    else if (static_cast<size_t>(index) < m_heldFrom)
        m_heldDirty = true;
}

bool ListView::Selected(int index) const
{
    return SendMessageA(m_hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_SELECTED) != 0;
}

// The selection is state of the control, not of the row, hence the const.
void ListView::SetSelected(int index, bool on) const
{
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = on ? LVIS_SELECTED : 0;
    SendMessageA(m_hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void ListView::SelectOnly(int index) const
{
    // The wanted row is left out of the clearing, so it does not lose and regain its selection if
    // it already has it. With -1 every selected row is cleared and the focus stays where it is.
    for (int i : SelectedPositions())
        if (i != index) SetSelected(i, false);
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
    const Entry* e = At(index);
    return e && e->row.checked;
}

// Setting the state a row already has sends nothing. The new state is stored before the form is
// told, so a handler that calls Checked sees it, and the entry is not used after NotifyCheck,
// whose handler may change the rows.
void ListView::SetChecked(int index, bool on)
{
    Entry* e = At(index);
    if (!e || e->row.checked == on) return;
    e->row.checked = on;
    RedrawRow(index);
    NotifyCheck(index, !on, on);
}

void ListView::ToggleCheck(int index)
{
    if (At(index)) SetChecked(index, !Checked(index));
}

// A virtual list sends no notification for the state images it does not keep:
// the form hears of a check change as it would from a list that keeps them.
void ListView::NotifyCheck(int index, bool was, bool now)
{
    if (!m_checkBoxes || !m_hwnd) return;
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = m_hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd));
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = index;
    nm.uChanged = LVIF_STATE;
    // State image 1 is the empty box and 2 the ticked one, held from bit 12 up. Ticking a row
    // therefore reports old state 0x1000 and new state 0x2000.
    nm.uOldState = INDEXTOSTATEIMAGEMASK(was ? 2 : 1);
    nm.uNewState = INDEXTOSTATEIMAGEMASK(now ? 2 : 1);
    SendMessageA(GetParent(m_hwnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

int ListView::HitTest(int x, int y) const
{
    LVHITTESTINFO hit{};
    hit.pt = {x, y};
    const int index =
        static_cast<int>(SendMessageA(m_hwnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // The flags decide, not the index alone: a point that is not on an item's icon, text or state
    // image gives -1.
    return (hit.flags & LVHT_ONITEM) ? index : -1;
}

void ListView::EnsureVisible(int index) const
{
    // FALSE asks for the whole row: one that is only partly visible is scrolled too.
    SendMessageA(m_hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

HWND ListView::EditLabel(int index) const
{
    ::SetFocus(m_hwnd);  // the list edits only while it has the focus
    // The W form: Wine's list makes an ANSI box for LVM_EDITLABELA, whose own
    // procedure converts each WM_CHAR byte alone and so garbles a typed
    // double-byte character. The end of the edit still reaches our ANSI parent
    // as LVN_ENDLABELEDITA.
    return reinterpret_cast<HWND>(SendMessageW(m_hwnd, LVM_EDITLABELW, static_cast<WPARAM>(index), 0));
}

HWND ListView::EditControl() const
{
    return m_hwnd ? reinterpret_cast<HWND>(SendMessageA(m_hwnd, LVM_GETEDITCONTROL, 0, 0)) : nullptr;
}

void ListView::SetRowColor(int index, COLORREF color)
{
    if (Entry* e = At(index)) {
        // The same colour is no reason to stop while cells have styles of their own, since their
        // colours must still be given up.
        if (e->row.color == color && e->row.cells.empty()) return;
        e->row.color = color;
        // Only the colours go. A cell that was red and bold in a row turned blue becomes blue and
        // stays bold.
        for (auto& c : e->row.cells) c.color = CLR_DEFAULT;
        DropPlainCells(e->row);
        RedrawRow(index);
    }
}

COLORREF ListView::RowColor(int index) const
{
    // Gives the colour drawn in column 0, which differs from the row's own when that cell is
    // styled separately.
    return CellColor(index, 0);
}

void ListView::SetRowBold(int index, bool bold)
{
    if (Entry* e = At(index)) {
        if (e->row.bold == bold && e->row.cells.empty()) return;
        e->row.bold = bold;
        // The counterpart of SetRowColor: the cells fall back to the row's weight and keep their
        // own colours.
        for (auto& c : e->row.cells) c.bold = -1;
        DropPlainCells(e->row);
        RedrawRow(index);
    }
}

bool ListView::RowBold(int index) const
{
    return CellBold(index, 0);
}

// Empties the vector once no cell differs from its row, because an empty vector is how a uniformly
// styled row is recognised.
void ListView::DropPlainCells(ListRow& row)
{
    if (std::all_of(row.cells.begin(), row.cells.end(),
                    [](const ListRow::CellStyle& c) { return c.color == CLR_DEFAULT && c.bold < 0; }))
        row.cells.clear();
}

// A cell keeps a style of its own only where it differs from its row's, so a
// row styled alike throughout is drawn as one.
void ListView::SetCellStyle(int index, int col, COLORREF color, int8_t bold)
{
    Entry* e = At(index);
    if (!e || col < 0 || col >= std::max(1, ColumnCount())) return;
    ListRow& row = e->row;
    // A value equal to the row's is stored as "the row's". In a plain row, bold 0 becomes -1; in a
    // bold row, 0 stays as a real difference. A later change of the row's colour or weight clears
    // the matching cell values anyway.
    if (color == row.color) color = CLR_DEFAULT;
    if (bold == static_cast<int8_t>(row.bold)) bold = -1;
    auto& cells = row.cells;
    const bool own = color != CLR_DEFAULT || bold >= 0;
    // Nothing to store and no slot to reset, so no vector is allocated for it.
    if (!own && cells.size() <= static_cast<size_t>(col)) return;
    if (cells.size() <= static_cast<size_t>(col))
        cells.resize(static_cast<size_t>(std::max(1, ColumnCount())));
    ListRow::CellStyle& c = cells[static_cast<size_t>(col)];
    if (c.color == color && c.bold == bold) return;
    c.color = color;
    c.bold = bold;
    // Only a cell that has just become plain can have been the last styled one.
    if (!own) DropPlainCells(row);
    RedrawRow(index);
}

void ListView::SetCellColor(int index, int col, COLORREF color)
{
    const Entry* e = At(index);
    if (!e) return;
    const auto& cells = e->row.cells;
    // SetCellStyle writes colour and weight together, so the cell's present weight is read and
    // handed back. -1 passes through unchanged and still means the row's.
    const int8_t bold =
        static_cast<size_t>(col) < cells.size() && col >= 0 ? cells[static_cast<size_t>(col)].bold : -1;
    SetCellStyle(index, col, color, bold);
}

COLORREF ListView::CellColor(int index, int col) const
{
    const Entry* e = At(index);
    return e ? e->row.CellColor(col) : CLR_DEFAULT;
}

void ListView::SetCellBold(int index, int col, bool bold)
{
    const Entry* e = At(index);
    if (!e) return;
    const auto& cells = e->row.cells;
    // The mirror of SetCellColor: the cell's own colour, or CLR_DEFAULT when it has none, goes
    // back in along with the new weight.
    const COLORREF color = static_cast<size_t>(col) < cells.size() && col >= 0
                               ? cells[static_cast<size_t>(col)].color
                               : CLR_DEFAULT;
    SetCellStyle(index, col, color, bold ? 1 : 0);
}

bool ListView::CellBold(int index, int col) const
{
    const Entry* e = At(index);
    return e && e->row.CellBold(col);
}

}  // namespace ui
