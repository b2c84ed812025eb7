// What the virtual list asks of its rows (texts, icons, check states, type-ahead,
// the end of a label edit, colours) and the input it reports.
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "ui/ListView.h"

namespace ui {
namespace {

// Copies into a buffer of the control, cut at a character boundary.
void CopyAnsi(char* dst, int cap, const std::string& s)
{
    if (!dst || cap <= 0) return;
    const size_t limit = std::min(s.size(), static_cast<size_t>(cap - 1));
    size_t n = 0;
    while (n < limit) {
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(s[n])) && n + 1 < s.size() ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
}

std::string Narrow(const wchar_t* w)
{
    const int n = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(static_cast<size_t>(n - 1));
    return s;
}

int CompareNoCase(const std::string& a, const std::string& b, size_t bLen)
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(bLen)) -
           CSTR_EQUAL;
}

}  // namespace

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

void ListView::GiveDispInfo(LVITEMA& item) const
{
    const Entry* e = At(item.iItem);
    if (!e) return;
    if (item.mask & LVIF_TEXT) CopyAnsi(item.pszText, item.cchTextMax, e->row.Text(item.iSubItem));
    if (item.mask & LVIF_IMAGE) item.iImage = e->row.image >= 0 ? e->row.image : I_IMAGENONE;
    if ((item.mask & LVIF_STATE) && (item.stateMask & LVIS_STATEIMAGEMASK) && m_checkBoxes)
        item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(e->row.checked ? 2 : 1);
}

// Type-ahead: the first row from iStart whose first column begins with the typed
// text (LVFI_PARTIAL) or is that text.
int ListView::FindText(int iStart, UINT flags, const std::string& typed) const
{
    if (!(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
    const int n = Count();
    const int start = std::clamp(iStart, 0, n);
    const bool wrap = (flags & LVFI_WRAP) != 0;
    for (int k = 0; k < n; ++k) {
        const int i = start + k;
        if (i >= n && !wrap) break;
        const std::string& text = m_rows[static_cast<size_t>(i % n)]->row.Text(0);
        const bool partial = (flags & LVFI_PARTIAL) != 0;
        if (partial ? text.size() >= typed.size() && CompareNoCase(typed, text, typed.size()) == 0
                    : CompareNoCase(typed, text, text.size()) == 0)
            return i % n;
    }
    return -1;
}

bool ListView::EndLabelEdit(const NMLVDISPINFOA* info)
{
    if (!info->item.pszText || !m_afterEdit) return false;  // cancelled, or nobody takes it
    const int index = info->item.iItem;
    Entry* before = At(index);
    if (!before) return false;
    std::string text = info->item.pszText;
    auto handler = m_afterEdit;  // the handler may replace itself or pump
    if (!handler(index, text)) return false;
    // The handler may have changed the rows meanwhile: the text goes to the same row.
    if (At(index) == before) SetText(index, 0, text);
    return true;
}

bool ListView::OnNotify(NMHDR* hdr, LRESULT& result)
{
    switch (hdr->code) {
        case LVN_GETDISPINFOA:
            GiveDispInfo(reinterpret_cast<NMLVDISPINFOA*>(hdr)->item);
            result = 0;
            return true;
        case LVN_ODFINDITEMA: {
            const auto* find = reinterpret_cast<NMLVFINDITEMA*>(hdr);
            result = FindText(find->iStart, find->lvfi.flags, find->lvfi.psz ? find->lvfi.psz : "");
            return true;
        }
        case LVN_ODFINDITEMW: {
            // Wine asks in Unicode even of an ANSI parent.
            const auto* find = reinterpret_cast<NMLVFINDITEMW*>(hdr);
            result = FindText(find->iStart, find->lvfi.flags, find->lvfi.psz ? Narrow(find->lvfi.psz) : "");
            return true;
        }
        case LVN_ENDLABELEDITA: {
            const auto* info = reinterpret_cast<NMLVDISPINFOA*>(hdr);
            EndLabelEdit(info);
            if (auto end = m_editEnd) Guarded([&] { end(info->item.iItem); });
            result = FALSE;  // a virtual list keeps no text: ours is set already
            return true;
        }
        case NM_CUSTOMDRAW:
            return CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(hdr), result);
        default:
            return false;
    }
}

bool ListView::CustomDraw(NMLVCUSTOMDRAW* cd, LRESULT& result)
{
    const DWORD stage = cd->nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
        return true;
    }
    if (stage != CDDS_ITEMPREPAINT && stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return false;
    result = CDRF_DODEFAULT;
    const Entry* e = At(static_cast<int>(cd->nmcd.dwItemSpec));
    if (!e) return true;
    const ListRow& row = e->row;
    if (stage == CDDS_ITEMPREPAINT && !row.cells.empty()) {
        // Cells of their own: each is asked for as it is drawn.
        result = CDRF_NOTIFYSUBITEMDRAW;
        return true;
    }
    const int col = stage == CDDS_ITEMPREPAINT ? 0 : cd->iSubItem;
    const COLORREF color = row.CellColor(col);
    // A cell inherits nothing from the cell drawn before it.
    if (color != CLR_DEFAULT || stage != CDDS_ITEMPREPAINT) cd->clrText = color;
    // A cell after a bold one is drawn with whatever font is selected: each
    // cell of a styled row selects its own.
    const bool bold = row.CellBold(col);
    if (bold || stage != CDDS_ITEMPREPAINT) {
        auto font = reinterpret_cast<HFONT>(SendMessageA(m_hwnd, WM_GETFONT, 0, 0));
        SelectObject(cd->nmcd.hdc, bold ? BoldFont() : font ? font : GetStockObject(DEFAULT_GUI_FONT));
        result |= CDRF_NEWFONT;
    }
    return true;
}

// Check boxes toggled by the user, and the form's mouse handler to run after
// the list's own handling of the message.
const ListView::MouseHandler* ListView::BeforeInput(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (m_checkBoxes) {
                LVHITTESTINFO hit{};
                hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                const int index =
                    static_cast<int>(SendMessageA(m_hwnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
                if (index >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) ToggleCheck(index);
            }
            return msg == WM_LBUTTONDOWN ? &m_mouseDown : nullptr;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && m_checkBoxes) ToggleCheck(Current());
            return nullptr;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            return &m_mouseDown;
        case WM_MOUSEMOVE:
            return &m_mouseMove;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            return &m_mouseUp;
        default:
            return nullptr;
    }
}

}  // namespace ui
