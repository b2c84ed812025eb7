// The execute-and-wait window of multi operations as a user drives it: the
// connection phase with its continue question, Stop, Close and tmrClose, the
// power-on countdown, the start's refusals and question, and the idle timer
// during a run. A few simulated projectors on loopback and pseudo-terminals.
#include "MultiRoadFixture.h"

namespace {

using Form = frmDevOpenWaitForm;

// The script is queued first and plays only while Start runs the operation, so the locals its
// lambdas capture must outlive that call. The second of three projectors refuses; the run pauses
// for an answer and goes on with the other two.
TEST_F(MultiRoad, ContinueWithTheProjectorsThatConnected)
{
    const std::string a = Lan(0, true);
    const std::string b = Lan(1, true);
    const std::string c = Lan(2, true);
    sim.SetFault(b, Fault("refuse", -1));
    SelectAll();
    std::vector<std::string> heads;
    driver.WaitUntil([] { return frmDevOpenWait.ExecState == -1; }, "the continue question")
        .Look([&](HWND w) {
            // Row counts from 1, while the list's own Text and RowColor count from 0: the refused
            // projector is Row(2) here and RowColor(1) further down.
            EXPECT_EQ(Row(1), S(1266));
            EXPECT_EQ(Row(2), S(170));
            EXPECT_EQ(Row(3), S(1266));
            EXPECT_EQ(testui::TextOf(w, Form::kLblMsg), S(1273));
            EXPECT_TRUE(testui::IsShown(w, Form::kCmdExec));
            EXPECT_FALSE(testui::IsShown(w, Form::kCmdStop));
            EXPECT_TRUE(testui::IsEnabled(w, Form::kCmdClose));
            // Headings are copied while the window is up and compared after Start, when the user
            // has already closed it.
            for (int col = 0; col < frmDevOpenWait.lvwMultiList.ColumnCount(); ++col)
                heads.push_back(frmDevOpenWait.lvwMultiList.ColumnText(col));
            EXPECT_EQ(frmDevOpenWait.lvwMultiList.Text(1, 2), "set1") << "columns 2-5 from the main list";
            EXPECT_EQ(frmDevOpenWait.lvwMultiList.ColumnAlign(4), LVCFMT_RIGHT);
        })
        .Click(Form::kCmdExec)
        .WaitUntil(RunEnded, "the end of the run")
        .Look([&](HWND w) {
            EXPECT_EQ(Row(1), S(1270));
            EXPECT_EQ(Row(2), S(170));
            EXPECT_EQ(Row(3), S(1270));
            // Greying marks the projector left out of the run; the row before it must keep the
            // default colour.
            EXPECT_EQ(frmDevOpenWait.lvwMultiList.RowColor(1), GetSysColor(COLOR_GRAYTEXT));
            EXPECT_EQ(frmDevOpenWait.lvwMultiList.RowColor(0), static_cast<COLORREF>(CLR_DEFAULT));
            EXPECT_EQ(testui::TextOf(w, Form::kLblMsg), S(1272));
            EXPECT_FALSE(testui::IsEnabled(w, Form::kCmdStop));
            EXPECT_FALSE(CmdExecBusy);
        })
        .Click(Form::kCmdClose);
    EXPECT_EQ(Start(driver, 15), -1) << "a run that went to its end is a success";
    EXPECT_EQ(heads, (std::vector<std::string>{S(1283), "Device", "Setting", "Kind", "Port"}));
    EXPECT_EQ(State(a, "picture_mute"), "1");
    EXPECT_EQ(State(c, "picture_mute"), "1");
    EXPECT_EQ(updated(), (std::vector<int16_t>{1, 3})) << "main-list rows refreshed";
}

// ExecState is -1 here as well as at the continue question, so the wait alone cannot tell the two
// apart. The hidden Exec button does: with no connection there is nothing to continue with.
TEST_F(MultiRoad, NothingConnectedLeavesOnlyClose)
{
    sim.SetFault(Lan(0, true), Fault("refuse", -1));
    sim.SetFault(Lan(1, true), Fault("refuse", -1));
    SelectAll();
    driver.WaitUntil([] { return frmDevOpenWait.ExecState == -1; }, "the end of the connection phase")
        .Look([](HWND w) {
            EXPECT_EQ(testui::TextOf(w, Form::kLblMsg), S(170));
            EXPECT_FALSE(testui::IsEnabled(w, Form::kCmdStop));
            EXPECT_FALSE(testui::IsShown(w, Form::kCmdExec));
        })
        .Click(Form::kCmdClose);
    EXPECT_EQ(Start(driver, 16), -1) << "closed while stopped after the connection phase: 0 from the window";
    // Text 1263 is what the last box says when the window is closed during a running step. Closing
    // after the connection phase has ended must not bring it up.
    for (const RecordedBox& box : boxes.Boxes()) EXPECT_EQ(box.text.find(S(1263)), std::string::npos);
}

// Stop is pressed while the first open is still under way. That open is allowed to finish, so its
// row ends as interrupted, while the two projectors behind it are not tried at all.
TEST_F(MultiRoad, StopDuringTheConnectionPhase)
{
    const std::string a = Lan(0, true);
    const std::string b = Lan(1, true);
    Lan(2, true);
    // The 1500 ms delay keeps the first open busy long enough for the click to land inside it. The
    // lambda is called on the spot, only to set that one field before the fault is passed on.
    sim.SetFault(a, [] {
        SimFault f = Fault("delay", 0x0001);
        f.ms = 1500;
        return f;
    }());
    SelectAll();
    driver.WaitUntil([] { return Row(1) == S(1238); }, "the first open")
        .Click(Form::kCmdStop)
        .WaitUntil(RunEnded, "the end of the run")
        .Look([](HWND w) {
            EXPECT_EQ(Row(1), S(1268)) << "opened, then the run saw Stop";
            EXPECT_EQ(Row(2), S(171));
            EXPECT_EQ(Row(3), S(171));
            EXPECT_FALSE(testui::IsEnabled(w, Form::kCmdStop));
        })
        .Click(Form::kCmdClose);
    EXPECT_EQ(Start(driver, 15), 0) << "interrupted: the window reports the failure";
    // MultiPjList counts from 0, so entry 1 is the second projector, the one shown in Row(2).
    EXPECT_EQ(MultiPjList[1].MultiSts, kMultiNotAttempted);
    // The stop stands when the commands would go out: none is sent.
    EXPECT_EQ(State(a, "picture_mute"), "0");
    EXPECT_EQ(State(b, "picture_mute"), "0");
}

// Close answered OK while a step runs: tmrClose hides the window and the unload
// waits for the step (it still uses the window) to return.
TEST_F(MultiRoad, CloseDuringAStepHidesThenUnloadsWhenItReturns)
{
    // Both flags are static because the replacement wait below captures nothing and can reach only
    // statics. They are reset by hand, since a static keeps its value if the test is repeated in
    // the same process.
    static bool inWait = false, loadedWhileHidden = false;
    inWait = loadedWhileHidden = false;
    // The replacement wait holds the step open while it pumps messages, which is how the click and
    // the timer tick reach the window with the step still on the stack. It returns once the window
    // is hidden but loaded, or when the limit of 20000 runs out.
    core::Clock().waitSec = [](int16_t) {
        inWait = true;
        ui::PumpUntil([] { return frmDevOpenWait.IsLoaded() && !IsWindowVisible(frmDevOpenWait.Hwnd()); },
                      20000);
        loadedWhileHidden = frmDevOpenWait.IsLoaded();
    };
    // The wait happens only for a model in this table, so the record below gets family 2 and
    // subtype 6 to match the entry. Without a match the script would never see inWait set.
    PowerOffModelTbl = {{2, 0, 6}};
    PowerOffModelCount = 1;
    PowerOffWaitTime = 5000;
    int16_t i = 0;
    Lan(0, true, &i);
    PjInfoTbl[i].SetInfo.Family = 2;  // as its last read found it
    PjInfoTbl[i].SetInfo.SubType = 6;
    SelectAll();
    // The order matters: the click brings up the question, and the tick then runs the close timer
    // that hides the window.
    driver.WaitUntil([] { return inWait; }, "the power-off wait")
        .Click(Form::kCmdClose)
        .Tick(Form::kTmrClose.value);
    EXPECT_EQ(Start(driver, 13, 0, 30000), 0);
    EXPECT_TRUE(loadedWhileHidden);
    // At least two boxes must exist before the first and the last are read: the question asked on
    // Close and the closing message. Only the start of each text is compared.
    ASSERT_GE(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text.substr(0, S(1234).size()), S(1234));
    EXPECT_EQ(boxes.Boxes().back().text.substr(0, S(1263).size()), S(1263));
}

// The first projector is commanded at once, the second refuses its connection, and the third is
// counted down. With a delay of 2 that makes exactly two recorded texts, "2" and then "1".
TEST_F(MultiRoad, PowerOnDelayCountsDownForConnectedProjectorsOnly)
{
    static std::vector<std::string> countdown;
    countdown.clear();
    core::Clock().waitSec = [](int16_t s) {
        // Only waits in ExecState 2 belong to the countdown. Recording the others would add texts
        // to the list that is compared at the end.
        if (frmDevOpenWait.ExecState != 2) return core::WaitSecElapsed(s);  // the LAN open's pauses
        // The row is read before the wait returns, so it holds the text shown during that second.
        // The short pump replaces the real second and keeps the window alive.
        countdown.push_back(Row(3));
        ui::PumpFor(20);
    };
    MultiPowerOnDelay = 2;
    const std::string a = Lan(0, false);
    sim.SetFault(Lan(1, false), Fault("refuse", -1));
    const std::string c = Lan(2, false);
    SelectAll();
    driver.WaitUntil([] { return frmDevOpenWait.ExecState == -1; }, "the continue question")
        .Click(Form::kCmdExec)
        .WaitUntil(RunEnded, "the end of the run")
        .Look([](HWND) {
            EXPECT_EQ(Row(1), S(1270));
            EXPECT_EQ(Row(3), S(1270));
        })
        .Click(Form::kCmdClose);
    EXPECT_EQ(Start(driver, 12), -1);
    std::string two = S(1285), one = S(1285);
    ReplaceParam(two, "2");
    ReplaceParam(one, "1");
    // A countdown run for the refused projector too would add entries here, so the exact list also
    // shows that no time is spent on it.
    EXPECT_EQ(countdown, (std::vector<std::string>{two, one}));
    std::string question = S(1284);
    ReplaceParam(question, "2");
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes()[0].text, S(1233) + "\r" + question);
    EXPECT_EQ(State(a, "power"), "1");
    EXPECT_EQ(State(c, "power"), "1");
}

// A power-on with a delay honours Stop as the other executors do: raised while
// the second projector opens, no readiness query goes out, no countdown runs,
// and every row that connected says the process was interrupted.
TEST_F(MultiRoad, StopDuringTheConnectionPhaseEndsADelayedPowerOn)
{
    MultiPowerOnDelay = 2;
    const std::string a = Lan(0, false);
    const std::string b = Lan(1, false);
    Lan(2, false);
    // The second open is slowed by 1500 ms so that Stop falls inside it, after the first projector
    // has connected and before the third is tried.
    SimFault slowOpen = Fault("delay", 0x0001);
    slowOpen.ms = 1500;
    sim.SetFault(b, slowOpen);
    SelectAll();
    std::vector<SimFrame> lateA;
    // Passing true empties the first projector's frame log at this moment. Whatever is found in it
    // at the end was therefore sent after the second open began.
    driver.WaitUntil([] { return Row(2) == S(1238); }, "the second open")
        .Look([&](HWND) { sim.ReceivedFrames(a, true); })
        .Click(Form::kCmdStop)
        .WaitUntil(RunEnded, "the end of the run")
        .Look([&](HWND w) {
            lateA = sim.ReceivedFrames(a);
            EXPECT_EQ(Row(1), S(1268));
            EXPECT_EQ(Row(2), S(1268)) << "opened after Stop";
            // The third row differs from the other two because its projector was never opened: 171
            // stands for not tried, 1268 for connected and then interrupted.
            EXPECT_EQ(Row(3), S(171));
            EXPECT_EQ(testui::TextOf(w, Form::kLblMsg), S(1268));
        })
        .Click(Form::kCmdClose);
    EXPECT_EQ(Start(driver, 12), 0) << "interrupted";
    EXPECT_EQ(lateA.size(), 0u) << "sent to the first projector after Stop";
    EXPECT_TRUE(waits().empty()) << "no second of a countdown waited";
    EXPECT_EQ(State(a, "power"), "0");
    EXPECT_EQ(State(b, "power"), "0");
}

// Stop during the countdown of the second projector: neither it nor the third
// is commanded, and no row keeps a text of the run under way.
TEST_F(MultiRoad, StopDuringAPowerOnDelayMarksTheUnfinishedRows)
{
    // Static for the sake of the captureless wait below; the driver polls it to learn that a
    // countdown has begun.
    static bool counting = false;
    counting = false;
    // Each counted second lasts only 300 ms here, yet messages are pumped throughout, so the click
    // on Stop can arrive in the middle of the countdown.
    core::Clock().waitSec = [](int16_t s) {
        if (frmDevOpenWait.ExecState != 2) return core::WaitSecElapsed(s);  // the LAN open's pauses
        counting = true;
        ui::PumpFor(300);
    };
    MultiPowerOnDelay = 3;
    const std::vector<std::string> pjs = {Lan(0, false), Lan(1, false), Lan(2, false)};
    SelectAll();
    driver.WaitUntil([] { return counting; }, "the countdown")
        .Click(Form::kCmdStop)
        .WaitUntil(RunEnded, "the end of the run")
        .Look([&](HWND w) {
            // The first row says interrupted as well, although its projector was commanded,
            // because Stop came before its run had finished.
            for (int r = 1; r <= 3; ++r) EXPECT_EQ(Row(r), S(1268)) << r;
            EXPECT_EQ(testui::TextOf(w, Form::kLblMsg), S(1268));
        })
        .Click(Form::kCmdClose);
    EXPECT_EQ(Start(driver, 12), 0) << "interrupted";
    // The size test has to come first, since reading bytes[5] needs at least six bytes. The
    // received frames are searched because a projector's power state alone would not show whether
    // a command had been sent.
    const auto powerOnSent = [&](const std::string& t) {
        for (const SimFrame& f : sim.ReceivedFrames(t))
            if (f.bytes.size() > 5 && f.bytes[0] == 0x02 && f.bytes[1] == 0x00 && f.bytes[5] == 1)
                return true;
        return false;
    };
    EXPECT_TRUE(powerOnSent(pjs[0])) << "the first was commanded at once";
    EXPECT_FALSE(powerOnSent(pjs[1]));
    EXPECT_FALSE(powerOnSent(pjs[2]));
}

TEST_F(MultiRoad, StartRefusesWhenBusyOrNothingSelected)
{
    // Row 7 is a marker: both refusals must return before the list is rebuilt, so it has to be
    // there after each of them.
    MultiPjListMake({7});
    CmdExecBusy = kTrue;
    // The busy refusal is silent, while the one for an empty selection shows a box. Both return 0.
    EXPECT_EQ(MultiCtlStart(12, 0), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_EQ(MultiPjList.size(), 1u);
    EXPECT_EQ(MultiPjList[0].ListRow, 7) << "the last list stays";
    CmdExecBusy = kFalse;
    // The projector exists but is not selected, so the second refusal is about the selection and
    // not about an empty table.
    Lan(0, true);
    EXPECT_EQ(MultiCtlStart(12, 0), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.substr(0, S(1262).size()), S(1262));
    EXPECT_EQ(MultiPjList[0].ListRow, 7);
    EXPECT_FALSE(CmdExecBusy);
}

// Cancel sends nothing, but the connections of unselected projectors are closed already.
TEST_F(MultiRoad, CancelledPowerOnHasClosedTheOtherConnections)
{
    // Both projectors are connected first and only the second is selected. List index 1 becomes
    // ListRow 2, as rows count from 1.
    int16_t i0 = 0, i1 = 0;
    Lan(0, false, &i0);
    const std::string b = Lan(1, false, &i1);
    ASSERT_GE(Open(i0), 0);
    ASSERT_GE(Open(i1), 0);
    mainForm().list.SetSelected(1, true);
    // The answer must be queued before the start, which asks its question inside the call.
    BoxRecorder::Answers().push_back(IDCANCEL);
    // A cancelled start returns -1, the same value as a run that went to its end, so a caller
    // cannot tell the two apart by it.
    EXPECT_EQ(MultiCtlStart(12, 0), -1);
    EXPECT_TRUE(Closed(PjInfoTbl[i0]));
    EXPECT_EQ(PjInfoTbl[i1].OpenSts, kOpenOpen);
    ASSERT_EQ(MultiPjList.size(), 1u);
    EXPECT_EQ(MultiPjList[0].ListRow, 2);
    std::string delay = S(1284);
    ReplaceParam(delay, "0");
    EXPECT_EQ(boxes.Boxes().at(0).text, S(1233) + "\r" + delay) << "the delay line also with 0";
    EXPECT_EQ(State(b, "power"), "0");
    EXPECT_FALSE(frmDevOpenWait.IsLoaded());
}

// Fault mended: the idle timer closes no connection the running operation uses.
TEST_F(MultiRoad, IdleTimerLeavesTheOperationsConnections)
{
    int16_t i0 = 0, i1 = 0;
    Serial(120, true, &i0);
    Serial(121, true, &i1);
    ASSERT_GE(Open(i0), 0);
    ASSERT_GE(Open(i1), 0);
    // The entry is filled by hand with what a running operation would hold: a connected state, the
    // record's index and its handle.
    MultiPjListMake({1});
    MultiPjList[0].MultiSts = kMultiConnected;
    MultiPjList[0].PjIndex = i0;
    MultiPjList[0].CommHandle = PjInfoTbl[i0].CommHandle;
    // With no current handle set, the only thing that can keep the first connection open is its
    // entry in the multi list.
    CurCommHandle = kNoHandle;
    RunningConnectTime = 5;
    // Both have been idle for 10 against a limit of 5, so each is due for closing and only the use
    // by the operation tells them apart.
    PjInfoTbl[i0].IdleTime = PjInfoTbl[i1].IdleTime = 10;
    ExecBusy = kTrue;
    EXPECT_TRUE(ConnectionIdleTick());
    EXPECT_EQ(PjInfoTbl[i0].OpenSts, kOpenOpen) << "in use by the running operation";
    EXPECT_TRUE(Closed(PjInfoTbl[i1]));
    // The list entry stays as it was. Clearing ExecBusy alone ends the protection, so a leftover
    // list does not hold connections open after a run.
    ExecBusy = kFalse;
    ConnectionIdleTick();
    EXPECT_TRUE(Closed(PjInfoTbl[i0])) << "closed once the operation is over";
}

// A projector that stays busy is waited for; Stop then ends the run.
TEST_F(MultiRoad, ProjectorThatStaysBusyWaitsUntilStop)
{
    const std::string a = Lan(0, false);
    const std::string b = Lan(1, false);
    // Ten minutes of warming up is far longer than the test, so the second projector cannot reach
    // the requested state by itself.
    sim.SetState(b, 1, "warm_ms", "600000");
    SelectAll();
    // Stop is pressed only after the first projector's final read. Its row then has its result and
    // must keep it, while the second row turns to interrupted.
    driver.WaitUntil([] { return Row(1) == S(1269); }, "the first projector done")
        .WaitUntil([] { return Row(1) == S(1270); }, "its final read")
        .Click(Form::kCmdStop)
        .WaitUntil(RunEnded, "the end of the run")
        .Look([](HWND) {
            EXPECT_EQ(Row(1), S(1270));
            EXPECT_EQ(Row(2), S(1268));
        })
        .Click(Form::kCmdClose);
    EXPECT_EQ(Start(driver, 12), 0);
    EXPECT_EQ(State(a, "power"), "1");
    bool commanded = false;
    for (const SimFrame& f : sim.ReceivedFrames(b))
        commanded =
            commanded || (f.bytes.size() > 5 && f.bytes[0] == 0x02 && f.bytes[1] == 0x00 && f.bytes[5] == 1);
    EXPECT_TRUE(commanded) << "power on sent, the projector still warming up";
}

// A projector that goes silent once it shows the requested state keeps its
// slot waiting for confirmations; Stop ends the run there.
TEST_F(MultiRoad, StopEndsTheWaitOnAProjectorThatWentSilent)
{
    const std::string a = Lan(0, true);  // already on: not commanded, followed all the same
    // The script's lambdas capture nothing, so they reach the simulation and the projector's name
    // through these statics.
    static SimClient* simp = nullptr;
    static std::string target;
    simp = &sim;
    target = a;
    SelectAll();
    // The projector answers normally until four frames have arrived, and only then goes silent.
    // The log is emptied at that point, so the next frame found in it is a poll that gets no
    // answer, and Stop falls into that wait.
    driver
        .WaitUntil([] { return simp->ReceivedFrames(target).size() >= 4; }, "polls showing it on")
        .Look([](HWND) {
            ASSERT_TRUE(simp->SetFault(target, Fault("silent", -1)));
            simp->ReceivedFrames(target, true);
        })
        .WaitUntil([] { return !simp->ReceivedFrames(target).empty(); }, "an unanswered poll")
        .Click(Form::kCmdStop)
        .WaitUntil(RunEnded, "the end of the run")
        .Look([](HWND) { EXPECT_EQ(Row(1), S(1268)); })
        .Click(Form::kCmdClose);
    EXPECT_EQ(Start(driver, 12, 0, 60000), 0) << "interrupted";
}

}  // namespace
