// The multi-operation state machine and the requests that end or hold a run:
// Stop and Close at every point of a tick, a stale stop, silence in state 3,
// and the projector each query names for the offline answers.
#include "MultiStateScript.h"

namespace {

TEST_F(MultiState, StopDuringAStepEndsTheRun)
{
    Fleet(2);
    io.replies[0].assign(10, Flags(0x80));
    io.replies[1].assign(10, Flags(0x80));
    Prepare(12);
    Run(3);
    io.duringQuery = [] { ExecStopReq = kTrue; };
    Run(4);
    EXPECT_TRUE(run.MultiDone);
    EXPECT_FALSE(run.MultiCompleted);
    EXPECT_FALSE(ExecStopReq);
    EXPECT_TRUE(io.waitStopped);
    EXPECT_FALSE(io.ended) << "interrupted, not completed";
    EXPECT_EQ(io.rows[1], S(1268));
    EXPECT_EQ(io.rows[2], S(1268));
    EXPECT_TRUE(run.slots[0].MultiState == kSlotStopped || run.slots[1].MultiState == kSlotStopped);
}

TEST_F(MultiState, StopDuringAFinalReadEndsTheRun)
{
    struct StopIo : ScriptIo {
        int16_t InfoGetAll(int16_t p, int32_t& h, int16_t row, int16_t step) override
        {
            const int16_t r = ScriptIo::InfoGetAll(p, h, row, step);
            PjInfoTbl[static_cast<std::size_t>(p)].AcqFlg.AcqStop = true;  // read saw Stop, then cleared it
            return r;
        }
    } stopIo;
    Fleet(2);
    stopIo.replies[0] = {Mute(1), Mute(1)};
    stopIo.replies[1].assign(10, Mute(0));
    MultiRunPrepare(run, 15, 0, stopIo.now);
    for (int i = 0; i < 10 && !run.MultiDone; ++i) {
        stopIo.now += 500;
        MultiTick(run, stopIo);
    }
    EXPECT_TRUE(run.MultiDone);
    EXPECT_FALSE(stopIo.ended);
    EXPECT_EQ(run.slots[0].MultiState, kSlotFinished);
    EXPECT_EQ(stopIo.rows[1], S(1270));
    EXPECT_EQ(stopIo.rows[2], S(1268));
}

TEST_F(MultiState, EveryQueryNamesItsOwnProjector)
{
    Fleet(3);
    for (int16_t p = 0; p < 3; ++p) io.replies[p] = Repeat(Flags(0x02), 8, {Mute(0)});
    CmdPjIndex = 0;
    Prepare(12);
    Run();
    EXPECT_TRUE(io.ended);
    EXPECT_EQ(io.queries, 27);
    EXPECT_EQ(io.otherIndex, 0);
}

// A final read that a stop cut short is the last thing the slot asks: no
// second read and no status query go out, the slot is left unfinished (its
// row says so) and the run ends. Whether the stop came during the first read
// or during the read made again after a failed one.
TEST_F(MultiState, StopSeenByAFinalReadSendsNothingMore)
{
    struct StoppedReadIo : ScriptIo {
        int stoppedRead = 1;  // the read (from 1) that sees the stop; the ones before fail
        int16_t InfoGetAll(int16_t p, int32_t& h, int16_t row, int16_t step) override
        {
            ScriptIo::InfoGetAll(p, h, row, step);
            PjAcqFlags& a = PjInfoTbl[static_cast<std::size_t>(p)].AcqFlg;
            a.AcqOk = false;
            if (infoReads < stoppedRead) return -1;
            a.AcqStop = true;  // interrupted, the request taken off the flags
            queriesAtStop = queries;
            return 1;
        }
        int queriesAtStop = -1;
    };
    for (const int stoppedRead : {1, 2}) {
        SCOPED_TRACE(stoppedRead == 1 ? "the first read" : "the read made again");
        StoppedReadIo stopIo;
        stopIo.stoppedRead = stoppedRead;
        Fleet(2);
        stopIo.replies[0] = {Mute(1), Mute(1), Mute(1)};
        stopIo.replies[1].assign(10, Mute(0));
        MultiRunPrepare(run, 15, 0, stopIo.now);
        for (int i = 0; i < 10 && !run.MultiDone; ++i) {
            stopIo.now += 500;
            MultiTick(run, stopIo);
        }
        EXPECT_EQ(stopIo.infoReads, stoppedRead) << "no read after the stop";
        EXPECT_EQ(stopIo.queries, stopIo.queriesAtStop) << "no query after the stop";
        EXPECT_TRUE(run.MultiDone);
        EXPECT_FALSE(stopIo.ended) << "interrupted, not completed";
        EXPECT_LT(run.slots[0].MultiState, kSlotFinished) << "its read was not finished";
        EXPECT_EQ(stopIo.rows[1], S(1268));
        EXPECT_EQ(stopIo.rows[2], S(1268));
        EXPECT_EQ(stopIo.updated, (std::vector<int16_t>{1})) << "its main-list row shows the stopped read";
        PjInfoTbl.assign(1, PjInfo{});
    }
}

TEST_F(MultiState, StaleStopOfAnEarlierRefreshIsNoStop)
{
    Fleet(2);
    PjInfoTbl[0].DevSet.DeviceSel = kDeviceUsb;
    PjInfoTbl[0].AcqFlg.AcqStop = true;
    PjInfoTbl[0].AcqFlg.AcqDone = true;
    io.replies[0] = Repeat(Flags(0x00), 3);
    io.replies[1] = Repeat(Flags(0x00), 3, {Mute(0, 0)});
    Prepare(13);
    Run();
    EXPECT_TRUE(io.ended);
    EXPECT_EQ(io.rows[1], S(1270));
    EXPECT_EQ(io.rows[2], S(1270));
}

TEST_F(MultiState, SilenceInStateThreeIsBounded)
{
    Fleet(1);
    io.replies[0] = Repeat(Flags(0x02), 3);  // then silent
    Prepare(12);
    const std::vector<int16_t> states = Run(100);
    EXPECT_EQ(states, States({{2, 1}, {3, 42}, {-1, 1}, {99, 1}}));
    EXPECT_TRUE(io.ended);
    EXPECT_EQ(io.rows[1], S(1271));

    // An answer in between starts the count again.
    Fleet(1);
    io = ScriptIo{};
    io.replies[0] = Repeat(Silent(), 30, Repeat(Flags(0x02), 1, Repeat(Silent(), 30)));
    io.replies[0].push_front(Flags(0x02));
    Prepare(12);
    Run(64);
    EXPECT_EQ(run.slots[0].MultiState, kSlotReached);
}

TEST_F(MultiState, Family18CoolingWaitsUntilStop)
{
    Fleet(1);
    PjInfoTbl[0].SetInfo.Family = 18;
    io.replies[0] = Repeat(Flags(0x20), 1, {Mute(0, 0)});
    for (int i = 0; i < 60; ++i) io.replies[0].push_back(Flags(0x20));
    Prepare(12);
    Run(50);
    EXPECT_FALSE(run.MultiDone);
    EXPECT_EQ(run.slots[0].MultiState, kSlotReached);
    ExecStopReq = kTrue;
    Run(1);
    EXPECT_TRUE(run.MultiDone);
    EXPECT_EQ(io.rows[1], S(1268));
}

TEST_F(MultiState, StopBetweenTicksMarksOnlyUnfinishedRows)
{
    Fleet(2);
    io.replies[0] = {Mute(1), Mute(1)};
    io.replies[1].assign(20, Silent());
    Prepare(15);
    Run(5);
    ASSERT_EQ(run.slots[0].MultiState, kSlotFinished);
    ExecStopReq = kTrue;
    Run(1);
    EXPECT_TRUE(run.MultiDone);
    EXPECT_FALSE(ExecStopReq);
    EXPECT_EQ(io.rows[1], S(1270));
    EXPECT_EQ(io.rows[2], S(1268));
}

TEST_F(MultiState, ClosingWindowEndsWithoutTouchingRows)
{
    Fleet(1);
    Prepare(12);
    io.closing = true;
    Run(1);
    EXPECT_TRUE(run.MultiDone);
    EXPECT_TRUE(io.waitStopped);
    EXPECT_TRUE(io.rows.empty());
}

TEST_F(MultiState, StopEndsThePowerOffWait)
{
    struct StopInWaitIo : ScriptIo {
        void WaitSec(int16_t) override
        {
            if (++waits == 2) ExecStopReq = kTrue;
        }
    } stopIo;
    struct PjModelCode model;
    model.Family = 7;
    PowerOffModelTbl = {model};
    PowerOffModelCount = 1;
    PowerOffWaitTime = 80000;
    Fleet(1);
    PjInfoTbl[0].SetInfo.Family = 7;
    stopIo.replies[0] = Repeat(Flags(0x02), 5);
    MultiRunPrepare(run, 13, 0, stopIo.now);
    for (int i = 0; i < 4 && !run.MultiDone; ++i) {
        stopIo.now += 500;
        MultiTick(run, stopIo);
    }
    EXPECT_EQ(stopIo.waits, 2) << "not the whole 80 s";
    EXPECT_TRUE(run.MultiDone);
    EXPECT_EQ(stopIo.rows[1], S(1268));
}

}  // namespace
