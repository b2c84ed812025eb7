// GetResString with the block offset, ReplaceParam, the language choice and
// the version resource of the running program.
#include <gtest/gtest.h>

#include <climits>

#include "ResTestSupport.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "TestPaths.h"

namespace {

// An id is added to the block offset before the lookup, so one id gives a different text in each
// block. Each inner scope ends before the next begins, which puts the language globals back
// between the three languages.
TEST(GetResString, LoadsTheChosenBlock)
{
    {
        LanguageScope english(4000, 0x409, kFalse);
        EXPECT_EQ(GetResString(3), "Orvantix");
        EXPECT_EQ(GetResString(707), "Available");
        EXPECT_EQ(GetResString(0), "MS Sans Serif");
    }
    {
        LanguageScope japanese(0, 0x411, kTrue);
        EXPECT_EQ(GetResString(3), "Orvantix");
        // Compared in the system code page, whatever it is here.
        EXPECT_EQ(GetResString(707), ToCodePage(LoadWide(707), CP_ACP));
        // Guards the line above, which would also hold if both sides had loaded the English text.
        EXPECT_NE(GetResString(707), "Available");
    }
    {
        // Block 8000 holds just the font entries 0 to 2. Id 3 therefore gives an empty text here
        // and does not fall back to the English block.
        LanguageScope german(8000, 0x407, kFalse);
        EXPECT_EQ(GetResString(3), "");
        EXPECT_EQ(GetResString(1), "8");
        EXPECT_EQ(GetResString(2), "2");
    }
}

TEST(GetResString, MissingOrUnreachableIdsGiveAnEmptyText)
{
    LanguageScope english(4000, 0x409, kFalse);
    // With offset 4000, 2907 becomes 6907, one past the last text, and -4001 becomes -1. INT32_MAX
    // - 3999 is the smallest id whose sum no longer fits in 32 bits.
    const int32_t ids[] = {4, 2907, 3999, INT32_MAX, INT32_MAX - 3999, -4001, INT32_MIN, 61539};
    for (int32_t id : ids) EXPECT_EQ(GetResString(id), "") << id;
    // 61539 + 4000 is 65539, whose low word would name id 3.
    // A negative id is fine as long as the sum names a real string.
    EXPECT_EQ(GetResString(-3997), "Orvantix");
}

TEST(GetResString, LongTextsAreNotCut)
{
    LanguageScope english(4000, 0x409, kFalse);
    for (const StringEntry& e : AllStrings()) {
        const std::wstring en = e.english;
        // Short texts are skipped, so the test covers just those of 100 characters or more.
        if (en.size() < 100) continue;
        EXPECT_EQ(GetResString(e.id), ToCodePage(en, CP_ACP)) << e.id;
    }
}

// Trimming goes with a replacement: a text without a placeholder keeps its outer spaces. It also
// comes after the insertion, so "  [@]  " with " v " ends as "v". An inserted "[@]" is not
// replaced again.
TEST(ReplaceParam, ReplacesTheFirstPlaceholderAndTrims)
{
    const struct {
        const char* text;
        const char* value;
        const char* result;
    } cases[] = {
        {"Waiting for power-on ([@] seconds)", "5", "Waiting for power-on (5 seconds)"},
        {"[@] ", "", ""},
        {"  no placeholder  ", "x", "  no placeholder  "},
        {"[@] and [@]", "one", "one and [@]"},
        {"a[@]b", "[@]", "a[@]b"},
        {"  [@]  ", " v ", "v"},
        {"\t[@]\t", "v", "\tv\t"},  // only spaces are trimmed
    };
    for (const auto& c : cases) {
        // ReplaceParam changes its first argument as well as returning the result, so each case
        // needs its own writable copy.
        std::string text = c.text;
        const std::string value = c.value;
        EXPECT_EQ(ReplaceParam(text, value), c.result) << c.text;
        EXPECT_EQ(text, c.result) << "stored back: " << c.text;
    }
}

// The whole language id counts for Japanese: 0x0411 selects block 0, but 0x0011, the same primary
// language without a sublanguage, gets 4000 and no Asian font. German also gets 4000, not its
// font-only block.
TEST(LanguageChoose, OffsetAndAsianFontFromTheUserLanguage)
{
    const struct {
        int32_t lang;
        int32_t offset;
        int16_t asian;
    } cases[] = {
        {0x0411, 0, kTrue},     {0x0804, 4000, kTrue},  {0x0404, 4000, kTrue},  {0x0C04, 4000, kTrue},
        {0x1004, 4000, kTrue},  {0x1404, 4000, kTrue},  {0x0412, 4000, kTrue},  {0x0812, 4000, kTrue},
        {0x0409, 4000, kFalse}, {0x0407, 4000, kFalse}, {0x0011, 4000, kFalse},
    };
    for (const auto& c : cases) {
        // 12345 is no expected offset, so a case cannot pass on a value left by the one before.
        LanguageScope scope(12345, 0, kFalse);
        LanguageChoose(c.lang);
        EXPECT_EQ(UserLangId, c.lang);
        EXPECT_EQ(ResIdOffset, c.offset) << std::hex << c.lang;
        EXPECT_EQ(AsianFontUse, c.asian) << std::hex << c.lang;
    }
}

TEST(DllLanguageNumber, OneNumberPerBlock)
{
    // The last three values are not block offsets and give 0, the same number as the English
    // block.
    const int32_t offsets[] = {0, 4000, 8000, 12000, 16000, 20000, 24000, 3, -4000, 28000};
    const int32_t numbers[] = {1, 0, 2, 3, 4, 5, 6, 0, 0, 0};
    for (size_t i = 0; i < std::size(offsets); ++i) {
        EXPECT_EQ(DllLanguageNumber(offsets[i]), numbers[i]) << offsets[i];
    }
}

TEST(ProgramVersion, ReadFromTheVersionResource)
{
    ProgramVersion v;
    // The version fields are compared only after a successful read, hence ASSERT.
    ASSERT_TRUE(ProgramVersionGet(v));
    EXPECT_EQ(v.major, KESTRUNE_TEST_VERSION_MAJOR);
    EXPECT_EQ(v.minor, KESTRUNE_TEST_VERSION_MINOR);
}

}  // namespace

namespace {

TEST(DllLanguageSet, MissingLibraryIsIgnored)
{
    const std::string saved = core::QuorranePath();
    core::SetQuorranePath(BinDir() + "\\NoSuchQuorrane.dll");
    LanguageScope english(4000, 0x409, kFalse);
    EXPECT_NO_THROW(DllLanguageSet());
    // The path is put back by hand, so the check above has to be one that lets the test continue
    // after a failure.
    core::SetQuorranePath(saved);
}

}  // namespace
