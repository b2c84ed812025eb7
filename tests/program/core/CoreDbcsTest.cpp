// Double-byte characters are never split: runs under code page 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <vector>

#include "core/ByteText.h"
#include "core/IniFile.h"
#include "core/InputCheck.h"
#include "core/Paths.h"
#include "core/ResString.h"
#include "TestPaths.h"

namespace {

// Shift-JIS hiragana A: lead 0x82, trail 0xA0.
const std::string kA = "\x82\xa0";

class Dbcs : public ::testing::Test {
 protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8"; }
};

TEST_F(Dbcs, StrToByteArrayNeverSplitsACharacter)
{
    std::vector<uint8_t> five(5, 0xEE);
    EXPECT_EQ(StrToByteArray(five, "abcd" + kA), 4);
    EXPECT_EQ(five, (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0}));

    std::vector<uint8_t> four(4, 0xEE);
    EXPECT_EQ(StrToByteArray(four, "ab" + kA), 4);
    EXPECT_EQ(four, (std::vector<uint8_t>{'a', 'b', 0x82, 0xA0}));

    std::vector<uint8_t> one(1, 0xEE);
    EXPECT_EQ(StrToByteArray(one, kA), 0);
    EXPECT_EQ(one[0], 0);
}

TEST_F(Dbcs, LengthsAndLeftParts)
{
    EXPECT_EQ(GetAnsiByteLen("ab" + kA + kA + kA), 8);
    EXPECT_EQ(LeftAnsiBytes("x" + kA + "y", 2), "x");
    EXPECT_EQ(LeftAnsiBytes("x" + kA + "y", 3), "x" + kA);
    EXPECT_EQ(LeftAnsiBytes("x" + kA + "y", 4), "x" + kA + "y");
}

TEST_F(Dbcs, ByteArrayToStrJoinsAndDropsAHalfCharacter)
{
    const std::vector<uint8_t> buf{'a', 0x82, 0xA0, 'b', 0};
    EXPECT_EQ(ByteArrayToStr(buf, 10), "a" + kA + "b");
    EXPECT_EQ(ByteArrayToStr(buf, 2), "a");
    const std::vector<uint8_t> cut{'a', 0x82};
    EXPECT_EQ(ByteArrayToStr(cut, 10), "a");
}

TEST_F(Dbcs, DoubleByteCheckAndTrimming)
{
    EXPECT_TRUE(HasDoubleByteChar("pj" + kA));
    EXPECT_FALSE(HasDoubleByteChar("pj-01"));
    // The wide space is a double-byte character, not a blank: it stops the trimming.
    const std::string wideSpace = "\x81\x40";
    EXPECT_EQ(TrimCtrl(" " + wideSpace + " "), wideSpace);
    EXPECT_EQ(TrimCtrlRight("x" + wideSpace), "x" + wideSpace);
}

// Katakana so: its trail byte is 0x5C, the code of the backslash.
const std::string kSo = "\x83\x5c";

TEST_F(Dbcs, APathSeparatorIsAWholeCharacterNeverATrailByte)
{
    const std::string dir = "C:\\" + kSo;
    EXPECT_EQ(PathPartGet(dir + "\\file.txt", 1), dir);
    EXPECT_EQ(PathPartGet(dir, 0), kSo);
    EXPECT_EQ(PathPartGet(dir, 1), "C:\\");
    EXPECT_EQ(PathPartGet("C:\\a" + kSo + ".txt", 3), "txt");
    EXPECT_EQ(AddLastSlash(dir), dir + "\\");
    EXPECT_EQ(AddLastSlash(dir + "\\"), dir + "\\");
    EXPECT_EQ(DelLastSlash(dir), dir);
    EXPECT_EQ(DelLastSlash(dir + "\\"), dir);
    // The folder walks find their levels the same way.
    EXPECT_EQ(core::FindAnsi(dir + "\\x", "\\", 3), dir.size());
    EXPECT_EQ(core::FindAnsi(kSo, "\\"), std::string::npos);
}

TEST_F(Dbcs, ReplaceParamFindsOnlyAWholePlaceholder)
{
    // Long-vowel mark (0x81 0x5B) followed by "@]": the bytes 5B 40 5D are no placeholder.
    std::string text = "\x81\x5b@] [@]";
    EXPECT_EQ(ReplaceParam(text, "5"), "\x81\x5b@] 5");
    EXPECT_EQ(text, "\x81\x5b@] 5");
}

TEST_F(Dbcs, AnIniValueCutAtItsLimitKeepsWholeCharacters)
{
    const std::string dir = MakeScratchDir("coredbcsini");
    const std::string path = dir + "\\t.ini";
    std::ofstream(path, std::ios::binary) << "[S]\r\nK=" << std::string(510, 'a') << kA << "\r\n";
    const core::IniValue v = core::IniRead(path, "S", "K");
    // The last character does not fit the 511 bytes: it is left out, not halved.
    EXPECT_EQ(v.text, std::string(510, 'a'));
    EXPECT_TRUE(v.present);
    RemoveTree(dir);
}

}  // namespace
