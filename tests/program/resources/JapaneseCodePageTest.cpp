// Under the Japanese code page the Japanese block reaches the program as
// Shift-JIS bytes, and a Japanese user gets the Japanese block and fonts.
#include <gtest/gtest.h>

#include "ResTestSupport.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/ResString.h"

namespace {

class JapaneseCodePage : public ::testing::Test {
 protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8"; }
};

// Expected bytes written out by hand from the Shift-JIS table.
TEST_F(JapaneseCodePage, LoadStringAGivesShiftJisBytes)
{
    const struct {
        UINT id;
        const char* hex;
    } cases[] = {
        {0, "82 6C 82 72 20 82 6F 83 53 83 56 83 62 83 4E"},
        {53,
         "22 5B 40 5D 22 20 82 CC 83 76 83 8D 83 57 83 46 83 4E 83 5E 82 AA 91 49 91 F0 82 B3"
         " 82 EA 82 C4 82 A2 82 DC 82 B7"},
        {200, "83 74 83 40 83 43 83 8B 28 26 46 29"},
        {289, "8D C5 90 56 82 CC 8F EE 95 F1 82 C9 8D 58 90 56 28 26 52 29 09 46 35"},
        {754,
         "83 76 83 8D 83 57 83 46 83 4E 83 5E 28 5B 40 5D 29 82 F0 90 56 82 B5 82 AD 8C 9F 8F"
         " 6F 82 B5 82 DC 82 B5 82 BD 81 42 0A 32 30 30 30 8C 8F 82 C9 92 42 82 B5 82 BD 82 BD"
         " 82 DF 81 41 82 B1 82 EA 88 C8 8F E3 92 C7 89 C1 82 C5 82 AB 82 DC 82 B9 82 F1 81 42"},
        {1285, "93 64 8C B9 83 49 83 93 91 D2 82 BF 20 28 5B 40 5D 20 95 62 29"},
        {1625, "83 47 83 89 81 5B 94 D4 8D 86 3A 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LoadAnsi(c.id), Bytes(c.hex));
        LanguageScope japanese(0, 0x411, kTrue);
        EXPECT_EQ(GetResString(static_cast<int32_t>(c.id)), Bytes(c.hex));
    }
}

TEST_F(JapaneseCodePage, WholeJapaneseBlockArrivesIntact)
{
    LanguageScope japanese(0, 0x411, kTrue);
    for (const StringEntry& e : AllStrings()) {
        SCOPED_TRACE(e.id);
        const std::string expected = ToCodePage(e.japanese, 932);
        EXPECT_EQ(GetResString(e.id), expected);
        EXPECT_EQ(LoadAnsi(static_cast<UINT>(e.id)), expected);
        // No character fell back to a default: the bytes convert back unchanged.
        std::wstring back(expected.size(), L'\0');
        const int n = MultiByteToWideChar(932, 0, expected.data(), static_cast<int>(expected.size()),
                                          back.data(), static_cast<int>(back.size()));
        back.resize(static_cast<size_t>(n > 0 ? n : 0));
        EXPECT_EQ(back, e.japanese);
    }
}

TEST_F(JapaneseCodePage, EnglishBlockIsUnchangedUnderThisCodePage)
{
    LanguageScope english(4000, 0x411, kTrue);
    EXPECT_EQ(GetResString(1285), "Waiting for power-on ([@] seconds)");
    EXPECT_EQ(GetResString(0), "MS Sans Serif");
}

TEST_F(JapaneseCodePage, JapaneseUserGetsTheJapaneseBlock)
{
    LanguageScope restore(4000, 0, kFalse);
    ASSERT_EQ(GetUserDefaultLangID(), 0x411);
    LanguageChoose(GetUserDefaultLangID());
    EXPECT_EQ(ResIdOffset, 0);
    EXPECT_TRUE(AsianFontUse);
    ResFontInit();
    EXPECT_EQ(UiFontName, Bytes("82 6C 82 72 20 82 6F 83 53 83 56 83 62 83 4E"));
    EXPECT_FLOAT_EQ(UiFontSize, 9);
}

// Switch E on a Japanese system: English texts and window font, while the
// controls chosen for the language font keep the Japanese face.
TEST_F(JapaneseCodePage, EnglishSwitchKeepsTheJapaneseLanguageFont)
{
    LanguageScope englishSwitch(4000, 0x411, kTrue);
    ResFontInit();
    TestWindow w;
    SetFormFont(w.Hwnd());
    SetLangFont(w.Edit());
    EXPECT_STREQ(FontOf(w.Button()).lfFaceName, "MS Sans Serif");
    EXPECT_EQ(FontOf(w.Edit()).lfFaceName, Bytes("82 6C 82 72 20 82 6F 83 53 83 56 83 62 83 4E"));
    EXPECT_EQ(FontOf(w.Edit()).lfHeight, PointsToHeight(9));
}

TEST_F(JapaneseCodePage, KoreanFaceBytesReachTheFontUnchanged)
{
    LanguageScope korean(4000, 0x412, kTrue);
    TestWindow w;
    SetLangFont(w.Edit());
    EXPECT_EQ(FontOf(w.Edit()).lfFaceName, Bytes("83 50 83 8B 83 69 83 60 83 65 83 56"));
}

}  // namespace
