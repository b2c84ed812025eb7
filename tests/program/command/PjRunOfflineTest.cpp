// The operation phase of single-projector power, input, mute and adjustment
// runs, offline, with the single-projector window's completion poll answering
// from a table (that window is driven by its own tests).
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../core/BoxRecorder.h"
#include "command/CommDev.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/PjRun.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"

namespace {

// Progress bar without a window. It records each position it is given and can press Stop at a
// chosen one, which places the stop at an exact point inside a run.
class Bar : public OpenProgress {
 public:
    int Value() const override { return m_value; }
    int Max() const override { return kBarMax; }
    void Set(int value) override
    {
        m_value = value;
        // Integer division makes the coarse steps that the tests compare: 14000 / 300 gives 46.
        tips.push_back(value / 300);
        // The match is exact, so stopAt must be a value the run really sets; a position that is
        // jumped over presses nothing.
        if (value == stopAt) ExecStopReq = kTrue;
    }
    int m_value = 0;
    int stopAt = -1;  // Stop pressed when the bar gets this value
    std::vector<int> tips;
};

// Answers in place of the single-projector window. The callbacks capture nothing and share their
// data through function-local statics, which outlive a test. SetUp empties the three lists but not
// Answer, so a test that depends on the poll's result sets it first.
struct Single {
    static int16_t& Answer()
    {
        static int16_t a = 10;
        return a;
    }
    static std::vector<int16_t>& Polled()
    {
        static std::vector<int16_t> p;
        return p;
    }
    static std::vector<int32_t>& Pending()
    {
        static std::vector<int32_t> p;
        return p;
    }
    static std::vector<int32_t>& Shown()
    {
        static std::vector<int32_t> s;
        return s;
    }
    static SingleCtlCalls Calls()
    {
        SingleCtlCalls c;
        c.RunStsCheckStart = [](int16_t cmd) {
            Polled().push_back(cmd);
            return Answer();
        };
        c.isDoGainOut = [](int32_t i) {
            for (int32_t p : Pending())
                if (p == i) return true;
            return false;
        };
        c.ClearGainOutReq = [](int32_t i) { std::erase(Pending(), i); };
        // Gives each index its own value: -4, -1, 2 and 5 for 0 to 3. No whole index gives 0, so a
        // demo value still at 0 means that nothing was sent.
        c.GainSliderValue = [](int32_t i) { return static_cast<int16_t>(i * 3 - 4); };
        c.ShowGainValue = [](int32_t i, int16_t) { Shown().push_back(i); };
        return c;
    }
};

class PjRunOffline : public ::testing::Test {
 protected:
    void SetUp() override
    {
        core::SetQuorranePath("C:\\nowhere\\Quorrane.dll");
        GlobalInit();
        GainItemTblInit();
        OffLine = kTrue;
        PjInfoTblClear();
        // Three records with the tested one in the middle, at index 1, so it is neither the first
        // nor the last.
        PjInfoTbl.assign(3, PjInfo{});
        PjInfoCount = 3;
        DemoPjInfoTbl.assign(3, DemoPjInfo{});
        CmdPjIndex = 1;
        core::Clock().waitSec = [](int16_t) {};
        Single::Polled().clear();
        Single::Pending().clear();
        Single::Shown().clear();
        view.bar = &bar;
    }
    void TearDown() override
    {
        OffLine = kFalse;
        core::SetQuorranePath("");
        core::ResetClock();
        PjInfoTblClear();
    }
    // Tells whether the run read the projector again afterwards, by the flag in its record. A test
    // that makes several runs has to reset AcqFlg before each to see the effect of the latest.
    bool ReRead() const { return PjInfoTbl[1].AcqFlg.AcqDone; }
    Bar bar;
    AcqView view;
    BoxRecorder boxes;
    SingleCtlCalls single = Single::Calls();
};

TEST_F(PjRunOffline, PowerResultsByTheCompletionPoll)
{
    // For switching on, poll results 10 and 11 both count as success, 99 is passed through as it
    // is, and 12 becomes -1; neither of the last two reads the projector again. Switching off over
    // USB succeeds without a new reading, while over LAN it has one.
    const struct {
        int16_t answer;
        uint8_t device;
        bool on;
        int32_t result;
        bool reread;
    } cases[] = {{10, kDeviceLan, true, 0, true},   {11, kDeviceLan, true, 0, true},
                 {99, kDeviceLan, true, 99, false}, {12, kDeviceLan, true, -1, false},
                 {10, kDeviceUsb, false, 0, false}, {11, kDeviceLan, false, 0, true}};
    for (const auto& c : cases) {
        // The demo projector starts in the opposite power state, so each run has something to
        // switch.
        DemoPjInfoTbl[1].Power = c.on ? kFalse : kTrue;
        PjInfoTbl[1].DevSet.DeviceSel = c.device;
        PjInfoTbl[1].AcqFlg = {};
        Single::Answer() = c.answer;
        Single::Polled().clear();
        // Set directly and not through Set, so the full bar expected below must come from this
        // run.
        bar.m_value = 0;
        EXPECT_EQ(ExecPowerRun(1, c.on, single, view), c.result) << c.answer;
        EXPECT_EQ(ReRead(), c.reread) << c.answer << " device " << int(c.device);
        EXPECT_EQ(bar.Value(), kBarMax) << c.answer;
        // The poll starts exactly once, with 0 for switching on and 1 for switching off.
        EXPECT_EQ(Single::Polled(), std::vector<int16_t>{static_cast<int16_t>(c.on ? 0 : 1)});
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PjRunOffline, ProjectorInStandbyIsReReadAndFails)
{
    // Two terminals, so indexes 0 and 1 are valid and 2 is the first one beyond the list.
    PjInfoTbl[1].TermInfo = {2, {1, 6}, {"", ""}, {"", ""}};
    EXPECT_EQ(ExecInputRun(1, 1, single, view), -1);
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "the standby message";
    EXPECT_TRUE(ReRead());
    EXPECT_EQ(bar.Value(), kBarMax);
    EXPECT_TRUE(Single::Polled().empty());
    EXPECT_EQ(ExecInputRun(1, 2, single, view), -1) << "index beyond the terminal list";
}

TEST_F(PjRunOffline, InputAndMuteOnAProjectorThatIsOn)
{
    DemoPjInfoTbl[1].Power = kTrue;
    PjInfoTbl[1].TermInfo = {2, {1, 6}, {"", ""}, {"", ""}};
    Single::Answer() = 10;
    EXPECT_EQ(ExecInputRun(1, 1, single, view), 0);
    // Index 1 selects the second terminal code, 6; the demo projector stores the code and not the
    // index.
    EXPECT_EQ(DemoPjInfoTbl[1].Input, 6);
    EXPECT_TRUE(ReRead());
    Single::Answer() = 11;
    // Unlike the power run, the input run does not accept 11. The answer stays at 11 for the mutes
    // below, which do accept it.
    EXPECT_EQ(ExecInputRun(1, 0, single, view), -1) << "input needs the state reached";

    // Codes 3 to 8 form on/off pairs, odd for on, and (code - 3) / 2 gives the mute: code 6 gives
    // 1, switched off.
    const struct {
        int16_t code, mute;
        bool on;
    } mutes[] = {{3, 0, true}, {4, 0, false}, {5, 1, true}, {6, 1, false}, {7, 2, true}, {8, 2, false}};
    for (const auto& m : mutes) {
        Single::Polled().clear();
        EXPECT_EQ(ExecMuteRun(1, m.code, single, view), 0) << m.code;
        EXPECT_EQ(DemoPjInfoTbl[1].Mute[m.mute] != 0, m.on) << m.code;
        EXPECT_EQ(PjInfoTbl[1].Sts.PictureMute, DemoPjInfoTbl[1].Mute[0] ? 1 : 0);
        EXPECT_EQ(Single::Polled(), std::vector<int16_t>{m.code});
    }
    // 9 lies just past the last mute code and is refused without a message box.
    EXPECT_EQ(ExecMuteRun(1, 9, single, view), -1);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PjRunOffline, AdjustmentsSendOnlyThePendingOnesInOrder)
{
    DemoPjInfoTbl[1].Power = kTrue;
    // Marked in reverse on purpose: the run goes by index, so 1 is handled before 3.
    Single::Pending() = {3, 1};
    EXPECT_EQ(ExecGainRun(1, single, view), 0);
    EXPECT_EQ(Single::Shown(), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(Single::Pending().empty());
    EXPECT_EQ(DemoPjInfoTbl[1].Gain[1], -1);
    EXPECT_EQ(DemoPjInfoTbl[1].Gain[3], 5);
    EXPECT_EQ(DemoPjInfoTbl[1].Gain[0], 0);
    // Skips the first position and takes the next six, so at least seven must have been recorded.
    // The bar moves six times for two pending adjustments: those not pending advance it too.
    const std::vector<int> steps(bar.tips.begin() + 1, bar.tips.begin() + 7);
    EXPECT_EQ(steps, (std::vector<int>{43, 46, 50, 53, 56, 60}));
    EXPECT_EQ(bar.Value(), kBarMax);
    EXPECT_TRUE(ReRead());

    // In standby the marks are dropped without sending. Index 0 would have become -4, so 0 shows
    // that nothing went out.
    DemoPjInfoTbl[1].Power = kFalse;
    Single::Pending() = {0, 2};
    EXPECT_EQ(ExecGainRun(1, single, view), -1);
    EXPECT_TRUE(Single::Pending().empty()) << "every mark cleared";
    EXPECT_EQ(DemoPjInfoTbl[1].Gain[0], 0);
}

// Stop before a command went out: nothing is sent and no poll starts; the
// adjustments still waiting are dropped (else the slider timer would send them
// again at once).
TEST_F(PjRunOffline, AStopBeforeTheCommandSendsNothing)
{
    DemoPjInfoTbl[1].Power = kTrue;
    PjInfoTbl[1].TermInfo = {2, {1, 6}, {"", ""}, {"", ""}};
    const DemoPjInfo before = DemoPjInfoTbl[1];
    // Each run has valid arguments and a projector that is on, so -1 can only come from the stop.
    const std::function<int32_t()> runs[] = {
        [&] { return ExecPowerRun(1, false, single, view); },
        [&] { return ExecInputRun(1, 1, single, view); },
        [&] { return ExecMuteRun(1, 3, single, view); },
    };
    for (const auto& run : runs) {
        // Set again for each run and cleared after it, so no run depends on what the one before
        // left in the flag.
        ExecStopReq = kTrue;
        EXPECT_EQ(run(), -1);
        ExecStopReq = kFalse;
    }
    EXPECT_EQ(DemoPjInfoTbl[1].Power, before.Power);
    EXPECT_EQ(DemoPjInfoTbl[1].Input, before.Input);
    EXPECT_EQ(DemoPjInfoTbl[1].Mute[0], before.Mute[0]);
    EXPECT_TRUE(Single::Polled().empty());

    // The bar's second step of the adjustments (index 1) comes with Stop.
    Single::Pending() = {3, 1};
    // 14000 is the step shown as 46 in the test above. Stop thus arrives before index 1 is sent,
    // and index 3 must not follow either; sent values would be -1 and 5.
    bar.stopAt = 14000;
    EXPECT_EQ(ExecGainRun(1, single, view), -1);
    EXPECT_TRUE(Single::Pending().empty()) << "every mark cleared";
    EXPECT_EQ(DemoPjInfoTbl[1].Gain[1], 0) << "not sent";
    EXPECT_EQ(DemoPjInfoTbl[1].Gain[3], 0) << "not sent";
    ExecStopReq = kFalse;
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
