// Esc in the execute-and-wait window while a slow projector answers, pressed
// with the real keyboard: the read of the single-projector window's Refresh,
// the main window's F5 and a multi operation. A slow answer keeps the program
// inside the libraries' own waits, whose pumps hand the key straight to the
// focused window; Esc must press Stop wherever it lands. On a projector that
// answers 4 s late, what was not sent when Esc came is not sent at all, so the
// window closes once the answer under way is in; a held Esc presses one button.
// clang-format off
#include "MultiRoadFixture.h"
// clang-format on
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../mainwindow/PjListRecords.h"
#include "../singlecontrol/SingleCtlFixture.h"
#include "RealInput.h"
#include "SimClient.h"
#include "XInput.h"
#include "command/CommDev.h"
#include "command/PjInfo.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/PjListView.h"
#include "settings/DevSetting.h"
#include "settings/UserList.h"
#include "ui/Pump.h"

namespace {

using W = frmDevOpenWaitForm;

// Esc down and up, to whatever has the focus.
void RealEsc(HWND window)
{
    testui::BringToFront(window);
    INPUT in[2] = {};
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = VK_ESCAPE;
    in[1] = in[0];
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// Esc pressed `downs` times without letting go (under Wine, as on Windows,
// each key-down after the first comes with bit 30 set: a repeat), then let go
// when asked.
void EscKeys(int downs, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK_ESCAPE;
    for (int i = 0; i < downs; ++i) SendInput(1, &in, sizeof(INPUT));
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    if (up) SendInput(1, &in, sizeof(INPUT));
}

// Notes the moment Stop is greyed, however soon the window closes after.
LRESULT CALLBACK StopWatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref)
{
    if (msg == WM_ENABLE && !wParam) *reinterpret_cast<bool*>(ref) = true;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

void WatchStop(bool& greyed)
{
    greyed = false;
    SetWindowSubclass(frmDevOpenWait.Item(W::kCmdStop), StopWatch, 1, reinterpret_cast<DWORD_PTR>(&greyed));
}

HWND WaitItem(int id)
{
    return frmDevOpenWait.IsLoaded() ? frmDevOpenWait.Item(id) : nullptr;
}

bool Reading()
{
    return frmDevOpenWait.IsLoaded() &&
           testui::TextOf(frmDevOpenWait.Hwnd(), W::kLblMsg) == GetResString(1232);
}

// Where the focus is when Esc comes.
enum class Focus { AsShown, AfterAClick, OnStop, OnTheWindow };

const char* Name(Focus f)
{
    switch (f) {
        case Focus::AsShown:
            return "AsShown";
        case Focus::AfterAClick:
            return "AfterAClickOnTheMessage";
        case Focus::OnStop:
            return "OnStop";
        default:
            return "OnTheWindow";
    }
}

void PlaceFocus(Focus f)
{
    HWND label = WaitItem(W::kLblMsg);
    RECT r{};
    switch (f) {
        case Focus::AfterAClick:
            GetClientRect(label, &r);
            testui::RealClick(label, {r.right / 2, r.bottom / 2});
            break;
        case Focus::OnStop:
            SetFocus(WaitItem(W::kCmdStop));
            break;
        case Focus::OnTheWindow:
            SetFocus(frmDevOpenWait.Hwnd());
            break;
        default:
            break;
    }
}

class EscRoad : public testing::Test {
 protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset()) << sim.LastError();
        pjlist_test::MainWindowGlobals(4000);
        GainItemTblInit();
        OffLine = kFalse;
        LanAckTimeout = 4000;
        LanReSendCount = 0;
        RunningConnectTime = 180;
        CurCommHandle = -1;
        core::Clock().waitSec = [](int16_t) {};
        PjInfoTbl.clear();
        PjInfoCount = 0;
        // Every test starts with no saved settings, whatever an earlier test
        // (the main window saves at its close) or run left in the prefix.
        DeleteFileA(UserListPath().c_str());
        ASSERT_TRUE(pjlist_test::MainWindowOpen());
    }
    void TearDown() override
    {
        frmDevOpenWait.single = {};
        pjlist_test::MainWindowClose();
        CommDevCloseAll();
        core::ResetClock();
        mainwindow::Links() = {};
        PjInfoTblClear();
    }
    // A projector on loopback TCP, listed under All Projectors.
    int16_t Lan(const std::string& addr, std::string& target)
    {
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, 4, ""}});
        EXPECT_GT(port, 0) << sim.LastError();
        target = SimTcp(addr, port);
        PjInfo pj;
        DevSettingDefaults(pj.DevSet);
        pj.DevSet.DeviceSel = kDeviceLan;
        SetRecText(pj.DevSet.IpAddress, addr);
        pj.DevSet.PortNo = port;
        pj.SetName = addr;
        // An empty table keeps one placeholder record (the window's load of no
        // saved settings puts it back): the first projector takes its place,
        // as in the program's own table build, or the placeholder is listed and read.
        if (PjInfoCount == 0) PjInfoTbl.clear();
        pj.StoreIdx = static_cast<int16_t>(PjInfoTbl.size() + 1);  // the list row's key
        PjInfoTbl.push_back(std::move(pj));
        PjInfoCount = static_cast<int16_t>(PjInfoTbl.size());
        return static_cast<int16_t>(PjInfoCount - 1);
    }
    // Every answer of the projector comes this late.
    void Slow(const std::string& target, int ms = 400)
    {
        SimFault slow;
        slow.kind = "delay";
        slow.ms = ms;
        ASSERT_TRUE(sim.SetFault(target, slow)) << sim.LastError();
    }

    SimClient sim;
    BoxRecorder boxes;
    bool stopGreyed = false;
};

class WaitWindowEsc : public EscRoad, public testing::WithParamInterface<Focus> {};

// Refresh of the single-projector window: Esc presses Stop, the read ends
// after the answer under way.
TEST_P(WaitWindowEsc, StopsTheRefreshOfTheSingleProjectorWindow)
{
    std::string target;
    const int16_t pj = Lan("127.0.0.2", target);
    size_t before = 0, after = 0;
    testui::UserDriver driver(SingleCtlHwnd);
    driver
        .Look([&](HWND) {
            Slow(target);
            sim.ReceivedFrames(target, true);
            HWND refresh = frmSingleCtl.Item(SC::kCmdRefresh);
            RECT r{};
            GetClientRect(refresh, &r);
            testui::RealClick(refresh, {r.right / 2, r.bottom / 2});
        })
        .WaitUntil(Reading, "the read")
        .Look([&](HWND) {
            WatchStop(stopGreyed);
            PlaceFocus(GetParam());
            RealEsc(frmDevOpenWait.Hwnd());
            before = sim.ReceivedFrames(target, true).size();
        })
        .WaitUntil(CommandDone, "the end of the read")
        .Look([&](HWND) { after = sim.ReceivedFrames(target).size(); })
        .Click(SC::kCmdExit);
    for (const auto& p : driver.Run([pj] { frmSingleCtl.FormLoad(pj); }, 30000)) ADD_FAILURE() << p;
    EXPECT_FALSE(frmSingleCtl.IsLoaded());
    EXPECT_GT(before, 0u) << "the read had begun";
    EXPECT_TRUE(stopGreyed) << "Esc pressed Stop";
    EXPECT_TRUE(PjInfoTbl[static_cast<size_t>(pj)].AcqFlg.AcqStop);
    EXPECT_LE(after, 3u) << "the read went on after Esc";
    for (const auto& m : boxes.Boxes()) ADD_FAILURE() << "message: " << m.text;
}

// F5 in the main window reads every listed projector; Esc during the first
// leaves the others unread.
TEST_P(WaitWindowEsc, StopsTheRefreshOfTheMainWindow)
{
    std::string first, second, third;
    const int16_t a = Lan("127.0.0.2", first);
    const int16_t b = Lan("127.0.0.3", second);
    const int16_t c = Lan("127.0.0.4", third);
    Slow(first);
    bool shown = false;
    testui::UserDriver driver([] { return frmDevOpenWait.Hwnd(); });
    driver.WaitUntil([&] { return Reading() && !sim.ReceivedFrames(first).empty(); }, "the first read")
        .Look([&](HWND) {
            shown = true;
            WatchStop(stopGreyed);
            PlaceFocus(GetParam());
            RealEsc(frmDevOpenWait.Hwnd());
        });
    const auto problems = driver.Run(
        [&] {
            testui::RealKey(frmPcViewer.lvwPjManeger.Hwnd(), VK_F5);
            ui::PumpUntil([&] { return shown && !ExecBusy && !frmDevOpenWait.IsLoaded(); }, 60000);
        },
        30000);
    for (const auto& p : problems) ADD_FAILURE() << p;
    ASSERT_TRUE(shown) << "F5 started the refresh";
    EXPECT_TRUE(stopGreyed) << "Esc pressed Stop";
    EXPECT_TRUE(PjInfoTbl[static_cast<size_t>(a)].AcqFlg.AcqStop);
    for (const int16_t k : {b, c}) {
        SCOPED_TRACE(k);
        const PjAcqFlags& f = PjInfoTbl[static_cast<size_t>(k)].AcqFlg;
        EXPECT_TRUE(f.AcqStop && !f.AcqDone) << "listed unread";
    }
    EXPECT_TRUE(sim.ReceivedFrames(second).empty());
    EXPECT_TRUE(sim.ReceivedFrames(third).empty());
    EXPECT_EQ(frmPcViewer.lvwPjManeger.Count(), 3);
    for (const auto& m : boxes.Boxes()) ADD_FAILURE() << "message: " << m.text;
}

// The multi form, the focus on its list: a power-on waits for a projector that
// keeps warming up and now answers slowly; Esc ends the wait.
TEST_F(MultiRoad, EscOnTheListStopsAMultiOperation)
{
    const std::string a = Lan(0, false);
    const std::string b = Lan(1, false);
    sim.SetState(b, 1, "warm_ms", "600000");
    SelectAll();
    bool greyed = false;
    driver.WaitUntil([] { return Row(1) == S(1270); }, "the first projector done")
        .Look([&](HWND) {
            SimFault slow;
            slow.kind = "delay";
            slow.ms = 1000;
            sim.SetFault(b, slow);
            sim.ReceivedFrames(b, true);
        })
        .WaitUntil([&] { return !sim.ReceivedFrames(b).empty(); }, "a slow poll")
        .Look([&](HWND w) {
            WatchStop(greyed);
            SetFocus(frmDevOpenWait.lvwMultiList.Hwnd());
            RealEsc(w);
        })
        .WaitUntil(RunEnded, "the end of the run")
        .Look([](HWND) {
            EXPECT_EQ(Row(2), S(1268));
            EXPECT_EQ(testui::TextOf(frmDevOpenWait.Hwnd(), W::kLblMsg), S(1268)) << "the message line";
        })
        .Click(W::kCmdClose);
    EXPECT_EQ(Start(driver, 12, 0, 20000), 0);
    EXPECT_TRUE(greyed) << "Esc pressed Stop";
    EXPECT_EQ(State(a, "power"), "1");
}

// The user's projector: every answer 4 s late.
constexpr int kSlowMs = 4000;

std::string Hexes(const std::vector<SimFrame>& frames)
{
    std::string text;
    for (const SimFrame& f : frames) text += SimHex(f.bytes) + " ";
    return text;
}

// Stop on a projector that answers late: Esc comes a second into the
// command, while its first answer is awaited. Only that answer may still
// come; nothing more may go out, and the window must close soon after it.
class SlowStop : public EscRoad {
 protected:
    void SetUp() override
    {
        EscRoad::SetUp();
        // The program's own defaults: a 4 s answer is no time-out.
        LanAckTimeout = 12000;
        LanReSendCount = 1;
    }
    // Once the window's first read is done, the projector slows down and the
    // user clicks the picture-mute button `which` (0 on, 1 off); clicked notes when.
    void MuteClickAfterFirstRead(testui::UserDriver& driver, int16_t pj, int which, DWORD& clicked)
    {
        driver
            .WaitUntil([pj] { return CommandDone() && PjInfoTbl[static_cast<size_t>(pj)].AcqFlg.AcqOk; },
                       "the window's first read")
            .Look([this, which, &clicked](HWND) {
                Slow(target, kSlowMs);
                HWND button = frmSingleCtl.picMute.Hwnd(which);
                RECT r{};
                GetClientRect(button, &r);
                clicked = GetTickCount();
                testui::RealClick(button, {r.right / 2, r.bottom / 2});
            });
    }
    // Esc a second after `since` (once the wait window shows).
    void EscAfterASecond(testui::UserDriver& driver, const DWORD& since)
    {
        driver
            .WaitUntil([&] { return frmDevOpenWait.IsLoaded() && since && GetTickCount() - since >= 1000; },
                       "a second of the command")
            .Look([this](HWND) {
                WatchStop(stopGreyed);
                sim.ReceivedFrames(target, true);
                keyed = GetTickCount();
                RealEsc(frmDevOpenWait.Hwnd());
            });
    }
    // Notes when the window was gone; true once the command has ended.
    bool Ended()
    {
        if (keyed && !gone && !frmDevOpenWait.IsLoaded()) gone = GetTickCount();
        return gone != 0 && !ExecBusy && !CmdExecBusy;
    }
    void ExpectStoppedAtTheAnswer()
    {
        late = sim.ReceivedFrames(target);
        EXPECT_TRUE(stopGreyed) << "Esc pressed Stop";
        ASSERT_NE(keyed, 0u);
        ASSERT_NE(gone, 0u);
        EXPECT_LE(gone - keyed, 5000u) << "the window closed " << gone - keyed << " ms after Esc";
        EXPECT_TRUE(late.empty()) << "sent after Esc: " << Hexes(late);
    }

    std::string target;
    DWORD keyed = 0, gone = 0;
    std::vector<SimFrame> late;
};

// Picture OFF in the single-projector window: the mute must not reach the
// projector when Esc came before it was sent.
TEST_F(SlowStop, EscEndsAMuteOfTheSingleProjectorWindow)
{
    const int16_t pj = Lan("127.0.0.2", target);
    sim.SetState(target, 1, "power", "1");
    sim.SetState(target, 1, "picture_mute", "1");
    DWORD clicked = 0;
    testui::UserDriver driver(SingleCtlHwnd);
    MuteClickAfterFirstRead(driver, pj, 1, clicked);
    EscAfterASecond(driver, clicked);
    driver.WaitUntil([this] { return Ended(); }, "the end of the command").Click(SC::kCmdExit);
    for (const auto& p : driver.Run([pj] { frmSingleCtl.FormLoad(pj); }, 60000)) ADD_FAILURE() << p;
    ExpectStoppedAtTheAnswer();
    EXPECT_EQ(sim.GetState(target, 1)["picture_mute"], "1") << "the mute reached the projector";
    for (const auto& b : boxes.Boxes()) ADD_FAILURE() << "message: " << b.text;
}

// Picture ON in the single-projector window, and Esc held down from a second
// into the command for longer than the answer takes, on a keyboard's road:
// the X server, which repeats the held key. The keys come from a thread of
// their own, as from a person: this one keeps pumping the windows that take
// them (held from here, nothing would be read before the key went up). The
// window must close at the answer under way while the key is still down,
// with nothing sent after the press; the control window stays.
TEST_F(SlowStop, AHeldEscClosesTheWindowAtTheAnswer)
{
    constexpr DWORD kHoldMs = 6000;
    const int16_t pj = Lan("127.0.0.2", target);
    sim.SetState(target, 1, "power", "1");
    sim.SetState(target, 1, "picture_mute", "0");
    DWORD clicked = 0;
    std::atomic<DWORD> pressed{0}, released{0};
    std::atomic<bool> focused{false}, keyDown{false}, keyUp{false};
    bool stayed = false;
    std::thread keyboard;
    testui::UserDriver driver(SingleCtlHwnd);
    MuteClickAfterFirstRead(driver, pj, 0, clicked);
    driver
        .WaitUntil([&] { return frmDevOpenWait.IsLoaded() && clicked && GetTickCount() - clicked >= 1000; },
                   "a second of the command")
        .Look([&](HWND) {
            WatchStop(stopGreyed);
            sim.ReceivedFrames(target, true);
            keyboard = std::thread([&, wait = frmDevOpenWait.Hwnd()] {
                focused = testui::XFocus(wait);
                pressed = GetTickCount();
                keyDown = testui::XdoTool("keydown Escape");
                const DWORD held = GetTickCount() - pressed;
                if (held < kHoldMs) Sleep(kHoldMs - held);
                released = GetTickCount();
                // Let go on every path: held, it would repeat into the next test.
                keyUp = testui::XKeyUp("Escape");
            });
        })
        .WaitUntil([&] { return pressed != 0; }, "the press")
        .Look([&](HWND) { keyed = pressed; })
        .WaitUntil([this] { return Ended(); }, "the end of the command")
        .WaitUntil([&] { return released != 0 && GetTickCount() - released >= 300; }, "the key let go")
        .Look([&](HWND) { stayed = frmSingleCtl.IsLoaded() && IsWindowVisible(frmSingleCtl.Hwnd()); })
        .Click(SC::kCmdExit);
    const auto problems = driver.Run([pj] { frmSingleCtl.FormLoad(pj); }, 60000);
    if (keyboard.joinable()) keyboard.join();
    for (const auto& p : problems) ADD_FAILURE() << p;
    ASSERT_TRUE(focused) << "the wait window did not take the focus";
    ASSERT_TRUE(keyDown && keyUp) << "xdotool did not run";
    ExpectStoppedAtTheAnswer();
    EXPECT_LT(gone, released.load()) << "the window closed " << gone - keyed << " ms after the press, the key "
                                     << "let go " << released - keyed << " ms after it";
    EXPECT_TRUE(stayed) << "the control window closed";
    EXPECT_EQ(sim.GetState(target, 1)["picture_mute"], "0") << "the mute reached the projector";
    for (const auto& b : boxes.Boxes()) ADD_FAILURE() << "message: " << b.text;
}

// F5 in the main window on a projector whose connection is open (read
// before): Esc a second into the wait window ends the read at its answer.
TEST_F(SlowStop, EscEndsTheRefreshOfTheMainWindow)
{
    const int16_t pj = Lan("127.0.0.2", target);
    int32_t h = kCurHandle;
    ASSERT_EQ(PjInfoGetAll(pj, true, h, -1, 0), 0);
    Slow(target, kSlowMs);
    DWORD shown = 0;
    testui::UserDriver driver([] { return frmDevOpenWait.Hwnd(); });
    driver.Look([&](HWND) { shown = GetTickCount(); });
    EscAfterASecond(driver, shown);
    const auto problems = driver.Run(
        [&] {
            testui::RealKey(frmPcViewer.lvwPjManeger.Hwnd(), VK_F5);
            ui::PumpUntil([&] { return Ended(); }, 60000);
        },
        60000);
    for (const auto& p : problems) ADD_FAILURE() << p;
    ExpectStoppedAtTheAnswer();
    EXPECT_TRUE(PjInfoTbl[static_cast<size_t>(pj)].AcqFlg.AcqStop);
    for (const auto& b : boxes.Boxes()) ADD_FAILURE() << "message: " << b.text;
}

// Esc held down: the key-downs that repeat it (the key still down) must not
// press Close after the first one pressed Stop; the window stays with the
// run's rows and says that the process was interrupted.
TEST_F(MultiRoad, AHeldEscPressesStopOnly)
{
    const std::string a = Lan(0, false);
    sim.SetState(a, 1, "warm_ms", "600000");
    SelectAll();
    bool greyed = false, stayed = false;
    DWORD sent = 0, stopped = 0;
    // The row takes the message line's text just before the command goes out.
    driver.WaitUntil([] { return Row(1) == S(1226); }, "the power command")
        .Look([&](HWND) { sent = GetTickCount(); })
        .WaitUntil([&] { return GetTickCount() - sent > 1000; }, "the run")
        .Look([&](HWND w) {
            WatchStop(greyed);
            testui::BringToFront(w);
            EscKeys(3, false);
        })
        .WaitUntil(
            [&] {
                if (!stopped && RunEnded()) stopped = GetTickCount();
                return stopped && GetTickCount() - stopped > 500;
            },
            "the stopped run")
        .Look([&](HWND) {
            stayed = frmDevOpenWait.IsLoaded() && IsWindowVisible(frmDevOpenWait.Hwnd());
            EXPECT_EQ(Row(1), S(1268));
            EXPECT_EQ(testui::TextOf(frmDevOpenWait.Hwnd(), W::kLblMsg), S(1268));
        })
        .Click(W::kCmdClose);
    Start(driver, 12, 0, 30000);
    // Let go of the key on every path: held, it would make the next test's Esc a repeat.
    EscKeys(0, true);
    EXPECT_TRUE(greyed) << "Esc pressed Stop";
    EXPECT_TRUE(stayed) << "a repeat of the key closed the window";
}

// Esc while the first of two projectors answers its readiness check: neither
// gets the power command, and the run ends with its rows interrupted.
TEST_F(MultiRoad, EscDuringTheCommandsSendsNoMore)
{
    const std::string a = Lan(0, false);
    const std::string b = Lan(1, false);
    SimFault slow;
    slow.kind = "delay";
    slow.ms = 1000;
    ASSERT_TRUE(sim.SetFault(a, slow)) << sim.LastError();
    SelectAll();
    std::vector<SimFrame> lateA, lateB;
    // The row takes the message line's text as its readiness check goes out.
    driver.WaitUntil([] { return Row(1) == S(1226); }, "the first readiness check")
        .Look([&](HWND w) {
            sim.ReceivedFrames(a, true);
            sim.ReceivedFrames(b, true);
            RealEsc(w);
        })
        .WaitUntil(RunEnded, "the end of the run")
        .Look([&](HWND) {
            lateA = sim.ReceivedFrames(a);
            lateB = sim.ReceivedFrames(b);
            EXPECT_EQ(Row(1), S(1268));
            EXPECT_EQ(Row(2), S(1268));
            EXPECT_EQ(testui::TextOf(frmDevOpenWait.Hwnd(), W::kLblMsg), S(1268));
        })
        .Click(W::kCmdClose);
    Start(driver, 12, 0, 30000);
    EXPECT_TRUE(lateA.empty()) << "sent after Esc: " << Hexes(lateA);
    EXPECT_TRUE(lateB.empty()) << "sent after Esc: " << Hexes(lateB);
}

// Picture Mute On to three projectors whose answers come 4 s late once the
// mutes are in; Stop a second into the first final re-read (its row reads
// "Information is acquiring from the projector."). The read ends at the
// answer under way and so does the run: nothing more reaches any projector,
// and the rows still waiting say "Process interrupted". (Before, the read's
// Stop was consumed and the read made again, a request every 4 s for minutes.)
TEST_F(MultiRoad, StopDuringAFinalReadEndsTheRun)
{
    LanAckTimeout = 12000;  // the program's own: a 4 s answer is no time-out
    LanReSendCount = 1;
    int16_t first = 0;
    const std::vector<std::string> pjs = {Lan(0, true, &first), Lan(1, true), Lan(2, true)};
    // The connection phase opens without setting the LAN answer time; an
    // earlier operation (the start-up read, a refresh) has set it.
    ASSERT_TRUE(CommDevParamSet(first, kFalse));
    SelectAll();
    DWORD reading = 0, keyed = 0, ended = 0;
    std::vector<size_t> late;
    std::vector<std::string> rows;
    // Slow from the polls of the run on (a connection phase at that pace only
    // makes the test longer).
    driver
        .WaitUntil(
            [&] {
                for (const std::string& t : pjs)
                    if (State(t, "picture_mute") != "1") return false;
                return true;
            },
            "the three mutes")
        .Look([&](HWND) {
            for (const std::string& t : pjs) {
                SimFault slow;
                slow.kind = "delay";
                slow.ms = kSlowMs;
                ASSERT_TRUE(sim.SetFault(t, slow)) << sim.LastError();
            }
        })
        .WaitUntil(
            [&] {
                for (int r = 1; r <= 3 && !reading; ++r)
                    if (Row(r) == S(1232)) reading = GetTickCount();
                return reading && GetTickCount() - reading >= 1000;
            },
            "a second into the first final read")
        .Look([&](HWND) {
            for (const std::string& t : pjs) sim.ReceivedFrames(t, true);
            keyed = GetTickCount();
        })
        .Click(W::kCmdStop)
        .WaitUntil(
            [&] {
                if (RunEnded() && !ended) ended = GetTickCount();
                return ended != 0;
            },
            "the end of the run")
        .Look([&](HWND w) {
            for (const std::string& t : pjs) late.push_back(sim.ReceivedFrames(t).size());
            for (int r = 1; r <= 3; ++r) rows.push_back(Row(r));
            EXPECT_EQ(testui::TextOf(w, W::kLblMsg), S(1268));
        })
        .Click(W::kCmdClose);
    EXPECT_EQ(Start(driver, 15, 0, 60000), 0) << "interrupted";
    ASSERT_NE(ended, 0u);
    EXPECT_LE(ended - keyed, 8000u) << "the run ended " << ended - keyed << " ms after Stop";
    EXPECT_EQ(late, (std::vector<size_t>{0, 0, 0})) << "requests after Stop";
    EXPECT_EQ(rows, (std::vector<std::string>(3, S(1268))));
    for (const std::string& t : pjs) EXPECT_EQ(State(t, "picture_mute"), "1");
    for (const auto& m : boxes.Boxes()) ADD_FAILURE() << "message: " << m.text;
}

INSTANTIATE_TEST_SUITE_P(Focus, WaitWindowEsc,
                         testing::Values(Focus::AsShown, Focus::AfterAClick, Focus::OnStop,
                                         Focus::OnTheWindow),
                         [](const auto& info) { return std::string(Name(info.param)); });

}  // namespace
