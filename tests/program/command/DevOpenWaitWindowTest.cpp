// The execute-and-wait window under Xvfb, offline: a request runs through the
// window's own timer and the window closes on every path.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "OfflineTable.h"
#include "../core/BoxRecorder.h"
#include "UserDriver.h"
#include "command/Offline.h"
#include "command/PjCtl.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "command/frmDevOpenWait.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "ui/Pump.h"

namespace {

using Form = frmDevOpenWaitForm;

// Filled by the hooks the fixture installs, which write it while a request runs; the test reads it
// after. stopEnabled is sampled only by the Esc test, and SetUp resets the whole record so that
// calls counts one test alone.
struct Seen {
    bool stopEnabled = true;
    int calls = 0;
    std::string errors;
};
Seen g_seen;

// Offline, DemoPjInfoTbl plays the projector: commands change it, and the read after a command
// fills PjInfoTbl from it. The tests therefore prepare and check the demo record for what was
// sent, and PjInfoTbl for what was read back.
class DevOpenWait : public ::testing::Test {
 protected:
    void SetUp() override
    {
        OfflineTableSet(3);
        // The waits return at once, so no test spends real time in them; core::ResetClock in
        // TearDown puts the clock back.
        core::Clock().waitSec = [](int16_t) {};
        g_seen = {};
        ui::SetHandlerErrorSink([](const char* what) { g_seen.errors += what; });
        frmDevOpenWait.single = {};
        // Stands in for the status check after a command. With 10 the request goes on to its end
        // and gives 0; EscActsAsStop answers 12 after a stop, and the request gives -1.
        frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t {
            ++g_seen.calls;
            return 10;
        };
        // Set as if a command were under way, so the check in Run proves that the request itself
        // clears the flag. Tests of a refresh or of the command entry set it to kFalse first.
        CmdExecBusy = kTrue;
    }
    // Everything put back here is global and would otherwise carry over into the next test.
    void TearDown() override
    {
        ui::SetHandlerErrorSink(nullptr);
        frmDevOpenWait.single = {};
        OffLine = kFalse;
        core::SetQuorranePath("");
        core::ResetClock();
        PjInfoTblClear();
    }
    // Makes the request while the driver works the window, then checks what must hold however the
    // request ended: window gone, busy and stop flags clear, wait count back at 0. A failed or
    // stopped request has to pass the same checks.
    int16_t Run(testui::UserDriver& driver, int16_t pjNo, int32_t mode, int16_t data1)
    {
        int16_t r = 0;
        const auto problems =
            driver.Run([&] { r = frmDevOpenWait.DevOpenAndExec(pjNo, mode, 1, data1, ""); });
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
        EXPECT_FALSE(frmDevOpenWait.IsLoaded());
        EXPECT_FALSE(ExecBusy);
        EXPECT_FALSE(CmdExecBusy);
        EXPECT_FALSE(ExecStopReq);
        EXPECT_FALSE(AbortRequest);
        EXPECT_EQ(frmDevOpenWait.GetExecWaitCount(), 0);
        return r;
    }
    testui::UserDriver driver{[] { return frmDevOpenWait.Hwnd(); }};
    BoxRecorder boxes;
};

TEST_F(DevOpenWait, PowerOnRunsAndTheWindowCloses)
{
    std::string caption, msg, stop;
    // The texts are copied out while the window is up, because it is already gone when Run
    // returns.
    driver.Look([&](HWND w) {
        char buf[256];
        GetWindowTextA(w, buf, sizeof buf);
        caption = buf;
        msg = testui::TextOf(w, Form::kLblMsg);
        stop = testui::TextOf(w, Form::kCmdStop);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, Form::kCmdClose)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, Form::kCmdExec)));
    });
    EXPECT_EQ(Run(driver, 1, 3, 1), 0);
    EXPECT_EQ(caption, GetResString(3));
    EXPECT_EQ(msg, GetResString(1238));
    EXPECT_EQ(stop, GetResString(1239));
    EXPECT_NE(DemoPjInfoTbl[1].Power, 0);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(PjInfoTbl[1].AcqFlg.AcqOk) << "re-read after the command";
}

TEST_F(DevOpenWait, JapaneseTexts)
{
    const int32_t saved = ResIdOffset;
    // Offset 4000 selects the English strings and 0 the Japanese ones. The offset must stay 0
    // until the last GetResString below, so the saved value goes back only at the end.
    ResIdOffset = 4000;
    const std::string english = GetResString(1238);
    ResIdOffset = 0;
    const std::string japanese = GetResString(1238);
    std::string msg, stop;
    driver.Look([&](HWND w) {
        msg = testui::TextOf(w, Form::kLblMsg);
        stop = testui::TextOf(w, Form::kCmdStop);
    });
    CmdExecBusy = kFalse;
    EXPECT_EQ(Run(driver, 1, 2, 0), 0);
    EXPECT_EQ(msg, japanese);
    EXPECT_NE(msg, english);
    EXPECT_EQ(stop, GetResString(1239));
    ResIdOffset = saved;
}

TEST_F(DevOpenWait, OperationsNotRunHereAreRefusedWithoutAWindow)
{
    EXPECT_EQ(frmDevOpenWait.DevOpenAndExec(-1, 1, 1, 0, ""), -1) << "refresh of a tree node";
    for (int32_t mode : {0, 10}) {
        EXPECT_EQ(frmDevOpenWait.DevOpenAndExec(1, mode, 1, 0, ""), -1) << mode;
        EXPECT_FALSE(frmDevOpenWait.IsLoaded());
        EXPECT_FALSE(ExecBusy);
        EXPECT_EQ(frmDevOpenWait.GetExecWaitCount(), 0);
    }
    // A multi operation needs the multi list: any other connection mode fails at the first tick.
    for (int32_t mode : {7, 8, 9}) {
        // Tried with both values of devOpen, since the refusal must not depend on it.
        for (int16_t devOpen : {0, 1}) {
            EXPECT_EQ(frmDevOpenWait.DevOpenAndExec(-1, mode, devOpen, 0, ""), -1) << mode;
            EXPECT_FALSE(frmDevOpenWait.IsLoaded());
            EXPECT_FALSE(ExecBusy);
        }
    }
    EXPECT_EQ(frmDevOpenWait.DevOpenAndExec(1, 2, 1, 7, "x"), 0) << "operation 2 does nothing";
}

// A second request while the window is on screen gets 400 and the running
// request keeps its own parameters.
TEST_F(DevOpenWait, AlreadyOnScreenLeavesTheRunningRequest)
{
    int16_t second = 0;
    driver.Look([&](HWND) {
        // Cleared for the inner call only, so that its 400 comes from the window being on screen
        // and not from the busy flag; the running request needs it set again afterwards.
        ExecBusy = kFalse;
        // Differs from the running request in record and data. Had these values replaced the first
        // ones, record 1 would not be powered on at the end.
        second = frmDevOpenWait.DevOpenAndExec(2, 3, 1, 0, "");
        ExecBusy = kTrue;
    });
    EXPECT_EQ(Run(driver, 1, 3, 1), 0);
    EXPECT_EQ(second, 400);
    EXPECT_NE(DemoPjInfoTbl[1].Power, 0) << "power on of record 1, as first asked";
    EXPECT_EQ(DemoPjInfoTbl[2].Power, 0);
}

TEST_F(DevOpenWait, ExceptionInTheStepClosesTheWindowWithAFailure)
{
    // The exception leaves the hook in the middle of the request. Its text must reach the error
    // sink, and the caller must get -1 with the flags cleared as after any other run.
    frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t {
        throw std::runtime_error("poll broke");
    };
    EXPECT_EQ(Run(driver, 1, 3, 1), -1);
    EXPECT_NE(g_seen.errors.find("poll broke"), std::string::npos);
}

TEST_F(DevOpenWait, EscActsAsStop)
{
    frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t {
        // Counted before the pump starts, because the driver waits for this count before it posts
        // Esc; counted afterwards, the pump would run its full 5 s with no key to end it.
        ++g_seen.calls;
        ui::PumpUntil([] { return ExecStopReq != 0; }, 5000);
        // Sampled here, while the window still exists, to show that Stop is greyed once pressed.
        g_seen.stopEnabled = IsWindowEnabled(frmDevOpenWait.Item(Form::kCmdStop));
        return ExecStopReq ? 12 : 10;
    };
    DemoPjInfoTbl[1].Power = kTrue;
    driver.WaitUntil([] { return g_seen.calls == 1; }, "the poll").Look([](HWND w) {
        // Posted to the Stop button itself, as a key goes to the control with the focus, and taken
        // up by the pump inside the hook.
        PostMessageA(GetDlgItem(w, Form::kCmdStop), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    // A stop during the check gives -1 although the mute had already gone out, so a failure here
    // does not mean that nothing was sent.
    EXPECT_EQ(Run(driver, 1, 5, 3), -1);
    EXPECT_FALSE(g_seen.stopEnabled);
    EXPECT_NE(DemoPjInfoTbl[1].Mute[0], 0) << "the command itself was sent";
}

TEST_F(DevOpenWait, RefreshOfOneProjector)
{
    static int16_t updated = -1;
    frmDevOpenWait.single.SingleCtlDispUpdate = [](int16_t i) { updated = i; };
    // The read translates the input code: 11 in the demo record comes back as InputKind 3.
    DemoPjInfoTbl[2].Input = 11;
    CmdExecBusy = kFalse;
    EXPECT_EQ(Run(driver, 2, 1, 1), 0);
    EXPECT_EQ(updated, 2);
    EXPECT_TRUE(PjInfoTbl[2].AcqFlg.AcqOk);
    EXPECT_EQ(PjInfoTbl[2].Sts.InputKind, 3);
    EXPECT_FALSE(MultiSignalTbl.empty());
    EXPECT_EQ(MultiSignalTbl, MultiSignalCodes());
    updated = -1;
    testui::UserDriver again([] { return frmDevOpenWait.Hwnd(); });
    // The last argument asks for the redraw: with 1 above the hook got record 2, with 0 it must
    // not be called, so updated stays -1.
    EXPECT_EQ(Run(again, 2, 1, 0), 0);
    EXPECT_EQ(updated, -1) << "not asked to redraw";
}

// The entry: a command whose result the record does not show is a failure.
TEST_F(DevOpenWait, CommandEntryChecksTheRecordAfterwards)
{
    CmdExecBusy = kTrue;
    // A refusal also returns 0 and shows no message; only the unchanged power state tells it from
    // a command that ran.
    EXPECT_EQ(PjCtlExec(0, 1, 0, ""), 0);
    EXPECT_EQ(DemoPjInfoTbl[1].Power, 0) << "refused while another command runs";
    CmdExecBusy = kFalse;

    const auto ran = driver.Run([] { EXPECT_EQ(PjCtlExec(0, 1, 0, ""), 0); });
    EXPECT_TRUE(ran.empty());
    EXPECT_NE(DemoPjInfoTbl[1].Power, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(CmdExecBusy);

    // Power off accepted, but the projector is on again when it is read back.
    frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t {
        // Turns the projector on again between the power off and the read after it, so the record
        // contradicts the command: the entry gives -1 and shows one message.
        DemoPjInfoTbl[1].Power = kTrue;
        return 10;
    };
    DemoPjInfoTbl[1].Power = kTrue;
    testui::UserDriver second([] { return frmDevOpenWait.Hwnd(); });
    const auto ran2 = second.Run([] { EXPECT_EQ(PjCtlExec(1, 1, 0, ""), -1); });
    EXPECT_TRUE(ran2.empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1275));
    EXPECT_FALSE(CmdExecBusy);
}

TEST_F(DevOpenWait, MuteEntryAsksTheButtonFace)
{
    CmdExecBusy = kFalse;
    DemoPjInfoTbl[1].Power = kTrue;
    static int face = 0;
    // Only button 2 has a face here; -1 stands for a button that does not exist.
    frmDevOpenWait.single.MuteFaceCurrent = [](int16_t i) { return i == 2 ? face : -1; };
    face = 0;
    // The mute is sent, but the face still reads 0 afterwards, so the entry reports a failure with
    // one message. With face 1 the same command gives 0.
    EXPECT_EQ(PjCtlExec(5, 1, 0, ""), -1);
    EXPECT_NE(DemoPjInfoTbl[1].Mute[1], 0) << "sound mute sent";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    face = 1;
    EXPECT_EQ(PjCtlExec(5, 1, 0, ""), 0);
    EXPECT_EQ(PjCtlExec(3, 1, 0, ""), 0) << "no such button: no check";
    // Still the one message from the first call: neither the matching face nor the missing button
    // added another.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(PjCmdExec(1, 10, 0), 0);
    frmDevOpenWait.single.MuteFaceCurrent = nullptr;
}

}  // namespace
