#pragma once
// User-interface fonts: the font of the chosen string block and the font of
// the user's own language for Japanese, Chinese and Korean users.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

extern std::string UiFontName;  // face: string id 0 of the chosen block
extern float UiFontSize;        // points: string id 1 of the chosen block
extern uint8_t UiLangNo;        // string id 2; read at start-up, used by nothing

struct FontSpec {
    std::string face;  // ANSI bytes, handed to the system unchanged
    float points = 0;
};

// Start-up, after ResIdOffset is chosen: UiFontName, UiFontSize, UiLangNo.
void ResFontInit();

// Face and size of the language font for a user language; none for languages
// that get no font of their own.
std::optional<FontSpec> LangFontSpec(int32_t userLangId);

// One shared font per face, size and weight, kept for the whole run (windows
// hold it without owning it). Null when the system refuses the font.
HFONT UiFontGet(const FontSpec& spec, bool bold);

// The user-interface font (not bold) on the window, then on each of its
// controls in their window order. Returns the font, for controls made later.
HFONT SetFormFont(HWND window);

// The font of UserLangId on one control; languages without a font of their
// own leave the control unchanged.
void SetLangFont(HWND control);

// Where a window's sizes are fixed: each push button and text label of the
// window whose text does not fit as the control draws it (wider than the
// room inside a button's frame, or taller than the label) gets the face of its
// own font made to fit: narrower glyphs, or a line no taller than the label.
// Controls whose text fits keep their font. Call after the texts are set.
void FitControlFonts(HWND window);
