// The layouts of the one-setting dialog and the execute-and-wait window, laid
// on the real windows while they are shown.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cmath>

#include "../command/OfflineTable.h"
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

// The place of a control in the form's client pixels, so results do not depend on where the dialog
// stands on the screen and can be compared with each other.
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

// Rounding the width, halving it without remainder and taking off 200 gives the expected values:
// 4001.5 becomes 4002, half is 2001, and the column is 1801; 4001 gives 2000 and so 1800. At a
// width of 400 nothing is left for the column.
TEST(WindowLayouts, PortColumnsAreHalfTheRoundedWidthLess200)
{
    struct Case {
        double width;
        int32_t column;
    } cases[] = {{4000, 1800}, {4001, 1800}, {4002, 1801}, {4000.5, 1800}, {4001.5, 1801}, {400, 0}};
    for (const Case& c : cases) EXPECT_EQ(mainwindow::SettingColumnTwips(c.width), c.column) << c.width;
}

// A copy of all that is measured while the dialog is up, so that the checks can run after it has
// closed. Rectangles, offsets and column widths are in pixels; only listTwips is in twips.
struct FrameLook {
    RECT sel{}, lan{}, serial{}, ok{};
    POINT combo{}, list{}, ipBox{};  // offsets from their frame's corner
    bool lanShown = false, serialShown = false, lanEnabled = false, serialEnabled = false;
    bool comboShown = false, ipShown = false;
    int columns[2] = {};
    // An inch has 1440 twips, so 15 per pixel is the value at 96 dpi. LookAtFrames replaces it
    // with the form's own.
    double listTwips = 0, twipsPerPixel = 15;
};

// Taking the frame's corner off cancels the frame's own position. A control that moved together
// with its frame therefore keeps its designed offset.
POINT Offset(const RECT& frame, const RECT& item)
{
    return {item.left - frame.left, item.top - frame.top};
}

// GetDlgItem finds direct children only, so the port list, the combo and the IP box are siblings
// of the frames and not their children. Moving or hiding a frame does not by itself carry them
// along, which is why their places and visibility are read separately.
FrameLook LookAtFrames(HWND w)
{
    FrameLook f;
    f.sel = At(w, S::kFraSelDevice);
    f.lan = At(w, S::kFraSetDevice);
    f.serial = At(w, S::kFraSetDevice + 1);
    f.ok = At(w, S::kCmdOk);
    f.combo = Offset(f.serial, At(w, S::kCboSelPort));
    const RECT list = At(w, S::kLvwComSts);
    f.list = Offset(f.serial, list);
    f.ipBox = Offset(f.lan, At(w, S::kTxtIpInp));
    f.lanShown = IsWindowVisible(GetDlgItem(w, S::kFraSetDevice));
    f.serialShown = IsWindowVisible(GetDlgItem(w, S::kFraSetDevice + 1));
    f.lanEnabled = IsWindowEnabled(GetDlgItem(w, S::kFraSetDevice));
    f.serialEnabled = IsWindowEnabled(GetDlgItem(w, S::kFraSetDevice + 1));
    f.comboShown = IsWindowVisible(GetDlgItem(w, S::kCboSelPort));
    f.ipShown = IsWindowVisible(GetDlgItem(w, S::kTxtIpInp));
    f.twipsPerPixel = frmSetting.TwipsPerPixelX();
    f.listTwips = (list.right - list.left) * f.twipsPerPixel;
    HWND lv = GetDlgItem(w, S::kLvwComSts);
    for (int c = 0; c < 2; ++c) f.columns[c] = static_cast<int>(SendMessageA(lv, LVM_GETCOLUMNWIDTH, c, 0));
    return f;
}

// Pixels of a designed twips offset, as the form converts them.
int Px(int twips)
{
    // For example 240 twips are 16 pixels at 15 twips per pixel. The form must be loaded or its
    // scale still valid, as the scale is asked for at each call.
    return static_cast<int>(std::lround(twips / frmSetting.TwipsPerPixelX()));
}

// At load the two connection-kind frames lie on each other below the kind
// choice, each with its controls; only the kind in use is shown, and switching
// the kind shows the other. The port columns share the list.
TEST(WindowLayouts, SettingDialogStacksItsFramesAndShowsOne)
{
    BoxRecorder boxes;
    DevSetting dev;
    dev.DevSettingName = "Setting1";
    dev.DeviceSel = kDeviceLan;
    dev.PortNo = 7142;
    FrameLook atLoad, again, serial;
    testui::UserDriver d([] { return frmSetting.Hwnd(); });
    d.Look([&](HWND w) {
         atLoad = LookAtFrames(w);
         // The frames already lie in place at this point. A layout that shifted them or their
         // controls by a relative step would move them again here and show up in the second look.
         SettingLayout();  // a second call changes nothing
         again = LookAtFrames(w);
     })
        .Click(S::kOptSelDevice + 1)
        .Look([&](HWND w) { serial = LookAtFrames(w); })
        .Click(S::kCmdCancel);
    // FormLoad is run by the driver, which plays the steps on the open dialog; the click on Cancel
    // ends it. The looks are complete only after this call.
    const auto errors = d.Run([&] { frmSetting.FormLoad(dev, nullptr); });
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);

    EXPECT_EQ(atLoad.lan.left, atLoad.sel.left);
    // The LAN frame starts 8 pixels below the frame with the kind choice.
    EXPECT_EQ(atLoad.lan.top, atLoad.sel.bottom + 8);
    EXPECT_EQ(atLoad.serial.left, atLoad.lan.left) << "the serial frame lies on the LAN frame";
    EXPECT_EQ(atLoad.serial.top, atLoad.lan.top);
    EXPECT_EQ(atLoad.serial.right - atLoad.serial.left, Px(5280)) << "sizes stay";
    EXPECT_EQ(atLoad.serial.bottom - atLoad.serial.top, Px(3240));
    EXPECT_LE(atLoad.serial.bottom, atLoad.ok.top) << "the frames end above the buttons";
    // The frame's controls moved with it.
    EXPECT_EQ(atLoad.combo.x, Px(2160));
    EXPECT_EQ(atLoad.combo.y, Px(240));
    EXPECT_EQ(atLoad.list.x, Px(240));
    EXPECT_EQ(atLoad.list.y, Px(960));
    EXPECT_EQ(atLoad.ipBox.x, Px(1920));
    EXPECT_EQ(atLoad.ipBox.y, Px(480));
    EXPECT_TRUE(SameRect(again.lan, atLoad.lan) && SameRect(again.serial, atLoad.serial));
    EXPECT_EQ(again.list.x, atLoad.list.x);
    EXPECT_EQ(again.list.y, atLoad.list.y);

    // The frame not in use has to be disabled as well as hidden, and its controls hidden with it.
    // After the click on the second option both states must have changed places.
    EXPECT_TRUE(atLoad.lanShown && atLoad.ipShown && atLoad.lanEnabled);
    EXPECT_FALSE(atLoad.serialShown || atLoad.comboShown || atLoad.serialEnabled);
    EXPECT_TRUE(serial.serialShown && serial.comboShown && serial.serialEnabled);
    EXPECT_FALSE(serial.lanShown || serial.ipShown || serial.lanEnabled);

    // The expected width takes the same route from pixels to twips and back. A list 300 pixels
    // wide at 15 twips per pixel has 4500 twips, the column gets 2250 less 200, that is 2050, and
    // this rounds to 137 pixels.
    const int expected =
        static_cast<int>(std::lround(mainwindow::SettingColumnTwips(atLoad.listTwips) / atLoad.twipsPerPixel));
    EXPECT_EQ(atLoad.columns[0], expected);
    EXPECT_EQ(atLoad.columns[1], expected);
}

// A serial setting opens with its own frame shown.
TEST(WindowLayouts, SettingDialogOpensOnTheSerialFrame)
{
    BoxRecorder boxes;
    DevSetting dev;
    dev.DevSettingName = "Serial1";
    dev.DeviceSel = kDeviceSerial;
    dev.CommPort = 2;
    FrameLook look;
    // CB_GETCURSEL also answers -1 when nothing is selected, so neither a missing selection nor a
    // skipped look can pass.
    int port = -1;
    testui::UserDriver d([] { return frmSetting.Hwnd(); });
    d.Look([&](HWND w) {
         look = LookAtFrames(w);
         port = static_cast<int>(SendMessageA(GetDlgItem(w, S::kCboSelPort), CB_GETCURSEL, 0, 0));
     }).Click(S::kCmdCancel);
    const auto errors = d.Run([&] { frmSetting.FormLoad(dev, nullptr); });
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    EXPECT_TRUE(look.serialShown && look.comboShown);
    EXPECT_FALSE(look.lanShown || look.ipShown);
    // The zero-based position in the combo equals the port number, not the number less one.
    EXPECT_EQ(port, 2);
}

class DevOpenWaitLayoutTest : public testing::Test {
 protected:
    void SetUp() override
    {
        OfflineTableSet(2);
        // Waits asked of the clock return at once, so the run does not spend real time on them.
        core::Clock().waitSec = [](int16_t) {};
        frmDevOpenWait.single = {};
        // The hooks are cleared first, so this one is the only one set; it answers a fixed value
        // at once.
        frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t { return 10; };
        CmdExecBusy = kTrue;
    }
    // The form, the clock, the library path and the projector table are globals that outlive the
    // fixture, so what was put into them is taken out again for the tests that follow.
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
    // One look lays the window out twice, first for several projectors and then for one. The
    // single layout thus has to work from the state the other left behind, and each set of places
    // must be read before the next call moves the controls.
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
    // A value the call is not expected to give, so the 0 checked below must come from
    // DevOpenAndExec.
    int16_t r = -99;
    // The driver only looks and presses no button, so the window has to end by itself when the
    // work is done.
    const auto errors = d.Run([&] { r = frmDevOpenWait.DevOpenAndExec(1, 3, 1, 1, ""); });
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(bar.top, msg.bottom + 5);
    EXPECT_EQ(stop.top, bar.top);
    EXPECT_TRUE(SameRect(exec, stop)) << "Continue takes Stop's place";
    EXPECT_FALSE(execShown);
    // The designed size is kept in twips and turned into pixels with the window's own scale,
    // separately for width and height.
    EXPECT_EQ(outer.right - outer.left, std::lround(mainwindow::kDevOpenWaitSingleWidth / tx));
    EXPECT_EQ(outer.bottom - outer.top, std::lround(mainwindow::kDevOpenWaitSingleHeight / ty));
    EXPECT_FALSE(closeShown);
    EXPECT_TRUE(SameRect(execSingle, stopSingle));
    EXPECT_FALSE(execShownSingle);
}

}  // namespace
