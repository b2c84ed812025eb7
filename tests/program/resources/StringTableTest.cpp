// The string-table resource as the program file carries it: both complete
// blocks, the font-only blocks and the resource language of each block.
#include <gtest/gtest.h>

#include <set>

#include "ResTestSupport.h"

namespace {

constexpr UINT kEnglish = 4000;

// The Japanese text sits at the plain id and the English one 4000 higher: id 707 is read at 707
// and at 4707.
TEST(StringTable, EveryIdIsInBothBlocksWithItsOwnTexts)
{
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(AllStrings().empty());
    for (const StringEntry& e : AllStrings()) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(LoadWide(static_cast<UINT>(e.id)), e.japanese);
        EXPECT_EQ(LoadWide(static_cast<UINT>(e.id) + kEnglish), e.english);
    }
}

// A translation that loses a placeholder, an access key, a line break or a tab shows up as a
// different count. "&Refresh\tF5", for example, needs one "&" and one tab in its Japanese text
// too.
TEST(StringTable, PlaceholdersAccessKeysAndLineBreaksSurviveInBothLanguages)
{
    for (const StringEntry& e : AllStrings()) {
        SCOPED_TRACE(e.id);
        const std::wstring en = e.english, ja = e.japanese;
        for (const wchar_t* mark : {L"[@]", L"&", L"\n", L"\t"}) {
            auto count = [&](const std::wstring& s) {
                size_t n = 0;
                for (size_t at = s.find(mark); at != std::wstring::npos; at = s.find(mark, at + 1)) ++n;
                return n;
            };
            // The mark is printed as the code of its first character, so "[@]" appears as 91 and a
            // tab as 9.
            EXPECT_EQ(count(en), count(ja)) << "mark " << static_cast<int>(mark[0]);
        }
    }
}

// English texts as the windows and messages show them, character for character.
TEST(StringTable, EnglishTextsAsTheProgramShowsThem)
{
    const struct {
        UINT id;
        const char* text;
    } cases[] = {
        {3, "Orvantix"},
        {15, "<Demonstration>"},
        {51, " object(s)"},
        {53, "Projector for \"[@]\" has been selected"},
        {157, "Projector Name"},
        {205, "E&xit"},
        {289, "&Refresh\tF5"},
        {306, "P&icture Mute On"},
        {311, "On-scr&een Mute Off"},
        {314, "&Changing projector name\tF2"},
        {510, "On-screen Mute Off"},
        {707, "Available"},
        {728, "Projector Name"},
        {751, "Your selected USB device cannot be deleted. "},
        {754,
         "The projector ([@]) has been newly detected.\nNo more records can be added because "
         "2000 records have been done."},
        {1206, "Volume"},
        {1254, "Sync Polarity"},
        {1285, "Waiting for power-on ([@] seconds)"},
        {1341, "An unidentified error occurs"},
        {1440,
         "The connection environment might be experiencing technical difficulties, or\n"
         "you may need to adjust IP address settings."},
        {1625, "Error number: "},
        {2801, "A group name cannot contain any of the following characters:\n[@]"},
        {2855, "Do you want to remove this group '[@]' and all its settings?"},
        {2906, "Save as CSV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // These go through the system code page, but the expected texts are plain ASCII and do not
        // depend on which one is set.
        EXPECT_EQ(LoadAnsi(c.id + kEnglish), c.text);
    }
}

TEST(StringTable, FontEntriesOfEveryBlock)
{
    // Entries 0, 1 and 2 of a block are the font face, the font size and a language number, all
    // stored as text. The Japanese face is written with escapes, so it does not depend on the
    // encoding of the source file.
    const struct {
        UINT offset;
        const wchar_t* face;
        const wchar_t* size;
        const wchar_t* langNo;
    } blocks[] = {
        {0, L"\xff2d\xff33 \xff30\x30b4\x30b7\x30c3\x30af", L"9", L"1"},
        {4000, L"MS Sans Serif", L"8", L"0"},
        {8000, L"MS Sans Serif", L"8", L"2"},
        {12000, L"MS Sans Serif", L"8", L"3"},
        {16000, L"MS Sans Serif", L"8", L"4"},
        {20000, L"MS Sans Serif", L"8", L"6"},
        {24000, L"MS Sans Serif", L"8", L"5"},
    };
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.offset);
        EXPECT_EQ(LoadWide(b.offset), b.face);
        EXPECT_EQ(LoadWide(b.offset + 1), b.size);
        EXPECT_EQ(LoadWide(b.offset + 2), b.langNo);
    }
}

TEST(StringTable, FontOnlyBlocksHoldNothingElse)
{
    for (UINT offset : {8000u, 12000u, 16000u, 20000u, 24000u}) {
        SCOPED_TRACE(offset);
        for (const StringEntry& e : AllStrings()) {
            // Ids 0 to 2 are the font entries, which these blocks do have.
            if (e.id <= 2) continue;
            // ASSERT stops at the first stray text instead of reporting hundreds of them.
            ASSERT_EQ(LoadWide(offset + static_cast<UINT>(e.id)), L"") << e.id;
        }
    }
}

TEST(StringTable, IdsOutsideTheDataFileAreEmpty)
{
    std::set<int32_t> known;
    for (const StringEntry& e : AllStrings()) known.insert(e.id);
    // Walks the whole 4000-id span of a block, so a text added to the resource but not to the data
    // file is found in either language.
    for (UINT id = 0; id < 4000; ++id) {
        if (known.count(static_cast<int32_t>(id))) continue;
        // LoadWide gives an empty text for a missing id and for an empty entry alike, so this does
        // not tell the two apart.
        ASSERT_EQ(LoadWide(id), L"") << id;
        ASSERT_EQ(LoadWide(id + kEnglish), L"") << id + kEnglish;
    }
}

// Each block is stored under its own resource language; string bundles hold
// 16 ids, so the bundle of id n is n / 16 + 1.
TEST(StringTable, ResourceLanguageOfEachBlock)
{
    // Both complete blocks are checked at their first and last text. Id 2906 lies in bundle 2906 /
    // 16 + 1 = 182 and id 4000 in bundle 251. The block offsets are multiples of 16, so no bundle
    // is shared by two blocks.
    const struct {
        UINT id;
        WORD lang;
    } cases[] = {
        {0, 1041},     {2906, 1041},  {4000, 1033},  {6906, 1033},  {8000, 1031},
        {12000, 1036}, {16000, 1040}, {20000, 1053}, {24000, 2058},
    };
    HMODULE self = GetModuleHandleW(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const LPCWSTR bundle = MAKEINTRESOURCEW(c.id / 16 + 1);
        // Resource type 6 is RT_STRING.
        EXPECT_NE(FindResourceExW(self, MAKEINTRESOURCEW(6), bundle, c.lang), nullptr);
        // The second lookup uses a language the block must not have: Japanese for the English
        // block, English for the others.
        const WORD other = c.lang == 1033 ? 1041 : 1033;
        EXPECT_EQ(FindResourceExW(self, MAKEINTRESOURCEW(6), bundle, other), nullptr);
    }
}

}  // namespace
