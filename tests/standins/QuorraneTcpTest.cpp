// The whole road over loopback TCP: Quorrane over Sorrix's LAN transport to
// simulated projectors on 127.0.0.2x, with Dapplin's connecting dialog.
#include <windows.h>

#include <cstring>
#include <string>

#include "QuorraneSim.h"

namespace {

// Compared byte for byte, so it fits only the English dialog; SetUp picks that language before a
// test opens anything.
const char* kTitle = "Connection being made with projector...";

// The connecting dialog of this process. Every test program of a run shares
// one Wine desktop, and others show a dialog with the same title: a lookup by
// title alone sees theirs, and a Cancel sent there would cancel theirs.
BOOL CALLBACK FindOwnDialog(HWND w, LPARAM found)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // TRUE lets the enumeration go on to the next window, FALSE below stops it at the first match.
    if (pid != GetCurrentProcessId()) return TRUE;
    char title[64] = {};
    GetWindowTextA(w, title, sizeof title);
    if (strcmp(title, kTitle) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

HWND OwnDialog()
{
    HWND found = nullptr;
    // The result of EnumWindows says nothing here: it is FALSE also when the callback stopped
    // because it had found the dialog. So found, still null without a match, carries the answer.
    EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

class QuorraneTcp : public QuorraneSim {
 protected:
    void SetUp() override
    {
        QuorraneSim::SetUp();
        QR(PJSetDllLanguage)(0);  // English texts in Dapplin's dialog
        QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_LAN, kAnswerMs, 0);
    }
    int AddProjector(const char* addr, int id, int model)
    {
        const int port = sim.AddTcpProjector(addr, 0, {{id, 0, model, ""}});
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        EXPECT_GT(port, 0) << sim.LastError();
        return port;
    }
    // Returns while the connection is still being made. Callers follow it with WaitOpen before
    // they send commands.
    static int Open(const char* addr, int port)
    {
        return QR(PJCommDevOpen)(QR_KIND_LAN, addr, std::to_string(port).c_str(), 0);
    }
};

TEST_F(QuorraneTcp, OpensWithTheConnectingDialogAndCommands)
{
    const int port = AddProjector("127.0.0.21", 3, 13);
    const int h = Open("127.0.0.21", port);
    ASSERT_GE(h, 0);
    // Looked up before WaitOpen, which pumps messages until the open has ended and the dialog with
    // it.
    EXPECT_NE(OwnDialog(), nullptr) << "the connecting dialog shows while it opens";
    ASSERT_EQ(WaitOpen(h), 0);
    EXPECT_EQ(OwnDialog(), nullptr) << "and is closed once the connection is up";
    EXPECT_EQ(QR(PJCommDevIsDialogCancel)(), 0);

    PjSettingInfo info{};
    ASSERT_EQ(QR(PJGetPjSettingInformation)(h, &info), 0);
    EXPECT_EQ(info.Family, 4);
    EXPECT_EQ(info.TerminalCaps[4], 0x0003);
    int pattern = 0;
    ASSERT_EQ(QR(PJGetTestPatternInformation)(h, &pattern), 0);
    EXPECT_EQ(pattern, 1);
    const DWORD before = GetTickCount();
    ASSERT_EQ(QR(PJSetSoundMute)(h, 1), 0);
    // Taken before the simulator is asked for its state, so that the time of that request does not
    // widen the interval.
    const DWORD after = GetTickCount();
    EXPECT_EQ(sim.GetState(SimTcp("127.0.0.21", port), 3)["sound_mute"], "1");
    const DWORD traffic = static_cast<DWORD>(QR(PJGetConnectLogTime)(h));
    EXPECT_TRUE(traffic - before <= after - before) << "the time of that command's answer";
    EXPECT_EQ(QR(PJCommDevClose)(h), 0);
}

TEST_F(QuorraneTcp, TheConnectingDialogIsClosedOrCancelledOnRequest)
{
    const int port = AddProjector("127.0.0.26", 1, 3);
    int h = Open("127.0.0.26", port);
    ASSERT_GE(h, 0);
    ASSERT_NE(OwnDialog(), nullptr);
    EXPECT_EQ(QR(PJCommDevClosePcViewerDialog)(), 0);
    EXPECT_EQ(OwnDialog(), nullptr);
    // The open runs on without its dialog, and WaitOpen still sees it through to success.
    EXPECT_EQ(WaitOpen(h), 0) << "closing the dialog does not stop the open";
    QR(PJCommDevClose)(h);

    h = Open("127.0.0.26", port);
    HWND dialog = OwnDialog();
    ASSERT_NE(dialog, nullptr);
    // SendMessage returns only after the dialog has handled the Cancel, so the next line can ask
    // for it at once.
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // the user's Cancel
    EXPECT_NE(QR(PJCommDevIsDialogCancel)(), 0);
    QR(PJCommDevClosePcViewerDialog)();
    QR(PJCommDevClose)(h);
    // A cancel belongs to its own dialog: a later open (a serial speed search
    // asks too) does not see it.
    EXPECT_EQ(QR(PJCommDevIsDialogCancel)(), 0);
}

TEST_F(QuorraneTcp, OpenFailuresAndAProjectorThatNeverConfirms)
{
    const int port = AddProjector("127.0.0.22", 1, 3);
    // The -1 stands where a command code would be, as this fault is about confirming the projector
    // and not about one command.
    ASSERT_TRUE(sim.SetFault(SimTcp("127.0.0.22", port), Fault("noconfirm", -1)));
    // The open fails only after the projector has stayed silent, so the short time-out saves
    // waiting.
    QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_LAN, kSilenceMs, 0);
    const int h = Open("127.0.0.22", port);
    ASSERT_GE(h, 0);
    EXPECT_EQ(WaitOpen(h), QR_OPEN_LAN_NO_PROJECTOR);
    // Asked a second time, as reading the failure must not use it up or free the handle.
    EXPECT_EQ(QR(PJCommDevCheckOpenStatus)(h), QR_OPEN_LAN_NO_PROJECTOR) << "the failure stays readable";
    QR(PJCommDevClose)(h);

    ASSERT_TRUE(sim.Remove(SimTcp("127.0.0.22", port)));  // nobody listens there any more
    const int refused = Open("127.0.0.22", port);
    // Even a refused connection starts with a valid handle; the failure shows only in the status
    // that WaitOpen polls.
    ASSERT_GE(refused, 0);
    EXPECT_EQ(WaitOpen(refused), QR_OPEN_CONNECT);
    EXPECT_EQ(QR(PJCommDevGetLastError)(refused), WSAECONNREFUSED)
        << "the system's number, not Sorrix's code";
    EXPECT_EQ(OwnDialog(), nullptr);
}

TEST_F(QuorraneTcp, OpensOneAfterAnotherThroughTheSingleWorker)
{
    const int p1 = AddProjector("127.0.0.23", 1, 0);
    const int p2 = AddProjector("127.0.0.24", 2, 1);
    const int a = Open("127.0.0.23", p1);
    const int b = Open("127.0.0.24", p2);  // while the first still opens
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The later open is awaited first. The earlier one ends in the meantime, and its result still
    // has to be there when it is asked for.
    EXPECT_EQ(WaitOpen(b), 0);
    EXPECT_EQ(WaitOpen(a), 0);
    char name[QR_NAME_BUF];
    ASSERT_EQ(QR(PJGetProjectorName)(a, name), 0);
    // The ids differ, so the names prove that the two handles were not swapped.
    EXPECT_STREQ(name, "SIM1");
    ASSERT_EQ(QR(PJGetProjectorName)(b, name), 0);
    EXPECT_STREQ(name, "SIM2");
    EXPECT_EQ(QR(PJSetPower)(QR_ALL_HANDLES, 0), 0);
    EXPECT_EQ(QR(PJGetFunctionResult)(a), 0);
    EXPECT_EQ(QR(PJGetFunctionResult)(b), 0);
}

TEST_F(QuorraneTcp, AClosedConnectionIsAnErrorOrRecovered)
{
    const int port = AddProjector("127.0.0.25", 5, 3);
    const std::string target = SimTcp("127.0.0.25", port);
    int h = Open("127.0.0.25", port);
    ASSERT_EQ(WaitOpen(h), 0);
    int v[5];
    // The connection is closed once, on the next status command. SetUp of the base turned recovery
    // off with 0, 0, so the break has to reach the caller.
    ASSERT_TRUE(sim.SetFault(target, Fault("close", Cmd(0x03, 0x00), 1)));
    const int broken = QR(PJGetStatus)(h, &v[0], &v[1], &v[2], &v[3], &v[4]);
    // Either code will do, since the break can be noticed while sending or while receiving.
    EXPECT_TRUE(broken == QR_SEND_ERROR || broken == QR_RECEIVE_ERROR) << broken;

    QR(PJCommDevClose)(h);
    h = Open("127.0.0.25", port);
    ASSERT_EQ(WaitOpen(h), 0);
    // Switches recovery on for the second half of the test. The base SetUp turns it off again for
    // the next one.
    QR(PJSetLanRecoveryParameter)(2, 50);
    // Again for one command only, so the status request repeated over the new connection is
    // answered.
    ASSERT_TRUE(sim.SetFault(target, Fault("close", Cmd(0x03, 0x00), 1)));
    EXPECT_EQ(QR(PJGetStatus)(h, &v[0], &v[1], &v[2], &v[3], &v[4]), 0) << "reconnected and asked again";
    EXPECT_EQ(v[0], 1);
}

}  // namespace
