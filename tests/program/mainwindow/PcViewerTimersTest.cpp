// The main window's background timers driven by posted ticks over a clock the
// test sets: idle connections of simulated projectors (a serial line on a
// pseudo-terminal, TCP on loopback) closed by tmrConnection, the LAN open wait
// counted by tmrDevOpnChk, and the start-up and offline ends of the timers.
#include "../command/CommRoadFixture.h"
#include "TestPaths.h"
#include "core/Main.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/UserList.h"

namespace {

constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";

int& ToolbarSets()
{
    static int n = 0;
    return n;
}

void Tick(const ui::FormTimer& t)
{
    SendMessageA(frmPcViewer.Hwnd(), WM_TIMER, t.Id(), 0);
}

uint32_t LastTraffic(int32_t handle)
{
    return static_cast<uint32_t>(
        core::QuorraneProc<int32_t(WINAPI*)(int32_t)>("PJGetConnectLogTime")(handle));
}

class PcViewerTimers : public CommRoad {
 protected:
    void SetUp() override
    {
        CommRoad::SetUp();
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
        core::ProgramEndHook() = [](unsigned) {};
        mainwindow::Links() = {};
        mainwindow::Links().toolbarStateSet = [] { ++ToolbarSets(); };
        ToolbarSets() = 0;
        ResIdOffset = 4000;
        core::SetQuorranePath(BinFile("Quorrane.dll"));
        frmPcViewer.Create();
        ASSERT_TRUE(frmPcViewer.IsLoaded());
        ui::PumpPending();
        PjInfoTblClear();
        PjInfoTbl.clear();
    }
    void TearDown() override
    {
        CommRoad::TearDown();
        if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
        mainwindow::Links() = {};
        OffLine = kFalse;
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
    }
};

TEST(IdleSeconds, ElapsedTicksAcrossTheWrapAndTrafficAfterTheReading)
{
    struct Case {
        uint32_t now, last;
        int32_t seconds;
    } cases[] = {
        {181000, 0, 181},
        {180999, 0, 180},
        {0x00000BB8u, 0xFFFFF830u, 5},  // 2 s before the wrap, 3 s after it
        {0x80000BB8u, 0x7FFFF830u, 5},  // across 2^31
        {1000, 5000, 0},                // traffic logged after the clock was read
        {0xFFFFF830u, 0x00000BB8u, 0},  // the same across the wrap
    };
    for (const Case& c : cases) EXPECT_EQ(IdleSeconds(c.now, c.last), c.seconds) << c.now << " " << c.last;
}

// A serial connection goes at the first tick after its operation; a LAN one
// when its last traffic lies more than RunningConnectTime back, and only with
// AutoTimeOut; the timer stops at the tick that leaves nothing open.
TEST_F(PcViewerTimers, IdleConnectionsCloseAndTheTimerStops)
{
    ASSERT_TRUE(sim.AddSerialLine(190, 9600, {{1, 0, 4, ""}})) << sim.LastError();
    const int16_t s = AddSerial(190, 9600);
    const int16_t lan = LanProjector("127.0.0.190");
    EXPECT_FALSE(frmPcViewer.tmrConnection.Enabled());
    ASSERT_GE(Open(s), 0);
    EXPECT_TRUE(frmPcViewer.tmrConnection.Enabled()) << "an open switches the timer on";
    ASSERT_EQ(Open(lan), 0);
    IdleTimeReset(s, kCurHandle);  // both operations ended
    IdleTimeReset(lan, kCurHandle);

    Tick(frmPcViewer.tmrConnection);
    EXPECT_TRUE(Closed(PjInfoTbl[s]));
    EXPECT_EQ(PjInfoTbl[lan].OpenSts, kOpenOpen) << "no idle close of LAN without AutoTimeOut";
    EXPECT_EQ(PjInfoTbl[lan].IdleTime, 0);
    EXPECT_TRUE(frmPcViewer.tmrConnection.Enabled());
    EXPECT_EQ(ToolbarSets(), 1);

    AutoTimeOut = 1;
    const uint32_t last = LastTraffic(PjInfoTbl[lan].CommHandle);
    FakeClock::Install(last + 180000);
    Tick(frmPcViewer.tmrConnection);
    EXPECT_EQ(PjInfoTbl[lan].OpenSts, kOpenOpen) << "180 s is not past the limit";
    EXPECT_EQ(PjInfoTbl[lan].IdleTime, 180);
    const int32_t h = PjInfoTbl[lan].CommHandle;
    FakeClock::Tick() = last + 181000;
    Tick(frmPcViewer.tmrConnection);
    EXPECT_TRUE(Closed(PjInfoTbl[lan]));
    EXPECT_EQ(PjInfoTbl[lan].CoolWaitTime, 60);
    EXPECT_NE(quorrane::PJCommDevClose(h), 0) << "the connection itself is closed";
    EXPECT_FALSE(frmPcViewer.tmrConnection.Enabled()) << "nothing open: the timer stops";
    EXPECT_EQ(ToolbarSets(), 3) << "the menus follow at every tick";
}

// Quorrane logs the traffic of a connection in use after the program read its
// clock: that reads as no idle time, never as 49 days of it.
TEST_F(PcViewerTimers, TrafficAfterTheClockReadingKeepsTheConnection)
{
    const int16_t lan = LanProjector("127.0.0.191");
    ASSERT_EQ(Open(lan), 0);
    AutoTimeOut = 1;
    FakeClock::Install(LastTraffic(PjInfoTbl[lan].CommHandle) - 2000);
    Tick(frmPcViewer.tmrConnection);
    EXPECT_EQ(PjInfoTbl[lan].OpenSts, kOpenOpen);
    EXPECT_EQ(PjInfoTbl[lan].IdleTime, 0);
    int32_t v[5] = {};
    EXPECT_EQ(DevGetStatus(PjInfoTbl[lan].CommHandle, v[0], v[1], v[2], v[3], v[4]), 0) << "still usable";
}

// A connection being opened is never closed here, whatever its count; the
// offline mode stops the timer after one more tick.
TEST_F(PcViewerTimers, OpeningIsSparedAndOfflineStopsTheTimer)
{
    ASSERT_TRUE(sim.AddSerialLine(191, 9600, {{1, 0, 4, ""}})) << sim.LastError();
    const int16_t s = AddSerial(191, 9600);
    ASSERT_GE(Open(s), 0);
    PjInfoTbl[s].OpenSts = kOpenOpening;  // as during an open that pumps
    PjInfoTbl[s].IdleTime = 500;
    Tick(frmPcViewer.tmrConnection);
    EXPECT_EQ(PjInfoTbl[s].OpenSts, kOpenOpening);
    EXPECT_GE(PjInfoTbl[s].CommHandle, 0);
    EXPECT_TRUE(frmPcViewer.tmrConnection.Enabled());
    PjInfoTbl[s].OpenSts = kOpenOpen;
    PjInfoTbl[s].IdleTime = 0;

    OffLine = kTrue;
    Tick(frmPcViewer.tmrConnection);
    EXPECT_FALSE(frmPcViewer.tmrConnection.Enabled());
    EXPECT_EQ(ToolbarSets(), 2);
    OffLine = kFalse;
}

// A running operation's connections are never idle: its current one and the
// connected rows of the multi list stay through any count; they go at the
// first tick after the operation has ended.
TEST_F(PcViewerTimers, ARunningOperationKeepsItsConnections)
{
    ASSERT_TRUE(sim.AddSerialLine(193, 9600, {{1, 0, 4, ""}})) << sim.LastError();
    ASSERT_TRUE(sim.AddSerialLine(194, 9600, {{1, 0, 4, ""}})) << sim.LastError();
    const int16_t current = AddSerial(193, 9600);
    const int16_t listed = AddSerial(194, 9600);
    const int16_t lan = LanProjector("127.0.0.193");
    ASSERT_GE(Open(current), 0);
    ASSERT_GE(Open(listed), 0);
    ASSERT_EQ(Open(lan), 0);
    AutoTimeOut = 1;
    FakeClock::Install(LastTraffic(PjInfoTbl[lan].CommHandle) + 600000);
    CurCommHandle = PjInfoTbl[current].CommHandle;
    MultiPjList.assign(2, MultiPjRec{});
    MultiPjList[0] = {kMultiConnected, "", PjInfoTbl[listed].CommHandle, 1, listed};
    MultiPjList[1] = {kMultiConnected, "", PjInfoTbl[lan].CommHandle, 2, lan};
    ExecBusy = kTrue;
    for (const int16_t i : {current, listed, lan}) PjInfoTbl[i].IdleTime = 500;
    Tick(frmPcViewer.tmrConnection);
    Tick(frmPcViewer.tmrConnection);
    for (const int16_t i : {current, listed, lan}) EXPECT_EQ(PjInfoTbl[i].OpenSts, kOpenOpen) << i;
    EXPECT_TRUE(frmPcViewer.tmrConnection.Enabled());

    ExecBusy = kFalse;
    Tick(frmPcViewer.tmrConnection);
    for (const int16_t i : {current, listed, lan}) EXPECT_TRUE(Closed(PjInfoTbl[i])) << i;
    EXPECT_FALSE(frmPcViewer.tmrConnection.Enabled());
    MultiPjList.clear();
}

// While a LAN open waits for its connection, tmrDevOpnChk runs and counts
// seconds; the wait's end switches it off.
TEST_F(PcViewerTimers, TheLanWaitRunsTheWaitTimer)
{
    std::string target;
    const int16_t i = LanProjector("127.0.0.192", &target);
    ASSERT_TRUE(sim.SetFault(target, Fault("refuse", -1)));
    LanAckTimeout = 1000;
    static bool runningDuringWait = false;
    runningDuringWait = false;
    FakeClock::Install(1000);
    core::Clock().idle = [](uint32_t ms) {
        runningDuringWait = runningDuringWait || frmPcViewer.tmrDevOpnChk.Enabled();
        FakeClock::Tick() += ms ? ms : 1;
        Sleep(ms ? 1 : 0);
        return ui::PumpPending();
    };
    EXPECT_EQ(Open(i), -8);
    EXPECT_TRUE(runningDuringWait);
    EXPECT_FALSE(frmPcViewer.tmrDevOpnChk.Enabled());
    const int32_t seconds = DevOpenWaitSec;
    frmPcViewer.tmrDevOpnChk.SetEnabled(true);
    Tick(frmPcViewer.tmrDevOpnChk);
    EXPECT_EQ(DevOpenWaitSec, seconds + 1);
}

}  // namespace
