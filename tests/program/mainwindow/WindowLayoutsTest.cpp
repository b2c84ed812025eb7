// The layouts of the one-setting dialog and the execute-and-wait window, laid
// on the real windows while they are shown.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cmath>

#include "../core/BoxRecorder.h"
#include "UserDriver.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/frmDevOpenWait.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/Wait.h"
#include "mainwindow/WindowLayouts.h"
#include "settings/DevSetting.h"
#include "settings/frmSetting.h"

namespace {

using S = frmSettingForm;
using W = frmDevOpenWaitForm;

RECT At(HWND form, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(form, id), &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WindowLayouts, PortColumnsAreHalfTheRoundedWidthLess200)
{
    struct Case {
        double width;
        int32_t column;
    } cases[] = {{4000, 1800}, {4001, 1800}, {4002, 1801}, {4000.5, 1800}, {4001.5, 1801}, {400, 0}};
    for (const Case& c : cases) EXPECT_EQ(mainwindow::SettingColumnTwips(c.width), c.column) << c.width;
}

// The two connection-kind frames lie on each other below the kind choice, each
// with its controls, and the port columns share the list.
TEST(WindowLayouts, SettingDialogStacksItsFrames)
{
    BoxRecorder boxes;
    DevSetting dev;
    dev.DevSettingName = "Setting1";
    dev.DeviceSel = kDeviceLan;
    dev.PortNo = 7142;
    struct Frame {
        RECT box{}, member{};
    };
    Frame lanBefore, lanAfter, serialBefore, serialAfter;
    RECT sel{};
    int columns[2] = {};
    double listTwips = 0, twipsPerPixel = 15;
    testui::UserDriver d([] { return frmSetting.Hwnd(); });
    d.Look([&](HWND w) {
         lanBefore = {At(w, S::kFraSetDevice), At(w, S::kTxtIpInp)};
         serialBefore = {At(w, S::kFraSetDevice + 1), At(w, S::kLvwComSts)};
         SettingLayout();
         sel = At(w, S::kFraSelDevice);
         lanAfter = {At(w, S::kFraSetDevice), At(w, S::kTxtIpInp)};
         serialAfter = {At(w, S::kFraSetDevice + 1), At(w, S::kLvwComSts)};
         twipsPerPixel = frmSetting.TwipsPerPixelX();
         listTwips = (serialAfter.member.right - serialAfter.member.left) * twipsPerPixel;
         HWND list = GetDlgItem(w, S::kLvwComSts);
         for (int c = 0; c < 2; ++c)
             columns[c] = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
     }).Click(S::kCmdCancel);
    const auto errors = d.Run([&] { frmSetting.FormLoad(dev, nullptr); });
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    EXPECT_EQ(lanAfter.box.left, sel.left);
    EXPECT_EQ(lanAfter.box.top, sel.bottom + 8);
    EXPECT_EQ(serialAfter.box.left, lanAfter.box.left);
    EXPECT_EQ(serialAfter.box.top, lanAfter.box.top);
    EXPECT_EQ(serialAfter.box.right - serialAfter.box.left, serialBefore.box.right - serialBefore.box.left)
        << "sizes stay";
    for (const auto& [before, after] :
         {std::pair{lanBefore, lanAfter}, std::pair{serialBefore, serialAfter}}) {
        EXPECT_EQ(after.member.left - after.box.left, before.member.left - before.box.left)
            << "a frame's controls move with it";
        EXPECT_EQ(after.member.top - after.box.top, before.member.top - before.box.top);
    }
    const int expected =
        static_cast<int>(std::lround(mainwindow::SettingColumnTwips(listTwips) / twipsPerPixel));
    EXPECT_EQ(columns[0], expected);
    EXPECT_EQ(columns[1], expected);
}

class DevOpenWaitLayoutTest : public testing::Test {
 protected:
    void SetUp() override
    {
        core::SetQuorranePath("C:\\nowhere\\Quorrane.dll");
        GlobalInit();
        GainItemTblInit();
        OffLine = kTrue;
        PjInfoTblClear();
        PjInfoTbl.assign(2, PjInfo{});
        PjInfoCount = 2;
        DemoPjInfoTbl.assign(2, DemoPjInfo{});
        core::Clock().waitSec = [](int16_t) {};
        frmDevOpenWait.single = {};
        frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t { return 10; };
        CmdExecBusy = kTrue;
    }
    void TearDown() override
    {
        frmDevOpenWait.single = {};
        OffLine = kFalse;
        core::SetQuorranePath("");
        core::ResetClock();
        PjInfoTblClear();
    }
    BoxRecorder boxes;
};

// One projector: the window's set size without Close; several: the bar below
// the message and Stop beside the bar. Continue lies hidden on Stop in both.
TEST_F(DevOpenWaitLayoutTest, SingleAndMultiLayouts)
{
    RECT outer{}, msg{}, bar{}, stop{}, exec{}, stopSingle{}, execSingle{};
    bool closeShown = true, execShown = true, execShownSingle = true;
    double tx = 15, ty = 15;
    testui::UserDriver d([] { return frmDevOpenWait.Hwnd(); });
    d.Look([&](HWND w) {
        int16_t multi = 1;
        DevOpenWaitLayout(multi);
        msg = At(w, W::kLblMsg);
        bar = At(w, W::kPbrPrgBar);
        stop = At(w, W::kCmdStop);
        exec = At(w, W::kCmdExec);
        execShown = IsWindowVisible(GetDlgItem(w, W::kCmdExec));
        multi = 0;
        DevOpenWaitLayout(multi);
        GetWindowRect(w, &outer);
        tx = frmDevOpenWait.TwipsPerPixelX();
        ty = frmDevOpenWait.TwipsPerPixelY();
        closeShown = IsWindowVisible(GetDlgItem(w, W::kCmdClose));
        stopSingle = At(w, W::kCmdStop);
        execSingle = At(w, W::kCmdExec);
        execShownSingle = IsWindowVisible(GetDlgItem(w, W::kCmdExec));
    });
    int16_t r = -99;
    const auto errors = d.Run([&] { r = frmDevOpenWait.DevOpenAndExec(1, 3, 1, 1, ""); });
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(bar.top, msg.bottom + 5);
    EXPECT_EQ(stop.top, bar.top);
    EXPECT_TRUE(SameRect(exec, stop)) << "Continue takes Stop's place";
    EXPECT_FALSE(execShown);
    EXPECT_EQ(outer.right - outer.left, std::lround(mainwindow::kDevOpenWaitSingleWidth / tx));
    EXPECT_EQ(outer.bottom - outer.top, std::lround(mainwindow::kDevOpenWaitSingleHeight / ty));
    EXPECT_FALSE(closeShown);
    EXPECT_TRUE(SameRect(execSingle, stopSingle));
    EXPECT_FALSE(execShownSingle);
}

}  // namespace
