// The completion poll as a state machine over ticks and scripted replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "singlecontrol/RunStsPoll.h"

namespace {

// Runs the poll against a scripted projector, so a whole power-on or power-off takes no real time.
// A test fills the reply queues and the record, starts the poll with a command number and ticks
// it. During the ticks the poll reads through ScriptIo, which copies successful replies into the
// record and logs most side effects as short strings. The end state, tick count, log and bar are
// then compared. The poll object outlives a run, so a test with several runs resets the script
// with io = {} and lets Start set the poll going again.
struct RunReply {
    int32_t r;
    uint8_t flags;
};
struct StatusReply {
    int32_t r;
    uint8_t power;
    uint8_t mute0;
};

// Replies in order; when a queue runs dry its last answer repeats.
class ScriptIo : public PollIo {
 public:
    std::deque<RunReply> run;
    std::deque<StatusReply> status;
    // The projector state that Record hands to the poll. Successful reads write into it, while a
    // failed read leaves the last values standing, which the power-off failure test depends on.
    PollRecord rec;
    bool connected = true;
    // A positive result stands for a successful reopen; the test of a failed one uses -13.
    int32_t reopenResult = 5;
    bool stop = false;
    int bar = 0;
    std::vector<std::string> log;
    std::vector<int16_t> runModes;
    int waits = 0;

    bool Connected() override { return connected; }
    int32_t ReadRunSts(int16_t mode) override
    {
        runModes.push_back(mode);
        // With no scripted reply the read succeeds and returns the flags already in the record, so
        // an empty queue means an unchanged projector.
        const RunReply a = Next(run, RunReply{0, rec.flags});
        if (a.r == 0) rec.flags = a.flags;
        return a.r;
    }
    int32_t ReadStatus(int16_t mode) override
    {
        // The mode becomes part of the log text, so a test can tell a status0 read from a status1
        // read.
        log.push_back("status" + std::to_string(mode));
        const StatusReply a = Next(status, StatusReply{0, rec.power, rec.mute[0]});
        if (a.r == 0) {
            rec.power = a.power;
            rec.mute[0] = a.mute0;
        }
        return a.r;
    }
    PollRecord Record() override { return rec; }
    void ReportError(int32_t code) override { log.push_back("report" + std::to_string(code)); }
    void IdleReset() override { log.push_back("idle"); }
    void CloseConnection() override { log.push_back("close"); }
    int32_t Reopen() override
    {
        log.push_back("reopen");
        return reopenResult;
    }
    // Counts the seconds instead of sleeping, so a test can check the length of a wait without
    // spending it.
    void WaitOneSecond() override { ++waits; }
    int BarValue() override { return bar; }
    void SetBar(int v, bool) override { bar = v; }
    void Message(int32_t id) override { log.push_back("msg" + std::to_string(id)); }
    void DispUpdate() override { log.push_back("disp"); }
    bool StopRequested() override { return stop; }
    void ClearStop() override { stop = false; }

 private:
    template <class T>
    static T Next(std::deque<T>& q, T fallback)
    {
        if (q.empty()) return fallback;
        const T a = q.front();
        // Popping stops at one entry: the script {0x80, 0x02} answers 0x80 once and 0x02 for the
        // rest of the run.
        if (q.size() > 1) q.pop_front();
        return a;
    }
};

// GoogleTest builds a new fixture object per test, so both the poll and the script start fresh in
// each one.
class Poll : public ::testing::Test {
 protected:
    // Runs ticks until the poll leaves its working states (or max ticks).
    int Run(int16_t cmd, int max = 400, int32_t offWait = 80000)
    {
        poll.Start(cmd, offWait);
        int ticks = 0;
        // The cap ends the loop for a poll that would wait without limit. The returned count
        // includes the tick spent in the start state.
        while (PollWorking(poll.RunStsProc) && ticks < max) {
            poll.Tick(io);
            ++ticks;
        }
        return ticks;
    }
    bool Logged(const std::string& what) const
    {
        return std::find(io.log.begin(), io.log.end(), what) != io.log.end();
    }
    int Count(const std::string& what) const
    {
        return static_cast<int>(std::count(io.log.begin(), io.log.end(), what));
    }
    RunStsPoll poll;
    ScriptIo io;
};

TEST_F(Poll, MutesAndGainEndAtTheFirstPollTick)
{
    const struct {
        int16_t cmd;
        uint8_t mute0;
        int16_t end;
    } cases[] = {{3, 1, kPollReached}, {3, 0, kPollMissed}, {4, 0, kPollReached}, {4, 1, kPollMissed}};
    for (const auto& c : cases) {
        // Without this reset the log of the previous case would still hold msg1229 and the check
        // for it would prove nothing.
        io = {};
        io.status = {{0, 1, c.mute0}};
        EXPECT_EQ(Run(c.cmd), 2) << c.cmd;
        EXPECT_EQ(poll.RunStsProc, c.end) << c.cmd;
        EXPECT_TRUE(Logged("msg1229"));
        EXPECT_EQ(io.bar, 12050) << "40 % at the start, one step at the poll";
        EXPECT_FALSE(poll.Tick(io)) << "a final state switches the timer off";
    }
    io = {};
    EXPECT_EQ(Run(11), 2);
    EXPECT_EQ(poll.RunStsProc, kPollReached);
    EXPECT_TRUE(io.log.empty()) << "the gain poll reads nothing and leaves the label";
}

TEST_F(Poll, PowerOnThroughWarmUp)
{
    // Four poll ticks read 0x80 three times and then 0x02, which leads to the settle state. There
    // the last reply repeats for three ticks, so the run takes 1 + 4 + 3 = 8.
    io.run = {{0, 0x80}, {0, 0x80}, {0, 0x80}, {0, 0x02}};
    io.status = {{0, 1, 0}};
    EXPECT_EQ(Run(0), 1 + 4 + 3);
    EXPECT_EQ(poll.RunStsProc, kPollReached);
    EXPECT_TRUE(Logged("msg1226"));
    EXPECT_EQ(io.runModes.front(), 3) << "the poll reads silently in state 2";
    EXPECT_EQ(io.runModes.back(), 1) << "and reports in state 3";
    // The first tick sets the bar to 12000 and the other seven add 50 each, giving 12350.
    EXPECT_EQ(io.bar, 12000 + 7 * 50);

    // The flags fall back during the settle ticks: back to polling.
    io = {};
    io.run = {{0, 0x02}, {0, 0x02}, {0, 0x80}, {0, 0x02}};
    io.status = {{0, 1, 0}};
    // One start tick, one poll tick on 0x02, two settle ticks of which the second sees 0x80, one
    // poll tick on the next 0x02, then three settle ticks. The settle count starts again from the
    // beginning after the fall back.
    EXPECT_EQ(Run(0), 1 + 1 + 2 + 1 + 3);
    EXPECT_EQ(poll.RunStsProc, kPollReached);
}

TEST_F(Poll, PowerOnEndsByStateFlagsAndFamily)
{
    const struct {
        uint8_t flags;
        uint8_t family;
        uint8_t power;
        int16_t end;
    } cases[] = {
        {0x20, 5, 0, kPollMissed},      // cooling: the command came too early
        {0x00, 5, 0, kPollNoProgress},  // stays in standby: 40 ticks
        {0x02, 5, 0, kPollMissed},      // on by the flags, not by the status
    };
    for (const auto& c : cases) {
        io = {};
        io.rec.family = c.family;
        io.run = {{0, c.flags}};
        io.status = {{0, c.power, 0}};
        Run(0);
        EXPECT_EQ(poll.RunStsProc, c.end) << int(c.flags);
    }
    // A busy projector keeps the poll going; the bar stops below 100 %.
    io = {};
    io.run = {{0, 0x80}};
    // The result equals the cap, so the loop ended and not the poll. Unbounded, the bar would
    // stand at 12000 + 499 * 50 = 36950; it halts one step under 30000.
    EXPECT_EQ(Run(0, 500), 500);
    EXPECT_EQ(poll.RunStsProc, kPollPoll);
    EXPECT_EQ(io.bar, 29950);
}

TEST_F(Poll, Family18SettleCanBeStoppedAndRunsOutOfProgress)
{
    io.rec.family = 18;
    io.run = {{0, 0x02}};
    io.status = {{0, 0, 0}};
    poll.Start(0, 80000);
    // Flags 0x02 with power 0 end family 5 as missed, but keep family 18 in the settle state,
    // where the Stop is to be tried.
    for (int i = 0; i < 6; ++i) poll.Tick(io);
    ASSERT_EQ(poll.RunStsProc, kPollSettle);
    io.stop = true;
    poll.Tick(io);
    EXPECT_EQ(poll.RunStsProc, kPollCancelled) << "Stop works in the settle state";
    EXPECT_FALSE(io.stop) << "and is cleared";

    io = {};
    io.rec.family = 18;
    io.run = {{0, 0x02}};
    io.status = {{0, 0, 0}};
    EXPECT_LT(Run(0), 60);
    EXPECT_EQ(poll.RunStsProc, kPollNoProgress) << "a family-18 settle that never reaches on ends";
}

// Fault mended: a family-18 power-on while the lamp cools goes from poll to
// settle and back at every tick; Stop was never looked at.
TEST_F(Poll, Family18PowerOnWhileCoolingCanBeStopped)
{
    io.rec.family = 18;
    io.run = {{0, 0x20}};
    io.status = {{0, 0, 0}};
    poll.Start(0, 80000);
    for (int i = 0; i < 101; ++i) poll.Tick(io);
    ASSERT_TRUE(PollWorking(poll.RunStsProc)) << "waits for the lamp, no time-out";
    io.stop = true;
    poll.Tick(io);
    // The poll swaps between two states here, so two ticks are allowed for the Stop to be seen.
    poll.Tick(io);
    EXPECT_EQ(poll.RunStsProc, kPollCancelled);
    EXPECT_FALSE(io.stop);
}

TEST_F(Poll, PowerOnLosesTheConnectionReconnectsOnceThenFails)
{
    // The single reply repeats, so the read after the reopen fails too. The first failure closes
    // and reopens, the second closes and ends the poll: two closes for one reopen.
    io.run = {{-3, 0}};
    Run(0);
    EXPECT_EQ(poll.RunStsProc, kPollCommFailed);
    EXPECT_EQ(Count("close"), 2);
    EXPECT_EQ(Count("reopen"), 1);
    EXPECT_EQ(Count("report-3"), 1) << "the first failure's code, once";
    EXPECT_EQ(io.log.front(), "msg1226");

    // Without a connection the failure is -99 (a failed command).
    io = {};
    // The run queue is empty and would answer with success, so the failure can come from the
    // connection check alone.
    io.connected = false;
    Run(0);
    EXPECT_EQ(poll.RunStsProc, kPollCommFailed);
    EXPECT_EQ(Count("report-99"), 1);

    // The reopen fails: communication failed at once.
    io = {};
    io.run = {{-3, 0}};
    io.reopenResult = -13;
    Run(0);
    EXPECT_EQ(poll.RunStsProc, kPollCommFailed);
    EXPECT_EQ(Count("report-3"), 0);
}

TEST_F(Poll, PowerOffFailuresByModelKind)
{
    io.rec.flags = 0x80;  // ignored failures see the last good reading: busy
    io.run = {{-5, 0}, {-3, 0}, {-3, 0}, {-3, 0}, {-3, 0}};
    // Ticked by hand because kPollLost counts as a working state and Run would go on through it.
    // Tick 1 starts, ticks 2 to 4 take -5, -3 and -3, and tick 5 takes the fourth failure. The
    // differing first code shows which one gets reported.
    poll.Start(1, 80000);
    for (int i = 0; i < 4; ++i) poll.Tick(io);
    EXPECT_EQ(poll.RunStsProc, kPollPoll) << "three failures are ignored";
    poll.Tick(io);
    EXPECT_EQ(poll.RunStsProc, kPollLost);
    EXPECT_EQ(Count("report-5"), 1);
    EXPECT_EQ(Count("idle"), 1);

    io = {};
    io.rec.powerOffModel = true;
    io.rec.flags = 0x80;
    io.run = {{-3, 0}};
    EXPECT_LT(Run(1), 60);
    EXPECT_EQ(poll.RunStsProc, kPollNoProgress) << "a power-off model stays polling";
    EXPECT_EQ(Count("report-3"), 1) << "the fourth failure only";
    EXPECT_EQ(Count("close"), 0);
}

TEST_F(Poll, PowerOffThroughCooling)
{
    io.rec.power = 1;
    // Bit 0x20 is set in the first three readings, yet the message and the window update must come
    // once.
    io.run = {{0, 0xA0}, {0, 0xA0}, {0, 0x20}, {0, 0x80}, {0, 0x00}};
    io.status = {{0, 0, 0}};
    Run(1);
    EXPECT_EQ(poll.RunStsProc, kPollReached);
    EXPECT_EQ(Count("msg1231"), 1) << "the cooling message once";
    EXPECT_EQ(Count("disp"), 1) << "the window shows the new state while it cools";
    EXPECT_EQ(Count("status1"), 2) << "the cooling read, then the final check";
    EXPECT_EQ(io.waits, 0) << "not a power-off model";

    io = {};
    io.run = {{0, 0x02}};
    io.status = {{0, 1, 0}};
    EXPECT_EQ(Run(1), 1 + 21);
    EXPECT_EQ(poll.RunStsProc, kPollMissed) << "still on after 21 readings";
}

TEST_F(Poll, PowerOffWaitOncePerPollAndClamped)
{
    io.rec.powerOffModel = true;
    io.run = {{0, 0xA0}, {0, 0xA0}, {0, 0x00}};
    io.status = {{0, 0, 0}};
    Run(1, 400, 3000);
    EXPECT_EQ(poll.RunStsProc, kPollReached);
    EXPECT_EQ(io.waits, 3) << "one wait of three seconds, not one per tick";
    EXPECT_EQ(Count("status0"), 1) << "a power-off model's cooling read reports nothing";

    io = {};
    io.run = {{0, 0x00}};
    io.status = {{0, 0, 0}};
    Run(1, 400, 3000);
    EXPECT_EQ(io.waits, 0) << "flags 0: no wait";

    // Stop during the wait ends it; the tick ends cancelled.
    struct StopInWaitIo : ScriptIo {
        void WaitOneSecond() override
        {
            if (++waits == 2) stop = true;
        }
    } stopIo;
    stopIo.rec.powerOffModel = true;
    stopIo.run = {{0, 0xA0}};
    poll.Start(1, 80000);
    poll.Tick(stopIo);
    poll.Tick(stopIo);
    EXPECT_EQ(stopIo.waits, 2) << "not the whole 80 s";
    EXPECT_EQ(poll.RunStsProc, kPollCancelled);

    // Milliseconds become whole seconds: 2.5 goes to 2 and 3.5 to 4, while 2147483647 ms would be
    // 2147484 s and is cut to 32767.
    EXPECT_EQ(PowerOffWaitCount(80000), 80);
    EXPECT_EQ(PowerOffWaitCount(2500), 2) << "halves to even";
    EXPECT_EQ(PowerOffWaitCount(3500), 4);
    EXPECT_EQ(PowerOffWaitCount(-5), 0);
    EXPECT_EQ(PowerOffWaitCount(2147483647), 32767) << "the count fits the 16-bit wait";
}

TEST_F(Poll, InputSelectionSettles)
{
    // 0x42 is 0x02 with 0x40 added. The fifth reply brings the extra bit back after two plain
    // readings, so the script holds a relapse before the lasting 0x02.
    io.run = {{0, 0x42}, {0, 0x42}, {0, 0x02}, {0, 0x02}, {0, 0x42}, {0, 0x02}};
    io.status = {{0, 1, 0}};
    Run(2);
    EXPECT_EQ(poll.RunStsProc, kPollReached);
    EXPECT_TRUE(Logged("msg1228"));
    io = {};
    io.run = {{0, 0x02}, {-3, 0}};
    Run(2);
    EXPECT_EQ(poll.RunStsProc, kPollCommFailed) << "a failed read in the settle state: lost, then again";
}

TEST_F(Poll, StopAndOutsideEnd)
{
    io.run = {{0, 0x80}};
    poll.Start(0, 80000);
    poll.Tick(io);
    poll.Tick(io);
    io.stop = true;
    poll.Tick(io);
    EXPECT_EQ(poll.RunStsProc, kPollCancelled);
    EXPECT_FALSE(io.stop);

    poll.Start(0, 80000);
    poll.Tick(io);
    // The state is a public field that other code may set. The next tick must return false and
    // keep the value written here.
    poll.RunStsProc = kPollNoProgress;  // the USB-change handling
    EXPECT_FALSE(poll.Tick(io));
    EXPECT_EQ(poll.RunStsProc, kPollNoProgress);
    EXPECT_TRUE(PollWorking(kPollLost));
    EXPECT_FALSE(PollWorking(kPollIdle));
}

}  // namespace
