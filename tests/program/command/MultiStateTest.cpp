// The multi-operation state machine driven by scripted replies: for each
// command code, the states a slot goes through tick by tick, its row texts and
// the end of the run. The clock is the test's: each tick is 500 ms later.
#include "MultiStateScript.h"

namespace {

struct Case {
    const char* name;
    int32_t code;
    std::deque<Reply> replies;
    std::vector<int16_t> states;  // after each tick, to the end of the run
    int32_t finalText;            // string id of the row at the end
};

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
// A Stop consumed by a final read ends the run too; finished rows keep their text.
// Fault mended: offline every answer comes from entry CmdPjIndex, so each poll
// must name its own projector (before, every slot read the entry of the last
// call made elsewhere).
// Fault mended: the retry read of a final step starts its flags afresh, so the
// Stop that the first read saw (and took off the flags) was lost.
// Fault mended: a USB projector switched off is not read at its end, so the
// AcqStop an earlier interrupted refresh left on its record ended the run as
// "Process interrupted" although nobody pressed Stop.
// Fault mended: a projector that goes silent after reaching the requested state
// was waited for in state 3 until someone pressed Stop.
// A family-18 projector switched on while its lamp cools stays in state 3; Stop ends it.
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
