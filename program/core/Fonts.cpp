#include "core/Fonts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "core/Globals.h"
#include "core/ResString.h"

std::string UiFontName;
float UiFontSize = 0;
uint8_t UiLangNo = 0;

namespace {

constexpr float kAsianFontPoints = 9;

// A number as the start of a text, like a lenient numeric conversion: "9" and
// " 8.5" read, an empty or non-numeric text gives 0.
float LeadingNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    return (end == begin || !std::isfinite(value)) ? 0.0f : value;
}

int PointsToHeight(float points)
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return -static_cast<int>(std::lround(points * static_cast<float>(dpi) / 72.0f));
}

BOOL CALLBACK ApplyToChild(HWND child, LPARAM font)
{
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

}  // namespace

void ResFontInit()
{
    UiFontName = GetResString(0);
    UiFontSize = LeadingNumber(GetResString(1));
    const float langNo = LeadingNumber(GetResString(2));
    UiLangNo = (langNo >= 0 && langNo <= 255) ? static_cast<uint8_t>(std::lround(langNo)) : 0;
}

std::optional<FontSpec> LangFontSpec(int32_t userLangId)
{
    switch (userLangId) {
        case 0x0411:
            // The Japanese block's own font, even when a switch chose another block.
            return FontSpec{GetResStringRaw(0), LeadingNumber(GetResStringRaw(1))};
        case 0x0804:
            return FontSpec{"SimSun", kAsianFontPoints};
        case 0x0404:
        case 0x0C04:
        case 0x1004:
        case 0x1404:
            return FontSpec{"MingLiU", kAsianFontPoints};
        case 0x0412:
        case 0x0812:
            // Shift-JIS bytes of a katakana face name, passed on unchanged whatever
            // the code page: this is the face name the Korean users have always got.
            return FontSpec{"\x83\x50\x83\x8B\x83\x69\x83\x60\x83\x65\x83\x56", kAsianFontPoints};
        default:
            return std::nullopt;
    }
}

HFONT UiFontGet(const FontSpec& spec, bool bold)
{
    static std::map<std::tuple<std::string, int, bool>, HFONT> cache;
    const int height = PointsToHeight(spec.points);
    const auto key = std::make_tuple(spec.face, height, bold);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // LOGFONT holds at most 31 bytes of face name; a longer name is cut whole.
    const size_t n = std::min(spec.face.size(), sizeof lf.lfFaceName - 1);
    spec.face.copy(lf.lfFaceName, n);
    HFONT font = CreateFontIndirectA(&lf);
    if (font != nullptr) cache.emplace(key, font);
    return font;
}

HFONT SetFormFont(HWND window)
{
    HFONT font = UiFontGet(FontSpec{UiFontName, UiFontSize}, false);
    if (font == nullptr || window == nullptr) return font;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EnumChildWindows(window, ApplyToChild, reinterpret_cast<LPARAM>(font));
    return font;
}

void SetLangFont(HWND control)
{
    if (control == nullptr) return;
    const std::optional<FontSpec> spec = LangFontSpec(UserLangId);
    if (!spec) return;
    if (HFONT font = UiFontGet(*spec, false)) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

namespace {

struct TextRoom {
    SIZE size{};
    UINT format = 0;
};

// The room a control draws its text in, as Wine's and Windows' controls do:
// a push button's label stays 2 px inside its raised frame and the outline a
// default button gets; a label draws in its whole client area.
bool RoomForText(HWND control, TextRoom& room)
{
    char cls[16] = {};
    GetClassNameA(control, cls, sizeof cls);
    const auto style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    RECT client{};
    GetClientRect(control, &client);
    if (lstrcmpiA(cls, "Button") == 0) {
        const DWORD type = style & BS_TYPEMASK;
        if ((type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) || (style & (BS_ICON | BS_BITMAP | BS_MULTILINE)))
            return false;
        room.size = {client.right - 6, client.bottom - 6};
        room.format = DT_SINGLELINE;
        return true;
    }
    if (lstrcmpiA(cls, "Static") != 0) return false;
    const DWORD type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE) return false;
    room.size = {client.right, client.bottom};
    room.format = (type == SS_SIMPLE || (style & SS_CENTERIMAGE)) ? DT_SINGLELINE : DT_WORDBREAK | DT_EXPANDTABS;
    if (style & SS_NOPREFIX) room.format |= DT_NOPREFIX;
    return true;
}

SIZE TextNeed(HDC dc, HFONT font, const std::string& text, const TextRoom& room)
{
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, (room.format & DT_WORDBREAK) ? room.size.cx : 0, 0};
    DrawTextA(dc, text.c_str(), -1, &r, room.format | DT_CALCRECT);
    SelectObject(dc, old);
    return {r.right, r.bottom};
}

bool Fits(SIZE need, const TextRoom& room)
{
    return need.cx <= room.size.cx && need.cy <= room.size.cy;
}

// One font per description, kept for the run like the user-interface fonts.
HFONT FontOf(const LOGFONTA& lf)
{
    static std::map<std::string, HFONT> cache;
    const std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    HFONT font = CreateFontIndirectA(&lf);
    if (font != nullptr) cache.emplace(key, font);
    return font;
}

TEXTMETRICA MetricsOf(HDC dc, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    return tm;
}

LONG LineHeight(HDC dc, HFONT font)
{
    return font == nullptr ? LONG_MAX : MetricsOf(dc, font).tmHeight;
}

// The control's face, first with a line no taller than the room (a cell
// height instead of a character height), then with glyphs narrowed step by
// step until the text fits; null when nothing fits.
HFONT FittedFont(HDC dc, HFONT font, const std::string& text, const TextRoom& room)
{
    LOGFONTA lf{};
    if (GetObjectA(font, sizeof lf, &lf) != sizeof lf) return nullptr;
    const TEXTMETRICA tm = MetricsOf(dc, font);
    if (tm.tmHeight > room.size.cy && room.size.cy > 0) {
        lf.lfHeight = room.size.cy;
        // A face of fixed sizes (the bitmap "MS Sans Serif" is 13 px high at
        // 8 points) cannot be made shorter: the system's dialog face can.
        if (LineHeight(dc, FontOf(lf)) > room.size.cy) lstrcpynA(lf.lfFaceName, "MS Shell Dlg", LF_FACESIZE);
    }
    const SIZE natural = TextNeed(dc, font, text, room);
    LONG width = tm.tmAveCharWidth;
    if (natural.cx > room.size.cx && natural.cx > 0) width = tm.tmAveCharWidth * room.size.cx / natural.cx;
    for (; width > 0; --width) {
        lf.lfWidth = width == tm.tmAveCharWidth ? 0 : width;
        HFONT fitted = FontOf(lf);
        if (fitted != nullptr && Fits(TextNeed(dc, fitted, text, room), room)) return fitted;
    }
    return nullptr;
}

BOOL CALLBACK FitOne(HWND control, LPARAM)
{
    TextRoom room;
    if (!RoomForText(control, room)) return TRUE;
    char text[512] = {};
    GetWindowTextA(control, text, sizeof text);
    auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    if (text[0] == '\0' || font == nullptr) return TRUE;
    HDC dc = GetDC(control);
    if (!Fits(TextNeed(dc, font, text, room), room)) {
        if (HFONT fitted = FittedFont(dc, font, text, room))
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(fitted), TRUE);
    }
    ReleaseDC(control, dc);
    return TRUE;
}

}  // namespace

void FitControlFonts(HWND window)
{
    if (window != nullptr) EnumChildWindows(window, FitOne, 0);
}
