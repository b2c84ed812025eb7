// Multi operations in demonstration mode, end to end: the projector table built
// from six LAN settings with DEMO's sample USB projector, each projector read
// as Connect reads it, then Picture Mute On, Power Off and Power On over every
// row of the main list, run in the execute-and-wait window as a user runs it.
// One row names no record any more: its connection fails and the user goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/BoxRecorder.h"
#include "MultiMainForm.h"
#include "UserDriver.h"
#include "command/MultiCtl.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "command/frmDevOpenWait.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "settings/DevSetting.h"

namespace {

using Form = frmDevOpenWaitForm;

constexpr int kLan = 5;  // LAN settings; DEMO adds its USB projector as the sixth record

class MultiDemo : public ::testing::Test {
 protected:
    void SetUp() override
    {
        core::SetQuorranePath("C:\\nowhere\\Quorrane.dll");  // offline never calls it
        GlobalInit();
        ResIdOffset = 4000;  // English texts, readable in any code page
        OffLine = DemoStart = kTrue;
        UsbPjCount = 0;
        UsbPjList.clear();
        PowerOffWaitTime = 0;
        MultiPowerOnDelay = 0;
        DevSettingClear();
        for (int16_t i = 0; i < kLan; ++i) {
            DevSettingRec r{};
            DevSettingDefaults(r);
            r.DeviceSel = kDeviceLan;
            r.CurrentPj = 1;
            SetRecText(r.IpAddress, "10.0.0." + std::to_string(i + 2));
            DevStoreSet(i, r);
            uint8_t name[257] = {};
            SetRecText(name, "lan" + std::to_string(i));
            DevStoreSetName(i, name);
        }
        PjInfoTblLoad();
        ASSERT_EQ(PjInfoCount, kLan + 1);
        ASSERT_EQ(PjInfoTbl[kLan].DevSet.DeviceSel, kDeviceUsb);
        // Projector 2 was switched off before the program was started.
        DemoPjInfoTbl.at(2).Power = kFalse;
        for (int16_t k = 0; k < PjInfoCount; ++k) {
            int32_t h = kCurHandle;
            ASSERT_EQ(PjInfoGetAll(k, true, h, -1, 0), 0);
        }
        ASSERT_TRUE(form().Open());
        form().list.Clear();
        for (int16_t k = 0; k < PjInfoCount; ++k) {
            if (k == 3) Row(kStaleTag, "gone");
            Row(k, PjInfoTbl[k].SetName);
        }
        for (int r = 0; r < form().list.Count(); ++r) form().list.SetSelected(r, true);
        MultiMainListLink().list = [] { return &form().list; };
        MultiMainListLink().itemUpdate = [](int16_t) {};
        BoxRecorder::DefaultAnswer() = IDOK;
    }
    void TearDown() override
    {
        if (frmDevOpenWait.IsLoaded()) frmDevOpenWait.FormUnload();
        form().Unload();
        MultiMainListLink() = MultiMainList{};
        DevSettingClear();
        PjInfoTblClear();
        OffLine = DemoStart = kFalse;
        core::SetQuorranePath("");
    }
    static MultiMainForm& form()
    {
        static MultiMainForm f;
        return f;
    }
    static void Row(int16_t tag, const std::string& name)
    {
        const int row = form().list.AddRow("Key" + std::to_string(form().list.Count()), name, tag);
        for (int c = 1; c < 5; ++c) form().list.SetText(row, c, name);
    }
    static std::string S(int32_t id) { return GetResString(id); }

    // Runs the multi command over every row, going on past the failed
    // connection; the window's row texts at the end, in main-list order.
    std::vector<std::string> RunAll(int32_t code)
    {
        std::vector<std::string> rows;
        testui::UserDriver driver{[] { return frmDevOpenWait.Hwnd(); }};
        driver.WaitUntil([] { return frmDevOpenWait.ExecState == -1; }, "the continue question")
            .Click(Form::kCmdExec)
            .WaitUntil([] { return frmDevOpenWait.ExecState == -999; }, "the end of the run")
            .Look([&](HWND w) {
                EXPECT_EQ(testui::TextOf(w, Form::kLblMsg), S(1272));
                for (int r = 0; r < frmDevOpenWait.lvwMultiList.Count(); ++r)
                    rows.push_back(frmDevOpenWait.lvwMultiList.Text(r, 0));
            })
            .Click(Form::kCmdClose);
        int16_t result = 0;
        for (const std::string& p : driver.Run([&] { result = MultiCtlStart(code, 0); }, 60000))
            ADD_FAILURE() << p;
        EXPECT_EQ(result, -1) << "the run went to its end";
        return rows;
    }
    // The expected texts: the projectors' own (records 0..5) with the failed row at its place.
    std::vector<std::string> Expect(std::vector<std::string> perRecord)
    {
        perRecord.insert(perRecord.begin() + 3, S(170));
        return perRecord;
    }

    static constexpr int16_t kStaleTag = kLan + 1;  // a row whose record is gone
    BoxRecorder boxes;
};

// Fault mended: every projector is checked and polled on its own simulated
// entry (before, the readiness checks and polls read the entry of whichever
// projector was called last, so the one in standby was commanded like the others).
TEST_F(MultiDemo, EveryProjectorAnswersForItself)
{
    std::string standby = S(1288);
    ReplaceParam(standby, "standby");
    const std::string ok = S(1270);
    EXPECT_EQ(RunAll(15), Expect({ok, ok, standby, ok, ok, ok}));
    for (int16_t k = 0; k < PjInfoCount; ++k) {
        EXPECT_EQ(PjInfoTbl[k].Sts.PictureMute, k == 2 ? 0 : 1) << k;
        EXPECT_EQ(DemoPjInfoTbl[k].Mute[0], k == 2 ? kFalse : kTrue) << k;
    }

    EXPECT_EQ(RunAll(13), Expect(std::vector<std::string>(6, ok)));
    for (int16_t k = 0; k < PjInfoCount; ++k) {
        EXPECT_EQ(PjInfoTbl[k].Sts.Power, 0) << k;
        EXPECT_EQ(DemoPjInfoTbl[k].Power, kFalse) << k;
    }

    EXPECT_EQ(RunAll(12), Expect(std::vector<std::string>(6, ok)));
    for (int16_t k = 0; k < PjInfoCount; ++k) {
        EXPECT_NE(PjInfoTbl[k].Sts.Power, 0) << k;
        EXPECT_EQ(DemoPjInfoTbl[k].Power, kTrue) << k;
    }
    EXPECT_EQ(PjInfoTbl[0].SetInfo.Family, 18) << "sample models of their own";
    EXPECT_EQ(PjInfoTbl[3].SetInfo.Family, 1);
}

// A run that a tick's unexpected failure ended was not interrupted by anyone:
// the message line keeps the text it had, not "Process interrupted".
TEST_F(MultiDemo, RunEndedByAFailureSaysNoInterruption)
{
    std::string line;
    std::vector<std::string> rows;
    testui::UserDriver driver{[] { return frmDevOpenWait.Hwnd(); }};
    driver.WaitUntil([] { return frmDevOpenWait.ExecState == -1; }, "the continue question")
        .Click(Form::kCmdExec)
        .WaitUntil([] { return frmDevOpenWait.lvwMultiList.Text(0, 0) == S(1269); },
                   "the first projector done")
        .Look([](HWND) { MultiPjList.at(0).PjIndex = 999; })  // its next turn breaks
        .WaitUntil([] { return frmDevOpenWait.ExecState == -999; }, "the end of the run")
        .Look([&](HWND w) {
            line = testui::TextOf(w, Form::kLblMsg);
            for (int r = 0; r < frmDevOpenWait.lvwMultiList.Count(); ++r)
                rows.push_back(frmDevOpenWait.lvwMultiList.Text(r, 0));
        })
        .Click(Form::kCmdClose);
    int16_t result = -1;
    for (const std::string& p : driver.Run([&] { result = MultiCtlStart(15, 0); }, 60000)) ADD_FAILURE() << p;
    EXPECT_EQ(result, 0) << "the run did not go to its end";
    EXPECT_EQ(line, S(1229)) << "the line the run began with";
    for (const std::string& r : rows) EXPECT_NE(r, S(1268));
}

// Esc as the user presses it, to the window in front.
void PressEsc(HWND w)
{
    SetForegroundWindow(w);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_ESCAPE;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// The window is a fixed dialog captioned with the program title; Esc while the
// continue question stands presses the hidden Stop only (before, it closed the
// window), and a second Esc, with Stop disabled, closes it.
TEST_F(MultiDemo, EscDuringTheContinueQuestionPressesTheHiddenStop)
{
    LONG style = 0;
    std::string caption;
    testui::UserDriver driver{[] { return frmDevOpenWait.Hwnd(); }};
    driver.WaitUntil([] { return frmDevOpenWait.ExecState == -1; }, "the continue question")
        .Look([&](HWND w) {
            style = GetWindowLongA(w, GWL_STYLE);
            char text[128] = {};
            GetWindowTextA(w, text, sizeof text);
            caption = text;
            PressEsc(w);
        })
        .WaitUntil([] { return ExecStopReq != kFalse; }, "Stop pressed")
        .Look([](HWND w) {
            EXPECT_TRUE(frmDevOpenWait.IsLoaded());
            EXPECT_FALSE(testui::IsEnabled(w, Form::kCmdStop));
            EXPECT_TRUE(testui::IsShown(w, Form::kCmdExec)) << "the question still stands";
            PressEsc(w);
        });
    for (const std::string& p : driver.Run([] { MultiCtlStart(16, 0); }, 20000)) ADD_FAILURE() << p;
    EXPECT_FALSE(frmDevOpenWait.IsLoaded());
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(caption, S(3));
}

}  // namespace
