// The multi-operation state machine driven by scripted replies: for each
// command code, the states a slot goes through tick by tick, its row texts and
// the end of the run. The clock is the test's: each tick is 500 ms later.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "command/MultiState.h"
#include "core/ModelTables.h"
// clang-format off
#include "command/PjInfo.h"
// clang-format on
#include "core/Globals.h"
#include "core/ResString.h"

namespace {

// One answer of the projector: RunStsGet takes rc and flags, StatusGet rc,
// power and (when given) the three mutes.
struct Reply {
    int32_t rc = 0;
    int flags = 0;
    int mute = -1;
    int power = 1;
};
Reply Flags(int f)
{
    return {0, f};
}
Reply Silent()
{
    return {-3, 0};
}
Reply Mute(int m, int power = 1)
{
    return {0, 0, m, power};
}

class ScriptIo : public MultiIo {
 public:
    std::map<int16_t, std::deque<Reply>> replies;  // by projector
    uint32_t now = 5000;
    uint32_t step = 500;  // each tick
    std::map<int16_t, std::string> rows;
    std::vector<int32_t> closed;
    int opens = 0;
    int32_t openResult = 0;
    int16_t infoRc = 0;
    int infoReads = 0;
    int queries = 0;
    int bar = kMultiBarStart;
    int barBeforeEnd = 0;
    int waits = 0;
    bool closing = false;
    bool ended = false;
    bool waitStopped = false;
    bool multiStopped = false;
    std::vector<int16_t> updated;
    int otherIndex = 0;  // queries made while CmdPjIndex named another projector
    // Runs inside the next query (a Stop pressed while it waits).
    void (*duringQuery)() = nullptr;

    uint32_t TickCount() override { return now; }
    int32_t RunStsGet(int16_t p, int16_t, int32_t&) override
    {
        const Reply r = Next(p);
        if (r.rc == 0)
            PjInfoTbl[static_cast<std::size_t>(p)].RunInfo.StsFlags = static_cast<uint8_t>(r.flags);
        return r.rc;
    }
    int32_t StatusGet(int16_t p, int16_t, int32_t&) override
    {
        const Reply r = Next(p);
        PjStatusInfo& s = PjInfoTbl[static_cast<std::size_t>(p)].Sts;
        if (r.rc == 0) {
            s.Power = static_cast<uint8_t>(r.power);
            if (r.mute >= 0) s.PictureMute = s.SoundMute = s.OsdMute = static_cast<uint8_t>(r.mute);
        }
        return r.rc;
    }
    int16_t InfoGetAll(int16_t p, int32_t&, int16_t, int16_t) override
    {
        ++infoReads;
        PjAcqFlags& a = PjInfoTbl[static_cast<std::size_t>(p)].AcqFlg;
        a = {};  // every read starts its flags afresh
        a.AcqDone = true;
        a.AcqOk = infoRc == 0;
        return infoRc;
    }
    void Close(int32_t h) override { closed.push_back(h); }
    int32_t Open(int16_t p) override
    {
        ++opens;
        if (openResult >= 0) {
            CurCommHandle = 900 + opens;
            PjInfoTbl[static_cast<std::size_t>(p)].CommHandle = CurCommHandle;
        }
        return openResult;
    }
    void ListItemUpdate(int16_t row) override { updated.push_back(row); }
    void RowText(int16_t row, const std::string& text) override { rows[row] = text; }
    int BarValue() override { return bar; }
    void BarSet(int v, bool) override { bar = v; }
    void WaitSec(int16_t) override { ++waits; }
    bool WindowClosing() override { return closing; }
    void StopTimers(bool alsoWait) override
    {
        multiStopped = true;
        waitStopped = waitStopped || alsoWait;
    }
    void RunEnded() override
    {
        barBeforeEnd = bar;
        bar = kMultiBarMax;
        ended = true;
    }

 private:
    Reply Next(int16_t p)
    {
        ++queries;
        if (CmdPjIndex != p) ++otherIndex;
        if (duringQuery) {
            duringQuery();
            duringQuery = nullptr;
        }
        auto& q = replies[p];
        if (q.empty()) return Silent();
        const Reply r = q.front();
        q.pop_front();
        return r;
    }
};

class MultiState : public ::testing::Test {
 protected:
    void SetUp() override
    {
        GlobalInit();
        ResIdOffset = 4000;  // English texts, readable in any code page
        PowerOffWaitTime = 0;
        PowerOffModelTbl.clear();
        PowerOffModelCount = 0;
        UsbCntSec = 0;
    }
    void TearDown() override
    {
        PowerOffModelTbl.clear();
        PowerOffModelCount = 0;
        MultiPjList.clear();
        MultiPjCount = 0;
        PjInfoTbl.assign(1, PjInfo{});
        ExecStopReq = AbortRequest = kFalse;
    }
    // n projectors, all connected (MultiSts 1) on handles 100, 101, ...
    void Fleet(int n, int16_t sts = kMultiConnected)
    {
        PjInfoTbl.assign(static_cast<std::size_t>(n), PjInfo{});
        MultiPjList.assign(static_cast<std::size_t>(n), MultiPjRec{});
        for (int i = 0; i < n; ++i) {
            MultiPjRec& e = MultiPjList[static_cast<std::size_t>(i)];
            e.MultiSts = sts;
            e.PjIndex = static_cast<int16_t>(i);
            e.ListRow = static_cast<int16_t>(i + 1);
            e.CommHandle = 100 + i;
            PjInfoTbl[static_cast<std::size_t>(i)].CommHandle = 100 + i;
            PjInfoTbl[static_cast<std::size_t>(i)].OpenSts = kOpenOpen;
        }
        MultiPjCount = static_cast<int16_t>(n);
    }
    void Prepare(int32_t code, int16_t input = 0) { MultiRunPrepare(run, code, input, io.now); }
    // Ticks until the run is done (or limit); the slot's state after each.
    std::vector<int16_t> Run(int limit = 200, std::size_t slot = 0)
    {
        std::vector<int16_t> states;
        for (int i = 0; i < limit && !run.MultiDone; ++i) {
            io.now += io.step;
            MultiTick(run, io);
            states.push_back(run.slots[slot].MultiState);
        }
        return states;
    }
    static std::string S(int32_t id) { return GetResString(id); }

    ScriptIo io;
    MultiRunState run;
};

struct Case {
    const char* name;
    int32_t code;
    std::deque<Reply> replies;
    std::vector<int16_t> states;  // after each tick, to the end of the run
    int32_t finalText;            // string id of the row at the end
};

std::deque<Reply> Repeat(Reply r, int n, std::deque<Reply> tail = {})
{
    std::deque<Reply> v(static_cast<std::size_t>(n), r);
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}
std::vector<int16_t> States(std::initializer_list<std::pair<int16_t, int>> runs)
{
    std::vector<int16_t> v;
    for (auto [s, n] : runs) v.insert(v.end(), static_cast<std::size_t>(n), s);
    return v;
}

const Case kCases[] = {
    // 1 -> 2 at once, state 3 at the first "on", 7 confirmations, then the final read.
    {"power on at once", 12, Repeat(Flags(0x02), 8, {Mute(0)}), States({{2, 1}, {3, 7}, {10, 1}, {50, 1}}),
     1270},
    {"power on, warming up", 12, Repeat(Flags(0x80), 30, Repeat(Flags(0x02), 8, {Mute(0)})),
     States({{2, 31}, {3, 7}, {10, 1}, {50, 1}}), 1270},
    {"power on, signal selection 40 times", 12, Repeat(Flags(0xC0), 40), States({{2, 40}, {-1, 1}, {99, 1}}),
     1271},
    {"power on met with cooling",
     12,
     {Flags(0x20), Mute(0, 0), Mute(0, 0)},
     States({{2, 1}, {11, 1}, {50, 1}}),
     1275},
    {"power on, neither on nor busy five times", 12, Repeat(Flags(0x00), 5, {Mute(0, 0)}),
     States({{2, 5}, {11, 1}, {50, 1}}), 1275},
    {"power on, no answer, reopen fails", 12, {Silent()}, States({{2, 1}, {-2, 1}, {-3, 2}, {99, 1}}), 1271},
    {"power off at once", 13, Repeat(Flags(0x00), 3, {Mute(0, 0)}),
     States({{2, 1}, {3, 2}, {11, 1}, {50, 1}}), 1270},
    {"power off through cooling",
     13,
     {Flags(0x02), Flags(0xA0), Mute(0), Flags(0xA0), Flags(0x20), Flags(0x80), Flags(0x00), Flags(0x00),
      Mute(0, 0)},
     States({{2, 5}, {3, 2}, {11, 1}, {50, 1}}),
     1270},
    {"power off, still on 21 times", 13, Repeat(Flags(0x02), 21, {Mute(0, 1)}),
     States({{2, 21}, {10, 1}, {50, 1}}), 1275},
    {"input, switching then on",
     14,
     {Flags(0x42), Flags(0x42), Flags(0x02), Flags(0x02), Flags(0x02), Flags(0x02), Mute(0)},
     States({{2, 3}, {3, 3}, {10, 1}, {50, 1}}),
     1270},
    {"input, switching again in state 3",
     14,
     {Flags(0x02), Flags(0x42), Flags(0x02), Flags(0x02), Flags(0x02), Flags(0x02), Mute(0)},
     States({{2, 1}, {3, 1}, {2, 1}, {3, 3}, {10, 1}, {50, 1}}),
     1270},
    {"input, no answer, reopened, no answer",
     14,
     {},
     States({{2, 3}, {-2, 1}, {-3, 2}, {2, 1}, {-2, 1}, {99, 1}}),
     1271},
    {"picture mute on, reached", 15, {Mute(1), Mute(1)}, States({{2, 1}, {10, 1}, {50, 1}}), 1270},
    {"picture mute off, missed", 16, {Mute(1), Mute(1)}, States({{2, 1}, {11, 1}, {50, 1}}), 1275},
    {"sound mute on, reached", 17, {Mute(1), Mute(1)}, States({{2, 1}, {10, 1}, {50, 1}}), 1270},
    {"sound mute off, reached late", 18, {Mute(1), Mute(0)}, States({{2, 1}, {11, 1}, {50, 1}}), 1270},
    {"on-screen mute on, projector off",
     19,
     {Mute(1, 0), Mute(1, 0)},
     States({{2, 1}, {10, 1}, {50, 1}}),
     1275},
    {"on-screen mute off, no answer",
     20,
     {},
     States({{2, 3}, {-2, 1}, {-3, 2}, {2, 1}, {-2, 1}, {99, 1}}),
     1271},
    {"mute, error reply",
     20,
     {{-105, 0}},
     States({{2, 1}, {-2, 1}, {-3, 2}, {2, 3}, {-2, 1}, {99, 1}}),
     1271},
};

TEST_F(MultiState, StatusSequencesOfEveryCode)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Fleet(1);
        io = ScriptIo{};
        io.replies[0] = c.replies;
        io.openResult = c.code == 14 || c.code == 20 ? 0 : -8;
        Prepare(c.code, 1);
        PjInfoTbl[0].Sts.InputKind = 1;
        PjInfoTbl[0].Sts.InputNo = 1;
        EXPECT_EQ(Run(), c.states);
        EXPECT_TRUE(run.MultiDone);
        EXPECT_TRUE(io.ended) << "the normal end of the run";
        EXPECT_TRUE(run.MultiCompleted);
        EXPECT_EQ(io.rows[1], S(c.finalText));
        EXPECT_EQ(io.bar, kMultiBarMax);
    }
}

// Rows the slot passes through on the way, not only its last one.
TEST_F(MultiState, RowTextsOnTheWay)
{
    Fleet(1);
    io.replies[0] = {Flags(0xC0)};
    Prepare(12);
    Run(2);
    EXPECT_EQ(io.rows[1], S(1230));
    io.replies[0] = {Flags(0x02), Flags(0x02), Flags(0x02), Flags(0x02),
                     Flags(0x02), Flags(0x02), Flags(0x02), Flags(0x02)};
    Run(8);
    EXPECT_EQ(run.slots[0].MultiState, kSlotOver10);
    EXPECT_EQ(io.rows[1], S(1269));

    Fleet(1);
    io = ScriptIo{};
    io.replies[0] = {Flags(0xA0), Mute(0)};
    Prepare(13);
    Run(2);
    EXPECT_EQ(io.rows[1], S(1231));
    EXPECT_TRUE(run.slots[0].MultiCoolSeen);
}

// A family-18 projector met with cooling goes on to count confirmations.
TEST_F(MultiState, Family18CoolingGoesToConfirmation)
{
    Fleet(1);
    PjInfoTbl[0].SetInfo.Family = 18;
    io.replies[0] = {Flags(0x20), Mute(0)};
    Prepare(12);
    Run(2);
    EXPECT_EQ(run.slots[0].MultiState, kSlotReached);
}

TEST_F(MultiState, PollsAreSpacedAndOneSlotPerTick)
{
    Fleet(3);
    for (int16_t p = 0; p < 3; ++p) io.replies[p].assign(40, Flags(0x80));
    io.step = 100;
    Prepare(12);
    for (int i = 0; i < 30; ++i) {
        io.now += io.step;
        const int before = io.queries;
        MultiTick(run, io);
        EXPECT_LE(io.queries - before, 1) << "one slot per tick";
    }
    // 3 s: each slot polled at most every 500 ms.
    EXPECT_LE(io.queries, 3 * 6);
    EXPECT_GE(io.queries, 3 * 4);
}

TEST_F(MultiState, ProgressSharesEndAtTheFullBar)
{
    Fleet(3);
    for (int16_t p = 0; p < 3; ++p) io.replies[p] = Repeat(Flags(0x00), 3, {Mute(0, 0)});
    Prepare(13);
    EXPECT_EQ(run.MultiShare, 6666);
    Run();
    EXPECT_TRUE(io.ended);
    EXPECT_LE(io.barBeforeEnd, 29998);
    EXPECT_GT(io.barBeforeEnd, kMultiBarStart);
    EXPECT_EQ(io.bar, kMultiBarMax);
    EXPECT_EQ(io.updated, (std::vector<int16_t>{1, 2, 3}));
}

// Fault mended: a Stop raised while a projector call pumped messages is taken
// off the flags by the slot's step; it must still end the run.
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

// A Stop consumed by a final read ends the run too; finished rows keep their text.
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

// Fault mended: offline every answer comes from entry CmdPjIndex, so each poll
// must name its own projector (before, every slot read the entry of the last
// call made elsewhere).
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

// Fault mended: the retry read of a final step starts its flags afresh, so the
// Stop that the first read saw (and took off the flags) was lost.
TEST_F(MultiState, StopSeenByTheFirstOfTwoFinalReadsEndsTheRun)
{
    struct FirstReadStoppedIo : ScriptIo {
        int16_t InfoGetAll(int16_t p, int32_t& h, int16_t row, int16_t step) override
        {
            ScriptIo::InfoGetAll(p, h, row, step);
            if (infoReads > 1) return 0;
            PjAcqFlags& a = PjInfoTbl[static_cast<std::size_t>(p)].AcqFlg;
            a.AcqStop = true;  // interrupted: not complete, so the read is made again
            a.AcqOk = false;
            return 1;
        }
    } stopIo;
    Fleet(2);
    stopIo.replies[0] = {Mute(1)};
    stopIo.replies[1].assign(10, Mute(0));
    MultiRunPrepare(run, 15, 0, stopIo.now);
    for (int i = 0; i < 10 && !run.MultiDone; ++i) {
        stopIo.now += 500;
        MultiTick(run, stopIo);
    }
    EXPECT_EQ(stopIo.infoReads, 2);
    EXPECT_TRUE(run.MultiDone);
    EXPECT_FALSE(stopIo.ended) << "interrupted, not completed";
    EXPECT_EQ(stopIo.rows[2], S(1268));
}

// Fault mended: a USB projector switched off is not read at its end, so the
// AcqStop an earlier interrupted refresh left on its record ended the run as
// "Process interrupted" although nobody pressed Stop.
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

// Fault mended: a projector that goes silent after reaching the requested state
// was waited for in state 3 until someone pressed Stop.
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

// A family-18 projector switched on while its lamp cools stays in state 3; Stop ends it.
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

// Fault mended: state -2 closes the slot's handle only when the record still holds it.
TEST_F(MultiState, CommunicationErrorClosesOnlyAHeldHandle)
{
    Fleet(2);
    PjInfoTbl[1].CommHandle = 555;  // record 1 was reconnected meanwhile: 101 is no longer its own
    io.replies[0] = {Silent()};
    io.replies[1] = {Silent()};
    Prepare(12);
    Run(6);
    EXPECT_EQ(io.closed, std::vector<int32_t>{100});
    EXPECT_EQ(PjInfoTbl[0].CommHandle, kNoHandle);
    EXPECT_EQ(PjInfoTbl[0].OpenSts, kOpenClosed);
    EXPECT_EQ(PjInfoTbl[1].CommHandle, 555) << "not ours to forget";
    EXPECT_EQ(MultiPjList[1].MultiSts, kMultiNotConnected);
    EXPECT_EQ(run.slots[1].MultiState, kSlotReopen);
}

TEST_F(MultiState, ReopenTakesTheNewHandle)
{
    Fleet(1);
    io.replies[0] = {Silent(), Flags(0x02)};
    Prepare(12);
    Run(6);  // 1->2, -2, -3, -3 wait, -3 reopen, poll
    EXPECT_EQ(io.opens, 1);
    EXPECT_EQ(MultiPjList[0].CommHandle, 901);
    EXPECT_EQ(MultiPjList[0].MultiSts, kMultiConnected);
    EXPECT_EQ(run.slots[0].MultiState, kSlotReached);
}

// Fault mended: a run across the 49.7-day wrap of the tick count ends normally.
TEST_F(MultiState, TickWrapChangesNothing)
{
    Fleet(1);
    io.now = 0xFFFFFFFFu - 1200;
    io.replies[0] = Repeat(Flags(0x02), 8, {Mute(0)});
    Prepare(12);
    EXPECT_EQ(Run(), States({{2, 1}, {3, 7}, {10, 1}, {50, 1}}));
    EXPECT_TRUE(io.ended);

    // A clock that jumped back would be a wrap of nearly 50 days: no poll then.
    Fleet(1);
    io = ScriptIo{};
    io.now = 100;
    io.replies[0] = {Flags(0x02)};
    Prepare(12);
    io.step = 0;
    Run(3);
    EXPECT_EQ(io.queries, 0);
}

TEST_F(MultiState, PowerOffWaitOncePerRunForListedModels)
{
    struct PjModelCode model;
    model.Family = 7;
    model.Variant = 1;
    model.SubType = 2;
    PowerOffModelTbl = {model};
    PowerOffModelCount = 1;
    PowerOffWaitTime = 3000;
    Fleet(2);
    for (PjInfo& pj : PjInfoTbl) {
        pj.SetInfo.Family = 7;
        pj.SetInfo.Variant = 1;
        pj.SetInfo.SubType = 2;
    }
    io.replies[0] = Repeat(Flags(0x02), 30);
    io.replies[1] = Repeat(Flags(0x02), 30);
    Prepare(13);
    Run(4);
    EXPECT_EQ(io.waits, 3);
    EXPECT_EQ(io.bar, kMultiBarStart + 20 + 150 + 20);
    Run();
    EXPECT_EQ(io.waits, 3) << "one wait per run";
    EXPECT_TRUE(io.ended);
    EXPECT_EQ(io.rows[1], S(1275)) << "21 answers of power on";
}

// Stop during the power-off wait ends the wait, and the run at the next tick.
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

TEST_F(MultiState, UsbPowerOffCountsItsOwnCoolingTime)
{
    Fleet(1);
    PjInfoTbl[0].DevSet.DeviceSel = kDeviceUsb;
    PjInfoTbl[0].CoolStartTime = 0;
    PjInfoTbl[0].CoolWaitTime = 60;
    io.replies[0] = {Flags(0xA0), Mute(0, 0), Flags(0x00), Flags(0x00)};
    Prepare(13);
    Run(4);
    EXPECT_EQ(run.slots[0].MultiState, kSlotSent) << "cooling, not asked again";
    const int asked = io.queries;
    UsbCntSec = 61;
    Run();
    EXPECT_EQ(io.queries, asked + 2) << "asked again only in state 3";
    EXPECT_EQ(io.infoReads, 0) << "a USB projector switched off is not read";
    EXPECT_EQ(io.rows[1], S(1270));
}

TEST_F(MultiState, ExecutorMessagesAreTheFinalText)
{
    Fleet(2, kMultiNotCommanded);
    MultiPjList[0].MultiMsg = "why not";
    MultiPjList[1].MultiSts = kMultiConnected;
    io.replies[0] = {Mute(0)};
    io.replies[1] = {Mute(1), Mute(1)};
    Prepare(15);
    EXPECT_EQ(run.slots[0].MultiState, kSlotNotCommanded);
    Run();
    EXPECT_EQ(io.rows[1], "why not");
    EXPECT_EQ(io.rows[2], S(1270));
    EXPECT_TRUE(io.ended);
}

TEST_F(MultiState, NoSlotsWithoutConnectedEntries)
{
    Fleet(2, kMultiFailed);
    Prepare(12);
    EXPECT_TRUE(run.slots.empty());
}

TEST_F(MultiState, ResultTexts)
{
    PjInfoTbl.assign(1, PjInfo{});
    PjStatusInfo& s = PjInfoTbl[0].Sts;
    s = {};
    s.Power = 1;
    s.InputKind = 2;
    s.InputNo = 3;  // input code 8
    s.SoundMute = 1;
    EXPECT_EQ(GetMultiResultStr(0, 12, 0), S(1270));
    EXPECT_EQ(GetMultiResultStr(0, 13, 0), S(1275));
    EXPECT_EQ(GetMultiResultStr(0, 14, 8), S(1270));
    EXPECT_EQ(GetMultiResultStr(0, 14, 7), S(1275));
    EXPECT_EQ(GetMultiResultStr(0, 15, 0), S(1275));
    EXPECT_EQ(GetMultiResultStr(0, 16, 0), S(1270));
    EXPECT_EQ(GetMultiResultStr(0, 17, 0), S(1270));
    EXPECT_EQ(GetMultiResultStr(0, 20, 0), S(1270));
    EXPECT_EQ(GetMultiResultStr(0, 21, 0), S(1275));
    s.Power = 0;
    EXPECT_EQ(GetMultiResultStr(0, 16, 0), S(1275)) << "mutes need the projector on";
    EXPECT_EQ(GetMultiResultStr(0, 13, 0), S(1270));
}

}  // namespace
