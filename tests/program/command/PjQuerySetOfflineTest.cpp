// Queries and set operations answered by the offline simulation, the
// broadcast bookkeeping, the error texts and the arithmetic of the answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "OfflineTable.h"
#include "../core/BoxRecorder.h"
#include "command/DevCall.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/PjQuery.h"
#include "command/PjSet.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"

namespace {

// Runs the queries and set operations against the simulation's table. DemoPjInfoTbl plays the
// projectors and PjInfoTbl is the program's record, so a query test compares the record with the
// simulated side and a set test checks that both changed. The tables, the offline switch, the
// multi list and the clock hook are globals, so SetUp builds them and TearDown puts them back for
// the next test.
class Offline : public ::testing::Test {
 protected:
    void SetUp() override
    {
        OfflineTableSet(4);
        CmdPjIndex = 3;  // sample 3: family 1, sub-type 6
        // The clock's wait hook is replaced by one that does nothing, so waits made through it end
        // at once; ResetClock in TearDown undoes this.
        core::Clock().waitSec = [](int16_t) {};
    }
    void TearDown() override
    {
        OffLine = kFalse;
        core::SetQuorranePath("");
        core::ResetClock();
        PjInfoTblClear();
        MultiPjList.clear();
    }
    int32_t h = kCurHandle;
    BoxRecorder boxes;
};

TEST_F(Offline, EveryQueryFillsTheRecordFromTheSimulation)
{
    // Power and the mutes use -1 for on, which is why the checks below ask for non-zero instead of
    // 1. Input code 7 must come out as kind 2, number 2; in the same way 6 gives 2 and 1, and 12
    // gives 3 and 2.
    DemoPjInfoTbl[3] = {-1, {-1, 0, -1}, 7, {3, -4, 5, 6, 7, 20}, "Hall"};
    PjInfo& pj = PjInfoTbl[3];
    EXPECT_EQ(PjSettingInfoGet(3, 1, h), 0);
    EXPECT_EQ(pj.SetInfo.Family, 1);
    EXPECT_EQ(pj.SetInfo.SubType, 6);
    EXPECT_EQ(PjStatusGet(3, 1, h), 0);
    EXPECT_NE(pj.Sts.Power, 0);
    EXPECT_EQ(pj.Sts.InputKind, 2);
    EXPECT_EQ(pj.Sts.InputNo, 2);
    EXPECT_NE(pj.Sts.PictureMute, 0);
    EXPECT_EQ(pj.Sts.SoundMute, 0);
    EXPECT_NE(pj.Sts.OsdMute, 0);
    EXPECT_EQ(PjGainGet(3, -1, 1, h), 0);
    EXPECT_EQ(pj.Gain[1].GainValue, -4);
    EXPECT_EQ(pj.Gain[5].GainValue, 20);
    EXPECT_LT(pj.Gain[0].GainMin, pj.Gain[0].GainMax);
    EXPECT_EQ(PjLampInfoGet(3, 1, h), 0);
    EXPECT_NE(pj.TimeInfo.LampRemainType, 9);
    EXPECT_EQ(PjInputTermGet(3, 1, h), 0);
    ASSERT_GT(pj.TermInfo.TermCount, 0);
    EXPECT_EQ(pj.TermInfo.TermCode.size(), static_cast<std::size_t>(pj.TermInfo.TermCount));
    EXPECT_FALSE(pj.TermInfo.TermName[0].empty());
    EXPECT_FALSE(pj.TermInfo.TermNameEng[0].empty()) << "sub-type 6 reads the English names too";
    // Filling the name with 0xFF first proves that the read itself writes the terminator at byte
    // 48, since a zeroed buffer would pass without it.
    std::memset(pj.DevSet.PjName, 0xFF, sizeof pj.DevSet.PjName);
    EXPECT_EQ(PjNameGet(3, 1, h), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(pj.DevSet.PjName), "Hall");
    EXPECT_EQ(pj.DevSet.PjName[48], 0);
    EXPECT_TRUE(pj.RunInfo.NameRead);
    // Neither flag can come back as -5, so the checks show that both outputs were really written.
    int32_t on = -5, cooling = -5;
    EXPECT_EQ(PjRunFlagsGet(on, cooling, 1, h), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(cooling, 0);
    EXPECT_EQ(PjSourceInfoGet(3, 1, h), 0);
    EXPECT_EQ(PjErrStsGet(3, 1, h), 0);
    EXPECT_EQ(PjAnyCmdInfoGet(3, 1, h), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Offline, HourMeterModelsHaveNoNameAndFixedLimits)
{
    PjInfo& pj = PjInfoTbl[3];
    // Sub-type 0 selects the hour-meter branch. The stale name and flag set here must be cleared
    // by the name query, which still reports success.
    pj.SetInfo.SubType = 0;
    pj.DevSet.PjName[0] = 'X';
    pj.RunInfo.NameRead = true;
    EXPECT_EQ(PjNameGet(3, 1, h), 0);
    EXPECT_EQ(pj.DevSet.PjName[0], 0);
    EXPECT_FALSE(pj.RunInfo.NameRead);
    EXPECT_EQ(PjLampInfoGet(3, 1, h), 0);
    EXPECT_EQ(pj.TimeInfo.LampRemainType, 2);
    // The limits are in seconds: 5400000 is 1500 hours, 5760000 is 1600 hours and 360000 is 100
    // hours.
    EXPECT_EQ(pj.TimeInfo.LampWarn, 5400000);
    EXPECT_EQ(pj.TimeInfo.LampLimit, 5760000);
    EXPECT_EQ(pj.TimeInfo.FilterLimit, 360000);
    EXPECT_EQ(pj.TimeInfo.LampRemain, HourMeterRemain(pj.TimeInfo.LampUsed));
}

TEST_F(Offline, SetOperationsRecordWhatWasSent)
{
    EXPECT_EQ(PjPowerSet(3, 1, 1, 0), 0);
    EXPECT_EQ(PjInfoTbl[3].Sts.Power, 1);
    EXPECT_NE(DemoPjInfoTbl[3].Power, 0);
    // Kind 0 switches picture, sound and on-screen mute together, while kinds 1, 2 and 3 address
    // one each. Switching kind 2 off afterwards must therefore leave the on-screen mute on.
    EXPECT_EQ(PjMuteSet(3, 0, 1, 1, 0), 0);
    EXPECT_EQ(PjInfoTbl[3].Sts.PictureMute, 1);
    EXPECT_EQ(PjInfoTbl[3].Sts.SoundMute, 1);
    EXPECT_EQ(PjInfoTbl[3].Sts.OsdMute, 1);
    EXPECT_EQ(PjMuteSet(3, 2, 0, 1, 0), 0);
    EXPECT_EQ(PjInfoTbl[3].Sts.SoundMute, 0);
    EXPECT_EQ(PjInfoTbl[3].Sts.OsdMute, 1);
    EXPECT_EQ(PjInputSet(3, 6, 1, 0), 0);
    EXPECT_EQ(PjInfoTbl[3].Sts.InputKind, 2);
    EXPECT_EQ(PjInfoTbl[3].Sts.InputNo, 1);
    EXPECT_EQ(DemoPjInfoTbl[3].Input, 6);
    EXPECT_EQ(PjGainSet(3, 2, -9, 1), 0);
    EXPECT_EQ(PjInfoTbl[3].Gain[2].GainValue, -9);
    EXPECT_EQ(DemoPjInfoTbl[3].Gain[2], -9);
    EXPECT_EQ(CmdPjIndex, 3);
}

TEST_F(Offline, NameIsCutTo48BytesAndTerminated)
{
    const std::string name(60, 'n');
    // The 0xFF filling makes the end of the write visible: byte 48 must become 0 and byte 49 must
    // keep 0xFF.
    std::memset(PjInfoTbl[2].DevSet.PjName, 0xFF, sizeof PjInfoTbl[2].DevSet.PjName);
    EXPECT_EQ(PjNameSet(2, reinterpret_cast<const uint8_t*>(name.data()), name.size(), 1), 0);
    EXPECT_EQ(CmdPjIndex, 2);
    EXPECT_EQ(DemoPjInfoTbl[2].Name, std::string(48, 'n'));
    EXPECT_EQ(PjInfoTbl[2].DevSet.PjName[47], 'n');
    EXPECT_EQ(PjInfoTbl[2].DevSet.PjName[48], 0);
    EXPECT_EQ(PjInfoTbl[2].DevSet.PjName[49], 0xFF) << "only 49 bytes are replaced";
}

// A broadcast that succeeds updates every connected entry's record; an entry
// without a handle refuses silently.
TEST_F(Offline, MultiListConnectionsAndBroadcast)
{
    MultiPjListMake({1, 2, 3, 4});
    // The four entries cover the cases: 0 and 2 are connected with a handle, 1 is not connected,
    // and 3 says connected but has no handle.
    for (int i = 0; i < 4; ++i) MultiPjList[i].PjIndex = static_cast<int16_t>(i);
    MultiPjList[0].MultiSts = kMultiConnected;
    MultiPjList[0].CommHandle = 5;
    MultiPjList[1].MultiSts = kMultiNotConnected;
    MultiPjList[2].MultiSts = kMultiConnected;
    MultiPjList[2].CommHandle = 7;
    MultiPjList[3].MultiSts = kMultiConnected;
    MultiPjList[3].CommHandle = kNoHandle;

    // Index -1 with the last argument 1 addresses the whole multi list. The result is 0 although
    // entries 1 and 3 cannot be reached.
    EXPECT_EQ(PjPowerSet(-1, 1, 2, 1), 0);
    EXPECT_EQ(PjInfoTbl[0].Sts.Power, 1);
    EXPECT_EQ(PjInfoTbl[1].Sts.Power, 0) << "not connected";
    EXPECT_EQ(PjInfoTbl[2].Sts.Power, 1);
    EXPECT_EQ(PjInputSet(-1, 12, 2, 1), 0);
    EXPECT_EQ(PjInfoTbl[2].Sts.InputKind, 3);
    EXPECT_EQ(PjInfoTbl[2].Sts.InputNo, 2);

    EXPECT_EQ(PjMuteSet(3, 1, 1, 1, 1), -1);
    EXPECT_EQ(PjInfoTbl[3].Sts.PictureMute, 0);
    EXPECT_EQ(PjPowerSet(1, 1, 1, 1), -1) << "no connected entry for record 1";
    EXPECT_TRUE(boxes.Boxes().empty());

    // A single record can also be addressed through the list: record 2 is found by its PjIndex and
    // its own entry is used.
    EXPECT_EQ(PjMuteSet(2, 3, 1, 1, 1), 0);
    EXPECT_EQ(CmdPjIndex, 2);
    EXPECT_EQ(PjInfoTbl[2].Sts.OsdMute, 1);
    EXPECT_EQ(MultiReadyCheck(0, 3), -99);
}

TEST_F(Offline, ErrorCodesShowTheirMessage)
{
    // Codes without a message of their own, such as 7, -99 and -200, share text 1444 with -2.
    const struct {
        int32_t code;
        int32_t msgId;  // 0: the projector's error text with its number
    } cases[] = {{-5, 1407}, {-4, 1406},  {-3, 1405},   {-1, 1508},   {-2, 1444},
                 {7, 1444},  {-99, 1444}, {-200, 1444}, {-121, 1607}, {-133, 0}};
    for (const auto& c : cases) {
        boxes.Boxes().clear();
        PjErrorShow(c.code, 0);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.code;
        // The message is compared as a prefix because more text may follow it. For -133 only the
        // number is looked for.
        if (c.msgId)
            EXPECT_EQ(boxes.Boxes()[0].text.rfind(GetResString(c.msgId), 0), 0u) << c.code;
        else
            EXPECT_NE(boxes.Boxes()[0].text.find("-133"), std::string::npos) << boxes.Boxes()[0].text;
    }
}

TEST(QueryArithmetic, GainDefaultIsTheMidpointWhenNoneIsGiven)
{
    // 0x8000, which is -32768 as a 16-bit value, marks an adjustment that reports no default.
    const int16_t none = static_cast<int16_t>(0x8000);
    EXPECT_EQ(GainDefaultOf(none, 63, 0), 31);
    EXPECT_EQ(GainDefaultOf(none, 31, -31), 0) << "the midpoint, not half the range";
    EXPECT_EQ(GainDefaultOf(none, 100, 20), 60);
    // The sum -11 halved is -5: the division drops the fraction towards zero, where a right shift
    // would give -6.
    EXPECT_EQ(GainDefaultOf(none, -1, -10), -5);
    EXPECT_EQ(GainDefaultOf(12, 63, 0), 12);
}

TEST(QueryArithmetic, HourMeterRemainRoundsUpBeforeTheWarning)
{
    // Before the warning time a started hour counts as whole: 3601 seconds left give 2 hours. Past
    // it only full hours count: 3599 seconds over give 0, and 7300 over give -2.
    const struct {
        int32_t used, hours;
    } cases[] = {{5400000 - 3599, 1}, {5400000 - 3600, 1},  {5400000 - 3601, 2},  {5400000, 0},
                 {5400000 + 3599, 0}, {5400000 + 3600, -1}, {5400000 + 7300, -2}, {0, 1500}};
    for (const auto& c : cases) EXPECT_EQ(HourMeterRemain(c.used), c.hours) << c.used;
}

TEST(QueryArithmetic, TerminalCountIsBoundedByTheBuffer)
{
    EXPECT_EQ(TermCountClamp(7), 7);
    EXPECT_EQ(TermCountClamp(129), 129);
    EXPECT_EQ(TermCountClamp(130), 129);
    EXPECT_EQ(TermCountClamp(100000), 129);
}

TEST(QueryLanguage, ByStringOffset)
{
    const struct {
        int32_t offset, lang;
    } cases[] = {{0, 1}, {4000, 0}, {8000, 2}, {12000, 3}, {16000, 4}, {20000, 5}, {24000, 6}, {28000, 0}};
    // The offset is a global that selects the language for the whole program, so it is put back
    // after the loop. The loop uses EXPECT, so a failed row cannot skip that.
    const int32_t saved = ResIdOffset;
    for (const auto& c : cases) {
        ResIdOffset = c.offset;
        EXPECT_EQ(PjTextLanguage(), c.lang) << c.offset;
    }
    ResIdOffset = saved;
}

}  // namespace
