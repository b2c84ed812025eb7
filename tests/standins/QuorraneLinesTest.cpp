// Opening, probing, closing and addressing connections, over serial lines to
// the simulator (COM40 to COM45 of the test prefix).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "QuorraneSim.h"

namespace {

// The timer callbacks get no argument of their own, so they share these two values with the tests.
// The handle is the connection that OpenWithSlowStatus opened. The result starts at 99 and changes
// only when a callback has run, so a timer that did not fire during the wait cannot pass for an
// answer of 0.
int g_nestedHandle = -1;
int g_nestedResult = 99;

class QuorraneLines : public QuorraneSim {
 protected:
    void SetUp() override
    {
        QuorraneSim::SetUp();
        // The setting goes by kind of line, not by handle, so it can be made before a port is
        // opened. Tests that shorten the time-out need not put it back, because the next SetUp
        // sets it again.
        QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_SERIAL, kAnswerMs, 0);
    }
    void OpenWithSlowStatus(TIMERPROC duringTheWait);
};

TEST_F(QuorraneLines, OpenFailuresHaveTheirCodes)
{
    // The empty list makes a port that opens but has nobody to answer, which has to give another
    // code than COM49, a port that was not added at all.
    ASSERT_TRUE(sim.AddSerialLine(41, 9600, {}));  // a port without a projector
    ASSERT_TRUE(sim.AddSerialLine(42, 9600, {{1, 0, 3, ""}}));
    struct Case {
        int kind;
        const char* port;
        const char* param;
        int option;
        int expected;
    } cases[] = {
        {QR_KIND_SERIAL, "\\\\.\\COM49", "9600", 0, QR_OPEN_NO_PORT},
        {QR_KIND_SERIAL, "COM41", "9600", 0, QR_OPEN_NO_PROJECTOR},
        {QR_KIND_SERIAL, "COM42", "38400", 0, QR_OPEN_NO_PROJECTOR},  // the projector is at 9600
        {QR_KIND_SERIAL, "", "9600", 0, QR_OPEN_NO_PORT},
        {7, "COM42", "9600", 0, QR_OPEN_BAD_KIND},
        {QR_KIND_USB, "USB1", "", 0, QR_OPEN_NO_PORT},  // no USB projector on this machine
    };
    // A failed search for a projector lasts until the time-out, so the short one with no resend
    // keeps these cases quick.
    QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_SERIAL, kSilenceMs, 0);
    for (const auto& c : cases)
        EXPECT_EQ(QR(PJCommDevOpen)(c.kind, c.port, c.param, c.option), c.expected)
            << c.port << " " << c.param;
    // The open near the end has to find a projector, and 300 ms could be too short for that on a
    // loaded machine.
    QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_SERIAL, kAnswerMs, 0);
    std::string longName(300, 'h');
    EXPECT_EQ(QR(PJCommDevOpen)(QR_KIND_LAN, longName.c_str(), "7142", 0), QR_OPEN_NAME_TOO_LONG);

    // Closing gives the port back. (Wine does not refuse a second open of a
    // pty, so "in use" cannot be shown here.)
    int h = QR(PJCommDevOpen)(QR_KIND_SERIAL, "COM42", "9600", 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(QR(PJCommDevClose)(h), 0);
    // This second handle is not closed here; TearDown closes every handle number from 0 to
    // QR_HANDLE_MAX.
    EXPECT_GE(QR(PJCommDevOpen)(QR_KIND_SERIAL, "COM42", "9600", 0), 0) << "free again after the close";
}

TEST_F(QuorraneLines, UsbListIsEmptyWithoutDevices)
{
    const int count = QR(USBStart)();
    EXPECT_EQ(count, 0);
    // Compared with the number USBStart gave, since both calls have to report the same list.
    EXPECT_EQ(QR(USBConnectPjGet)(), count);
    EXPECT_EQ(QR(USBConnectPjChangeCheck)(), 0);
    EXPECT_EQ(QR(USBConnectPjUpdate)(), 0);
}

TEST_F(QuorraneLines, AProbeOpensAPortWithoutProjector)
{
    ASSERT_TRUE(sim.AddSerialLine(41, 9600, {}));
    QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_SERIAL, kSilenceMs, 0);
    // With option 0 the same silent port gives QR_OPEN_NO_PROJECTOR. The probe option leaves the
    // question of a projector to the first command, so the open itself succeeds.
    const int h = QR(PJCommDevOpen)(QR_KIND_SERIAL, "COM41", "9600", QR_OPEN_PROBE_OPTION);
    ASSERT_GE(h, 0);
    int v[4];
    const DWORD start = GetTickCount();
    EXPECT_EQ(QR(PJGetRunningStatus)(h, &v[0], &v[1], &v[2], &v[3]), QR_NO_RESPONSE);
    // One wait of 300 ms without a resend is due. The limit of 2000 leaves room for a slow
    // machine, and the unsigned difference stays right when the tick count wraps to 0.
    EXPECT_LT(GetTickCount() - start, 2000u) << "waits no longer than the acknowledge time-out";
    EXPECT_EQ(QR(PJCommDevClose)(h), 0);
}

TEST_F(QuorraneLines, AProbeFindsTheProjectorAtItsRate)
{
    ASSERT_TRUE(sim.AddSerialLine(43, 19200, {{6, 0, 2, ""}}));
    // The program's own time-out for a probe at 38400.
    QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_SERIAL, 1000, -1);
    int found = 0;
    // Only the middle rate may answer. The loop does not stop at a hit, so a false answer at 9600
    // would overwrite found and fail the check after the loop.
    for (const char* rate : {"38400", "19200", "9600"}) {
        const int h = QR(PJCommDevOpen)(QR_KIND_SERIAL, "\\\\.\\COM43", rate, QR_OPEN_PROBE_OPTION);
        ASSERT_GE(h, 0) << rate;
        int v[4];
        // No EXPECT on this result, since silence is the right outcome at two of the three rates.
        if (QR(PJGetRunningStatus)(h, &v[0], &v[1], &v[2], &v[3]) == 0) {
            found = atoi(rate);
            char name[QR_NAME_BUF];
            EXPECT_EQ(QR(PJGetProjectorName)(h, name), 0);
            EXPECT_STREQ(name, "SIM6");
        }
        // Closed in every round, as the next rate opens the same port again.
        QR(PJCommDevClose)(h);
    }
    EXPECT_EQ(found, 19200);
}

TEST_F(QuorraneLines, UnknownHandlesAreRefusedAndClosingThemIsHarmless)
{
    ASSERT_TRUE(sim.AddSerialLine(44, 9600, {{2, 0, 5, ""}}));
    const int h = QR(PJCommDevOpen)(QR_KIND_SERIAL, "COM44", "9600", 0);
    ASSERT_GE(h, 0);
    const auto close = QR(PJCommDevClose);
    const DWORD start = GetTickCount();
    // Every number but the open one is tried, so a close that hit the wrong connection would show
    // in the PJGetStatus that follows.
    for (int other = 0; other <= QR_HANDLE_MAX; ++other)
        if (other != h) {
            EXPECT_EQ(close(other), QR_INVALID_HANDLE);
        }
    EXPECT_EQ(close(2001), QR_INVALID_HANDLE);
    EXPECT_EQ(close(-1), QR_INVALID_HANDLE);
    // A wait of even 10 ms per unknown handle would take 20 s.
    EXPECT_LT(GetTickCount() - start, 5000u);
    int v[5];
    const DWORD before = GetTickCount();
    ASSERT_EQ(QR(PJGetStatus)(h, &v[0], &v[1], &v[2], &v[3], &v[4]), 0) << "the open line kept working";
    const DWORD after = GetTickCount();
    const DWORD traffic = static_cast<DWORD>(QR(PJGetConnectLogTime)(h));
    // One unsigned comparison tests both ends of the interval, even across a wrap of the tick
    // count. With before 1000 and after 1040, a time of 1020 gives 20 <= 40. A stale time of 990
    // gives 4294967286 and fails.
    EXPECT_TRUE(traffic - before <= after - before) << "the time of that command's answer";
    EXPECT_EQ(QR(PJCommDevClose)(h), 0);
    // From here on h is a number that was valid once, and it has to be refused just like one that
    // was never given out.
    EXPECT_EQ(QR(PJGetStatus)(h, &v[0], &v[1], &v[2], &v[3], &v[4]), QR_INVALID_HANDLE);
    EXPECT_EQ(QR(PJCommDevClose)(h), QR_INVALID_HANDLE);
    EXPECT_EQ(QR(PJGetFunctionResult)(h), QR_INVALID_HANDLE);
    EXPECT_EQ(QR(PJCommDevCheckOpenStatus)(h), QR_INVALID_HANDLE);
    // -2 here would make the program reopen a connection to show an error number.
    for (int none : {h, -1, 2001})
        EXPECT_EQ(QR(PJCommDevGetLastError)(none), ERROR_INVALID_HANDLE) << "handle " << none;
}

TEST_F(QuorraneLines, AllConnectionsTakeASetCommandWithAResultEach)
{
    ASSERT_TRUE(sim.AddSerialLine(40, 9600, {{1, 0, 3, ""}}));
    ASSERT_TRUE(sim.AddSerialLine(45, 9600, {{2, 0, 3, ""}}));
    const int a = QR(PJCommDevOpen)(QR_KIND_SERIAL, "COM40", "9600", 0);
    const int b = QR(PJCommDevOpen)(QR_KIND_SERIAL, "COM45", "9600", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The refusal is a frame that starts with 0xA2 (0xA0 + 0x02), carries id 2 and has the error
    // number 24 as its data. Quorrane reports it as -124, that is -(100 + 24).
    SimFault refuse = Fault("reply", Cmd(0x02, 0x02), 0, 0, ErrorReplyHex(0x02, 0x02, 2, 24));
    ASSERT_TRUE(sim.SetFault(SimCom(45), refuse));
    // One refusal decides the common result although the other projector obeyed. The result kept
    // for each handle tells which one it was.
    EXPECT_EQ(QR(PJSetPictureMute)(QR_ALL_HANDLES, 1), -124);
    EXPECT_EQ(QR(PJGetFunctionResult)(a), 0);
    EXPECT_EQ(QR(PJGetFunctionResult)(b), -124);
    EXPECT_EQ(sim.GetState(SimCom(40), 1)["picture_mute"], "1");
    EXPECT_EQ(sim.GetState(SimCom(45), 2)["picture_mute"], "0");
    ASSERT_TRUE(sim.ClearFaults(SimCom(45)));
    EXPECT_EQ(QR(PJSetSoundMute)(QR_ALL_HANDLES, 1), 0);
    // The kept result belongs to the last command, so the success replaces the earlier -124.
    EXPECT_EQ(QR(PJGetFunctionResult)(b), 0);
    EXPECT_EQ(sim.GetState(SimCom(45), 2)["sound_mute"], "1");
}

// A call that arrives through the message pump while another waits on the
// same line must not put its frame between the other's frame and answer.
void CALLBACK NestedCall(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer set without a window repeats every 50 ms until it is killed by the id passed in
    // here. It goes first, so that no later message loop can run the callback a second time.
    KillTimer(nullptr, id);
    char name[QR_NAME_BUF];
    g_nestedResult = QR(PJGetProjectorName)(g_nestedHandle, name);
}

// COM40 with a projector whose next status answer comes 800 ms late, and a
// timer that fires during that wait.
void QuorraneLines::OpenWithSlowStatus(TIMERPROC duringTheWait)
{
    ASSERT_TRUE(sim.AddSerialLine(40, 9600, {{1, 0, 3, ""}}));
    g_nestedHandle = QR(PJCommDevOpen)(QR_KIND_SERIAL, "COM40", "9600", 0);
    ASSERT_GE(g_nestedHandle, 0);
    // Longer than the delay of 800 ms, so the late answer still counts as an answer and not as
    // silence.
    QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_SERIAL, 3000, 0);
    // Set after the open and for one answer only, so the delay falls on the test's own PJGetStatus
    // and not on traffic of the open.
    ASSERT_TRUE(sim.SetFault(SimCom(40), Fault("delay", Cmd(0x03, 0x00), 1, 800)));
    // Called for its effect on the simulator's record, so that a later count of frames leaves out
    // those of the open.
    sim.ReceivedFrames(SimCom(40), true);
    g_nestedResult = 99;
    // Without a window the callback runs only when this thread dispatches messages. Nothing here
    // does so before PJGetStatus waits, so the timer can fire only inside that wait. At 50 ms it
    // comes well before the answer at 800 ms.
    ASSERT_NE(SetTimer(nullptr, 0, 50, duringTheWait), 0u);
}

TEST_F(QuorraneLines, WaitsPumpMessagesWithoutInterleavingFrames)
{
    // An ASSERT inside the helper leaves only the helper. This wrapper ends the test too, before
    // it uses a handle that was not opened.
    ASSERT_NO_FATAL_FAILURE(OpenWithSlowStatus(NestedCall));
    int v[5] = {};
    EXPECT_EQ(QR(PJGetStatus)(g_nestedHandle, &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(g_nestedResult, QR_NO_RESPONSE) << "the timer ran during the wait and was turned away";
    auto heard = sim.ReceivedFrames(SimCom(40));
    ASSERT_EQ(heard.size(), 1u) << "only the waiting command's frame went out";
    // The second command byte tells the two calls apart: status is 03 00, the name request of the
    // callback would be 03 0B.
    EXPECT_EQ(heard[0].bytes[1], 0x00);
}

int g_usbResults[4];
void CALLBACK NestedUsbCalls(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_usbResults[0] = QR(USBStart)();
    g_usbResults[1] = QR(USBConnectPjGet)();
    g_usbResults[2] = QR(USBConnectPjChangeCheck)();
    g_usbResults[3] = QR(USBConnectPjUpdate)();
}

// A plug change handled during a command's wait must not reach Sorrix, whose
// update would close USB devices under the pending receive.
TEST_F(QuorraneLines, UsbCallsDuringAnotherCallsWaitAreRefused)
{
    // Taken while no other call waits, as the value the refused calls are measured against.
    const int countBefore = QR(USBConnectPjGet)();
    ASSERT_NO_FATAL_FAILURE(OpenWithSlowStatus(NestedUsbCalls));
    // The timer is already set, but no message has been dispatched yet, so this cannot wipe out
    // results. A 99 left over means that a call was not made.
    std::fill(std::begin(g_usbResults), std::end(g_usbResults), 99);
    int v[5] = {};
    EXPECT_EQ(QR(PJGetStatus)(g_nestedHandle, &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
    EXPECT_EQ(g_usbResults[0], QR_NO_RESPONSE) << "USBStart";
    EXPECT_EQ(g_usbResults[1], countBefore) << "USBConnectPjGet answers the count last seen";
    EXPECT_EQ(g_usbResults[2], 0) << "USBConnectPjChangeCheck sees no change now and is asked again later";
    EXPECT_EQ(g_usbResults[3], QR_NO_RESPONSE) << "USBConnectPjUpdate";
    EXPECT_EQ(QR(USBConnectPjGet)(), countBefore) << "Sorrix's USB state was not touched";
}

void CALLBACK NestedClose(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    // The close comes from inside PJGetStatus on the same handle. It reports success at once,
    // while the waiting command keeps the connection until its answer is in.
    g_nestedResult = QR(PJCommDevClose)(g_nestedHandle);
}

TEST_F(QuorraneLines, AConnectionClosedDuringAWaitClosesWhenTheWaitEnds)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithSlowStatus(NestedClose));
    int v[5] = {};
    EXPECT_EQ(QR(PJGetStatus)(g_nestedHandle, &v[0], &v[1], &v[2], &v[3], &v[4]), 0)
        << "the waiting command still gets its answer";
    EXPECT_EQ(g_nestedResult, 0);
    // Shows that the close was only put off: the first call after the wait already finds the
    // handle gone.
    EXPECT_EQ(QR(PJGetStatus)(g_nestedHandle, &v[0], &v[1], &v[2], &v[3], &v[4]), QR_INVALID_HANDLE);
    // The port is free again.
    const int again = QR(PJCommDevOpen)(QR_KIND_SERIAL, "COM40", "9600", 0);
    EXPECT_GE(again, 0);
}

}  // namespace
