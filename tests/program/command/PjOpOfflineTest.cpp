// The request of each operation code, the full read of one projector with its
// progress, stop and flags, and the steps' readiness rules, offline.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OfflineTable.h"
#include "../core/BoxRecorder.h"
#include "command/CommDev.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"

namespace {

// Records every value set; raises Stop when the given advance is reached.
class Bar : public OpenProgress {
 public:
    int Value() const override { return m_value; }
    int Max() const override { return kBarMax; }
    void Set(int value) override
    {
        if (value > m_value) ++advances;
        m_value = value;
        if (advances == stopAt) ExecStopReq = kTrue;
    }
    int m_value = 0;
    int advances = 0;
    int stopAt = -1;
};

class PjOpOffline : public ::testing::Test {
 protected:
    void SetUp() override
    {
        OfflineTableSet(5);
        core::Clock().waitSec = [](int16_t) {};
        view.bar = &bar;
    }
    void TearDown() override
    {
        OffLine = kFalse;
        DemoStart = kFalse;
        core::SetQuorranePath("");
        core::ResetClock();
        PjInfoTblClear();
    }
    Bar bar;
    AcqView view;
    BoxRecorder boxes;
    int32_t h = kCurHandle;
};

TEST(PjCmdRequestTable, EveryCode)
{
    const struct {
        int32_t code;
        int16_t param;
        bool made;
        PjRequest req;
    } cases[] = {
        {0, 0, true, {3, 3, 1, 1}},
        {1, 0, true, {3, 3, 1, 0}},
        {2, 4, true, {3, 4, 1, 4}},
        {3, 0, true, {3, 5, 1, 3}},
        {8, 0, true, {3, 5, 1, 8}},
        {9, 1, false, {}},
        {10, 0, false, {}},
        {11, 0, true, {3, 6, 1, 0}},
        {12, 0, true, {-1, 7, 2, 1}},
        {13, 0, true, {-1, 7, 2, 0}},
        {14, 26, true, {-1, 8, 2, 26}},
        {15, 0, true, {-1, 9, 2, 15}},
        {20, 0, true, {-1, 9, 2, 20}},
        {21, 0, false, {}},
        {-1, 0, false, {}},
    };
    for (const auto& c : cases) {
        const auto r = PjCmdRequest(3, c.code, c.param);
        ASSERT_EQ(r.has_value(), c.made) << c.code;
        if (!r) continue;
        EXPECT_EQ(r->PjNo, c.req.PjNo) << c.code;
        EXPECT_EQ(r->ProcMode, c.req.ProcMode) << c.code;
        EXPECT_EQ(r->DevOpen, c.req.DevOpen) << c.code;
        EXPECT_EQ(r->Data1, c.req.Data1) << c.code;
    }
}

TEST_F(PjOpOffline, CompleteReadSetsTheFlagsAndAdvancesElevenTimes)
{
    PjInfoTbl[3].AcqFlg = {false, false, true};
    EXPECT_EQ(PjInfoGetAll(3, true, h, -1, 0, view), 0);
    EXPECT_TRUE(PjInfoTbl[3].AcqFlg.AcqDone);
    EXPECT_TRUE(PjInfoTbl[3].AcqFlg.AcqOk);
    EXPECT_FALSE(PjInfoTbl[3].AcqFlg.AcqStop);
    EXPECT_EQ(bar.advances, 11);
    EXPECT_EQ(bar.Value(), 22000);
    EXPECT_EQ(PjInfoTbl[3].SetInfo.Family, 1) << "sample 3 was read";
    EXPECT_GT(PjInfoTbl[3].TermInfo.TermCount, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A stop lets no further read go out: raised during the second read (the bar
// advances after it), the third is not made; raised before the first (during
// the open), nothing is read at all.
TEST_F(PjOpOffline, StopSkipsTheReadsNotYetMade)
{
    bar.stopAt = 2;
    PjInfoTbl[2].DevSet.PjName[0] = 'Q';
    PjInfoTbl[2].Sts.Power = 7;
    EXPECT_EQ(PjInfoGetAll(2, false, h, -1, 0, view), 1);
    EXPECT_EQ(PjInfoTbl[2].Sts.Power, 7) << "the status read (the third) was not made";
    EXPECT_EQ(PjInfoTbl[2].DevSet.PjName[0], 'Q') << "the name read was not made";
    EXPECT_EQ(bar.advances, 11);
    EXPECT_TRUE(PjInfoTbl[2].AcqFlg.AcqStop);
    EXPECT_TRUE(PjInfoTbl[2].AcqFlg.AcqDone);
    EXPECT_FALSE(PjInfoTbl[2].AcqFlg.AcqOk);
    EXPECT_FALSE(ExecStopReq);
    EXPECT_FALSE(AbortRequest);

    ExecStopReq = kTrue;
    PjInfoTbl[3].SetInfo.Family = 77;
    EXPECT_EQ(PjInfoGetAll(3, false, h, -1, 0, view), 1);
    EXPECT_EQ(PjInfoTbl[3].SetInfo.Family, 77) << "no read was made";
    EXPECT_TRUE(PjInfoTbl[3].AcqFlg.AcqStop);
    EXPECT_FALSE(PjInfoTbl[3].AcqFlg.AcqOk);
    EXPECT_FALSE(ExecStopReq);
}

// A stop that comes with the last read (the bar advances after each read, so
// the tenth advance stands for the tenth read's round trip) is no complete
// read: the callers must not take the stopped operation for a finished one.
TEST_F(PjOpOffline, StopDuringTheLastReadIsNoCompleteRead)
{
    for (const bool multiRow : {false, true}) {
        SCOPED_TRACE(multiRow ? "multi-list form" : "current connection");
        bar = Bar{};
        bar.stopAt = 10;
        int32_t handle = multiRow ? 4 : kCurHandle;
        EXPECT_EQ(PjInfoGetAll(3, false, handle, multiRow ? 1 : -1, multiRow ? 500 : 0, view), 1);
        EXPECT_TRUE(PjInfoTbl[3].AcqFlg.AcqStop);
        EXPECT_FALSE(PjInfoTbl[3].AcqFlg.AcqOk);
        EXPECT_EQ(PjInfoTbl[3].SetInfo.Family, 1) << "the reads before the stop were made";
        EXPECT_EQ(bar.advances, 11);
        EXPECT_FALSE(ExecStopReq);
    }
}

TEST_F(PjOpOffline, BarNearTheEndStaysAndDemoRecordsStayUnread)
{
    bar.m_value = 29000;
    DemoStart = kTrue;
    EXPECT_EQ(PjInfoGetAll(4, false, h, -1, 0, view), 0);
    EXPECT_EQ(bar.Value(), 29000);
    EXPECT_FALSE(PjInfoTbl[4].AcqFlg.AcqOk);
    EXPECT_TRUE(PjInfoTbl[4].AcqFlg.AcqDone);
    EXPECT_EQ(PjInfoGetAll(1, false, h, -1, 0, view), 0);
    EXPECT_TRUE(PjInfoTbl[1].AcqFlg.AcqOk);
    EXPECT_EQ(PjInfoGetAll(5, false, h, -1, 0, view), -1);
    EXPECT_EQ(PjInfoGetAll(-1, false, h, -1, 0, view), -1);
}

// The status read throws when the simulation has no entry for the record: the
// read ends with the failure message and leaves the request flags.
TEST_F(PjOpOffline, UnexpectedFaultEndsTheReadWithAMessage)
{
    DemoPjInfoTbl.resize(2);  // the status read (the third) of record 3 breaks
    EXPECT_EQ(PjInfoGetAll(3, false, h, -1, 0, view), -1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(GetResString(1444), 0), 0u);
    EXPECT_EQ(boxes.Boxes()[0].style & MB_ICONHAND, static_cast<uint32_t>(MB_ICONHAND));
    EXPECT_TRUE(PjInfoTbl[3].AcqFlg.AcqDone);
    EXPECT_FALSE(PjInfoTbl[3].AcqFlg.AcqOk);
    EXPECT_FALSE(PjInfoTbl[3].AcqFlg.AcqStop);
}

TEST_F(PjOpOffline, MultiRowFormUsesItsOwnStep)
{
    static std::vector<std::pair<int16_t, std::string>> rows;
    rows.clear();
    view.rowMessage = [](int16_t row, const std::string& text) { rows.emplace_back(row, text); };
    int32_t handle = 4;
    bar.m_value = 10000;
    EXPECT_EQ(PjInfoGetAll(1, false, handle, 2, 500, view), 0);
    EXPECT_EQ(bar.Value(), 15500);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, 2);
    EXPECT_EQ(rows[0].second, GetResString(1232));
}

TEST_F(PjOpOffline, StepsAskReadinessFirst)
{
    CmdPjIndex = 1;
    DemoPjInfoTbl[1].Power = kFalse;
    EXPECT_EQ(PjInputCtl(1, 6), -2);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    std::string standby = GetResString(154);
    for (char& c : standby) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(boxes.Boxes()[0].text.find(standby), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(PjMuteCtl(1, 1, 1), -2);
    EXPECT_EQ(PjCtlReadyCheck(1), -2);
    EXPECT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(PjPowerCtl(1, 0), 0) << "already off: nothing sent";
    EXPECT_EQ(PjPowerCtl(1, 1), 0);
    EXPECT_NE(DemoPjInfoTbl[1].Power, 0);
    EXPECT_EQ(PjInfoTbl[1].Sts.Power, 1);
    EXPECT_EQ(PjInputCtl(1, 6), 0);
    EXPECT_EQ(DemoPjInfoTbl[1].Input, 6);
    EXPECT_EQ(PjMuteCtl(1, 2, 1), 0);
    EXPECT_NE(DemoPjInfoTbl[1].Mute[1], 0);
    EXPECT_EQ(PjCtlReadyCheck(1), 0);
    const std::string name = "Lobby";
    EXPECT_EQ(PjNameSetCtl(1, reinterpret_cast<const uint8_t*>(name.data()), name.size()), 1);
    EXPECT_EQ(boxes.Boxes().size(), 3u);
}

TEST_F(PjOpOffline, MultiSignalCodesFromAllTerminals)
{
    EXPECT_EQ(MultiSignalCodes(), (std::vector<uint8_t>{1, 2, 6, 7, 11, 12, 16, 26, 31, 32, 33}));
    PjInfoTbl[0].TermInfo = {2, {3, 1}, {"", ""}, {"", ""}};
    PjInfoTbl[4].TermInfo = {1, {3}, {""}, {""}};
    EXPECT_EQ(MultiSignalCodes(), (std::vector<uint8_t>{1, 3}));
    PjInfoTbl[2].TermInfo = {5, {9}, {""}, {""}};  // a count beyond its codes
    EXPECT_EQ(MultiSignalCodes(), (std::vector<uint8_t>{1, 3, 9}));
}

}  // namespace
