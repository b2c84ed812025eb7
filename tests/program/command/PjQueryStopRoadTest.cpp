// Stop during a query of several projector calls, over loopback TCP: the stop
// comes while one call waits for its answer; the calls after it are not made,
// and every field of the record is either as the projector just reported it
// or as it was before the query.
#include <functional>
#include <string>
#include <vector>

#include "CommRoadFixture.h"
#include "command/PjQuery.h"

namespace {

// Packs the two command bytes into one comparable number, high byte first: Cmd(0x03, 0x0A) is
// 0x030A. c2 has to stay within 0 to 255, since a larger value would spill into the bits of c1.
int Cmd(int c1, int c2)
{
    return c1 << 8 | c2;
}

// Reads the command from the first two bytes of a received frame. A frame too short to hold both
// gives -1, which equals no packed command, so it matches no awaited command and shows up as a
// difference in a list of sent ones.
int CmdOf(const SimFrame& f)
{
    return f.bytes.size() < 2 ? -1 : Cmd(f.bytes[0], f.bytes[1]);
}

// Presses Stop from inside the waits' message pump once the simulator has
// received the nth frame of one command: that call is then waiting for its
// answer (held back by a delay fault), so the stop lands between it and the
// next call.
class StopAtFrame {
 public:
    StopAtFrame(SimClient& sim, std::string target, int cmd, int nth)
        : m_sim(sim), m_target(std::move(target)), m_cmd(cmd), m_nth(nth)
    {
        // A timer callback gets no user pointer, so Tick finds its object through this static.
        // Only one StopAtFrame may therefore exist at a time.
        s_armed = this;
        // Without a window the timer belongs to this thread, and Tick runs only when the thread
        // dispatches messages. The query under test must pump messages while it waits, or Stop is
        // not pressed. The returned id is the one KillTimer needs.
        m_timer = SetTimer(nullptr, 0, 10, Tick);
    }
    // KillTimer leaves timer messages that are already queued, so the pointer is cleared as well
    // and Tick returns on null.
    ~StopAtFrame()
    {
        KillTimer(nullptr, m_timer);
        s_armed = nullptr;
    }
    // A copy would kill the same timer and clear s_armed in its own destructor, disarming the
    // original.
    StopAtFrame(const StopAtFrame&) = delete;
    StopAtFrame& operator=(const StopAtFrame&) = delete;
    bool Raised() const { return m_raised; }

 private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        StopAtFrame* s = s_armed;
        // Once Stop was pressed, later ticks do nothing, so a flag cleared afterwards is not set
        // again by this object.
        if (!s || s->m_raised) return;
        int seen = 0;
        for (const SimFrame& f : s->m_sim.ReceivedFrames(s->m_target))
            if (CmdOf(f) == s->m_cmd) ++seen;
        // Counting starts anew at each tick over the whole log. A tick that comes late and already
        // sees more than m_nth frames still presses Stop.
        if (seen < s->m_nth) return;
        ExecStopReq = kTrue;
        s->m_raised = true;
    }
    static inline StopAtFrame* s_armed = nullptr;
    SimClient& m_sim;
    std::string m_target;
    int m_cmd, m_nth;
    UINT_PTR m_timer = 0;
    bool m_raised = false;
};

// What the record holds before each case: values no answer of the simulator gives.
void FillBefore(PjInfo& pj)
{
    // Every value here is positional, in the order the members are declared. Inserting a member in
    // one of these structures shifts the values after it.
    pj.Sts = {7, 7, 7, 7, 7, 7};
    pj.RunInfo.RunSts = 77;
    pj.RunInfo.StsFlags = 0x76;
    pj.RunInfo.RunSts2 = 777;
    pj.RunInfo.RunSts3 = 78;
    // The first value differs by index (701 for 0, 704 for 3), so an adjustment stored in the
    // wrong slot is noticed.
    for (int i = 0; i < kGainCount; ++i)
        pj.Gain[static_cast<std::size_t>(i)] = {static_cast<int16_t>(701 + i), 702, -703, 7, 9, true};
    PjTimeInfo& t = pj.TimeInfo;
    // All fifteen numbers differ, so a field that received its neighbour's value does not pass as
    // unchanged.
    t = {11, 12, 13, 14, 15, 16, 17, 18, 19, 2, 20, 21, 22, 23, 1};
    pj.SrcInfo = {"sig", "h", "v", "sync"};
    pj.TermInfo = {2, {1, 6}, {"A", "B"}, {"a", "b"}};
}

// This and the next three helpers split the time record into the groups a query fills step by
// step, so a case can name the groups its stop left alone. They use EXPECT, so every changed field
// of a group is reported and not just the first.
void ExpectLampAsBefore(const PjTimeInfo& now, const PjTimeInfo& was)
{
    EXPECT_EQ(now.LampRemainType, was.LampRemainType);
    EXPECT_EQ(now.LampRemain, was.LampRemain);
    EXPECT_EQ(now.LampRemainPct, was.LampRemainPct);
}
void ExpectLamp2AsBefore(const PjTimeInfo& now, const PjTimeInfo& was)
{
    EXPECT_EQ(now.Lamp2RemainType, was.Lamp2RemainType) << "the second lamp";
    EXPECT_EQ(now.Lamp2Remain, was.Lamp2Remain);
    EXPECT_EQ(now.Lamp2RemainPct, was.Lamp2RemainPct);
}
void ExpectUsageAsBefore(const PjTimeInfo& now, const PjTimeInfo& was)
{
    EXPECT_EQ(now.LampUsed, was.LampUsed);
    EXPECT_EQ(now.LampWarn, was.LampWarn);
    EXPECT_EQ(now.LampLimit, was.LampLimit);
    EXPECT_EQ(now.FilterUsed, was.FilterUsed);
    EXPECT_EQ(now.FilterLimit, was.FilterLimit);
    EXPECT_EQ(now.PjUsage, was.PjUsage);
}
// Kept apart from the usage group because a stop during the usage call leaves these three
// untouched while that group has already been answered.
void ExpectLamp2TimesAsBefore(const PjTimeInfo& now, const PjTimeInfo& was)
{
    EXPECT_EQ(now.Lamp2Used, was.Lamp2Used);
    EXPECT_EQ(now.Lamp2Warn, was.Lamp2Warn);
    EXPECT_EQ(now.Lamp2Limit, was.Lamp2Limit);
}

// Opens one simulated projector and keeps its true setting information, from which each case
// starts again. The tests change the record through pj() and the projector through State, Refuse
// and Late.
class QueryStop : public CommRoad {
 protected:
    void SetUp() override
    {
        CommRoad::SetUp();
        GainItemTblInit();
        // Waits given in seconds return at once, so the cases do not spend real time on them.
        core::Clock().waitSec = [](int16_t) {};
        index = LanProjector("127.0.0.94", &target);
        // A failed ASSERT in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // the cases do not run on a projector that was not opened.
        ASSERT_EQ(Open(index), 0);
        ASSERT_EQ(PjSettingInfoGet(index, 0, h), 0);
        ASSERT_NE(pj().SetInfo.SubType, 0);
        // Kept because cases overwrite family and sub-type in the record to choose another model's
        // path.
        setInfo = pj().SetInfo;
        pattern = pj().TestPattern;
    }
    void TearDown() override
    {
        // The stop flags are global. They are cleared here too, because a failed ASSERT can leave
        // the test early, and before the base class tears down, so that its work does not run
        // under a pending Stop.
        ExecStopReq = AbortRequest = kFalse;
        CommRoad::TearDown();
    }
    void Refuse(int c1, int c2, int err)
    {
        ASSERT_TRUE(sim.SetFault(target, Fault("reply", Cmd(c1, c2), 1, ErrorReplyHex(c1, c2, 1, err))));
    }
    // Only the nth frame of cmd is answered late.
    void Late(int cmd, int nth)
    {
        SimFault late = Fault("delay", cmd, 1);
        // One second leaves room for many of the 10 ms ticks, so Stop falls well inside the wait.
        late.ms = 1000;
        ASSERT_TRUE(sim.SetFault(target, late));
        // For nth = 3 this second entry covers 3 - 1 = 2 frames without the long delay, and the
        // third frame is left for the entry above. The order of the two calls matters: the one set
        // last has to be used first.
        if (nth > 1) {
            ASSERT_TRUE(sim.SetFault(target, Fault("delay", cmd, nth - 1)));
        }
    }
    void State(const char* key, const std::string& value) { sim.SetState(target, 1, key, value); }
    PjInfo& pj() { return PjInfoTbl[index]; }

    std::string target;
    int16_t index = -1;
    int32_t h = kCurHandle;
    PjSettingInfo setInfo{};
    bool pattern = false;
};

// Both special values are zero or less, while the commands used here pack to positive numbers, so
// stopCmd > 0 is enough to tell a stop during a wait.
constexpr int kNoStop = -1;
constexpr int kStopAsked = 0;  // asked before the query: its first call still goes out

// One row of the table: prepare sets up record and simulator, query makes the call, sent lists the
// commands expected on the wire in order, and expect compares the record with its copy taken after
// prepare.
struct StopCase {
    const char* what;
    std::function<void()> prepare;
    std::function<int32_t()> query;
    int stopCmd;  // kNoStop, kStopAsked, or the command during whose wait Stop is pressed
    int nth;      // ... at its nth frame
    std::vector<int> sent;
    std::function<void(const PjInfo& now, const PjInfo& was)> expect;
};

TEST_F(QueryStop, EachFieldAsReportedOrAsBefore)
{
    const int setting = Cmd(0x03, 0x0A), status = Cmd(0x03, 0x00), basic = Cmd(0x00, 0xC0);
    const int running = Cmd(0x03, 0x01), flags = Cmd(0x00, 0x81), gain = Cmd(0x03, 0x02);
    const int lamp = Cmd(0x03, 0x96), pct = Cmd(0x03, 0x94), usage = Cmd(0x03, 0x04),
              source = Cmd(0x03, 0x06);
    // Changes only the record, not the simulator, so the query takes the path of that model while
    // the same simulated projector answers.
    const auto model = [this](int subType) {
        pj().SetInfo.Family = 18;
        pj().SetInfo.SubType = static_cast<uint8_t>(subType);
    };
    const StopCase cases[] = {
        {"setting information: the test pattern is not asked",
         [&] {
             // Both values are made wrong on purpose. The family must be corrected by the one call
             // that goes out, and the inverted test pattern must stay, as its own call is not
             // made.
             pj().SetInfo.Family = 99;
             pj().TestPattern = !pattern;
         },
         [&] { return PjSettingInfoGet(index, 1, h); },
         kStopAsked,
         0,
         {setting},
         [&](const PjInfo& now, const PjInfo&) {
             EXPECT_EQ(now.SetInfo.Family, setInfo.Family);
             EXPECT_EQ(now.TestPattern, !pattern);
         }},
        // The status call gives the on-screen mute's low bit only (2 -> 0);
        // the basic information gives the projector's own byte.
        {"family 18 sub-type 8: the on-screen mute of the basic information",
         [&] {
             model(8);
             State("osd_mute", "2");
         },
         [&] { return PjStatusGet(index, 1, h, true); },
         kNoStop,
         0,
         {status, basic},
         [](const PjInfo& now, const PjInfo&) { EXPECT_EQ(now.Sts.OsdMute, 2); }},
        {"family 18 sub-type 9: stopped before the basic information",
         [&] {
             model(9);
             // With 3 the possible sources can be told apart: the low bit would give 1, the basic
             // information 3, and the value from before the query is 7. Only 7 is right here.
             State("osd_mute", "3");
             State("input", "7");
             State("picture_mute", "1");
         },
         [&] { return PjStatusGet(index, 1, h, true); },
         kStopAsked,
         0,
         {status},
         [](const PjInfo& now, const PjInfo& was) {
             EXPECT_EQ(now.Sts.Power, 1);
             EXPECT_EQ(now.Sts.InputKind, 2);
             EXPECT_EQ(now.Sts.InputNo, 2);
             EXPECT_EQ(now.Sts.PictureMute, 1);
             EXPECT_EQ(now.Sts.SoundMute, 0);
             EXPECT_EQ(now.Sts.OsdMute, was.Sts.OsdMute)
                 << "the status call's on-screen mute is not this model's";
         }},
        {"running status: stopped before the status flags",
         [] {},
         [&] { return PjRunStsGet(index, 1, h, true); },
         kStopAsked,
         0,
         {running},
         [](const PjInfo& now, const PjInfo& was) {
             // The first call was answered, yet none of its values is stored: the running status
             // goes into the record together with the flags or not at all.
             EXPECT_EQ(now.RunInfo.RunSts, was.RunInfo.RunSts);
             EXPECT_EQ(now.RunInfo.RunSts2, was.RunInfo.RunSts2);
             EXPECT_EQ(now.RunInfo.RunSts3, was.RunInfo.RunSts3);
             EXPECT_EQ(now.RunInfo.StsFlags, was.RunInfo.StsFlags);
         }},
        {"running status not stoppable: a whole answer",
         [] {},
         [&] { return PjRunStsGet(index, 1, h); },
         kStopAsked,
         0,
         {running, flags},
         [](const PjInfo& now, const PjInfo&) {
             EXPECT_EQ(now.RunInfo.RunSts, 4);
             EXPECT_EQ(now.RunInfo.StsFlags, kStsPowerOn);
         }},
        {"adjustments: stopped during the third",
         [&] { State("gain2", "-5"); },
         [&] { return PjGainGet(index, -1, 1, h); },
         gain,
         3,
         {gain, gain, gain},
         [](const PjInfo& now, const PjInfo& was) {
             // The third frame asks for index 2. Its answer is still taken although Stop came
             // while it was awaited; from index 3 on the old values remain.
             EXPECT_EQ(now.Gain[2].GainValue, -5);
             EXPECT_EQ(now.Gain[2].GainMin, -31);
             for (std::size_t i = 3; i < kGainCount; ++i) {
                 EXPECT_EQ(now.Gain[i].GainValue, was.Gain[i].GainValue) << i;
                 EXPECT_EQ(now.Gain[i].GainMax, was.Gain[i].GainMax) << i;
             }
         }},
        {"lamp seconds: stopped during the first lamp",
         [&] { State("lamp_remain", "7200"); },
         [&] { return PjLampInfoGet(index, 1, h); },
         kStopAsked,
         0,
         {lamp},
         [](const PjInfo& now, const PjInfo& was) {
             EXPECT_EQ(now.TimeInfo.LampRemainType, 0);
             EXPECT_EQ(now.TimeInfo.LampRemain, 7200);
             ExpectLamp2AsBefore(now.TimeInfo, was.TimeInfo);
             ExpectUsageAsBefore(now.TimeInfo, was.TimeInfo);
         }},
        {"lamp seconds: stopped during the second lamp",
         [&] { State("lamp2_remain", "3600"); },
         [&] { return PjLampInfoGet(index, 1, h); },
         lamp,
         2,
         {lamp, lamp},
         [](const PjInfo& now, const PjInfo& was) {
             EXPECT_EQ(now.TimeInfo.Lamp2RemainType, 0);
             EXPECT_EQ(now.TimeInfo.Lamp2Remain, 3600);
             ExpectUsageAsBefore(now.TimeInfo, was.TimeInfo);
         }},
        {"lamp seconds: stopped during the usage",
         [&] { State("lamps", "2"); },
         [&] { return PjLampInfoGet(index, 1, h); },
         usage,
         1,
         {lamp, lamp, usage},
         [](const PjInfo& now, const PjInfo& was) {
             EXPECT_EQ(now.TimeInfo.PjUsage, 720000);
             ExpectLamp2TimesAsBefore(now.TimeInfo, was.TimeInfo);
         }},
        {"lamp percent: stopped during the refused seconds",
         [&] { Refuse(0x03, 0x96, 1); },
         [&] { return PjLampInfoGet(index, 1, h); },
         kStopAsked,
         0,
         {lamp},
         [](const PjInfo& now, const PjInfo& was) {
             // A refusal would normally lead on to the percentage. Stop prevents that call, so no
             // group of the time record may change.
             ExpectLampAsBefore(now.TimeInfo, was.TimeInfo);
             ExpectLamp2AsBefore(now.TimeInfo, was.TimeInfo);
             ExpectUsageAsBefore(now.TimeInfo, was.TimeInfo);
         }},
        {"lamp percent: stopped during the first lamp's percentage",
         [&] {
             Refuse(0x03, 0x96, 1);
             State("lamp_pct", "65");
         },
         [&] { return PjLampInfoGet(index, 1, h); },
         pct,
         1,
         {lamp, pct},
         [](const PjInfo& now, const PjInfo& was) {
             // Type 1 goes with a percentage, where the cases answered in seconds expect type 0.
             EXPECT_EQ(now.TimeInfo.LampRemainType, 1);
             EXPECT_EQ(now.TimeInfo.LampRemainPct, 65);
             ExpectLamp2AsBefore(now.TimeInfo, was.TimeInfo);
             ExpectUsageAsBefore(now.TimeInfo, was.TimeInfo);
         }},
        {"source: stopped during the refused language",
         [&] { Refuse(0x03, 0x06, 12); },
         [&] { return PjSourceInfoGet(index, 1, h); },
         kStopAsked,
         0,
         {source},
         [](const PjInfo& now, const PjInfo& was) {
             EXPECT_EQ(now.SrcInfo.SignalName, was.SrcInfo.SignalName);
         }},
        {"input terminals: stopped before the first name",
         [] {},
         [&] { return PjInputTermGet(index, 1, h); },
         kStopAsked,
         0,
         {Cmd(0x03, 0x08)},
         [](const PjInfo& now, const PjInfo& was) {
             // The terminal list itself was answered, but without the names it is not stored, so
             // count, codes and names still belong together.
             EXPECT_EQ(now.TermInfo.TermCount, was.TermInfo.TermCount);
             EXPECT_EQ(now.TermInfo.TermCode, was.TermInfo.TermCode);
             EXPECT_EQ(now.TermInfo.TermName, was.TermInfo.TermName);
         }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        pj().SetInfo = setInfo;
        FillBefore(pj());
        c.prepare();
        // Taken after prepare, since prepare may itself change the record; an earlier copy would
        // report those changes as the query's.
        const PjInfo was = pj();
        if (c.stopCmd > 0) Late(c.stopCmd, c.nth);
        // Frames of the setup and of earlier cases must not count, neither for the nth frame nor
        // in the comparison with c.sent.
        sim.ReceivedFrames(target, true);
        ExecStopReq = c.stopCmd == kStopAsked ? kTrue : kFalse;
        int32_t r = -999;
        bool raised = false;
        if (c.stopCmd > 0) {
            // The inner scope ends the timer right after the query, so raised has to be copied out
            // before the object goes.
            StopAtFrame stop(sim, target, c.stopCmd, c.nth);
            r = c.query();
            raised = stop.Raised();
        } else {
            r = c.query();
        }
        // A stopped query still returns 0; the caller does not learn of the stop from the result.
        EXPECT_EQ(r, 0);
        EXPECT_EQ(raised, c.stopCmd > 0) << "Stop pressed during the call";
        std::vector<int> sent;
        for (const SimFrame& f : sim.ReceivedFrames(target)) sent.push_back(CmdOf(f));
        EXPECT_EQ(sent, c.sent);
        c.expect(pj(), was);
        EXPECT_TRUE(boxes.Boxes().empty());
        ExecStopReq = kFalse;
        // A fault left over would change the answers of the next case, so the test ends if they
        // cannot be removed.
        ASSERT_TRUE(sim.ClearFaults(target));
    }
}

}  // namespace
