// USB projectors plugged in and out while the main window runs: the window's
// USB timer ticks, the program's plug handling asks the library's USB list
// (Sorrix's own list code over a HID layer the test plugs devices into), tells
// the user and hands the new rows to the device-setting list.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "../core/BoxRecorder.h"
#include "PjListRecords.h"
#include "TestPaths.h"
#include "UserDriver.h"
#include "command/PjInfo.h"
#include "command/PjInfoTblLink.h"
#include "command/Offline.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/Quorrane.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/DevSetting.h"
#include "settings/UserList.h"
#include "settings/frmDevSetting.h"
#include "settings/frmSetting.h"
#include "ui/Form.h"
#include "ui/Pump.h"

namespace {

constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";

int& SingleStops()
{
    static int n = 0;
    return n;
}
int& OneSecondWaits()
{
    static int n = 0;
    return n;
}

void Plug(const char* path)
{
    core::QuorraneProc<void(WINAPI*)(const char*)>("UsbTestPlug")(path);
}
void Unplug(const char* path)
{
    core::QuorraneProc<void(WINAPI*)(const char*)>("UsbTestUnplug")(path);
}

void Tick(const ui::FormTimer& t)
{
    SendMessageA(frmPcViewer.Hwnd(), WM_TIMER, t.Id(), 0);
}

std::string Notice(int32_t id, bool reacquire)
{
    std::string text = GetResString(id);
    if (id == 754) ReplaceParam(text, "USB");
    return reacquire ? text + "\r" + GetResString(1523) : text;
}

class PcViewerUsb : public testing::Test {
 protected:
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
        core::ProgramEndHook() = [](unsigned) {};
        mainwindow::Links() = {};
        mainwindow::Links().singleCtlUsbStop = [] { ++SingleStops(); };
        SingleStops() = 0;
        OneSecondWaits() = 0;
        GlobalInit();
        ResIdOffset = 4000;
        core::Clock().waitSec = [](int16_t s) { OneSecondWaits() += s; };
        core::SetQuorranePath(BinFile("UsbHidQuorrane.dll"));
        // The library's list as start-up leaves it: one projector, listed and included.
        Plug("\\\\?\\hid#pj#1");
        ASSERT_EQ(core::QuorraneProc<int32_t(WINAPI*)()>("USBStart")(), 1);
        UsbPjCount = 1;
        UsbPjList.assign(1, kTrue);
        frmPcViewer.Create();
        ASSERT_TRUE(frmPcViewer.IsLoaded());
        frmPcViewer.tmrUSB.SetEnabled(true);
        ui::PumpPending();
        BoxRecorder::Boxes().clear();
    }
    void TearDown() override
    {
        if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
        for (const char* p : {"\\\\?\\hid#pj#1", "\\\\?\\hid#pj#2", "\\\\?\\hid#pj#3"}) Unplug(p);
        core::QuorraneProc<int32_t(WINAPI*)()>("USBConnectPjUpdate")();
        mainwindow::Links() = {};
        PjInfoTblLinkReset();
        core::ResetClock();
        ExecBusy = CmdExecBusy = AbortRequest = UsbChangeReq = kFalse;
        DevSetWorkCount = 0;
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
    }
    // The follow-up tick opens the device-setting list (it is closed); Cancel
    // closes it, which applies a USB change. True when it was shown; its rows
    // go to `listed`. `whileOpen` acts as the user in the list before Cancel.
    bool FollowUpShowsTheSettingList(const std::function<void()>& whileOpen = {})
    {
        bool shown = false;
        listed.clear();
        testui::UserDriver d([] { return frmDevSetting.Hwnd(); });
        d.Look([&](HWND w) {
             shown = IsWindowVisible(w) && DevSettingOpen;
             // Fault mended: the follow-up's timer ran on while its list was
             // open, so a tick as the list closed brought it back (under load,
             // a list nobody closed).
             EXPECT_FALSE(frmPcViewer.tmrProcUSB.Enabled()) << "one tick per switch-on";
             for (int i = 0; i < frmDevSetting.List().Count(); ++i)
                 listed.push_back(frmDevSetting.List().Text(i));
             if (whileOpen) whileOpen();
         }).Click(frmDevSettingForm::kCmdMainCancel);
        const auto errors = d.Run([] { Tick(frmPcViewer.tmrProcUSB); });
        EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
        return shown;
    }
    std::vector<std::string> listed;
    BoxRecorder boxes;
};

TEST_F(PcViewerUsb, PlugThenUnplugIsToldAndReachesTheSettingList)
{
    Tick(frmPcViewer.tmrUSB);
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << "no change: nothing asked, nothing shown";
    EXPECT_FALSE(frmPcViewer.tmrProcUSB.Enabled());

    Plug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, Notice(1521, true));
    EXPECT_EQ(BoxRecorder::Boxes()[0].title, GetResString(3));
    EXPECT_EQ(BoxRecorder::Boxes()[0].style,
              static_cast<uint32_t>(MB_OK | MB_ICONASTERISK | MB_SETFOREGROUND));
    EXPECT_EQ(UsbPjCount, 2);
    ASSERT_EQ(UsbPjList.size(), 2001u);
    EXPECT_TRUE(UsbPjList[0] && UsbPjList[1] && UsbPjList[2000]);
    EXPECT_EQ(SingleStops(), 1) << "a running single-projector window is stopped";
    EXPECT_EQ(frmPcViewer.tmrUSB.Interval(), 3000u);
    EXPECT_TRUE(frmPcViewer.tmrProcUSB.Enabled());
    EXPECT_FALSE(UsbChangeReq);

    // The user clears the new projector's row; Cancel applies that after a USB change.
    EXPECT_TRUE(FollowUpShowsTheSettingList([] { frmDevSetting.List().SetChecked(1, false); }));
    EXPECT_EQ(listed, (std::vector<std::string>{"PnP(USB1)", "PnP(USB2)"})) << "the plugged projector's row";
    EXPECT_FALSE(frmPcViewer.tmrProcUSB.Enabled()) << "one tick per switch-on";
    ASSERT_EQ(DevStoreCount(), 2);
    DevSettingRec usb2{};
    DevStoreGet(1, usb2);
    EXPECT_EQ(usb2.DeviceSel, kDeviceUsb);
    EXPECT_EQ(usb2.PortNo, 2);
    EXPECT_EQ(usb2.CurrentPj, 0);
    EXPECT_TRUE(UsbPjList[0]);
    EXPECT_FALSE(UsbPjList[1]) << "the cleared row leaves the second projector out";
    EXPECT_EQ(PjInfoCount, 1);
    EXPECT_EQ(PjInfoTbl.at(0).SetName, "PnP(USB1)");

    Tick(frmPcViewer.tmrUSB);
    EXPECT_EQ(BoxRecorder::Boxes().size(), 1u) << "a handled change is not told twice";

    Unplug("\\\\?\\hid#pj#1");
    Unplug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 2u);
    EXPECT_EQ(BoxRecorder::Boxes()[1].text, Notice(1522, true));
    EXPECT_EQ(UsbPjCount, 0);
    ASSERT_FALSE(UsbPjList.empty());
    EXPECT_FALSE(UsbPjList[0]) << "no USB projector: the first entry is off";
    EXPECT_TRUE(FollowUpShowsTheSettingList());
    EXPECT_TRUE(listed.empty()) << "the unplugged ones' rows are gone: " << testing::PrintToString(listed);
    EXPECT_EQ(DevStoreCount(), 0);
    EXPECT_EQ(PjInfoCount, 0);
}

// With the device-setting list open the notice asks for nothing more, and the
// follow-up tick brings the USB rows up to date in place.
TEST_F(PcViewerUsb, AnOpenSettingListGetsItsRowsInPlace)
{
    std::vector<std::string> rows;
    testui::UserDriver d([] { return frmDevSetting.Hwnd(); });
    d.Look([](HWND) {
         Plug("\\\\?\\hid#pj#2");
         Tick(frmPcViewer.tmrUSB);
     })
        .WaitUntil([] { return !frmPcViewer.tmrProcUSB.Enabled(); }, "the follow-up tick")
        .Look([&](HWND) {
            for (int i = 0; i < frmDevSetting.List().Count(); ++i)
                rows.push_back(frmDevSetting.List().Text(i));
        })
        .Click(frmDevSettingForm::kCmdMainCancel);
    const auto errors = d.Run([] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, Notice(1521, false));
    EXPECT_EQ(rows, (std::vector<std::string>{"PnP(USB1)", "PnP(USB2)"}));
}

// A change found while the one-setting dialog is open closes it: the settings
// it edits are about to be rebuilt.
TEST_F(PcViewerUsb, AChangeClosesTheOneSettingDialog)
{
    DevSetting dev;
    dev.DevSettingName = "Setting1";
    dev.DeviceSel = kDeviceLan;
    dev.PortNo = 7142;
    bool followUp = false;
    testui::UserDriver d([] { return frmSetting.Hwnd(); });
    d.Look([&](HWND) {
        Plug("\\\\?\\hid#pj#2");
        Tick(frmPcViewer.tmrUSB);
        // The list's follow-up would open it modally over this test on a slow machine.
        followUp = frmPcViewer.tmrProcUSB.Enabled();
        frmPcViewer.tmrProcUSB.SetEnabled(false);
    });
    const auto errors = d.Run([&] { frmSetting.FormLoad(dev, nullptr); });
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    EXPECT_FALSE(frmSetting.IsLoaded());
    EXPECT_TRUE(followUp);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(UsbPjCount, 2);
}

TEST_F(PcViewerUsb, NothingIsLookedAtWhileTheWaitWindowRuns)
{
    ExecBusy = kTrue;
    Plug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    EXPECT_TRUE(BoxRecorder::Boxes().empty());
    EXPECT_EQ(UsbPjCount, 1);
    ExecBusy = kFalse;
    Tick(frmPcViewer.tmrUSB);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(UsbPjCount, 2);
}

// A command that stays busy defers the change: the stop request is raised, the
// check runs every second and carries the change until the command has ended.
TEST_F(PcViewerUsb, ABusyCommandDefersTheChange)
{
    CmdExecBusy = kTrue;
    Plug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    EXPECT_EQ(OneSecondWaits(), 1);
    EXPECT_TRUE(AbortRequest);
    EXPECT_TRUE(UsbChangeReq);
    EXPECT_EQ(frmPcViewer.tmrUSB.Interval(), 1000u);
    EXPECT_TRUE(BoxRecorder::Boxes().empty());
    EXPECT_EQ(UsbPjCount, 1);

    Tick(frmPcViewer.tmrUSB);  // the library reports no new change: the pending pass carries it
    EXPECT_EQ(OneSecondWaits(), 2);
    EXPECT_TRUE(BoxRecorder::Boxes().empty());

    CmdExecBusy = kFalse;
    Tick(frmPcViewer.tmrUSB);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, Notice(1521, true));
    EXPECT_EQ(UsbPjCount, 2);
    EXPECT_FALSE(UsbChangeReq);
    EXPECT_EQ(frmPcViewer.tmrUSB.Interval(), 3000u);
}

// A full working list refuses the new projector with message 754, but the
// program's count still follows the library's (whose list was updated), and a
// stop request the pass did not raise survives it.
TEST_F(PcViewerUsb, AFullListRefusesButTheCountFollowsTheLibrary)
{
    DevSetWorkCount = 2000;
    AbortRequest = kTrue;  // the user's stop of a running operation
    Plug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, Notice(754, false));
    EXPECT_EQ(BoxRecorder::Boxes()[0].style, static_cast<uint32_t>(MB_OK | MB_ICONHAND | MB_SETFOREGROUND));
    EXPECT_TRUE(AbortRequest) << "not raised by the USB pass, so not cleared by it";
    EXPECT_EQ(UsbPjCount, 2) << "the library lists two now";
    EXPECT_FALSE(frmPcViewer.tmrProcUSB.Enabled());
}

// The stop request the pass raised itself goes when the change it waited for
// is gone again; one it did not raise stays.
TEST_F(PcViewerUsb, APassClearsOnlyTheStopRequestItRaised)
{
    CmdExecBusy = kTrue;
    Plug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    ASSERT_TRUE(AbortRequest);
    Unplug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    EXPECT_FALSE(AbortRequest) << "raised by the USB handling, cleared by it";
    EXPECT_FALSE(UsbChangeReq);
    EXPECT_EQ(UsbPjCount, 1);
    EXPECT_TRUE(BoxRecorder::Boxes().empty());
}

TEST_F(PcViewerUsb, OverTheLimitByThePluggedProjectors)
{
    DevSetWorkCount = 1999;
    Plug("\\\\?\\hid#pj#2");
    Plug("\\\\?\\hid#pj#3");
    AbortRequest = kTrue;
    Tick(frmPcViewer.tmrUSB);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, Notice(754, true));
    EXPECT_EQ(BoxRecorder::Boxes()[0].style,
              static_cast<uint32_t>(MB_OK | MB_ICONASTERISK | MB_SETFOREGROUND));
    EXPECT_EQ(UsbPjCount, 3);
    EXPECT_TRUE(AbortRequest);
    EXPECT_TRUE(frmPcViewer.tmrProcUSB.Enabled()) << "the list follows all the same";
}

// The stop request the pass raised goes with the over-limit notice: the
// command ended during the pass's one-second wait.
TEST_F(PcViewerUsb, OverTheLimitClearsTheStopRequestThePassRaised)
{
    DevSetWorkCount = 1999;
    CmdExecBusy = kTrue;
    core::Clock().waitSec = [](int16_t) { CmdExecBusy = kFalse; };
    Plug("\\\\?\\hid#pj#2");
    Plug("\\\\?\\hid#pj#3");
    Tick(frmPcViewer.tmrUSB);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, Notice(754, true));
    EXPECT_FALSE(AbortRequest);
    EXPECT_EQ(UsbPjCount, 3);
}

// A library whose USB side is not running answers -1 to every USB call: its
// projector is gone, which is told once, not at every tick.
TEST_F(PcViewerUsb, AStoppedUsbSideIsToldOnce)
{
    core::QuorraneProc<void(WINAPI*)()>("UsbTestStop")();
    ASSERT_EQ(core::QuorraneProc<int32_t(WINAPI*)()>("USBConnectPjChangeCheck")(), -1);
    for (int i = 0; i < 3; ++i) Tick(frmPcViewer.tmrUSB);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, Notice(1522, true));
    EXPECT_EQ(UsbPjCount, 0);
}

}  // namespace

namespace {
bool g_listShownAtClose = false;
void CALLBACK CloseListLeftOpen(HWND, UINT, UINT_PTR, DWORD)
{
    if (!frmDevSetting.IsLoaded()) return;
    g_listShownAtClose = true;
    frmDevSetting.Unload();
}
}  // namespace

// Fault mended: the USB timers ran on while the window closed, and the pumping
// of its closing (connections, the user list's progress) let a pending
// follow-up open the device-setting list modally over the closing window.
TEST_F(PcViewerUsb, ClosingTheWindowRunsNoUsbFollowUp)
{
    Plug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    ASSERT_TRUE(frmPcViewer.tmrProcUSB.Enabled());
    // Connections that take their time to close: the close pumps past the follow-up's interval.
    PjInfoTblLinks().closeAll = [] { ui::PumpFor(frmPcViewer.tmrProcUSB.Interval() * 3); };
    g_listShownAtClose = false;
    const UINT_PTR guard = SetTimer(nullptr, 0, 50, CloseListLeftOpen);
    frmPcViewer.Unload();
    KillTimer(nullptr, guard);
    EXPECT_FALSE(frmPcViewer.IsLoaded());
    EXPECT_FALSE(g_listShownAtClose) << "the device-setting list opened while the main window closed";
}

namespace {
bool g_followUpSent = false;
bool g_listShownInRefresh = false;
// The follow-up's tick once the refresh lists its rows.
void CALLBACK FollowUpInRefresh(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_followUpSent || !ExecBusy || frmPcViewer.lvwPjManeger.Count() == 0) return;
    g_followUpSent = true;
    Tick(frmPcViewer.tmrProcUSB);
}
void CALLBACK CloseListInRefresh(HWND, UINT, UINT_PTR, DWORD)
{
    if (!frmDevSetting.IsLoaded() || !ExecBusy) return;
    g_listShownInRefresh = true;
    frmDevSetting.Unload();
}
}  // namespace

// Fault mended: the follow-up of a USB change opened the device-setting list
// inside a refresh that was serving its messages, and that list's Connect
// would have started a refresh within the refresh. The follow-up waits for
// the request to end and then opens the list.
TEST_F(PcViewerUsb, AFollowUpDuringARefreshWaitsForItsEnd)
{
    std::vector<PjInfo> fleet;
    for (int16_t i = 0; i < 2000; ++i)
        fleet.push_back(pjlist_test::Lan(
            i, "", "10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), "", 7142));
    pjlist_test::TableSet(std::move(fleet));
    OffLine = kTrue;
    DemoPjInfoTblSeed();
    frmPcViewer.tvwMngTree.Add("", ui::TreeView::Relation::Last, "KeyAll", kAllProjectors);
    frmPcViewer.tvwMngTree.Select(frmPcViewer.tvwMngTree.Root());

    Plug("\\\\?\\hid#pj#2");
    Tick(frmPcViewer.tmrUSB);
    ASSERT_TRUE(frmPcViewer.tmrProcUSB.Enabled());
    g_followUpSent = g_listShownInRefresh = false;
    const UINT_PTR tick = SetTimer(nullptr, 0, 20, FollowUpInRefresh);
    const UINT_PTR guard = SetTimer(nullptr, 0, 50, CloseListInRefresh);
    SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, frmPcViewer.MenuId(mnuDspRefresh), 0);
    KillTimer(nullptr, tick);
    KillTimer(nullptr, guard);
    OffLine = kFalse;
    ASSERT_TRUE(g_followUpSent) << "the follow-up ticked while the refresh listed its rows";
    EXPECT_EQ(frmPcViewer.lvwPjManeger.Count(), 2000);
    EXPECT_FALSE(g_listShownInRefresh) << "the device-setting list opened inside the refresh";
    EXPECT_TRUE(frmPcViewer.tmrProcUSB.Enabled()) << "still due";

    EXPECT_TRUE(FollowUpShowsTheSettingList());
    EXPECT_EQ(listed, (std::vector<std::string>{"PnP(USB1)", "PnP(USB2)"}));
    pjlist_test::TableSet({});
}
