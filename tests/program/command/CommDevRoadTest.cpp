// Opening and closing connections of each kind, the speed search, failures
// that never answer, and the idle accounting, over the whole road.
#include "CommRoadFixture.h"

#include <commctrl.h>

namespace {

int Cmd(int c1, int c2)
{
    return c1 << 8 | c2;
}

TEST_F(CommRoad, SerialOpensAtTheSpeedThatAnswersAndReopens)
{
    ASSERT_TRUE(sim.AddSerialLine(60, 9600, {{1, 0, 4, ""}})) << sim.LastError();
    const int16_t i = AddSerial(60, 2400);  // no such speed: the search starts at 38400
    InitCommonControls();
    HWND barWindow = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(barWindow, nullptr);
    ui::ProgressBar bar(barWindow);
    bar.SetRange(0, 30000);
    BarProgress progress(bar, nullptr);
    ASSERT_GE(CommDevOpen(i, 0, &progress, kFalse, kTrue), 0);
    EXPECT_GT(bar.Value(), 10000) << "an open fills the first third";
    EXPECT_LE(bar.Value(), 10100);
    DestroyWindow(barWindow);
    PjInfo& pj = PjInfoTbl[i];
    EXPECT_EQ(pj.OpenSts, kOpenOpen);
    EXPECT_GE(pj.CommHandle, 0);
    EXPECT_EQ(pj.CommHandle, CurCommHandle);
    EXPECT_EQ(pj.DevSet.HistSpeed, 9600) << "the working speed is learned";
    EXPECT_EQ(waits(), (std::vector<int16_t>{6, 6})) << "a pause after each silent speed (38400, 19200)";

    int32_t v[5] = {};
    EXPECT_EQ(DevGetStatus(CurCommHandle, v[0], v[1], v[2], v[3], v[4]), 0);
    EXPECT_EQ(v[0], 1);

    // Already open: made current again without a new open.
    const int32_t h = pj.CommHandle;
    CurCommHandle = -1;
    pj.IdleTime = 50;
    EXPECT_EQ(Open(i), 0);
    EXPECT_EQ(CurCommHandle, h);
    EXPECT_EQ(pj.IdleTime, 0);

    EXPECT_EQ(CommDevClose(kTrue, kCurHandle), 0);
    EXPECT_TRUE(Closed(pj));
    EXPECT_EQ(CurCommHandle, -1);
    EXPECT_TRUE(boxes.Boxes().empty());

    // The line now answers at another speed only: the search finds it.
    ASSERT_TRUE(sim.SetBaud(60, 19200));
    waits().clear();
    ASSERT_GE(Open(i), 0);
    EXPECT_EQ(pj.DevSet.HistSpeed, 19200);
    EXPECT_EQ(waits(), (std::vector<int16_t>{6, 6, 6})) << "from 9600: 9600, 4800, 38400 are silent";
    EXPECT_EQ(DevGetStatus(CurCommHandle, v[0], v[1], v[2], v[3], v[4]), 0);
}

// A port where nothing answers is told apart from a stop or an abort, so that
// a multi operation goes on with the next projector.
TEST_F(CommRoad, SerialSilenceHasItsOwnCode)
{
    ASSERT_TRUE(sim.AddSerialLine(61, 9600, {})) << sim.LastError();
    const int16_t silent = AddSerial(61, 38400);
    const int16_t missing = AddSerial(73, 38400);  // no line at all
    CurCommHandle = 77;
    EXPECT_EQ(Open(silent, kTrue), kOpenNoProjector);
    EXPECT_EQ(waits(), (std::vector<int16_t>{6, 6, 6, 6})) << "four speeds, one probe each";
    EXPECT_TRUE(Closed(PjInfoTbl[silent]));
    EXPECT_EQ(CurCommHandle, 77) << "a failed search touches no other connection";
    EXPECT_TRUE(boxes.Boxes().empty());

    waits().clear();
    const int32_t r = Open(missing);
    EXPECT_LT(r, 0);
    EXPECT_NE(r, kOpenInterrupted);
    EXPECT_NE(r, kOpenNoProjector) << "a port that never opened says so";
    EXPECT_TRUE(waits().empty());

    ExecStopReq = kTrue;
    EXPECT_EQ(Open(silent), kOpenInterrupted);
}

TEST_F(CommRoad, LanOpensAndAClosedConnectionResetsTheRecord)
{
    std::string target;
    const int16_t i = LanProjector("127.0.0.61", &target);
    EXPECT_EQ(Open(i), 0);
    PjInfo& pj = PjInfoTbl[i];
    ASSERT_EQ(pj.OpenSts, kOpenOpen);
    EXPECT_EQ(pj.CommHandle, CurCommHandle);
    int32_t v[5] = {};
    EXPECT_EQ(DevGetStatus(CurCommHandle, v[0], v[1], v[2], v[3], v[4]), 0);

    pj.CoolWaitTime = 5;
    ASSERT_TRUE(sim.SetFault(target, Fault("close", Cmd(0x03, 0x00), 1)));
    const int32_t r = DevGetStatus(CurCommHandle, v[0], v[1], v[2], v[3], v[4]);
    EXPECT_TRUE(r == kRcSendError || r == kRcReceiveError) << r;
    EXPECT_TRUE(Closed(pj));
    EXPECT_EQ(pj.CoolWaitTime, 60);
    EXPECT_EQ(CurCommHandle, -1);

    EXPECT_EQ(Open(i), 0) << "the next operation opens it again";
    EXPECT_EQ(DevGetStatus(CurCommHandle, v[0], v[1], v[2], v[3], v[4]), 0);
}

// Failed LAN attempts pause three seconds of elapsed time each, across the
// wrap of the tick count, and the attempt's handle goes before the next one.
TEST_F(CommRoad, LanThatNeverConnectsGivesUpAfterTheLimit)
{
    std::string target;
    const int16_t i = LanProjector("127.0.0.62", &target);
    ASSERT_TRUE(sim.SetFault(target, Fault("refuse", -1)));
    LanAckTimeout = 1000;  // limit: 21 s
    const uint32_t start = 0xFFFFFFFFu - 1500;
    FakeClock::Install(start);
    EXPECT_EQ(Open(i, kTrue), -8);
    const uint32_t elapsed = FakeClock::Tick() - start;
    EXPECT_GE(elapsed, 21000u);
    EXPECT_LT(elapsed, 26000u);
    EXPECT_GE(DevOpenWaitSec, 21);
    EXPECT_TRUE(Closed(PjInfoTbl[i]));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("(127.0.0.62)"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(waits(), (std::vector<int16_t>{10}));
    for (int h = 0; h <= 2000; ++h)
        ASSERT_NE(quorrane::PJCommDevClose(h), 0) << "handle " << h << " left open";
}

// Stop during a LAN wait asks first; Cancel goes on waiting, OK ends the open.
TEST_F(CommRoad, StopDuringALanWaitAsks)
{
    std::string target;
    const int16_t i = LanProjector("127.0.0.69", &target);
    ASSERT_TRUE(sim.SetFault(target, Fault("refuse", -1)));
    FakeClock::Install(0);
    ExecStopReq = kTrue;
    boxes.Answers() = {IDCANCEL, IDOK};
    EXPECT_EQ(CommDevOpen(i, 0, nullptr, kTrue, kTrue), kOpenInterrupted);
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1400));
    EXPECT_EQ(boxes.Boxes()[0].style & (MB_OKCANCEL | MB_DEFBUTTON2), UINT(MB_OKCANCEL | MB_DEFBUTTON2));
    EXPECT_EQ(boxes.Boxes()[1].text, GetResString(1400));
    EXPECT_EQ(boxes.Boxes()[2].text, GetResString(1443));
    EXPECT_TRUE(Closed(PjInfoTbl[i]));
    for (int h = 0; h <= 2000; ++h)
        ASSERT_NE(quorrane::PJCommDevClose(h), 0) << "handle " << h << " left open";

    // Without the question a stop ends it at once, quietly.
    boxes.Boxes().clear();
    EXPECT_EQ(CommDevOpen(i, 0, nullptr, kFalse, kTrue), kOpenInterrupted);
    EXPECT_TRUE(boxes.Boxes().empty());
    ExecStopReq = kFalse;
    AbortRequest = kTrue;
    EXPECT_EQ(CommDevOpen(i, 0, nullptr, kFalse, kTrue), kOpenInterrupted);
}

// The connecting dialog Quorrane shows during a LAN open: a visible window of
// this thread holding the host label.
BOOL CALLBACK FindConnecting(HWND w, LPARAM out)
{
    if (IsWindowVisible(w) && GetDlgItem(w, 1012)) {
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
    }
    return TRUE;
}

HWND ConnectingDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindConnecting, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool g_cancelClicked = false;

// Cancel in the connecting dialog ends the open at once, reported as
// interrupted, and the attempt's connection is closed.
TEST_F(CommRoad, CancelInTheConnectingDialogEndsALanOpen)
{
    std::string target;
    const int16_t i = LanProjector("127.0.0.70", &target);
    ASSERT_TRUE(sim.SetFault(target, Fault("noconfirm", -1)));
    quorrane::PJCommDevSetAckTimeoutAndReSendCount(1, 8000, 0);
    g_cancelClicked = false;
    core::Clock().idle = [](uint32_t ms) {
        if (HWND dlg = g_cancelClicked ? nullptr : ConnectingDialog()) {
            g_cancelClicked = true;
            SendMessageA(GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
        }
        return ui::PumpWait(ms);
    };
    const DWORD start = GetTickCount();
    EXPECT_EQ(CommDevOpen(i, 0, nullptr, kTrue, kTrue), kOpenInterrupted);
    EXPECT_TRUE(g_cancelClicked);
    EXPECT_LT(GetTickCount() - start, 7000u) << "not the whole acknowledge time";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1443));
    EXPECT_TRUE(Closed(PjInfoTbl[i]));
    EXPECT_EQ(CurCommHandle, -1);
    for (int h = 0; h <= 2000; ++h)
        ASSERT_NE(quorrane::PJCommDevClose(h), 0) << "handle " << h << " left open";
}

TEST_F(CommRoad, CloseAllAndCloseList)
{
    const int16_t a = LanProjector("127.0.0.63");
    const int16_t b = LanProjector("127.0.0.64");
    ASSERT_EQ(Open(a), 0);
    ASSERT_EQ(Open(b), 0);
    const int32_t ha = PjInfoTbl[a].CommHandle;
    const int32_t hb = PjInfoTbl[b].CommHandle;
    CommDevCloseList(std::to_string(hb) + ",-1");
    EXPECT_TRUE(Closed(PjInfoTbl[a]));
    EXPECT_EQ(PjInfoTbl[b].CommHandle, hb);
    EXPECT_EQ(quorrane::PJCommDevClose(ha), kRcInvalidHandle);

    // A handle no record holds (a probe left behind) is closed too.
    char port[] = "\\\\.\\COM74", speed[] = "9600";
    ASSERT_TRUE(sim.AddSerialLine(74, 9600, {{1, 0, 4, ""}}));
    const int32_t stray = quorrane::PJCommDevOpen(0, port, speed, 1);
    ASSERT_GE(stray, 0);
    CommDevCloseAll();
    EXPECT_TRUE(Closed(PjInfoTbl[b]));
    EXPECT_EQ(quorrane::PJCommDevClose(stray), kRcInvalidHandle);
    EXPECT_EQ(quorrane::PJCommDevClose(hb), kRcInvalidHandle);
}

TEST_F(CommRoad, IdleAccounting)
{
    ASSERT_TRUE(sim.AddSerialLine(62, 9600, {{1, 0, 4, ""}}));
    const int16_t s = AddSerial(62, 9600);
    const int16_t lan = LanProjector("127.0.0.65");
    ASSERT_GE(Open(s), 0);
    ASSERT_EQ(Open(lan), 0);
    IdleTimeReset(kByHandle, PjInfoTbl[s].CommHandle);
    IdleTimeReset(lan, kCurHandle);
    EXPECT_EQ(PjInfoTbl[s].IdleTime, 180);
    EXPECT_EQ(PjInfoTbl[lan].IdleTime, 0);
    IdleTimeClear(s, kCurHandle);
    EXPECT_EQ(PjInfoTbl[s].IdleTime, 0);
    IdleTimeReset(kByHandle, -1);  // no record holds -1: nothing changes
    EXPECT_EQ(PjInfoTbl[s].IdleTime, 0);
    MultiPjListMake({1, 2});
    MultiPjList[0].CommHandle = PjInfoTbl[lan].CommHandle;
    MultiPjList[1].CommHandle = PjInfoTbl[s].CommHandle;
    PjInfoTbl[lan].IdleTime = 99;
    MultiIdleReset();
    EXPECT_EQ(PjInfoTbl[s].IdleTime, 180);
    EXPECT_EQ(PjInfoTbl[lan].IdleTime, 0);

    // Serial and USB close at the first tick after an operation; LAN after
    // RunningConnectTime seconds since its last traffic, by Quorrane's log.
    IdleTimeReset(s, kCurHandle);
    AutoTimeOut = 1;
    const auto last = static_cast<uint32_t>(
        core::QuorraneProc<int32_t(WINAPI*)(int32_t)>("PJGetConnectLogTime")(PjInfoTbl[lan].CommHandle));
    FakeClock::Install(last + 30000);
    EXPECT_TRUE(ConnectionIdleTick());
    EXPECT_TRUE(Closed(PjInfoTbl[s]));
    EXPECT_EQ(PjInfoTbl[lan].IdleTime, 30);
    FakeClock::Tick() = last + 181000;
    EXPECT_FALSE(ConnectionIdleTick()) << "nothing left open";
    EXPECT_TRUE(Closed(PjInfoTbl[lan]));

    OffLine = kTrue;
    EXPECT_FALSE(ConnectionIdleTick());
    OffLine = kFalse;
}

TEST_F(CommRoad, SettingChecksBeforeACommand)
{
    struct Case {
        const char* ip;
        int port;
        int32_t box;  // 0: usable
    } cases[] = {{"10.1.2.3", 7142, 0}, {"10.1.2.256", 7142, 1517}, {"10.1.2", 7142, 1517},
                 {"10.1.2.3", 0, 1516}, {"10.1.2.3", 65536, 1518},  {"a.b.c.d", 7142, 1517}};
    for (const Case& c : cases) {
        PjInfoTbl.clear();
        const int16_t i = AddLan(c.ip, c.port);
        boxes.Boxes().clear();
        EXPECT_EQ(CommDevParamSet(i, kTrue) != 0, c.box == 0) << c.ip << " " << c.port;
        EXPECT_EQ(boxes.Boxes().size(), c.box ? 1u : 0u) << c.ip;
    }
    PjInfo usb;
    usb.DevSet.DeviceSel = kDeviceUsb;
    usb.DevSet.PortNo = 3;
    UsbPjCount = 2;
    const int16_t u = Add(usb);
    boxes.Boxes().clear();
    EXPECT_FALSE(CommDevParamSet(u, kTrue));
    EXPECT_TRUE(boxes.Boxes().empty()) << "no message for a USB number beyond the connected ones";
    EXPECT_FALSE(CommDevParamSet(-1, kTrue));
}

}  // namespace
