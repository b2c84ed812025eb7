#include "core/Fonts.h"

#include <algorithm>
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
