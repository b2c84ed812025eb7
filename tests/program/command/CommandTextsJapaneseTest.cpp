// The same texts in the Japanese block, under code page 932: what reaches the
// windows are Shift-JIS bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "TextsFixture.h"
#include "command/DispStr.h"
#include "command/ErrStatus.h"
#include "command/Offline.h"

namespace {

// Checks that error lists, status texts, names and offline terminal names come out as Shift-JIS
// bytes with no character cut in half. The tests write fields straight into a projector record or
// the offline table, call the text function and compare its result with a UTF-8 literal converted
// by Sjis(). The comparison is byte for byte, so the fixture first asserts the process code page
// and only then runs the base SetUp.
class JapaneseTexts : public RecordTableTest {
 protected:
    JapaneseTexts() : RecordTableTest(0) {}
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
        RecordTableTest::SetUp();
    }
    static std::string Sjis(const char* utf8) { return InCodePage(utf8, 932); }
};

TEST_F(JapaneseTexts, ErrorListsAsShiftJis)
{
    struct ErrCaseJ {
        uint8_t family, subType;
        uint32_t wordA;
        int16_t lineMode;
        const char* expected;
    };
    const ErrCaseJ cases[] = {
        {2, 4, 0x11, 1, "ランプカバーエラー, DMDファン停止 / ファン2停止"},
        {1, 2, 0x3, 0, "ランプカバーエラー\r\n電源部異常高温\r\n"},
        {4, 7, 0x1, 1, "不明なエラーが発生しています"},
        {4, 3, 0x180, 1, "ランプ1が交換時期に達しました。, ランプ1が使用限度を超えています。"},
        {6, 0, 0x200000, 0, "ミラーカバーエラー\r\n"},
    };
    for (const ErrCaseJ& c : cases) {
        SCOPED_TRACE(c.expected);
        // Family and SubType choose the renderer and word A chooses the texts: 0x180 has bits 7
        // and 8 set, so family 4, sub type 3 gives the replacement text first and the limit text
        // second.
        Pj(0).SetInfo.Family = c.family;
        Pj(0).SetInfo.SubType = c.subType;
        Pj(0).ErrSts = ErrBytes(c.wordA);
        EXPECT_EQ(GetPjNoteStr(0, c.lineMode), Sjis(c.expected));
    }
}

TEST_F(JapaneseTexts, StatusAndTestPattern)
{
    Pj(1).RunInfo.RunSts = 0;
    EXPECT_EQ(GetPjStatusStr(1), Sjis("スタンバイ"));
    Pj(1).RunInfo.RunSts = 2;
    EXPECT_EQ(GetPjStatusStr(1), Sjis("動作中"));
    // One bit in the error word outranks RunSts 2, which on its own reads as running.
    Pj(1).ErrSts = ErrBytes(1);
    EXPECT_EQ(GetPjStatusStr(1), Sjis("エラー"));
    Pj(1).TestPattern = true;
    EXPECT_EQ(GetInputSignalStr(1), Sjis("テストパターン"));
    // Fixed texts stay English in every language.
    EXPECT_EQ(GetInputCodeName(6), "VIDEO1");
    EXPECT_EQ(GetRemainTimeStr(1), "0");
    Pj(1).TimeInfo.PjUsage = -1;
    EXPECT_EQ(GetUsageTimeStr(1), "---");
}

TEST_F(JapaneseTexts, ProjectorAndModelNamesKeepTheirDoubleByteCharacters)
{
    const std::string name = Sjis("会議室プロジェクタ");
    std::memcpy(Pj(2).DevSet.PjName, name.data(), name.size());
    Pj(2).RunInfo.NameRead = true;
    EXPECT_EQ(GetPjNameStr(2), name);
    const std::string model = Sjis("ああああああああああああああああ");  // 32 bytes
    std::memcpy(Pj(2).SetInfo.ModelName, model.data(), 32);
    EXPECT_EQ(GetPjModelStr(2), model);
    // A lead byte in the last byte of the field has lost its trail byte: dropped whole.
    const std::string cut = "x" + model.substr(0, 30) + "\x82";
    // The x shifts the pairs by one byte: 1 + 30 + 1 fills all 32 bytes and leaves 0x82 without
    // its partner at the end.
    std::memcpy(Pj(2).SetInfo.ModelName, cut.data(), 32);
    EXPECT_EQ(GetPjModelStr(2), "x" + model.substr(0, 30));
}

TEST_F(JapaneseTexts, OfflineTerminalNamesByLanguage)
{
    struct {
        int16_t sample;
        uint8_t code;
        const char* japanese;
        const char* english;
    } cases[] = {
        {13, 26, "ＤＶＩ(デジタル)", "DVI( DIGITAL )"},
        {13, 12, "ＲＧＢ１(Ｓ－ビデオ)", "RGB1( S-VIDEO )"},
        {8, 18, "コンポーネント", "Component"},
        {9, 16, "Component", "Component"},
        {0, 32, "ネットワーク", "NETWORK"},
        {20, 7, "ＲＧＢ(ビデオ)", "RGB( VIDEO )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        CmdPjIndex = c.sample;
        std::array<uint8_t, 129> buf{};
        // The second argument picks the language, 1 for Japanese and 0 for English, while the code
        // page stays 932 for both. Sample 9 answers the same Latin text either way.
        ASSERT_EQ(OfflineGetInputTerminalName(c.code, 1, buf), 0);
        EXPECT_EQ(BufText(buf), Sjis(c.japanese));
        ASSERT_EQ(OfflineGetInputTerminalName(c.code, 0, buf), 0);
        EXPECT_EQ(BufText(buf), c.english);
    }
}

TEST_F(JapaneseTexts, OfflineProjectorNameRoundTripsWithoutSplitting)
{
    DemoPjInfoTbl.assign(2, DemoPjInfo{});
    CmdPjIndex = 1;
    // 25 double-byte characters: 50 bytes, one more than the 49-byte buffer.
    const std::string full = Sjis("あああああああああああああああああああああああああ");
    std::array<uint8_t, 49> in{};
    // The 49 bytes copied are 24 whole characters (48 bytes) plus the lead byte of the 25th, with
    // no terminator.
    std::memcpy(in.data(), full.data(), 49);
    ASSERT_EQ(OfflineSetProjectorName(in), 0);
    std::array<uint8_t, 49> out{};
    // Filling with 0xFF makes the zero at out[48] proof that the call wrote a terminator there.
    out.fill(0xFF);
    ASSERT_EQ(OfflineGetProjectorName(out), 0);
    EXPECT_EQ(BufText(out), full.substr(0, 48));
    EXPECT_EQ(out[48], 0);
}

}  // namespace
