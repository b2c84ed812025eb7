// The single-projector window over the whole road: Quorrane's stand-in,
// Sorrix and the simulated projector on a pseudo-terminal (COM140) and on
// loopback TCP. Power through warm-up and cooling with the completion poll,
// input, mutes, a slider, a projector that stops answering, and Stop.
#include <memory>
#include <set>

#include "../command/CommRoadFixture.h"
#include "RealInput.h"
#include "SingleCtlFixture.h"
#include "command/PjCtl.h"
#include "core/Fonts.h"
#include "singlecontrol/SingleCtlPollIo.h"

namespace {

enum class Line { Tcp, Serial };

class SingleCtlRoad : public CommRoad, public ::testing::WithParamInterface<Line> {
 protected:
    void SetUp() override
    {
        CommRoad::SetUp();
        ResIdOffset = 4000;
        ResFontInit();
        GainItemTblInit();
        core::Clock().waitSec = [](int16_t) {};
        SerialAckTimeout = LanAckTimeout = 600;
        if (GetParam() == Line::Tcp) {
            const int port = sim.AddTcpProjector("127.0.0.141", 0, {{1, 0, 4, ""}});
            ASSERT_GT(port, 0) << sim.LastError();
            target = SimTcp("127.0.0.141", port);
            index = AddLan("127.0.0.141", port);
        } else {
            ASSERT_TRUE(sim.AddSerialLine(140, 38400, {{1, 0, 4, ""}})) << sim.LastError();
            target = SimCom(140);
            index = AddSerial(140, 38400);
        }
        sim.SetState(target, 1, "power", "0");
        sim.SetState(target, 1, "warm_ms", "1500");
        sim.SetState(target, 1, "cool_ms", "3000");
        sim.SetState(target, 1, "switch_ms", "600");
        seen.clear();
        messages.clear();
        frmSingleCtl.RunStsProc(kPollIdle);
    }
    void TearDown() override
    {
        frmDevOpenWait.single = {};
        CommRoad::TearDown();
    }
    void Run()
    {
        const auto problems = driver->Run([&] { frmSingleCtl.FormLoad(index); }, 40000);
        for (const auto& p : problems) ADD_FAILURE() << p;
        EXPECT_FALSE(frmSingleCtl.IsLoaded());
    }
    // Waits for the command, noting the poll states and messages on the way.
    void Until(std::function<bool()> done, const std::string& what)
    {
        driver->WaitUntil(
            [this, done] {
                seen.insert(frmSingleCtl.RunStsProc());
                if (frmDevOpenWait.IsLoaded())
                    messages.insert(testui::TextOf(frmDevOpenWait.Hwnd(), frmDevOpenWaitForm::kLblMsg));
                return CommandDone() && done();
            },
            what);
    }
    void Press(std::function<HWND()> button, std::function<bool()> done, const std::string& what)
    {
        driver->Look([button](HWND) { MouseClick(button()); });
        Until(std::move(done), what);
    }
    int State(const char* key) { return std::atoi(sim.GetState(target, 1)[key].c_str()); }

    std::string target;
    int16_t index = -1;
    std::set<int16_t> seen;
    std::set<std::string> messages;
    std::unique_ptr<testui::UserDriver> driver = std::make_unique<testui::UserDriver>(SingleCtlHwnd);
};

TEST_P(SingleCtlRoad, EveryControlAgainstTheProjector)
{
    int final = 0;
    bool moved = false, ownConnection = false, checked = false;
    std::vector<std::string> power, mutes, inputs;
    Press([] { return frmSingleCtl.picPower.Hwnd(0); }, [this] { return State("power") == 1; }, "power on");
    driver->Look([&](HWND) {
        power.push_back(frmSingleCtl.picPower.Tag(0));
        // The poll reads over the projector's own connection, whatever the
        // current one is meanwhile.
        const int32_t current = CurCommHandle;
        CurCommHandle = kNoHandle;
        SingleCtlPollIo io(index);
        ownConnection = io.Connected() && io.ReadRunSts(0) == 0 && io.Record().flags == kStsPowerOn;
        CurCommHandle = current;
        checked = true;
    });
    // The read pumps messages, and with them the driver: its next step waits.
    driver->WaitUntil([&] { return checked; }, "the read");
    Press([] { return frmSingleCtl.picSelSignal.Hwnd(4); }, [this] { return State("input") == 6; }, "input");
    driver->Look([&](HWND) { inputs.push_back(frmSingleCtl.picSelSignal.Tag(4)); });
    Press([] { return frmSingleCtl.picMute.Hwnd(2); }, [this] { return State("sound_mute") == 1; },
          "sound on");
    Press([] { return frmSingleCtl.picMute.Hwnd(3); }, [this] { return State("sound_mute") == 0; },
          "sound off");
    driver->Look([&](HWND) {
        mutes.push_back(frmSingleCtl.picMute.Tag(2));
        mutes.push_back(frmSingleCtl.picMute.Tag(3));
        HWND bar = frmSingleCtl.fsbGain[1].Hwnd();
        for (int i = 0; i < 4; ++i)
            SendMessageA(GetParent(bar), WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(bar));
        final = frmSingleCtl.fsbGain[1].Value();
        moved = true;
    });
    Until([&] { return moved && State("gain1") == final; }, "contrast");
    driver->Look([](HWND) { frmSingleCtl.picPower.SetFocus(1); });
    driver->Key(VK_RETURN);
    Until([this] { return State("power") == 0 && PjInfoTbl[index].Sts.Power == 0; }, "power off");
    driver->Look([&](HWND) { power.push_back(frmSingleCtl.picPower.Tag(1)); });
    driver->Click(SC::kCmdExit);
    Run();
    EXPECT_EQ(power, (std::vector<std::string>{"ON_1", "OFF_1"}));
    EXPECT_EQ(inputs, std::vector<std::string>{"VIDEO_1"});
    EXPECT_EQ(mutes, (std::vector<std::string>{"ON_0", "OFF_1"}));
    EXPECT_NE(final, 0);
    EXPECT_TRUE(ownConnection);
    EXPECT_TRUE(seen.count(kPollSettle)) << "power on and input settle before they count as reached";
    EXPECT_TRUE(messages.count("The projector is cooling the lamp.")) << "the poll followed the cooling";
    EXPECT_TRUE(messages.count("The projector is in the process of power-on."));
    for (const auto& b : boxes.Boxes())
        EXPECT_TRUE(b.text == "Turn on the projector." || b.text == "Turn off the projector.") << b.text;
}

// The thumb of a slider dragged with the mouse: the bar follows the drag, and
// once the thumb is let go and rests the projector takes the new value.
TEST_P(SingleCtlRoad, AThumbDragSendsTheValue)
{
    if (GetParam() != Line::Tcp) GTEST_SKIP() << "the drag is the window's: one line shows it";
    sim.SetState(target, 1, "power", "1");  // the projector takes adjustments only while on
    int before = -1;
    bool dragged = false;
    driver->Look([&](HWND) {
        HWND bar = frmSingleCtl.fsbGain[0].Hwnd();
        before = frmSingleCtl.fsbGain[0].Value();
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetScrollBarInfo(bar, OBJID_CLIENT, &info));
        RECT rc{};
        GetClientRect(bar, &rc);
        const int thumb = (info.xyThumbTop + info.xyThumbBottom) / 2;
        // Away from where the thumb stands, so that the value must change.
        const int to = thumb < rc.right / 2 ? rc.right * 5 / 6 : rc.right / 6;
        testui::RealDrag(bar, {thumb, rc.bottom / 2}, {to, rc.bottom / 2});
        dragged = true;
    });
    driver->WaitUntil([&] { return dragged && frmSingleCtl.fsbGain[0].Value() != before; }, "the drag");
    Until(
        [&] {
            const int value = frmSingleCtl.fsbGain[0].Value();
            return value != before && State("gain0") == value;
        },
        "brightness sent");
    int shown = -1, sent = -2;
    std::string label;
    driver->Look([&](HWND) {
        shown = frmSingleCtl.fsbGain[0].Value();
        sent = State("gain0");
        label = Label(SC::kLblGainVal);
    });
    driver->Click(SC::kCmdExit);
    Run();
    EXPECT_NE(shown, before);
    EXPECT_EQ(sent, shown);
    EXPECT_EQ(label, std::to_string(shown));
}

// The projector answers the power command, then nothing: the poll closes the
// connection, cannot reopen it and ends as a communication failure.
TEST_P(SingleCtlRoad, AProjectorThatStopsAnsweringMidCommand)
{
    bool faulted = false;
    driver->Look([](HWND) { MouseClick(frmSingleCtl.picPower.Hwnd(0)); });
    // The command went out and the poll started: from now on, silence.
    driver->WaitUntil(
        [&] {
            if (!faulted && PollWorking(frmSingleCtl.RunStsProc())) {
                for (int cmd : {0x0301, 0x0081, 0x4002, 0x0001}) sim.SetFault(target, Fault("silent", cmd));
                faulted = true;
            }
            return faulted;
        },
        "the poll");
    Until([] { return !PollWorking(frmSingleCtl.RunStsProc()); }, "the end of the poll");
    driver->Look([this](HWND) { sim.ClearFaults(target); });
    driver->Click(SC::kCmdExit);
    Run();
    EXPECT_TRUE(seen.count(kPollLost)) << "the lost connection";
    EXPECT_EQ(frmSingleCtl.RunStsProc(), kPollCommFailed);
    EXPECT_EQ(PjInfoTbl[index].CommHandle, kNoHandle);
    bool told = false;
    for (const auto& b : boxes.Boxes()) told = told || b.text == "Process was not ended normally.";
    EXPECT_TRUE(told);
}

// A projector that stays busy keeps the poll going until Stop.
TEST_P(SingleCtlRoad, StopEndsTheCompletionPoll)
{
    driver->Look([this](HWND) {
        sim.SetState(target, 1, "status", "128");
        MouseClick(frmSingleCtl.picPower.Hwnd(0));
    });
    driver->WaitUntil([] { return frmDevOpenWait.IsLoaded() && frmSingleCtl.RunStsProc() == kPollPoll; },
                      "polling");
    driver->Look(
        [](HWND) { PostMessageA(frmDevOpenWait.Item(frmDevOpenWaitForm::kCmdStop), BM_CLICK, 0, 0); });
    Until([] { return frmSingleCtl.RunStsProc() == kPollCancelled; }, "stopped");
    driver->Look([this](HWND) { sim.SetState(target, 1, "status", "0"); });
    driver->Click(SC::kCmdExit);
    Run();
    EXPECT_EQ(frmSingleCtl.RunStsProc(), kPollCancelled);
    bool told = false;
    for (const auto& b : boxes.Boxes()) told = told || b.text == "Process was not ended normally.";
    EXPECT_TRUE(told);
}

// Fault mended: a family-18 projector that reports lamp cooling after its
// power-on was accepted sends the poll from poll to settle and back at every
// tick, and Stop was never looked at.
TEST_P(SingleCtlRoad, StopReachesAFamily18PowerOnWhileTheLampCools)
{
    if (GetParam() == Line::Serial) GTEST_SKIP() << "the poll's rule; one line shows it";
    const int port = sim.AddTcpProjector("127.0.0.142", 0, {{1, 0, 0, ""}});  // sample 0: family 18
    ASSERT_GT(port, 0) << sim.LastError();
    target = SimTcp("127.0.0.142", port);
    index = AddLan("127.0.0.142", port);
    sim.SetState(target, 1, "power", "0");
    sim.SetState(target, 1, "warm_ms", "60000");
    driver->Look([](HWND) { MouseClick(frmSingleCtl.picPower.Hwnd(0)); });
    driver->WaitUntil([] { return frmDevOpenWait.IsLoaded() && frmSingleCtl.RunStsProc() == kPollPoll; },
                      "polling");
    driver->Look([this](HWND) { sim.SetState(target, 1, "status", "32"); });
    driver->WaitUntil([] { return frmSingleCtl.RunStsProc() == kPollSettle; }, "the cooling lamp");
    driver->Look(
        [](HWND) { PostMessageA(frmDevOpenWait.Item(frmDevOpenWaitForm::kCmdStop), BM_CLICK, 0, 0); });
    Until([] { return frmSingleCtl.RunStsProc() == kPollCancelled; }, "stopped");
    driver->Look([this](HWND) { sim.SetState(target, 1, "status", "0"); });
    driver->Click(SC::kCmdExit);
    Run();
    EXPECT_EQ(PjInfoTbl[index].SetInfo.Family, 18);
    EXPECT_EQ(frmSingleCtl.RunStsProc(), kPollCancelled);
}

// Picture ON, clicked with the mouse, on a serial projector that has gone
// silent ends without a message box, by rule: the speed search of a closed
// connection finds no speed and fails without a message, a still-open
// connection fails its readiness read, which shows nothing, and a failed mute
// adds no message of its own. The wait window still ends by itself, and no
// mute command goes out.
TEST_P(SingleCtlRoad, PictureOnOnASilentSerialProjectorEndsWithoutAMessage)
{
    if (GetParam() != Line::Serial) GTEST_SKIP() << "the serial speed search";
    struct Case {
        const char* what;
        bool idleClosed;  // the main window's connection timer closed it after the load's read
    };
    for (const Case c : {Case{"connection closed by the idle timer", true}, Case{"connection still open", false}}) {
        SCOPED_TRACE(c.what);
        PjInfoTbl[index].AcqFlg = {};  // each opening reads the projector while it answers
        boxes.Boxes().clear();
        bool clicked = false, closedBefore = false;
        std::string onFace;
        driver = std::make_unique<testui::UserDriver>(SingleCtlHwnd);
        driver->Look([&](HWND) {
            if (c.idleClosed) ConnectionIdleTick();
            closedBefore = PjInfoTbl[index].OpenSts == kOpenClosed;
            sim.SetFault(target, Fault("silent", -1));
            sim.ReceivedFrames(target, true);
            testui::RealClick(frmSingleCtl.picMute.Hwnd(0), {4, 4});
            clicked = true;
        });
        // The command has begun once the projector hears from it.
        driver->WaitUntil([&] { return clicked && !sim.ReceivedFrames(target).empty(); }, "the command");
        Until([] { return true; }, "the end of the command");
        driver->Look([&](HWND) { onFace = frmSingleCtl.picMute.Tag(0); });
        driver->Click(SC::kCmdExit);
        Run();
        sim.ClearFaults(target);
        EXPECT_EQ(closedBefore, c.idleClosed);
        for (const auto& b : boxes.Boxes()) ADD_FAILURE() << "message: " << b.text;
        const auto frames = sim.ReceivedFrames(target);
        EXPECT_FALSE(frames.empty()) << "the projector was asked";
        for (const auto& f : frames)
            EXPECT_FALSE(f.bytes.size() >= 2 && f.bytes[0] == 0x02 && f.bytes[1] == 0x02) << "picture mute sent";
        EXPECT_EQ(PjInfoTbl[index].Sts.PictureMute, 0);
        EXPECT_EQ(onFace, "ON_0") << "the button does not show the mute as on";
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, SingleCtlRoad, ::testing::Values(Line::Tcp, Line::Serial),
                         [](const auto& info) { return info.param == Line::Tcp ? "Tcp" : "Serial"; });

}  // namespace
