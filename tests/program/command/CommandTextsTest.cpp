// Error-status texts and the display strings of record fields, English block.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

// Before PjInfo.h: its function PjModelCode hides the struct of that name that ModelTables.h uses.
#include "core/ModelTables.h"

#include "TextsFixture.h"
#include "command/DispStr.h"
#include "command/ErrStatus.h"

namespace {

// Pins down how raw record fields turn into the English texts shown to the user: error lists,
// names, model, status, hours, input signal and menu items. The record tests fill one entry of the
// projector table through Pj(), call the text function with that entry's index and compare
// strings, so the entry must be set completely before the call. The input name tests need no
// record, but the menu numbering keeps state between calls, which makes the order of those calls
// part of what is tested.
class ErrStsTexts : public RecordTableTest {};

// One row of the renderer table. Family, variant and sub type select which texts the error bits
// map to, so the same word can read differently: 0x218 gives fan, DMD fan and DMD errors for 2/5/1
// but only two fan stops for 2/1/1.
struct ErrCase {
    const char* what;
    uint8_t family, variant, subType;
    std::array<uint8_t, 12> errSts;
    // With 1 the texts are joined by a comma and a space, with none after the last; with 0 each
    // text ends in CR LF, the last one included.
    int16_t lineMode;
    const char* expected;
};

TEST_F(ErrStsTexts, RenderersByModelAndBits)
{
    // ErrBytes takes word A first, then byte 4, word B and word C. The later parts count only when
    // word A has a matching bit: 0x200 with byte 4 = 0x05 and word B = 0x01 gives two texts plus
    // one. Texts follow the bit order and repeats are kept, as in 0x1801, where bits 11 and 12
    // print the same line twice.
    const ErrCase cases[] = {
        {"word A 0 hides the other bytes", 2, 0, 4, ErrBytes(0, 0xFF, 0xFF, 0xFFFFFFFF), 1, ""},
        {"two texts of one entry", 2, 0, 4, ErrBytes(0x11), 1, "Lamp cover error, DMD fan stop / Fan 2 stop"},
        {"family 4 without a renderer", 4, 0, 7, ErrBytes(0x1), 1, "An unidentified error occurs"},
        {"bit 7 of the family ignored", 130, 0, 3, ErrBytes(0x40001), 1,
         "Lamp cover error, Temperature error"},
        {"line mode keeps the last CR LF", 1, 0, 2, ErrBytes(0x3), 0,
         "Lamp cover error\r\nPower unit abnormally high temperature\r\n"},
        {"extended texts of byte 4 and word B", 0, 0, 0, ErrBytes(0x200, 0x05, 0x01), 1,
         "reset controller communication fail, red memory controller asic communication fail, "
         "reset fpga download fail"},
        {"bit 16 has no text", 0, 0, 0, ErrBytes(0x10000), 1, "An unidentified error occurs"},
        {"bit 15 with word C bit 0", 0, 0, 0, ErrBytes(0x8000, 0, 0, 0x1), 1,
         "TIMER PWB I2C Read/Write Error"},
        {"bit 15 without word C", 0, 0, 0, ErrBytes(0x8000), 1, "An unidentified error occurs"},
        {"bit 17 with word C bits 2 and 3", 5, 0, 0, ErrBytes(0x20000, 0, 0, 0xC), 1,
         "FPGA configuration error, FPGA register write error"},
        {"known and unknown bits together", 0, 0, 0, ErrBytes(0x80000001), 1,
         "Lamp cover error, An unidentified error occurs"},
        {"two texts at bit 18", 7, 0, 0, ErrBytes(0x40000), 1,
         "Thermistor Read Error / Power supply problem 2"},
        {"2 sub 1, other variant", 2, 5, 1, ErrBytes(0x218), 1, "Fan error, DMD fan stop, DMD error"},
        {"2 sub 1, variant 3", 2, 3, 1, ErrBytes(0x40018), 1, "Fan 1 stop, Thermistor Read Error"},
        {"2 sub 1, variant 1", 2, 1, 1, ErrBytes(0x218), 1, "Fan 1 stop, Fan 2 stop"},
        {"2 sub 5 reads as sub 3", 2, 0, 5, ErrBytes(0x200), 1, "DMD error"},
        {"one text twice", 18, 0, 3, ErrBytes(0x40002), 1, "Temperature error, Temperature error"},
        {"1 sub 6", 1, 0, 6, ErrBytes(0x18), 1, "Fan 1 stop, Fan 2 stop"},
        {"1 sub 6, housing bits", 18, 0, 7, ErrBytes(0x180002), 1,
         "Temperature error, Lamp housing error, Lamp data error"},
        {"family 3 has no housing bits", 3, 0, 0, ErrBytes(0x80000), 1, "An unidentified error occurs"},
        {"1 sub 4", 1, 0, 4, ErrBytes(0x108), 1, "Fan error, Lamp has been used beyond its limit."},
        {"4 sub 1 variant 1", 4, 1, 1, ErrBytes(0x20001), 1, "Lamp cover error, FPGA error"},
        {"4 sub 1 variant 0", 4, 0, 1, ErrBytes(0x20001), 1, "Lamp cover error"},
        {"4 sub 2 is the standard", 4, 0, 2, ErrBytes(0x2), 1, "Abnormally high temperature"},
        {"4 sub 3", 4, 0, 3, ErrBytes(0x3000000), 1, "Lamp 2 housing error, Lamp 2 data error"},
        {"family 6", 6, 0, 0, ErrBytes(0xC000002), 1,
         "Abnormally high temperature(bimetal), Abnormally high temperature due to dust pile-up, "
         "A foreign object sensor error"},
        {"family 3", 3, 0, 9, ErrBytes(0x9), 1, "Lamp cover error, Fan 1 stop"},
        {"standard, line mode", 0, 0, 0, ErrBytes(0x1801), 0,
         "Lamp cover error\r\nDMD abnormally high temperature\r\nDMD abnormally high temperature\r\n"},
    };
    for (const ErrCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All three selectors and the whole error array are rewritten for each row, so nothing
        // carries over from the row before in the shared entry 3.
        Pj(3).SetInfo.Family = c.family;
        Pj(3).SetInfo.Variant = c.variant;
        Pj(3).SetInfo.SubType = c.subType;
        Pj(3).ErrSts = c.errSts;
        EXPECT_EQ(GetErrStsText(3, c.lineMode), c.expected);
        // The note text must equal the error text in both line modes.
        EXPECT_EQ(GetPjNoteStr(3, c.lineMode), c.expected);
    }
}

TEST_F(ErrStsTexts, MissingTextsLeaveTheirSeparatorOnly)
{
    // A block holding only the font entries: every text is empty.
    ResIdOffset = 8000;
    // Bits 0 and 1 stand for two texts, both empty here: joining them leaves one separator, while
    // ending each with CR LF leaves two.
    Pj(0).ErrSts = ErrBytes(0x3);
    EXPECT_EQ(GetErrStsText(0, 1), ", ");
    EXPECT_EQ(GetErrStsText(0, 0), "\r\n\r\n");
}

TEST_F(ErrStsTexts, IndexOutsideTheTableReachesTheCaller)
{
    // The table has 16 entries, so -1 and 16 are the nearest indexes outside it and 32767 is the
    // largest an int16_t can hold. The exception must pass through the text functions and not turn
    // into an empty string.
    for (int16_t bad : {int16_t{-1}, int16_t{16}, int16_t{32767}}) {
        EXPECT_THROW(GetErrStsText(bad, 1), std::out_of_range);
        EXPECT_THROW(GetPjNoteStr(bad, 0), std::out_of_range);
    }
}

class DisplayStrings : public RecordTableTest {};

TEST_F(DisplayStrings, ProjectorNameOnlyOnceRead)
{
    std::strcpy(reinterpret_cast<char*>(Pj(1).DevSet.PjName), "Hall A");
    // The name is already stored, but until NameRead is set the placeholder is shown in its place.
    EXPECT_EQ(GetPjNameStr(1), "---");
    Pj(1).RunInfo.NameRead = true;
    EXPECT_EQ(GetPjNameStr(1), "Hall A");
    // A name filling the whole field stops at 256 bytes.
    std::memset(Pj(1).DevSet.PjName, 'n', sizeof Pj(1).DevSet.PjName);
    EXPECT_EQ(GetPjNameStr(1), std::string(256, 'n'));
}

TEST_F(DisplayStrings, ModelNamePrecedence)
{
    // The rows go down the order of precedence: a stored name, the built-in table entry for
    // family, variant and sub type, the two-letter series code of the family, and finally an empty
    // string.
    struct {
        const char* what;
        uint8_t family, variant, subType;
        const char* stored;
        const char* expected;
    } cases[] = {
        {"stored name wins over the table", 2, 0, 1, "Custom X", "Custom X"},
        {"built-in table", 2, 0, 1, "", "VC-310"},
        {"built-in table, other family", 6, 0, 4, "", "VG-740"},
        {"series code when the table lacks the code", 2, 9, 9, "", "VC"},
        {"series code of family 18", 18, 0, 9, "", "VR"},
        {"family 7: nothing", 7, 0, 0, "", ""},
        {"record being refreshed", 255, 255, 255, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PjInfo& pj = Pj(2);
        // Clearing the whole setting block removes the previous row's name and leaves zeros behind
        // the new one, which memcpy copies without its terminator.
        pj.SetInfo = PjSettingInfo{};
        pj.SetInfo.Family = c.family;
        pj.SetInfo.Variant = c.variant;
        pj.SetInfo.SubType = c.subType;
        std::memcpy(pj.SetInfo.ModelName, c.stored, std::strlen(c.stored));
        EXPECT_EQ(GetPjModelStr(2), c.expected);
        // The same answer must come from the setting block alone, without a table index.
        EXPECT_EQ(GetModelNameStr(pj.SetInfo), c.expected);
    }
    // 32 non-zero bytes need no terminator and are shown whole.
    std::memset(Pj(2).SetInfo.ModelName, 'M', 32);
    EXPECT_EQ(GetPjModelStr(2), std::string(32, 'M'));
}

TEST_F(DisplayStrings, SeriesCodesAreTheOnesThePictureTableReads)
{
    for (uint8_t family : {0, 1, 2, 3, 4, 5, 6, 18}) {
        SCOPED_TRACE(int{family});
        PjSettingInfo info{};
        info.Family = family;
        info.Variant = 200;  // no table entry
        // With no stored name and no table entry for variant 200, the lookup falls through to the
        // series code.
        const std::string code = GetModelNameStr(info);
        ASSERT_EQ(code.size(), 2u);
        // Turning the code back into a family must give the starting value, so a series code
        // changed on one side only fails here.
        EXPECT_EQ(core::SeriesFamilyOf(code), family);
    }
}

TEST_F(DisplayStrings, StatusFromRunningStatusAndErrorWord)
{
    // Word A decides first: any of its bits gives Error, even with RunSts 0 or 3, while bits in
    // the later bytes alone change nothing. With word A at 0, RunSts 6 is also Error, 1 and 5 are
    // Running, and values above 6 fall back to Standby.
    struct {
        uint8_t runSts;
        std::array<uint8_t, 12> errSts;
        const char* expected;
    } cases[] = {
        {0, {}, "Standby"},
        {1, {}, "Running"},
        {5, {}, "Running"},
        {6, {}, "Error"},
        {7, {}, "Standby"},
        {200, {}, "Standby"},
        {3, ErrBytes(0x100), "Error"},
        {0, ErrBytes(0x80000000), "Error"},
        {3, ErrBytes(0, 0, 0xFF, 0xFFFFFFFF), "Running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.runSts});
        Pj(4).RunInfo.RunSts = c.runSts;
        Pj(4).ErrSts = c.errSts;
        EXPECT_EQ(GetPjStatusStr(4), c.expected);
    }
    EXPECT_EQ(GetStandbyStr(), "Standby");
}

TEST_F(DisplayStrings, FilterAndUsageHours)
{
    // Remaining hours are (limit - used) / 3600 rounded towards plus infinity: 3601 seconds left
    // show 2, and 7199 seconds over the limit show -1, not -2. A negative used time gives the
    // placeholder. INT32_MAX seconds round up to 596524, so the rounding must not overflow 32
    // bits.
    struct {
        int32_t used, limit;
        const char* expected;
    } filter[] = {
        {0, 360000, "100"},  {0, 1, "1"},           {0, 3601, "2"},           {5, 5, "0"},
        {3599, 0, "0"},      {3600, 0, "-1"},       {7199, 0, "-1"},          {7200, 0, "-2"},
        {-1, 360000, "---"}, {INT32_MIN, 0, "---"}, {0, INT32_MAX, "596524"},
    };
    for (const auto& c : filter) {
        SCOPED_TRACE(testing::Message() << c.used << " of " << c.limit);
        Pj(5).TimeInfo.FilterUsed = c.used;
        Pj(5).TimeInfo.FilterLimit = c.limit;
        EXPECT_EQ(GetRemainTimeStr(5), c.expected);
    }
    // Usage rounds down, unlike the remaining time: 7199 seconds are still 1 hour.
    struct {
        int32_t usage;
        const char* expected;
    } usage[] = {{7199, "1"}, {3599, "0"}, {0, "0"}, {360000, "100"}, {-1, "---"}};
    for (const auto& c : usage) {
        SCOPED_TRACE(c.usage);
        Pj(5).TimeInfo.PjUsage = c.usage;
        EXPECT_EQ(GetUsageTimeStr(5), c.expected);
    }
}

TEST_F(DisplayStrings, InputSignalFromTheTerminalList)
{
    PjInfo& pj = Pj(6);
    // The code is (InputKind - 1) * 5 + InputNo, here 1 * 5 + 1 = 6.
    pj.Sts.InputKind = 2;  // code 6
    pj.Sts.InputNo = 1;
    pj.TermInfo.TermCount = 3;
    // Code 6 is listed twice on purpose; the first match supplies the name, so Video A is expected
    // and not Video B.
    pj.TermInfo.TermCode = {1, 6, 6};
    pj.TermInfo.TermName = {"RGB", "Video A", "Video B"};
    EXPECT_EQ(GetInputSignalStr(6), "Video A");
    // The test pattern flag wins over a terminal that would be found.
    pj.TestPattern = true;
    EXPECT_EQ(GetInputSignalStr(6), "Test Pattern");
    pj.TestPattern = false;
    pj.Sts.InputNo = 2;  // code 7: not listed
    EXPECT_EQ(GetInputSignalStr(6), "Unknown");
    // Both fields at 0 give (0 - 1) * 5 + 0 = -5, which must simply match nothing.
    pj.Sts.InputKind = 0;  // never read: code -5
    pj.Sts.InputNo = 0;
    EXPECT_EQ(GetInputSignalStr(6), "Unknown");
    pj.TermInfo = PjTermInfo{};
    EXPECT_EQ(GetInputSignalStr(6), "Unknown");
}

TEST_F(DisplayStrings, TerminalCountBeyondItsArraysReadsOnlyWhatIsThere)
{
    PjInfo& pj = Pj(6);
    pj.Sts.InputKind = 1;
    pj.Sts.InputNo = 2;
    // The count claims far more terminals than the lists hold. The search has to stop at the real
    // sizes, yet still find code 2 at position 1.
    pj.TermInfo.TermCount = 120;
    pj.TermInfo.TermCode = {1, 2, 6};
    pj.TermInfo.TermName = {"RGB1", "RGB2"};
    EXPECT_EQ(GetInputSignalStr(6), "RGB2");
    // Code 6 sits at position 2, but names exist only for positions 0 and 1, so the match has no
    // text to return.
    pj.Sts.InputKind = 2;  // code 6 has a code but no name
    pj.Sts.InputNo = 1;
    EXPECT_EQ(GetInputSignalStr(6), "Unknown");
    // A negative count must act as an empty list, not turn into a huge unsigned one.
    pj.TermInfo.TermCount = -3;
    EXPECT_EQ(GetInputSignalStr(6), "Unknown");
}

TEST_F(DisplayStrings, EveryFunctionRefusesAnIndexOutsideTheTable)
{
    // A bad index is an error of the caller and must not be hidden behind the placeholder that
    // unread values get.
    for (int16_t bad : {int16_t{-1}, int16_t{16}}) {
        EXPECT_THROW(GetPjNameStr(bad), std::out_of_range);
        EXPECT_THROW(GetPjModelStr(bad), std::out_of_range);
        EXPECT_THROW(GetPjStatusStr(bad), std::out_of_range);
        EXPECT_THROW(GetRemainTimeStr(bad), std::out_of_range);
        EXPECT_THROW(GetUsageTimeStr(bad), std::out_of_range);
        EXPECT_THROW(GetInputSignalStr(bad), std::out_of_range);
    }
}

TEST(InputNames, FixedTerminalNames)
{
    // Codes mostly run in blocks of five, and the rows test the first and last code of each block
    // together with the gaps 21 to 25, 34 to 35 and 46 upwards. The ends of the byte range, 0 and
    // 255, are unknown too.
    struct {
        uint8_t code;
        const char* name;
    } cases[] = {
        {1, "COMPUTER1 (RGB1)"}, {5, "COMPUTER5 (RGB5)"},
        {6, "VIDEO1"},           {10, "VIDEO5"},
        {11, "S-VIDEO1"},        {15, "S-VIDEO5"},
        {16, "COMPONENT1"},      {20, "COMPONENT5"},
        {21, "Unknown"},         {25, "Unknown"},
        {26, "DIGITAL1"},        {30, "DIGITAL5"},
        {31, "VIEWER"},          {32, "LAN"},
        {33, "TEST PATTERN"},    {34, "Unknown"},
        {35, "Unknown"},         {36, "SLOT1-1"},
        {40, "SLOT1-5"},         {41, "SLOT2-1"},
        {45, "SLOT2-5"},         {46, "Unknown"},
        {0, "Unknown"},          {255, "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.code});
        EXPECT_EQ(GetInputCodeName(c.code), c.name);
    }
}

TEST(InputNames, MenuNumberingFollowsRisingCodes)
{
    // Numbers rise as long as the codes do, and the tenth item gets 0. Code 2 after 41 is a step
    // down: it comes back without a number and restarts the count, so the following 6 is item 1
    // again.
    const uint8_t codes[] = {1, 6, 11, 16, 26, 31, 32, 33, 36, 41, 2, 6};
    const char* expected[] = {"&1. COMPUTER1 (RGB1)", "&2. VIDEO1",  "&3. S-VIDEO1",     "&4. COMPONENT1",
                              "&5. DIGITAL1",         "&6. VIEWER",  "&7. LAN",          "&8. TEST PATTERN",
                              "&9. SLOT1-1",          "&0. SLOT2-1", "COMPUTER2 (RGB2)", "&1. VIDEO1"};
    for (size_t i = 0; i < std::size(codes); ++i) {
        SCOPED_TRACE(i);
        // Only the first call passes 1 for a reset. The numbering state outlives a single test, so
        // without it the first number would depend on what ran before.
        EXPECT_EQ(MakeInputMenuStr(codes[i], i == 0 ? 1 : 0), expected[i]);
    }
    // The numbering lives on between menus until a reset.
    EXPECT_EQ(MakeInputMenuStr(11, 0), "&2. S-VIDEO1");
    // A reset with code 0 returns the bare name, since 0 is no rise, and leaves the count at its
    // start: the next code, 1, becomes item 1.
    EXPECT_EQ(MakeInputMenuStr(0, 1), "Unknown");
    EXPECT_EQ(MakeInputMenuStr(1, 0), "&1. COMPUTER1 (RGB1)");
}

TEST(InputNames, ElevenOrMoreRisingItemsAllTakeZero)
{
    std::vector<std::string> got;
    // Passing all codes from 1 to 45 keeps them rising throughout, so the count never restarts;
    // codes without a name are numbered as well.
    for (uint8_t code = 1; code <= 45; ++code) got.push_back(MakeInputMenuStr(code, code == 1 ? 1 : 0));
    EXPECT_EQ(got[8], "&9. VIDEO4");
    // Index 9 is the tenth item. From there on the prefix stays at 0 and does not grow to two
    // digits.
    for (size_t i = 9; i < got.size(); ++i) EXPECT_EQ(got[i].substr(0, 4), "&0. ") << i;
}

}  // namespace
