// The main window under Xvfb, driven by messages: its load, texts, start-up
// state, keys, splitters, hooks and its shutdown in every way it can come.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <fstream>
#include <stdexcept>
#include <sstream>

#include "../core/BoxRecorder.h"
#include "../core/FakeQuorrane.h"
#include "command/PjInfo.h"
#include "command/PjInfoTblLink.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/Paths.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/WindowHooks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/DevSetting.h"
#include "settings/Groups.h"
#include "settings/UserList.h"
#include "ui/Form.h"
#include "ui/Pump.h"

namespace {

// Everything under this HKEY_CURRENT_USER key is deleted before and after each test, so settings
// that the current account keeps there are lost when the tests run.
constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";

// Counts how often the program's end was reached. The static is handed out by reference, so the
// hook in SetUp, a lambda without captures, can raise it and a test can set it back to 0.
int& EndCalls()
{
    static int n = 0;
    return n;
}

// Reads in binary, so line ends stay as written and a whole file can be compared byte for byte. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tells only whether the key is there; its values are not looked at. The handle is closed again at
// once, so it does not hinder the deletion of the tree afterwards.
bool KeyExists(const std::string& sub)
{
    HKEY k = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, sub.c_str(), &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// The list copies the column's text into the zeroed buffer, cut at 127 characters. A column that
// does not exist also gives "", so the tests assert the column count before they compare texts.
std::string HeaderText(HWND list, int col)
{
    char buf[128] = {};
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = buf;
    c.cchTextMax = sizeof buf;
    SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&c));
    return buf;
}

// The list view has no message for its number of columns, so the count is asked from its header
// control.
int HeaderCount(HWND list)
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
}

// Finds the item by its command id, wherever it stands in the menus. The text comes back raw, with
// the "&" of the access key and the tab before a shortcut; an unknown item gives "".
std::string MenuText(const std::string& key)
{
    char buf[128] = {};
    GetMenuStringA(frmPcViewer.menuBar.Handle(), static_cast<UINT>(frmPcViewer.MenuId(key)), buf, sizeof buf,
                   MF_BYCOMMAND);
    return buf;
}

// Drives the one global window object, so whatever a load reads (registry, user list, links,
// global settings) is put back around each test. A test calls Open first, then EndStartUp if it
// needs sizes or splitters to take effect, and Close when it checks what the shutdown saves.
class PcViewerWindow : public testing::Test {
 protected:
    void SetUp() override
    {
        // Has to come before Open: a load brings back the saved position, column widths and list,
        // and leftovers of a broken-off run would change the start state.
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
        EndCalls() = 0;
        // The end of the program is only counted here, so the test process goes on and can look at
        // what the shutdown left behind.
        core::ProgramEndHook() = [](unsigned) { ++EndCalls(); };
        mainwindow::Links() = {};
        GlobalInit();
        // With 4000 the load gives the English texts that the tests compare; 8000 gives empty
        // ones.
        ResIdOffset = 4000;
        AsianFontUse = kFalse;
        DemoStart = kFalse;
        // Panes are measured in twips while messages and window rectangles use pixels, so the
        // expected values are converted with these two factors.
        TwipsPerPixelX = ui::ScreenTwipsPerPixelX();
        TwipsPerPixelY = ui::ScreenTwipsPerPixelY();
        ResFontInit();
    }
    void TearDown() override
    {
        // A test that failed halfway leaves the window loaded. It is unloaded while the test's
        // links are still set, and before the keys and the list file are deleted, so that nothing
        // the unload writes outlives the test.
        if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
        mainwindow::Links() = {};
        ExecBusy = kFalse;
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
    }
    // Messages posted during the load are handled before the test goes on. A failed ASSERT leaves
    // only this helper; the test body runs on after it.
    void Open()
    {
        frmPcViewer.Create();
        ASSERT_TRUE(frmPcViewer.IsLoaded());
        ui::PumpPending();
    }
    // Sends the timer message directly, so no test waits for the interval. Until this has run, a
    // change of the window's size does not move the panes.
    void EndStartUp()
    {
        frmPcViewer.tmrTbar.SetEnabled(true);  // as start-up does after the load
        SendMessageA(frmPcViewer.Hwnd(), WM_TIMER, frmPcViewer.tmrTbar.Id(), 0);
        ASSERT_FALSE(frmPcViewer.InStartUp());
    }
    // SendMessage returns after the message was handled, so with no operation running the window
    // is unloaded and everything is saved when this returns.
    void Close() { SendMessageA(frmPcViewer.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }  // the close box
    // As members, the fake library and the box recorder exist before SetUp and outlast TearDown,
    // so they also cover an unload that happens there.
    FakeQuorrane fake;
    BoxRecorder boxes;
};

TEST_F(PcViewerWindow, LoadGivesTheEnglishFaceAndTheStartUpState)
{
    Open();
    EXPECT_TRUE(MainFormLoaded);
    EXPECT_EQ(frmPcViewer.Caption(), "Orvantix");
    HWND list = frmPcViewer.lvwPjManeger.Hwnd();
    ASSERT_EQ(HeaderCount(list), 13);
    const char* headers[13] = {"Projector Name",
                               "Setting Name",
                               "Device",
                               "Setting",
                               "Port",
                               "Model Name",
                               "Status",
                               "Remaining lamp time",
                               "Remaining lamp2 time",
                               "Remaining filter usage",
                               "Projector Usage",
                               "Input Terminal",
                               "Remark"};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(HeaderText(list, i), headers[i]) << i;
    EXPECT_EQ(frmPcViewer.lvwPjManeger.ColumnKey(0), "KeyPjName");
    EXPECT_EQ(frmPcViewer.lvwPjManeger.ColumnKey(12), "KeyNote");
    // The format word can hold other flags beside the alignment, hence the mask. Column 4 is
    // "Port".
    EXPECT_EQ(frmPcViewer.lvwPjManeger.ColumnAlign(4) & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    EXPECT_EQ(MenuText("mnuFileExit"), "E&xit");
    EXPECT_EQ(MenuText("mnuDspRefresh"), "&Refresh\tF5");
    EXPECT_EQ(MenuText("mnuPjMultiCtlMute(5)"), "On-scr&een Mute Off");
    EXPECT_EQ(MenuText("mnuPjMultiCtlSelSignal(0)"), "Input&1");
    // The menu bar keeps its access keys, the pop-up captions read here have none: the same entry
    // is "Input&1" above and "Input1" here.
    EXPECT_EQ(frmPcViewer.mnuPopManegerSel.Caption("mnuPopManegerMultiSignal(0)"), "Input1");
    EXPECT_EQ(frmPcViewer.mnuPopGroup.Caption("mnuPopGroupRename"), "Rename");
    EXPECT_EQ(frmPcViewer.tlbMainTBar.Tip("KeyMltPowOn"), "Multi Power On");
    EXPECT_EQ(frmPcViewer.tlbMainTBar.Tip("KeyDevOption"), "Communication Settings");
    // File > Export is shown only when the ini file switches it on.
    EXPECT_FALSE(frmPcViewer.menuBar.Visible("mnuFileExport"));
    EXPECT_FALSE(frmPcViewer.menuBar.Visible("mnuDebug"));
    // The load stops the start-up timer; start-up starts it again.
    EXPECT_FALSE(frmPcViewer.tmrTbar.Enabled());
    EXPECT_TRUE(frmPcViewer.InStartUp());
    EXPECT_EQ(frmPcViewer.path(), StartPath);
    // SetUp deleted the list file. A missing file is a result of its own, distinct from Refused,
    // which keeps the shutdown from writing the list.
    EXPECT_EQ(settings::LastListRead(), settings::ListRead::NoFile);
}

TEST_F(PcViewerWindow, DemoAndFontOnlyBlocksChangeTheCaptionAndEmptyTheTexts)
{
    DemoStart = kTrue;
    Open();
    EXPECT_EQ(frmPcViewer.Caption(), "Orvantix - <Demonstration>");
    // The texts are fetched during the load, so the new offset shows only after an unload and a
    // second load.
    frmPcViewer.Unload();
    ResIdOffset = 8000;
    Open();
    // DemoStart is still set: the name and the demonstration text are both empty now, and only the
    // fixed " - " between them is left.
    EXPECT_EQ(frmPcViewer.Caption(), " - ");
    HWND list = frmPcViewer.lvwPjManeger.Hwnd();
    ASSERT_EQ(HeaderCount(list), 13);  // a second load does not double them
    for (int i = 0; i < 13; ++i) EXPECT_EQ(HeaderText(list, i), "") << i;
    EXPECT_EQ(MenuText("mnuFileExit"), "");
    EXPECT_EQ(frmPcViewer.tlbMainTBar.Tip("KeyHelpHelp"), "");
}

TEST_F(PcViewerWindow, CloseBoxRunsTheShutdownOfExit)
{
    for (const char* way : {"close box", "File > Exit"}) {
        SCOPED_TRACE(way);
        // Each pass repeats the clearing of SetUp. Keys and list written by the first way out
        // would otherwise make the checks of the second pass succeed without any save.
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
        EndCalls() = 0;
        // Starts the fake afresh for this pass, so that the notice looked for below comes from
        // this shutdown and not from the one before.
        core::QuorraneProc<void(WINAPI*)()>("FakeReset")();
        Open();
        if (std::string(way) == "close box")
            Close();
        else
            SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND,
                         static_cast<WPARAM>(frmPcViewer.MenuId("mnuFileExit")), 0);
        EXPECT_FALSE(frmPcViewer.IsLoaded());
        EXPECT_EQ(EndCalls(), 1);
        EXPECT_NE(fake.Log().find("PJNoticeDirectoryChange(1,0,0,0)"), std::string::npos) << fake.Log();
        for (const char* key : {"Option", "Position", "Other"})
            EXPECT_TRUE(KeyExists(std::string(kProgramKey) + "\\" + key)) << key;
        // For a missing file the call returns INVALID_FILE_ATTRIBUTES, which has all bits set, the
        // directory bit too. The one comparison thus fails both for no file and for a folder of
        // that name.
        EXPECT_EQ(GetFileAttributesA(UserListPath().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
        EXPECT_NE(ReadFile(UserListPath()).find("MagicCode"), std::string::npos);
    }
}

// The refresh link plays a long operation: it marks the program busy, posts a close to the window
// and pumps so that the close arrives in the middle. The close may then only ask the operation to
// stop; the unload follows once the operation has returned and messages are pumped again.
TEST_F(PcViewerWindow, CloseDuringAnOperationWaitsForItsEnd)
{
    static bool loadedDuringCall = false;
    // EndCalls cannot give -1, so the 0 expected later also proves that the link was really
    // called.
    static int endsDuringCall = -1;
    mainwindow::Links().refresh = [] {
        ExecBusy = kTrue;
        PostMessageA(frmPcViewer.Hwnd(), WM_CLOSE, 0, 0);
        ui::PumpFor(400);
        loadedDuringCall = frmPcViewer.IsLoaded();
        endsDuringCall = EndCalls();
        EXPECT_TRUE(ExecStopReq);
        EXPECT_TRUE(AbortRequest);
        // Without this the program would stay busy and the pending close would go on waiting.
        ExecBusy = kFalse;
    };
    Open();
    // Cleared after the load, so that only the close inside the operation can have set them.
    ExecStopReq = kFalse;
    AbortRequest = kFalse;
    SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, static_cast<WPARAM>(frmPcViewer.MenuId("mnuDspRefresh")), 0);
    EXPECT_TRUE(loadedDuringCall);
    EXPECT_EQ(endsDuringCall, 0);
    EXPECT_TRUE(frmPcViewer.ClosePending());
    // The command handler has returned, but the window is still loaded; the pending close is
    // carried out only while messages are pumped.
    ui::PumpUntil([] { return !frmPcViewer.IsLoaded(); }, 3000);
    EXPECT_FALSE(frmPcViewer.IsLoaded());
    EXPECT_EQ(EndCalls(), 1);
    EXPECT_TRUE(KeyExists(std::string(kProgramKey) + "\\Position"));
}

TEST_F(PcViewerWindow, EndOfSessionSavesAsExitDoes)
{
    Open();
    // The query only gives consent. Another program may still refuse the end of the session, so
    // nothing may be shut down yet.
    EXPECT_EQ(SendMessageA(frmPcViewer.Hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_EQ(EndCalls(), 0);
    // Windows may end the process as soon as this message has been answered, so the whole save has
    // to happen inside the call and not through a posted message.
    SendMessageA(frmPcViewer.Hwnd(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(EndCalls(), 1);
    EXPECT_TRUE(KeyExists(std::string(kProgramKey) + "\\Option"));
    EXPECT_NE(ReadFile(UserListPath()).find("MagicCode"), std::string::npos);
}

TEST_F(PcViewerWindow, UserListThatCouldNotBeReadIsNotWrittenOver)
{
    const std::string good =
        "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=1\r\n"
        "[Setting 001]\r\nSettingName=Hall\r\nDeviceSel=0\r\nCommPort=3\r\n";
    // CreateDirectoryA makes one level at a time, so the parent comes first. Folders that exist
    // already make the calls fail, which does no harm here.
    CreateDirectoryA(GetAppDataPath("Halvane").c_str(), nullptr);
    CreateDirectoryA(GetAppDataPath("Halvane\\Communication Settings").c_str(), nullptr);
    {
        std::ofstream out(UserListPath(), std::ios::binary);
        out << good;
    }
    // Another program holds the file while the settings are read.
    HANDLE held = CreateFileA(UserListPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The share mode 0 of this handle makes each further attempt to open the file fail until the
    // handle is closed, though the file exists and its content is good.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Open();
    // Released before the shutdown, so the file could be written again. That it stays unchanged is
    // then due to the remembered refused read, not to the lock.
    CloseHandle(held);
    EXPECT_EQ(settings::LastListRead(), settings::ListRead::Refused);
    EXPECT_EQ(DevSetStoreCount, 0);
    // A setting made after the failed read would land on the file's first section.
    DevSettingRec rec{};
    DevSettingDefaults(rec);
    SetRecText(rec.SectoinName, "Setting 001");
    DevStoreSetAll(1, &rec);
    uint8_t name[257] = {};
    SetRecText(name, "New");
    DevStoreSetName(0, name);
    Close();
    // The list is left alone, but the shutdown still runs to its end.
    EXPECT_EQ(EndCalls(), 1);
    EXPECT_EQ(ReadFile(UserListPath()), good);
}

TEST_F(PcViewerWindow, SaveThatBreaksOffIsReported)
{
    Open();
    // Set after the load, so only the save at shutdown meets the exception. It must be caught
    // there: the window still closes and the user gets one message naming the file.
    PjInfoTblLinks().storeAll = [] { throw std::runtime_error("the store is gone"); };
    Close();
    // TearDown resets only the main window's links; this table's links would stay broken for the
    // following tests.
    PjInfoTblLinkReset();
    EXPECT_EQ(EndCalls(), 1);
    // Stops the test here if no box came up, since the next lines read the first one.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Writing the file failed.\n" + UserListPath());
    EXPECT_EQ(boxes.Boxes()[0].title, "Orvantix");
    // The registry keys are saved all the same.
    EXPECT_TRUE(KeyExists(std::string(kProgramKey) + "\\Position"));
}

TEST_F(PcViewerWindow, ResizeWaitsForTheEndOfStartUp)
{
    Open();
    const double listWidth = frmPcViewer.Panes().list.width;
    SetWindowPos(frmPcViewer.Hwnd(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    // The window did change its size, but during start-up the panes stay as they were.
    EXPECT_DOUBLE_EQ(frmPcViewer.Panes().list.width, listWidth);
    EndStartUp();
    SetWindowPos(frmPcViewer.Hwnd(), nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_NE(frmPcViewer.Panes().list.width, listWidth);
    RECT rc{};
    GetClientRect(frmPcViewer.Hwnd(), &rc);
    const mainwindow::PcViewerPanes& p = frmPcViewer.Panes();
    // The list has to reach the right edge of the client area. One twip of play allows for the
    // conversion between pixels and twips.
    EXPECT_NEAR(p.list.left + p.list.width, rc.right * TwipsPerPixelX, 1);
    EXPECT_DOUBLE_EQ(p.tree.top, LayoutTop);
    EXPECT_DOUBLE_EQ(p.lineV.width, LayoutGap);
    // A minimised window keeps its remembered rectangle and tree size.
    const float w = SaveMainWidth, tw = SaveTViewWidth;
    // A minimised window reports a client area of zero; if that were saved, the next start would
    // come up without a usable size.
    ShowWindow(frmPcViewer.Hwnd(), SW_MINIMIZE);
    EXPECT_FLOAT_EQ(SaveMainWidth, w);
    EXPECT_FLOAT_EQ(SaveTViewWidth, tw);
    ShowWindow(frmPcViewer.Hwnd(), SW_RESTORE);
}

TEST_F(PcViewerWindow, KeysOfTheWindow)
{
    static int refreshes = 0;
    static bool secondF5Refused = false;
    // A static keeps its value when the tests are repeated in one process, so it is set back here.
    refreshes = 0;
    mainwindow::Links().refresh = [] {
        ++refreshes;
        // F5 again while the first runs does nothing.
        PostMessageA(frmPcViewer.lvwPjManeger.Hwnd(), WM_KEYUP, VK_F5, 0);
        // Pumps inside the running refresh, so the posted F5 is handled while the first is still
        // at work. A nested refresh would have raised the count to 2 by the next line.
        ui::PumpFor(50);
        secondF5Refused = refreshes == 1;
    };
    Open();
    EndStartUp();
    ExecStopReq = kFalse;
    // Posted, so the key passes through the message loop like a typed one; SendMessage would go
    // straight to the list's own procedure.
    PostMessageA(frmPcViewer.lvwPjManeger.Hwnd(), WM_CHAR, VK_ESCAPE, 0);
    ui::PumpFor(50);
    EXPECT_TRUE(ExecStopReq);
    PostMessageA(frmPcViewer.lvwPjManeger.Hwnd(), WM_KEYUP, VK_F5, 0);
    ui::PumpFor(100);
    // Still 1 after more pumping: the second F5 was dropped, not kept for later.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(secondF5Refused);
    // F2 edits the name of the one selected row, once its projector was read.
    frmPcViewer.lvwPjManeger.AddRow("Key1", "PJ one");
    frmPcViewer.lvwPjManeger.SelectOnly(0);
    // These flags stand for a projector that was read completely; with other flags the name may
    // not be editable.
    PjInfoTbl.at(0).AcqFlg = {true, true, false};
    PostMessageA(frmPcViewer.lvwPjManeger.Hwnd(), WM_KEYDOWN, VK_F2, 0);
    ui::PumpFor(50);
    // The list returns the handle of its edit box, or null while no label is being edited.
    EXPECT_NE(SendMessageA(frmPcViewer.lvwPjManeger.Hwnd(), LVM_GETEDITCONTROL, 0, 0), 0);
}

TEST_F(PcViewerWindow, SplittersMoveWithinTheirLimitsAndLayOutAtRelease)
{
    Open();
    EndStartUp();
    HWND v = frmPcViewer.picLineV.Hwnd();
    const double before = frmPcViewer.Panes().tree.width;
    // A right-button press starts no drag.
    SendMessageA(v, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 5));
    // The move claims a held left button, yet the bar stays: a drag begins with the left press on
    // the bar, not with the button state of a move.
    SendMessageA(v, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(41, 5));
    EXPECT_DOUBLE_EQ(frmPcViewer.Panes().lineV.left, before);
    SendMessageA(v, WM_RBUTTONUP, 0, MAKELPARAM(1, 5));
    // A left drag 40 pixels to the right; the panes follow at the release.
    SendMessageA(v, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
    EXPECT_EQ(frmPcViewer.picLineV.BackSysColor(), COLOR_GRAYTEXT);
    SendMessageA(v, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(41, 5));
    // The whole x of the move counts, without taking off the x = 1 of the press. At 15 twips a
    // pixel, 41 pixels are 615 twips. During the drag the bars follow while the tree keeps its
    // width.
    EXPECT_DOUBLE_EQ(frmPcViewer.Panes().lineH.width, before + 41 * TwipsPerPixelX);
    EXPECT_DOUBLE_EQ(frmPcViewer.Panes().tree.width, before);
    SendMessageA(v, WM_LBUTTONUP, 0, MAKELPARAM(41, 5));
    EXPECT_EQ(frmPcViewer.picLineV.BackSysColor(), COLOR_BTNFACE);
    EXPECT_DOUBLE_EQ(frmPcViewer.Panes().tree.width, before + 41 * TwipsPerPixelX);
    // The remembered width is a float, so the double is narrowed before the comparison.
    EXPECT_FLOAT_EQ(TViewWidth, static_cast<float>(before + 41 * TwipsPerPixelX));
    // Far to the left: the bar stops at the window's edge.
    SendMessageA(v, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
    // MAKELPARAM packs 16-bit halves: -3000 travels as 62536 and is read back as a signed number.
    // Positions left of the bar arrive in the same way in a real drag.
    SendMessageA(v, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-3000), 5));
    SendMessageA(v, WM_LBUTTONUP, 0, 0);
    EXPECT_DOUBLE_EQ(frmPcViewer.Panes().tree.width, 0);
    // The horizontal bar stops at the toolbar's lower edge.
    HWND h = frmPcViewer.picLineH.Hwnd();
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, static_cast<WORD>(-3000)));
    SendMessageA(h, WM_LBUTTONUP, 0, 0);
    // The toolbar gives its height in pixels, the bar its place in twips.
    EXPECT_DOUBLE_EQ(frmPcViewer.Panes().lineH.top, frmPcViewer.tlbMainTBar.Height() * TwipsPerPixelY);
}

TEST_F(PcViewerWindow, PositionAndMaximisedStateComeBackAtTheNextStart)
{
    Open();
    EndStartUp();
    SetWindowPos(frmPcViewer.Hwnd(), nullptr, 40, 50, 700, 520, SWP_NOZORDER);
    RECT placed{};
    // The rectangle is read back instead of assumed, as the window may end up with other values
    // than were asked for.
    GetWindowRect(frmPcViewer.Hwnd(), &placed);
    frmPcViewer.lvwPjManeger.SetColumnWidth(2, 77);
    // The tree pane as the user dragged it.
    HWND v = frmPcViewer.picLineV.Hwnd();
    SendMessageA(v, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
    SendMessageA(v, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(31, 5));
    SendMessageA(v, WM_LBUTTONUP, 0, MAKELPARAM(31, 5));
    const double treeWidth = frmPcViewer.Panes().tree.width;
    Close();
    Open();
    EXPECT_NEAR(frmPcViewer.Panes().tree.width, treeWidth, 0.01);
    RECT again{};
    GetWindowRect(frmPcViewer.Hwnd(), &again);
    EXPECT_EQ(again.left, placed.left);
    EXPECT_EQ(again.top, placed.top);
    EXPECT_EQ(again.right, placed.right);
    EXPECT_EQ(again.bottom, placed.bottom);
    EXPECT_EQ(frmPcViewer.lvwPjManeger.ColumnWidth(2), 77);
    // Each load begins in the start-up state again, so it has to be ended here too.
    EndStartUp();
    ShowWindow(frmPcViewer.Hwnd(), SW_MAXIMIZE);
    Close();
    Open();
    EXPECT_EQ(frmPcViewer.State(), ui::WindowState::Maximized);
    // Restoring shows which rectangle was saved: it must be the normal one from before, not that
    // of the maximised window.
    ShowWindow(frmPcViewer.Hwnd(), SW_RESTORE);
    GetWindowRect(frmPcViewer.Hwnd(), &again);
    EXPECT_EQ(again.left, placed.left);
    EXPECT_EQ(again.right, placed.right);
}

TEST_F(PcViewerWindow, EditEndHookServesOneWindowAtATime)
{
    Open();
    HWND list = frmPcViewer.lvwPjManeger.Hwnd();
    HWND tree = frmPcViewer.tvwMngTree.Hwnd();
    // Kept to prove later that the hook puts back exactly the procedure it replaced.
    const LONG_PTR listProc = GetWindowLongPtrA(list, GWLP_WNDPROC);
    EXPECT_TRUE(StartHook(list));
    // There is one place for the hooked window and its previous procedure. A second hook would
    // overwrite them and the list could not get its own procedure back, so it is refused.
    EXPECT_FALSE(StartHook(tree));
    EXPECT_EQ(LabelEditHookWnd, list);
    GroupTbl.LabelEditIdle = kFalse;
    // Tab does not end the edit: the hook stays and the idle flag is untouched.
    SendMessageA(list, WM_KEYUP, VK_TAB, 0);
    EXPECT_FALSE(GroupTbl.LabelEditIdle);
    EXPECT_NE(LabelEditPrevProc, nullptr);
    // Enter ends it: the hook sets the idle flag and removes itself from inside its own message.
    SendMessageA(list, WM_KEYUP, VK_RETURN, 0);
    EXPECT_TRUE(GroupTbl.LabelEditIdle);
    EXPECT_EQ(LabelEditPrevProc, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(list, GWLP_WNDPROC), listProc);
    // Nothing is hooked any more, and a further stop reports that with false.
    EXPECT_FALSE(StopHook());
    // The tree carries its own hook from creation to unload; a horizontal
    // scroll leaves it to be painted again.
    EXPECT_EQ(TreeHookWnd, tree);
    EXPECT_EQ(GetWindowLongPtrA(tree, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(TreeWndProc));
    UpdateWindow(tree);
    // Clears whatever is still waiting to be painted, so an update region found after the scroll
    // can only come from the scroll.
    ValidateRect(tree, nullptr);
    EXPECT_FALSE(GetUpdateRect(tree, nullptr, FALSE));
    SendMessageA(tree, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_TRUE(GetUpdateRect(tree, nullptr, FALSE));
    Close();
    // The unload has removed the tree's hook as well, and the next load can set it anew.
    EXPECT_EQ(TreePrevProc, nullptr);
}

}  // namespace
