/*
 * Works out which input terminals a projector offers and lays out one button for each. Two-bit
 * fields in the capability words become codes of kind and terminal, and those codes then choose
 * the face, the display order and the tab order. SelSignalGridMake turns the list and the area's
 * measurements into a grid, which the place, view and scroll functions read without changing it.
 * The caller keeps the first visible row and passes it in, so a grid stays valid while the area
 * scrolls but must be made again when the list or the area changes.
 */
#include "singlecontrol/SelSignal.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "command/DispStr.h"
#include "command/PjInfo.h"

namespace {

constexpr int kKinds = 9;
constexpr int kTerminals = 5;
constexpr int kMaxRows = 20;

// Rounded to the nearest whole twip, halves to even.
double I(double v)
{
    return std::nearbyint(v);
}

int Div(double a, int b)
{
    // The value is rounded first and the quotient then cut: Div(1499.6, 4) gives 375, and
    // Div(2070, 4) gives 517.
    return static_cast<int>(static_cast<long long>(I(a)) / b);
}

// Bit position of the kind's two-bit field; -1 for none.
int FieldShift(int kind)
{
    // Kind 5 has no field, and kinds 7 to 9 share one.
    switch (kind) {
        case 1:
            return 0;
        case 2:
            return 2;
        case 3:
            return 4;
        case 4:
            return 6;
        case 6:
            return 10;
        case 7:
        case 8:
        case 9:
            return 12;
        default:
            return -1;
    }
}

std::string FaceName(const PjInfo& pj, int code)
{
    const int kind = (code - 1) / 5 + 1;
    const uint8_t family = pj.SetInfo.Family;
    // Integer division cuts toward zero, so code 0 would work out as kind 1; this test sends it to
    // UNKNOWN instead.
    switch (code >= 1 ? kind : 0) {
        case 1:
            return pj.SetInfo.SubType >= 4 && (family == 2 || family == 3 || family == 5 || family == 6)
                       ? "COMPUTER"
                       : "RGB";
        case 2:
            return "VIDEO";
        case 3:
            return "SVIDEO";
        case 4:
            return "COMPO";
        case 6:
            return "DIGITAL";
        case 7:
            return "VIEWER";
        case 8:
            return "OPTION1";
        case 9:
            return "OPTION2";
        default:
            return "UNKNOWN";
    }
}

std::vector<uint8_t> Codes(const PjInfo& pj)
{
    const PjTermInfo& t = pj.TermInfo;
    // The count and the code vector are separate fields, so the smaller one bounds the copy. A
    // negative count gives an empty list.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max<int16_t>(t.TermCount, 0)), t.TermCode.size());
    return {t.TermCode.begin(), t.TermCode.begin() + static_cast<std::ptrdiff_t>(n)};
}

}  // namespace

int16_t InputTerminalCheck(const PjInfo& pj, int16_t terminal, int16_t kind)
{
    if (terminal < 1 || terminal > kTerminals) throw std::out_of_range("terminal number");
    const uint16_t word = pj.SetInfo.TerminalCaps[terminal - 1];
    const int shift = FieldShift(kind);
    if (shift < 0) return -3;
    // With the word 0x0007, kind 1 reads 3 and is offered, while kind 2 reads 1 and returns -2. A
    // field of 2 counts as not offered.
    const int field = (word >> shift) & 3;
    if (field == 3) return 1;
    if (field == 1) return -2;
    return -3;
}

int16_t InputTerminalCheck(int16_t pjIndex, int16_t terminal, int16_t kind)
{
    return InputTerminalCheck(PjInfoTbl.at(static_cast<std::size_t>(pjIndex)), terminal, kind);
}

void SelSignalListMake(int16_t pjIndex)
{
    PjInfo& pj = PjInfoTbl.at(static_cast<std::size_t>(pjIndex));
    PjTermInfo& t = pj.TermInfo;
    std::vector<uint8_t> codes;
    // Going kind by kind makes the codes ascend within 1 to 45; kind 6 at terminal 2 is 27. A
    // terminal with the shared field set gets three codes, such as 31, 36 and 41 for terminal 1.
    for (int16_t kind = 1; kind <= kKinds; ++kind)
        for (int16_t term = 1; term <= kTerminals; ++term)
            if (InputTerminalCheck(pj, term, kind) > 0)
                codes.push_back(static_cast<uint8_t>((kind - 1) * 5 + term));
    t.TermCount = static_cast<int16_t>(codes.size());
    // With nothing offered the former codes and names stay in place, and the zero count makes
    // Codes return an empty list.
    if (codes.empty()) return;
    t.TermName.clear();
    for (uint8_t c : codes) t.TermName.push_back(GetInputCodeName(c));
    t.TermCode = std::move(codes);
}

std::string SelSignalFaceTag(const PjInfo& pj, int i)
{
    const PjTermInfo& t = pj.TermInfo;
    // From sub-type 6 on the face is named after the terminal's English name; an index outside
    // that list leaves just "_0".
    if (pj.SetInfo.SubType >= 6) {
        std::string name =
            i >= 0 && static_cast<std::size_t>(i) < t.TermNameEng.size() ? t.TermNameEng[i] : "";
        // Upper case of the ANSI letters only: a double-byte character stays as it is.
        for (char& ch : name)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        return name + "_0";
    }
    // Code 27 becomes DIGITAL2_0. An index outside the list gives code 0 and so UNKNOWN_0.
    const int code = i >= 0 && static_cast<std::size_t>(i) < t.TermCode.size() ? t.TermCode[i] : 0;
    const std::string face = FaceName(pj, code);
    if (face == "UNKNOWN") return "UNKNOWN_0";
    return face + std::to_string((code - 1) % 5 + 1) + "_0";
}

SelSignalGrid SelSignalGridMake(const PjInfo& pj, const SelSignalArea& a, int firstTab)
{
    SelSignalGrid g;
    const std::vector<uint8_t> codes = Codes(pj);
    const int n = static_cast<int>(codes.size());
    std::vector<uint8_t> display = codes;
    // Below sub-type 6 the buttons are shown in code order; from 6 on the list order stands.
    if (pj.SetInfo.SubType < 6) std::stable_sort(display.begin(), display.end());

    // Rows: at least one, so that no room (a tiny window) never divides by zero.
    const double room = I(a.roomTwips);
    g.rows = 1;
    // Keeps the largest row count that fits, with 8 pixels between faces. With faceH 32 and ty 15,
    // a room of 3000 twips holds 5 rows (2880), as 6 would need 3480.
    for (int r = 1; r <= kMaxRows; ++r)
        if (I(r * a.faceH * a.ty + (r - 1) * 8 * a.ty) <= room) g.rows = r;
    const double s = I(a.areaTwips);
    // SelSignalPlace leaves two gaps at either side and one between columns, hence 5 shares for
    // two columns and 4 for one. With 3000 twips, faceW 62 and tx 15, two columns give 1140 / 5 =
    // 228.
    g.gap = n > g.rows ? Div(s - 2 * a.faceW * a.tx, 5) : Div(s - a.faceW * a.tx, 4);
    if (g.gap < 0) g.gap = 0;
    // Beyond two columns the buttons would stand over the adjustments and past
    // the window's edge: the two columns grow downwards instead, and scroll.
    g.count = n;
    // 13 inputs with 5 visible rows give 7 rows in all; up to 10 inputs fit without scrolling.
    g.rowsAll = n > 2 * g.rows ? (n + 1) / 2 : g.rows;

    g.displayPos.resize(static_cast<std::size_t>(g.count));
    for (int i = 0; i < g.count; ++i)
        g.displayPos[i] =
            static_cast<int>(std::find(display.begin(), display.end(), codes[i]) - display.begin());

    // 9999 marks a button that has no tab index yet.
    g.tabIndex.assign(static_cast<std::size_t>(g.count), 9999);
    int t = firstTab;
    if (pj.SetInfo.SubType >= 6) {
        for (int i = 0; i < g.count; ++i) g.tabIndex[i] = t++;
    } else {
        // The break gives one button per code an index here; a repeated code gets its own in the
        // last loop.
        for (int code = 1; code <= 45; ++code)
            for (int i = 0; i < g.count; ++i)
                if (codes[i] == code && g.tabIndex[i] == 9999) {
                    g.tabIndex[i] = t++;
                    break;
                }
        // Codes outside 1..45 (a projector's own list) follow in list order.
        for (int i = 0; i < g.count; ++i)
            if (g.tabIndex[i] == 9999) g.tabIndex[i] = t++;
    }
    return g;
}

namespace {

int DisplayPos(const SelSignalGrid& g, int i)
{
    return i >= 0 && i < static_cast<int>(g.displayPos.size()) ? g.displayPos[i] : 0;
}

int RowOf(const SelSignalGrid& g, int i)
{
    // Places fill a column downwards before the next begins: with 7 rows in all, place 9 is column
    // 1, row 2.
    return DisplayPos(g, i) % std::max(g.rowsAll, 1);
}

}  // namespace

TwipsPoint SelSignalPlace(const SelSignalGrid& g, int i, double leftSepX, double powerTop, double buttonW,
                          double buttonH, double ty, int firstRow)
{
    const int c = DisplayPos(g, i) / std::max(g.rowsAll, 1);
    // Negative for a row scrolled off the top, which puts the button above powerTop.
    const int r = RowOf(g, i) - firstRow;
    return {leftSepX + g.gap + g.gap * (c + 1) + c * buttonW, powerTop + r * (buttonH + 8 * ty)};
}

bool SelSignalInView(const SelSignalGrid& g, int i, int firstRow)
{
    const int r = RowOf(g, i);
    return r >= firstRow && r < firstRow + g.rows;
}

int SelSignalScrollTo(const SelSignalGrid& g, int i, int firstRow)
{
    const int r = RowOf(g, i);
    if (r < firstRow) return r;
    // Puts the button's row last in view: row 6 with 5 visible rows gives first row 2, showing
    // rows 2 to 6.
    if (r >= firstRow + g.rows) return r - g.rows + 1;
    return firstRow;
}

int SelSignalWalk(const std::vector<int>& tabIndex, const std::vector<bool>& visible, int i, int vk)
{
    const int n = static_cast<int>(tabIndex.size());
    if (i < 0 || i >= n) return i;
    const int t = tabIndex[i];
    const bool forward = vk == VK_RIGHT || vk == VK_DOWN;
    if (!forward && vk != VK_LEFT && vk != VK_UP) return i;
    const int want = forward ? t + 1 : t - 1;
    // A button beyond the end of the visible list counts as visible. With tab indexes 10 to 12, a
    // forward step from 12 finds no 13 and goes round to 10.
    for (int j = 0; j < n; ++j)
        if (tabIndex[j] == want && (j >= static_cast<int>(visible.size()) || visible[j])) return j;
    // Round the end: the smallest below 9999 going forward, the largest above -1 going back.
    int best = 0;
    int bestTab = forward ? 9999 : -1;
    for (int j = 0; j < n; ++j) {
        if (forward ? tabIndex[j] < bestTab : tabIndex[j] > bestTab) {
            bestTab = tabIndex[j];
            best = j;
        }
    }
    return best;
}
