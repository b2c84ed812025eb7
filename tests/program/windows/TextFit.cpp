/*
 * Measures whether the texts of a window's buttons, labels and read-only edit boxes fit inside
 * them. Check collects the child windows, gets the space and DrawText flags of each from RoomOf,
 * and lets Extent measure the control's texts with those flags. A text wider or taller than its
 * space becomes a Misfit, which Describe turns into one line of a report. Room links the two
 * halves, so its flags have to match the way the control draws. A Room may be used only after
 * RoomOf has returned true.
 */
#include "TextFit.h"

#include <commctrl.h>

#include <cstring>
#include <sstream>

namespace textfit {
namespace {

// A name longer than 63 characters is cut and a failed call leaves an empty string; neither can
// match the three short names RoomOf looks for.
std::string ClassOf(HWND control)
{
    char name[64] = {};
    GetClassNameA(control, name, sizeof name);
    return name;
}

std::string TextOf(HWND control)
{
    const int n = GetWindowTextLengthA(control);
    // One extra byte holds the terminator. The reported length may exceed the real one, so the
    // string is cut at the terminator afterwards.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    GetWindowTextA(control, text.data(), n + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

HFONT FontOf(HWND control)
{
    auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    // A null answer means the control draws with the system font. It is a stock object, so nobody
    // has to delete it.
    return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Wine's and Windows' buttons: the label rectangle is the client rectangle
// less the default button's outline (1 px, a button may become the default at
// any time) and 2 px inside the raised frame on each side.
bool PushRoom(DWORD style, const RECT& client, Room& room)
{
    // Three pixels on each side make six: a button of 80x22 leaves 74x16 for its label.
    room.size = {client.right - 6, client.bottom - 6};
    room.wraps = (style & BS_MULTILINE) != 0;
    room.format = DT_CENTER | (room.wraps ? DT_WORDBREAK : DT_SINGLELINE);
    return true;
}

// Check boxes and option buttons: the mark (12 px at 96 DPI, plus one), half
// a digit of the control's font, and the 1 px the left-aligned label moves.
bool MarkRoom(HWND control, DWORD style, const RECT& client, Room& room)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, FontOf(control));
    INT digit = 0;
    GetCharWidth32A(dc, '0', '0', &digit);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // Gives 13 px at 96 DPI and 19 px at 144. With a digit 6 px wide, a box of 200 px at 96 DPI
    // leaves 200 - 13 - 3 - 1 = 183 for the label.
    const int mark = 12 * dpi / 96 + 1;
    room.size = {client.right - mark - digit / 2 - 1, client.bottom};
    room.wraps = (style & BS_MULTILINE) != 0;
    room.format = DT_LEFT | (room.wraps ? DT_WORDBREAK : DT_SINGLELINE);
    return true;
}

bool ButtonRoom(HWND control, DWORD style, const RECT& client, Room& room)
{
    // Buttons that show a picture have no label to measure.
    if (style & (BS_ICON | BS_BITMAP)) return false;
    switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return PushRoom(style, client, room);
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return MarkRoom(control, style, client, room);
        case BS_GROUPBOX:
            // The caption sits 7 px in from either side of the frame.
            room.size = {client.right - 15, client.bottom};
            room.wraps = (style & BS_MULTILINE) != 0;
            room.format = DT_LEFT | (room.wraps ? DT_WORDBREAK : DT_SINGLELINE);
            return true;
        default:
            return false;  // owner-drawn
    }
}

// The formats a static control draws its text with.
bool StaticRoom(DWORD style, const RECT& client, Room& room)
{
    switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
            room.format = DT_EXPANDTABS | DT_WORDBREAK;
            room.wraps = true;
            break;
        // This case and the next leave wraps alone and rely on its default of false, so the caller
        // has to pass a fresh Room for each control.
        case SS_SIMPLE:
            room.format = DT_SINGLELINE;
            break;
        case SS_LEFTNOWORDWRAP:
            room.format = DT_EXPANDTABS;
            break;
        default:
            return false;  // pictures, rectangles, frames
    }
    // A centred label is drawn on one line whatever its type, so this must come after the switch
    // and take back the word breaking set there.
    if (style & SS_CENTERIMAGE) {
        room.format = (room.format & ~DT_WORDBREAK) | DT_SINGLELINE;
        room.wraps = false;
    }
    // Without this flag DrawText takes "&" as the mark of an underlined letter and gives it no
    // width.
    if (style & SS_NOPREFIX) room.format |= DT_NOPREFIX;
    if (style & SS_EDITCONTROL) room.format |= DT_EDITCONTROL;
    room.size = {client.right, client.bottom};
    return true;
}

// A read-only edit box used as a label: its formatting rectangle.
bool EditRoom(HWND control, DWORD style, Room& room)
{
    // A box the user can type in holds data, not a caption, and is skipped.
    if (!(style & ES_READONLY)) return false;
    RECT r{};
    SendMessageA(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    room.size = {r.right - r.left, r.bottom - r.top};
    // A multiline box breaks lines at its edge unless it scrolls sideways.
    room.wraps = (style & ES_MULTILINE) && !(style & ES_AUTOHSCROLL);
    room.format = DT_NOPREFIX | (room.wraps ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE);
    return true;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM controls)
{
    reinterpret_cast<std::vector<HWND>*>(controls)->push_back(child);
    return TRUE;
}

}  // namespace

bool RoomOf(HWND control, Room& room)
{
    const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    RECT client{};
    GetClientRect(control, &client);
    const std::string cls = ClassOf(control);
    // The comparison ignores case because window class names do.
    if (lstrcmpiA(cls.c_str(), "Button") == 0) return ButtonRoom(control, style, client, room);
    if (lstrcmpiA(cls.c_str(), "Static") == 0) return StaticRoom(style, client, room);
    if (lstrcmpiA(cls.c_str(), "Edit") == 0) return EditRoom(control, style, room);
    return false;
}

SIZE Extent(HWND control, const std::string& text, const Room& room)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, FontOf(control));
    // DT_CALCRECT draws nothing and adjusts this rectangle. Wrapped text needs the room's width to
    // break at; DrawText still widens the rectangle for a single word that is too long, so such a
    // word shows up as too wide.
    RECT r{0, 0, room.wraps ? room.size.cx : 0, 0};
    DrawTextA(dc, text.c_str(), -1, &r, room.format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {r.right - r.left, r.bottom - r.top};
}

std::vector<Misfit> Check(HWND window, const std::string& name, const std::vector<OtherText>& others,
                          int* measured)
{
    std::vector<HWND> controls;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&controls));
    std::vector<Misfit> misfits;
    for (HWND control : controls) {
        Room room;
        if (!RoomOf(control, room)) continue;
        const int id = GetDlgCtrlID(control);
        // The control's own text comes first, then the other texts with the same id. An other text
        // whose id no measured control has is not looked at.
        std::vector<std::string> texts{TextOf(control)};
        for (const OtherText& o : others)
            if (o.id == id) texts.push_back(o.text);
        for (const std::string& text : texts) {
            if (text.empty()) continue;
            if (measured) ++*measured;
            const SIZE need = Extent(control, text, room);
            // A text that fills its room exactly still fits.
            if (need.cx > room.size.cx || need.cy > room.size.cy)
                misfits.push_back({name, id, text, need, room.size});
        }
    }
    return misfits;
}

std::string Describe(const Misfit& m)
{
    // The text in UTF-8, so a Japanese run's report reads on the terminal.
    std::wstring wide(m.text.size() + 1, L'\0');
    // Each byte gives at most one UTF-16 unit, so the text's length plus a terminator is enough.
    // The returned count includes the terminator, hence the minus one.
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, m.text.c_str(), -1, wide.data(),
                                                             static_cast<int>(wide.size())) - 1));
    // One UTF-16 unit needs at most three bytes in UTF-8: two units get 2 * 3 + 1 = 7 bytes with
    // the terminator.
    std::string utf8(wide.size() * 3 + 1, '\0');
    utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(),
                                                             static_cast<int>(utf8.size()), nullptr, nullptr) - 1));
    std::ostringstream out;
    out << m.window << " control " << m.id << " \"" << utf8 << "\": needs " << m.need.cx << "x" << m.need.cy
        << " px, has " << m.room.cx << "x" << m.room.cy;
    return out.str();
}

}  // namespace textfit
