// Byte buffers, ANSI texts, number rules, paths, command-line words and input
// checks, under a single-byte code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "core/ByteText.h"
#include "core/InputCheck.h"
#include "core/Paths.h"

namespace {

// Takes int so that letters and numbers such as 0xFF can stand in one braced list without casts.
std::vector<uint8_t> Bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> b;
    for (int x : v) b.push_back(static_cast<uint8_t>(x));
    return b;
}

TEST(BytesToLong, ReadsLittleEndianAndRefusesToLeaveTheBuffer)
{
    EXPECT_EQ(BytesToLong(Bytes({1, 0, 0, 0}), 0), 1);
    EXPECT_EQ(BytesToLong(Bytes({0, 1, 0, 0}), 0), 256);
    EXPECT_EQ(BytesToLong(Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 0), -1);
    // The offset need not be a multiple of four. The low byte comes first, so 78 56 34 12 reads as
    // 0x12345678.
    EXPECT_EQ(BytesToLong(Bytes({9, 0x78, 0x56, 0x34, 0x12}), 1), 0x12345678);
    // Four bytes are needed, but from offset 1 only three are left.
    EXPECT_THROW(BytesToLong(Bytes({1, 2, 3, 4}), 1), std::out_of_range);
    EXPECT_THROW(BytesToLong(Bytes({1, 2, 3, 4}), -1), std::out_of_range);
}

TEST(BytesToStr, StopsAtZeroOrBufferEnd)
{
    // Nothing terminates the second text, so the read from offset 3 has to end with the buffer.
    const auto buf = Bytes({0x41, 0x42, 0, 0x43, 0x44});
    EXPECT_EQ(BytesToStr(buf, 0), "AB");
    EXPECT_EQ(BytesToStr(buf, 3), "CD");
    // An offset at or past the end gives an empty text, unlike BytesToLong, which throws.
    EXPECT_EQ(BytesToStr(buf, 5), "");
    EXPECT_EQ(BytesToStr(buf, 99), "");
    // A run without a zero is cut at 512 characters even though the buffer goes on.
    std::vector<uint8_t> longRun(700, 'x');
    EXPECT_EQ(BytesToStr(longRun, 0).size(), 512u);
}

// A Windows label takes a single ampersand as the mark of a shortcut letter and does not show it;
// two of them show one.
TEST(BytesToLabelStr, DoublesAmpersands)
{
    EXPECT_EQ(BytesToLabelStr(Bytes({'A', '&', 'B', 0}), 0), "A&&B");
    EXPECT_EQ(BytesToLabelStr(Bytes({'&', '&'}), 0), "&&&&");
}

TEST(ByteArrayToStr, LimitsByMaxLenTerminatorAndBuffer)
{
    const auto seven = Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g'});
    // A limit of zero or below gives an empty text and is not an error.
    EXPECT_EQ(ByteArrayToStr(seven, 0), "");
    EXPECT_EQ(ByteArrayToStr(seven, -4), "");
    EXPECT_EQ(ByteArrayToStr(seven, 5), "abcde");
    // A limit larger than the array and no terminator: the array's end bounds the read.
    EXPECT_EQ(ByteArrayToStr(seven, 100), "abcdefg");
    EXPECT_EQ(ByteArrayToStr(Bytes({0, 'a'}), 10), "");
    // Whatever limit is asked for, at most 1023 characters come back.
    std::vector<uint8_t> big(2000, 'z');
    EXPECT_EQ(ByteArrayToStr(big, 32767).size(), 1023u);
}

// The count is the number of text bytes copied, without the padding: "abc" in five bytes gives 3.
// A text that fills the buffer gets no terminating zero, and a longer one is cut.
TEST(StrToByteArray, FillsPadsAndNeverWritesOutside)
{
    struct Case {
        const char* text;
        size_t size;
        std::vector<uint8_t> bytes;
        int16_t count;
    };
    const Case cases[] = {
        {"abc", 5, Bytes({'a', 'b', 'c', 0, 0}), 3},
        {"abcde", 5, Bytes({'a', 'b', 'c', 'd', 'e'}), 5},
        {"abcdefg", 3, Bytes({'a', 'b', 'c'}), 3},
        {"", 4, Bytes({0, 0, 0, 0}), 0},
    };
    for (const Case& c : cases) {
        // Guard bytes around the span catch a write past either end.
        std::vector<uint8_t> storage(c.size + 2, 0xEE);
        // The span leaves out the first and last byte of storage, which keep 0xEE unless a write
        // strays.
        std::span<uint8_t> buf(storage.data() + 1, c.size);
        EXPECT_EQ(StrToByteArray(buf, c.text), c.count) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.end()), c.bytes) << c.text;
        EXPECT_EQ(storage.front(), 0xEE);
        EXPECT_EQ(storage.back(), 0xEE);
    }
}

TEST(AnsiLength, SingleByteTexts)
{
    EXPECT_EQ(GetAnsiByteLen(""), 0);
    EXPECT_EQ(GetAnsiByteLen("abc"), 3);
    EXPECT_EQ(LeftAnsiBytes("abcdef", 4), "abcd");
    // A limit above the length gives the whole text without padding.
    EXPECT_EQ(LeftAnsiBytes("ab", 4), "ab");
    EXPECT_EQ(LeftAnsiBytes("ab", 0), "");
}

TEST(IsIntNumber, SixteenBitLocaleNumbers)
{
    // Wine's default user locale here uses "." and ",".
    struct Case {
        const char* text;
        bool ok;
        int16_t value;
    };
    // The value is rounded before it is stored, with halves going to the even neighbour: 1.5 and
    // 2.5 both give 2. Blanks around the number are allowed, but not between sign and digits.
    // Exponents count, so 1e3 is 1000, while 4e4 is 40000 and above the limit of 32767.
    const Case cases[] = {
        {"32767", true, 32767}, {"32768", false, 0},   {"-32768", true, -32768}, {"-32769", false, 0},
        {" 12 ", true, 12},     {"", false, 0},        {"   ", false, 0},        {"1.5", true, 2},
        {"2.5", true, 2},       {"-2.5", true, -2},    {"12a", false, 0},        {"abc", false, 0},
        {"+7", true, 7},        {"1,000", true, 1000}, {"1e3", true, 1000},      {"4e4", false, 0},
        {"1e", false, 0},       {".", false, 0},       {"0x10", false, 0},       {"- 5", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIntNumber(c.text), c.ok) << '"' << c.text << '"';
        // No case expects -1, so a parser that reports success without setting the value is
        // caught.
        int16_t v = -1;
        if (c.ok) {
            ASSERT_TRUE(core::ParseInt16(c.text, v)) << c.text;
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    int32_t big = 0;
    // 80001 would not fit into 16 bits; the refused number below is one above the 32-bit maximum.
    EXPECT_TRUE(core::ParseInt32("80001", big));
    EXPECT_EQ(big, 80001);
    EXPECT_FALSE(core::ParseInt32("2147483648", big));
}

TEST(LooseNumbers, LeadingNumberAndHex)
{
    EXPECT_EQ(core::LeadingNumber("2003)"), 2003);
    // Blanks, tabs and line feeds are skipped even between digits, so the parts join to 2003
    // before the x ends the number. A text that does not start with a number gives 0.
    EXPECT_EQ(core::LeadingNumber(" 2 0\t0\n3x"), 2003);
    EXPECT_EQ(core::LeadingNumber(")"), 0);
    EXPECT_DOUBLE_EQ(core::LeadingNumber("2000.5)"), 2000.5);
    uint32_t v = 0;
    EXPECT_TRUE(core::ParseHex("0a", v));
    EXPECT_EQ(v, 10u);
    EXPECT_TRUE(core::ParseHex("FF", v));
    EXPECT_EQ(v, 255u);
    EXPECT_FALSE(core::ParseHex("", v));
    EXPECT_FALSE(core::ParseHex("XY", v));
}

TEST(PathPartGet, Kinds)
{
    struct Case {
        const char* path;
        int16_t kind;
        const char* part;
    };
    // Kind 0 gives the file name, 1 the folder, 2 the root, 3 the extension, and an unknown kind
    // nothing. The folder of a file in the root keeps its backslash. The dot in dir.old belongs to
    // the folder and so gives no extension. A name without a folder gives nothing for any kind,
    // not even its own name.
    const Case cases[] = {
        {"C:\\dir\\file.txt", 0, "file.txt"},
        {"C:\\dir\\file.txt", 1, "C:\\dir"},
        {"C:\\dir\\file.txt", 2, "C:\\"},
        {"C:\\dir\\file.txt", 3, "txt"},
        {"C:\\file.txt", 1, "C:\\"},
        {"C:\\dir.old\\file", 3, ""},
        {"C:\\dir\\", 0, ""},
        {"C:\\dir\\file.txt", 7, ""},
        {"file.txt", 0, ""},
        {"file.txt", 1, ""},
        {"file.txt", 2, ""},
        {"file.txt", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathPartGet(c.path, c.kind), c.part) << c.path << " kind " << c.kind;
}

TEST(PathTexts, TrimAndSlashes)
{
    // Control characters are trimmed like blanks, but only at the ends; the blank inside stays.
    EXPECT_EQ(TrimCtrl("\t\r\n a b \x01"), "a b");
    EXPECT_EQ(TrimCtrl(" \t "), "");
    EXPECT_EQ(TrimCtrlLeft("  x "), "x ");
    EXPECT_EQ(TrimCtrlRight("  x "), "  x");
    // The slash of a drive root stays, because "C:" alone would mean the current folder on that
    // drive.
    EXPECT_EQ(DelLastSlash("C:\\"), "C:\\");
    EXPECT_EQ(DelLastSlash("C:\\dir\\"), "C:\\dir");
    // Only one slash is taken off for each call.
    EXPECT_EQ(DelLastSlash("C:\\dir\\\\"), "C:\\dir\\");
    EXPECT_EQ(DelLastSlash("C:\\dir/"), "C:\\dir");
    // A control character at the end is removed as well.
    EXPECT_EQ(DelLastSlash("C:\\dir\t"), "C:\\dir");
    // A forward slash counts as a closing slash, so no backslash is added.
    EXPECT_EQ(AddLastSlash("C:\\dir/"), "C:\\dir/");
    EXPECT_EQ(AddLastSlash("C:\\dir"), "C:\\dir\\");
    EXPECT_EQ(AddLastSlash(""), "\\");
}

TEST(FillBytes, SetsTheRunAndRefusesToLeaveTheBuffer)
{
    std::vector<uint8_t> buf(6, 0);
    // The arguments after the buffer are start, value and count.
    FillBytes(buf, 1, 0x7F, 3);
    EXPECT_EQ(buf, Bytes({0, 0x7F, 0x7F, 0x7F, 0, 0}));
    // A count of zero or below does nothing.
    FillBytes(buf, 0, 9, 0);
    FillBytes(buf, 0, 9, -2);
    EXPECT_EQ(buf[0], 0);
    // Bytes 4 to 6 would be needed, but the buffer ends at 5. The check comes before the first
    // write, so buf[4] is still 0 below.
    EXPECT_THROW(FillBytes(buf, 4, 1, 3), std::out_of_range);
    EXPECT_THROW(FillBytes(buf, -1, 1, 1), std::out_of_range);
    EXPECT_EQ(buf[4], 0);
}

TEST(CommandLine, Words)
{
    using W = std::vector<std::string>;
    // The first word is always empty and the count limits only the words after it, so a count of 0
    // still gives one entry. Quotes hold blanks together and are dropped, even inside a word; an
    // empty pair gives an empty word, and an open quote runs to the end of the line.
    struct Case {
        const char* line;
        int16_t count;
        W words;
    };
    const Case cases[] = {
        {"-d \"two words\" x", 10, W{"", "-d", "two words", "x"}},
        {"", 10, W{""}},
        {"   \t ", 10, W{""}},
        {"1 2 3 4 5 6 7 8 9 10 11", 10, W{"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"a\tb", 10, W{"", "a", "b"}},
        {"ab\"c d\"e f", 10, W{"", "abc de", "f"}},
        {"\"\" x", 10, W{"", "", "x"}},
        {"\"open quote", 10, W{"", "open quote"}},
        {"a b \" c\"", 2, W{"", "a", "b"}},
        {"a \" c\"", 1, W{"", "a"}},
        {"-E", 0, W{""}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::SplitCommandLine(c.line, c.count), c.words) << c.line;
    // Only the program name is taken off, with its quotes and the blank inside them; the blank
    // before -D stays.
    EXPECT_EQ(core::ArgsOfCommandLine("\"C:\\a b\\Kestrune.exe\" -D"), " -D");
    EXPECT_EQ(core::ArgsOfCommandLine("Kestrune.exe"), "");
    // This reads the command line of the test run itself, so only the first word, which is always
    // empty, can be foretold.
    EXPECT_EQ(GetCommandArgs(10).front(), "");
}

TEST(InputChecks, IpChars)
{
    // Kind 0 allows the characters of a plain address, kind 1 also the slash of a mask, and kind 2
    // the hyphen of a range.
    EXPECT_FALSE(IsIpChars("", 0));
    EXPECT_TRUE(IsIpChars("1.2", 0));
    EXPECT_FALSE(IsIpChars("1/2", 0));
    EXPECT_TRUE(IsIpChars("1/2", 1));
    EXPECT_FALSE(IsIpChars("1/2", 2));
    EXPECT_TRUE(IsIpChars("1-2", 2));
    EXPECT_FALSE(IsIpChars("1 2", 0));
    EXPECT_FALSE(HasDoubleByteChar("projector-01.local"));
    EXPECT_FALSE(HasDoubleByteChar(""));
}

TEST(InputChecks, IpAddressCheck)
{
    struct Case {
        const char* text;
        int16_t kind;
        bool ok;
    };
    const Case cases[] = {
        {"192.168.0.1", 0, true},
        {"0.1.2.3", 0, false},
        {"224.0.0.1", 0, false},
        {"223.0.0.1", 0, true},
        {"10.0.0.0", 0, false},
        {"10.0.0.255", 0, false},
        {"10.0.0.254", 0, true},
        {"127.0.0.1", 0, false},
        {"127.0.0.2", 0, true},
        {"1.2.3", 0, false},
        {"1.2.3.4.5", 0, false},
        {"01.002.3.4", 0, true},
        {"10..2.3", 0, false},
        {"10.256.2.3", 0, false},
        {"10.0.0.", 0, false},
        {"192.168.0.1-192.168.0.9", 2, true},
        {"192.168.0.1-192.168.0.9", 0, false},
        {"192.168.0.0/24", 1, false},
        {"192.168.0.5/24", 1, true},
        {"192.168.0.5/", 1, true},
        {"1.2-3.4.5", 2, false},
        {"99999999999.0.0.1", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IpAddressCheck(c.text, c.kind), c.ok) << c.text << " kind " << c.kind;
}

}  // namespace
