// The user-interface font of the chosen block and the language fonts, on real
// windows.
#include <gtest/gtest.h>

#include "ResTestSupport.h"
#include "core/Fonts.h"
#include "core/Globals.h"

namespace {

// Each language has its own braces, so its scope object is destroyed before the next language is
// set.
TEST(ResFontInit, FontOfTheChosenBlock)
{
    {
        LanguageScope english(4000, 0x409, kFalse);
        ResFontInit();
        EXPECT_EQ(UiFontName, "MS Sans Serif");
        EXPECT_FLOAT_EQ(UiFontSize, 8);
        EXPECT_EQ(UiLangNo, 0);
    }
    {
        LanguageScope swedish(20000, 0x41D, kFalse);
        ResFontInit();
        EXPECT_EQ(UiFontName, "MS Sans Serif");
        EXPECT_FLOAT_EQ(UiFontSize, 8);
        EXPECT_EQ(UiLangNo, 6);
    }
    {
        // The face name is left out here because its bytes depend on the code page;
        // JapaneseCodePageTest checks it.
        LanguageScope japanese(0, 0x411, kTrue);
        ResFontInit();
        EXPECT_FLOAT_EQ(UiFontSize, 9);
        EXPECT_EQ(UiLangNo, 1);
    }
}

TEST(SetFormFont, WindowAndEveryControlGetTheUiFont)
{
    LanguageScope english(4000, 0x409, kFalse);
    ResFontInit();
    TestWindow w;
    ASSERT_NE(w.Edit(), nullptr);
    HFONT font = SetFormFont(w.Hwnd());
    ASSERT_NE(font, nullptr);
    for (HWND h : {w.Hwnd(), w.Button(), w.Edit()}) {
        const LOGFONTA lf = FontOf(h);
        EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(lf.lfHeight, PointsToHeight(8));
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    }
    // Windows of the same block share one font instead of piling up new ones.
    TestWindow second;
    // The handle is shared, so a window must not delete the font it was given: others may still be
    // drawing with it.
    EXPECT_EQ(SetFormFont(second.Hwnd()), font);
}

// All five Chinese ids share the primary language 0x04, so the choice has to look at the whole id:
// 0x0804 gets SimSun, the other four MingLiU.
TEST(LangFontSpec, FaceAndSizeByUserLanguage)
{
    const struct {
        int32_t lang;
        const char* face;
    } cases[] = {
        {0x0804, "SimSun"},
        {0x0404, "MingLiU"},
        {0x0C04, "MingLiU"},
        {0x1004, "MingLiU"},
        {0x1404, "MingLiU"},
        {0x0412, "\x83\x50\x83\x8B\x83\x69\x83\x60\x83\x65\x83\x56"},
        {0x0812, "\x83\x50\x83\x8B\x83\x69\x83\x60\x83\x65\x83\x56"},
    };
    for (const auto& c : cases) {
        const auto spec = LangFontSpec(c.lang);
        ASSERT_TRUE(spec.has_value()) << std::hex << c.lang;
        EXPECT_EQ(spec->face, c.face) << std::hex << c.lang;
        EXPECT_FLOAT_EQ(spec->points, 9);
    }
    // A language without a font of its own gives an empty optional, not a default face, so callers
    // must test it before use.
    EXPECT_FALSE(LangFontSpec(0x0409).has_value());
    EXPECT_FALSE(LangFontSpec(0x0407).has_value());
}

TEST(SetLangFont, OnlyTheGivenControlGetsTheLanguageFont)
{
    LanguageScope chinese(4000, 0x0804, kTrue);
    ResFontInit();
    TestWindow w;
    // The order matters: SetFormFont reaches every control, so called second it would overwrite
    // the language font of the edit box.
    SetFormFont(w.Hwnd());
    SetLangFont(w.Edit());
    EXPECT_STREQ(FontOf(w.Edit()).lfFaceName, "SimSun");
    EXPECT_EQ(FontOf(w.Edit()).lfHeight, PointsToHeight(9));
    EXPECT_STREQ(FontOf(w.Button()).lfFaceName, "MS Sans Serif");
}

TEST(SetLangFont, LanguageWithoutItsOwnFontLeavesTheControl)
{
    LanguageScope german(4000, 0x0407, kFalse);
    ResFontInit();
    TestWindow w;
    SetFormFont(w.Hwnd());
    // The handles are compared, not the faces, so even an equal font set anew would be noticed.
    const HFONT before = reinterpret_cast<HFONT>(SendMessageW(w.Edit(), WM_GETFONT, 0, 0));
    SetLangFont(w.Edit());
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(w.Edit(), WM_GETFONT, 0, 0)), before);
}

// The same face and size must give two handles, so the weight has to count when a font is looked
// up for sharing.
TEST(UiFontGet, BoldIsItsOwnFont)
{
    const FontSpec spec{"MS Sans Serif", 8};
    HFONT normal = UiFontGet(spec, false);
    HFONT bold = UiFontGet(spec, true);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold, normal);
    LOGFONTA lf{};
    GetObjectA(bold, sizeof lf, &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

}  // namespace
