// Multi operations on a fleet of simulated projectors (in full 50: 40 on
// loopback TCP and 10 on serial lines COM120-129): some slow to warm up, one silent for a
// while (closed and reopened), one that closes its connection once, one that
// refuses the command, one serial one that falls silent for good after
// connecting. Each operation runs from MultiCtlStart to the end of the run;
// every row's final text and every projector's state are checked. (A
// projector silent from the start, with the continue question, is in
// MultiWindowTest.)
#include <cstdlib>

#include "MultiRoadFixture.h"

namespace {

using Form = frmDevOpenWaitForm;

// The full fleet takes a quarter of an hour; the suite runs a smaller one
// with every part below (KESTRUNE_FLEET_LAN / KESTRUNE_FLEET_SERIAL, see the
// test's entry). Serial lines stay within COM120-129.
int FleetSize(const char* name, int full, int least, int most)
{
    const char* v = std::getenv(name);
    const int n = v ? std::atoi(v) : full;
    return n < least ? least : (n > most ? most : n);
}
const int kLanCount = FleetSize("KESTRUNE_FLEET_LAN", 40, 11, 200);
const int kSerialCount = FleetSize("KESTRUNE_FLEET_SERIAL", 10, 6, 10);
const int kFleet = kLanCount + kSerialCount;
// Rows (from 1) of the projectors with a part to play.
constexpr int kSlowRow = 3;
constexpr int kSilentRow = 6;
constexpr int kClosingRow = 8;
constexpr int kRefusingRow = 10;
const int kLostRow = kLanCount + 5;  // serial

class MultiFleet : public MultiRoad {
 protected:
    void SetUp() override
    {
        MultiRoad::SetUp();
        if (HasFatalFailure()) return;
        RunningConnectTime = 180;
    }
    // The fleet, every projector on or off; the faults laid for a command whose
    // set frame is setCmd and whose polls go out as pollCmd. A power slot is
    // closed at its first unanswered poll and given up at the second; input and
    // mute slots wait three.
    void Build(bool on, int setCmd, int pollCmd, int errorCode, int silentPolls = 3)
    {
        targets.clear();
        for (int n = 0; n < kLanCount; ++n) targets.push_back(Lan(n, on));
        for (int n = 0; n < kSerialCount; ++n) targets.push_back(Serial(120 + n, on));
        SelectAll();
        sim.SetState(Target(kSlowRow), 1, "warm_ms", "8000");
        sim.SetState(Target(kSlowRow + 1), 1, "warm_ms", "5000");
        sim.SetFault(Target(kSilentRow), Fault("silent", pollCmd, silentPolls));
        sim.SetFault(Target(kClosingRow), Fault("close", pollCmd, 1));
        sim.SetFault(Target(kRefusingRow),
                     Fault("reply", setCmd, 0,
                           ErrorReplyHex(0x02, static_cast<uint8_t>(setCmd & 0xFF), 1, errorCode)));
        lostFault = Fault("silent", pollCmd);
    }
    const std::string& Target(int row) const { return targets.at(static_cast<std::size_t>(row - 1)); }
    // Runs code to its end; the final rows.
    std::vector<std::string> RunToEnd(int32_t code, int16_t param = 0)
    {
        std::vector<std::string> rows;
        std::string message;
        int bar = 0;
        testui::UserDriver user{[] { return frmDevOpenWait.Hwnd(); }};
        user.WaitUntil([] { return frmDevOpenWait.ExecState == 2; }, "the operation phase")
            .Look([&](HWND) {
                EXPECT_EQ(MultiPjList[kLostRow - 1].MultiSts, kMultiConnected);
                sim.SetFault(Target(kLostRow), lostFault);  // connected: now it falls silent
            })
            .WaitUntil(RunEnded, "the end of the run")
            .Look([&](HWND w) {
                for (int r = 1; r <= kFleet; ++r) rows.push_back(Row(r));
                message = testui::TextOf(w, Form::kLblMsg);
                bar = static_cast<int>(SendMessageA(GetDlgItem(w, Form::kPbrPrgBar), PBM_GETPOS, 0, 0));
            })
            .Click(Form::kCmdClose);
        EXPECT_EQ(Start(user, code, param, 600000), -1) << "the run went to its end";
        EXPECT_EQ(message, S(1272));
        EXPECT_EQ(bar, kMultiBarMax);
        EXPECT_EQ(static_cast<int>(rows.size()), kFleet);
        return rows;
    }
    // Every row but those with a part reads `normal`; the state key of their projectors is `value`.
    void ExpectFleet(const std::vector<std::string>& rows, const std::string& normal, const char* key,
                     const char* value)
    {
        for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
            if (r == kRefusingRow || r == kLostRow) continue;
            EXPECT_EQ(rows[static_cast<std::size_t>(r - 1)], normal) << "row " << r;
            EXPECT_EQ(State(Target(r), key), value) << "row " << r;
        }
        EXPECT_EQ(rows[kLostRow - 1], S(1271)) << "silent after connecting: closed, reopen failed";
    }
    std::vector<std::string> targets;
    SimFault lostFault;
};

TEST_F(MultiFleet, PowerOn)
{
    Build(false, 0x0200, 0x0301, 33, 1);
    const auto rows = RunToEnd(12);
    ExpectFleet(rows, S(1270), "power", "1");
    EXPECT_EQ(rows[kRefusingRow - 1], S(1287));
    EXPECT_EQ(State(Target(kRefusingRow), "power"), "0");
    EXPECT_TRUE(std::find(updated().begin(), updated().end(), kClosingRow) != updated().end());
}

TEST_F(MultiFleet, PowerOnWithADelay)
{
    static int delayed = 0;
    delayed = 0;
    core::Clock().waitSec = [](int16_t s) {
        if (frmDevOpenWait.ExecState != 2) return core::WaitSecElapsed(s);
        // The delay's seconds, while the message line carries the delay (not a reopen's pauses).
        if (testui::TextOf(frmDevOpenWait.Hwnd(), Form::kLblMsg).find('\r') != std::string::npos) ++delayed;
        ui::PumpFor(10);
    };
    MultiPowerOnDelay = 1;
    Build(false, 0x0200, 0x0301, 33, 1);
    const auto rows = RunToEnd(12);
    ExpectFleet(rows, S(1270), "power", "1");
    EXPECT_EQ(rows[kRefusingRow - 1], S(1287));
    EXPECT_EQ(delayed, kFleet - 1) << "one second before every projector but the first";
}

TEST_F(MultiFleet, PowerOffThroughCooling)
{
    Build(true, 0x0200, 0x0301, 33, 1);
    const auto rows = RunToEnd(13);
    ExpectFleet(rows, S(1270), "power", "0");
    EXPECT_EQ(rows[kRefusingRow - 1], S(1287));
    EXPECT_EQ(State(Target(kRefusingRow), "power"), "1");
}

TEST_F(MultiFleet, InputSelection)
{
    Build(true, 0x0201, 0x0301, 13);
    const auto rows = RunToEnd(14, 26);
    ExpectFleet(rows, S(1270), "input", "26");
    EXPECT_EQ(rows[kRefusingRow - 1], S(1275));
    EXPECT_NE(State(Target(kRefusingRow), "input"), "26");
}

struct Mute {
    int32_t code;
    int setCmd;
    const char* key;
};

// One case per mute: each is a run of its own, on a desktop of its own in the suite.
class MultiFleetMute : public MultiFleet, public testing::WithParamInterface<Mute> {};

TEST_P(MultiFleetMute, EachMute)
{
    const Mute& m = GetParam();
    Build(true, m.setCmd, 0x0300, 10);
    const auto rows = RunToEnd(m.code);
    ExpectFleet(rows, S(1270), m.key, "1");
    EXPECT_EQ(rows[kRefusingRow - 1], S(1275));
    EXPECT_EQ(State(Target(kRefusingRow), m.key), "0");
}

INSTANTIATE_TEST_SUITE_P(Mutes, MultiFleetMute,
                         testing::Values(Mute{15, 0x0202, "picture_mute"}, Mute{17, 0x0203, "sound_mute"},
                                         Mute{19, 0x0204, "osd_mute"}),
                         [](const testing::TestParamInfo<Mute>& i) { return std::string(i.param.key); });

}  // namespace
