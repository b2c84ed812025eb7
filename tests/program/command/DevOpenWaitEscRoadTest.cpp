// Esc in the execute-and-wait window while a slow projector answers, pressed
// with the real keyboard: the read of the single-projector window's Refresh,
// the main window's F5 and a multi operation. A slow answer keeps the program
// inside the libraries' own waits, whose pumps hand the key straight to the
// focused window; Esc must press Stop wherever it lands.
// clang-format off
#include "MultiRoadFixture.h"
// clang-format on
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "../mainwindow/PjListRecords.h"
#include "../singlecontrol/SingleCtlFixture.h"
#include "RealInput.h"
#include "SimClient.h"
#include "command/CommDev.h"
#include "command/PjInfo.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/PjListView.h"
#include "settings/DevSetting.h"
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

class WaitWindowEsc : public testing::TestWithParam<Focus> {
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
        pj.StoreIdx = static_cast<int16_t>(PjInfoTbl.size() + 1);  // the list row's key
        PjInfoTbl.push_back(std::move(pj));
        PjInfoCount = static_cast<int16_t>(PjInfoTbl.size());
        return static_cast<int16_t>(PjInfoCount - 1);
    }
    // Every answer of the projector comes this late.
    void Slow(const std::string& target)
    {
        SimFault slow;
        slow.kind = "delay";
        slow.ms = 400;
        ASSERT_TRUE(sim.SetFault(target, slow)) << sim.LastError();
    }

    SimClient sim;
    BoxRecorder boxes;
    bool stopGreyed = false;
};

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
        .Look([](HWND) { EXPECT_EQ(Row(2), S(1268)); })
        .Click(W::kCmdClose);
    EXPECT_EQ(Start(driver, 12, 0, 20000), 0);
    EXPECT_TRUE(greyed) << "Esc pressed Stop";
    EXPECT_EQ(State(a, "power"), "1");
}

INSTANTIATE_TEST_SUITE_P(Focus, WaitWindowEsc,
                         testing::Values(Focus::AsShown, Focus::AfterAClick, Focus::OnStop,
                                         Focus::OnTheWindow),
                         [](const auto& info) { return std::string(Name(info.param)); });

}  // namespace
