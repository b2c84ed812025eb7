// The projector list in the real main window under Xvfb, driven by messages:
// the fill from records of every kind and state in both languages, selection
// by click and by keys, sorting by every column both ways, the CSV export.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <fstream>
#include <sstream>

#include "../core/BoxRecorder.h"
#include "../core/FakeQuorrane.h"
#include "PjListRecords.h"
#include "TestPaths.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/ResString.h"
#include "core/StatusPanels.h"
#include "mainwindow/ListSort.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/Groups.h"
#include "singlecontrol/frmImageSensor.h"
#include "ui/Pump.h"

using namespace mainwindow;
using namespace pjlist_test;

namespace {

int& RefreshAllCalls()
{
    static int n = 0;
    return n;
}

// Every kind and state: serial, LAN by address and by host, USB, failed,
// interrupted, lamp warning, powered off, an error report.
std::vector<PjInfo> Fleet()
{
    std::vector<PjInfo> v;
    v.push_back(Serial(10, "Hall \"A\"", 38400, 2));
    v.push_back(Lan(11, "=Lobby", "10.0.0.11", "", 7142));
    v.push_back(Lan(12, "Foyer", "10.0.0.12", "foyer.local", 7142));
    v.push_back(Usb(13, "Desk", 2));
    PjInfo failed = Serial(14, "Gone", 9600, 0);
    failed.AcqFlg = {true, false, false};
    v.push_back(failed);
    PjInfo stopped = Lan(15, "Half", "10.0.0.15", "", 7142);
    stopped.AcqFlg = {false, false, true};
    v.push_back(stopped);
    PjInfo warn = Serial(16, "Old lamp", 19200, 5);
    warn.TimeInfo.LampRemain = 3599;
    v.push_back(warn);
    PjInfo on = Usb(17, "Stage", 1);
    on.Sts.Power = 1;
    on.Sts.InputNo = 1;
    on.Sts.InputKind = 1;
    on.TimeInfo.LampRemainType = 1;
    on.TimeInfo.LampRemainPct = 40;
    on.TimeInfo.PjUsage = 7200;
    v.push_back(on);
    PjInfo err = Lan(18, "Err", "10.0.0.18", "", 80);
    err.ErrSts[0] = 1;
    v.push_back(err);
    return v;
}

class PjListWindow : public testing::Test {
 protected:
    void SetUp() override
    {
        MainWindowGlobals(4000);
        RefreshAllCalls() = 0;
        Links().pjOpenAndRefreshAll = [] { ++RefreshAllCalls(); };
        ASSERT_TRUE(MainWindowOpen());
    }
    void TearDown() override { MainWindowClose(); }
    void Fill(std::vector<PjInfo> records)
    {
        TableSet(std::move(records));
        ManagerViewShow(1);
        PjListFillAll();  // as the reading of all projectors ends
    }
    ui::ListView& List() { return frmPcViewer.lvwPjManeger; }
    // The click timer's tick, as the window's timer would give it.
    void ClickTimerTick()
    {
        SendMessageA(frmPcViewer.Hwnd(), WM_TIMER, frmPcViewer.tmrPjManagerClickEvent.Id(), 0);
    }
    void ColumnClick(int col)
    {
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = List().Hwnd();
        nm.hdr.idFrom = frmPcViewerForm::kLvwPjManeger;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = col;
        SendMessageA(frmPcViewer.Hwnd(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    struct Face {
        std::string status;
        bool control, multi, rename, toolbarControl;
        PjPicture picture;
        bool operator==(const Face&) const = default;
    };
    Face FaceNow()
    {
        return {
            frmPcViewer.staStatus.PanelText(KeyManager),      frmPcViewer.menuBar.Enabled("mnuPjControl"),
            frmPcViewer.menuBar.Enabled("mnuPjMultiCtl"),     frmPcViewer.menuBar.Enabled("mnuPjNameEdit"),
            frmPcViewer.tlbMainTBar.Enabled(KeyDspSignalCtl), PjPictureState()};
    }
    FakeQuorrane fake;
    BoxRecorder boxes;
};

TEST_F(PjListWindow, FillShowsEveryKindAndStateInBothLanguages)
{
    for (int32_t offset : {4000, 0}) {
        SCOPED_TRACE(offset);
        ResIdOffset = offset;
        Fill(Fleet());
        ui::ListView& l = List();
        ASSERT_EQ(l.Count(), 9);
        EXPECT_EQ(l.Key(0), "Key10");
        EXPECT_EQ(l.Tag(8), 8);
        EXPECT_EQ(l.Text(0, 0), "Hall \"A\"");
        EXPECT_EQ(l.Text(0, "KeyDevice"), GetResString(152));
        EXPECT_EQ(l.Text(0, "KeyPort"), "COM3");
        EXPECT_EQ(l.Text(2, "KeySetting"), "foyer.local");
        EXPECT_EQ(l.Text(3, "KeySetting"), "---");
        EXPECT_EQ(l.Text(4, 0), GetResString(170));
        EXPECT_EQ(l.Text(5, 0), GetResString(171));
        EXPECT_EQ(l.Text(7, "KeyLamp"), "40 %");
        EXPECT_NE(l.Text(7, "KeyInputSignal"), "---");
        EXPECT_EQ(l.Text(6, "KeyInputSignal"), "---");  // powered off
        EXPECT_NE(l.Text(8, "KeyNote"), "");            // the error texts
        EXPECT_EQ(l.Text(0, "KeyNote"), "");
        // Icons in image-list order: OK, lamp or filter warning, failed.
        EXPECT_EQ(l.Icon(0), 0);
        EXPECT_EQ(l.Icon(6), 1);
        EXPECT_EQ(l.Icon(4), 2);
        EXPECT_EQ(l.RowColor(4), GetSysColor(COLOR_GRAYTEXT));
        // Only the warning cell is red and bold; the rest of its row stays black.
        EXPECT_EQ(l.CellColor(6, 7), RGB(255, 0, 0));
        EXPECT_TRUE(l.CellBold(6, 7));
        EXPECT_EQ(l.RowColor(6), RGB(0, 0, 0));
        EXPECT_FALSE(l.RowBold(6));
        EXPECT_EQ(l.RowColor(0), RGB(0, 0, 0));
        EXPECT_EQ(l.SelectedCount(), 0);
    }
    // The list build: a record never read or stopped asks for the reading of all.
    EXPECT_EQ(RefreshAllCalls(), 0);
    ManagerViewShow(1);
    PjListBuild();
    EXPECT_EQ(RefreshAllCalls(), 1);
    EXPECT_EQ(List().Count(), 0);
    // Every record read: an empty list is filled, a list with rows left as it is.
    PjInfoTbl[5].AcqFlg = {true, true, false};
    PjListBuild();
    EXPECT_EQ(RefreshAllCalls(), 1);
    EXPECT_EQ(List().Count(), 9);
    PjListBuild();
    EXPECT_EQ(List().Count(), 9);
}

TEST_F(PjListWindow, UpdateRewritesARowFromItsRecord)
{
    Fill(Fleet());
    const int row = List().FindKey("Key16");  // lamp at 0 hours: warning
    ASSERT_GE(row, 0);
    ASSERT_EQ(List().Icon(row), 1);
    PjInfoTbl[6].TimeInfo.LampRemain = 36000;
    PjListItemUpdate(List(), row, TreeGroupKey());
    EXPECT_EQ(List().Text(row, "KeyLamp"), "10");
    EXPECT_EQ(List().Icon(row), 0);
    EXPECT_EQ(List().CellColor(row, 7), RGB(0, 0, 0));
    EXPECT_FALSE(List().CellBold(row, 7));
    PjInfoTbl[6].AcqFlg = {true, false, false};
    PjListItemUpdate(List(), row, TreeGroupKey());
    EXPECT_EQ(List().Text(row, 0), "Connection failed.");
    EXPECT_EQ(List().Text(row, "KeyLamp"), "---");
    EXPECT_EQ(List().Icon(row), 2);
    EXPECT_EQ(List().RowColor(row), GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(List().Key(row), "Key16");
}

TEST_F(PjListWindow, KeysMoveTheSelectionExactlyAsAClick)
{
    Fill(Fleet());
    HWND h = List().Hwnd();
    // Click on the second row.
    RECT rc{LVIR_BOUNDS, 0, 0, 0};
    const RECT bounds = rc;
    SendMessageA(h, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
    const LPARAM at = MAKELPARAM(rc.left + 30, (rc.top + rc.bottom) / 2);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(h, WM_LBUTTONUP, 0, at);
    ClickTimerTick();
    ASSERT_EQ(List().SelectedCount(), 1);
    ASSERT_TRUE(List().Selected(1));
    const Face clicked = FaceNow();
    EXPECT_TRUE(clicked.control);
    EXPECT_EQ(clicked.picture, PjPicture::NoPicture);  // no picture file beside the program
    // Down, then Up again with the keys: the same face as the click gave.
    SendMessageA(h, WM_KEYDOWN, VK_DOWN, 0);
    ClickTimerTick();
    ASSERT_TRUE(List().Selected(2));
    const Face moved = FaceNow();
    EXPECT_NE(moved.status, clicked.status);
    SendMessageA(h, WM_KEYDOWN, VK_UP, 0);
    ClickTimerTick();
    EXPECT_EQ(FaceNow(), clicked);
    // Onto the failed row: rename is no longer offered.
    for (int i = 0; i < 3; ++i) SendMessageA(h, WM_KEYDOWN, VK_DOWN, 0);
    ClickTimerTick();
    ASSERT_TRUE(List().Selected(4));
    EXPECT_FALSE(FaceNow().rename);
    EXPECT_TRUE(FaceNow().control);
    // A shift click on the next row selects two: several-projectors picture, no single control.
    rc = bounds;
    SendMessageA(h, LVM_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&rc));
    const LPARAM at5 = MAKELPARAM(rc.left + 30, (rc.top + rc.bottom) / 2);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at5);
    SendMessageA(h, WM_LBUTTONUP, MK_SHIFT, at5);
    ClickTimerTick();
    ASSERT_EQ(List().SelectedCount(), 2);
    const Face two = FaceNow();
    EXPECT_FALSE(two.control);
    EXPECT_FALSE(two.toolbarControl);
    EXPECT_TRUE(two.multi);
    EXPECT_EQ(two.picture, PjPicture::Several);
    // A click on the empty area below the rows clears it all.
    PjListSelChange(-1);
    EXPECT_EQ(List().SelectedCount(), 0);
    EXPECT_EQ(PjPictureState(), PjPicture::None);
    EXPECT_FALSE(frmPcViewer.menuBar.Enabled("mnuPjMultiCtl"));
}

TEST_F(PjListWindow, SelectionWatchActsWhenTheCountChanges)
{
    Fill(Fleet());
    auto watchTick = [] { SendMessageA(frmPcViewer.Hwnd(), WM_TIMER, frmPcViewer.tmrPjManeger.Id(), 0); };
    frmPcViewer.tmrPjManeger.SetEnabled(true);  // as the list's focus gives it
    List().SetSelected(2, true);
    List().SetSelected(3, true);
    List().SetCurrent(3);
    watchTick();
    EXPECT_EQ(frmPcViewer.PjListSelectCount, 2);
    EXPECT_EQ(PjPictureState(), PjPicture::Several);
    EXPECT_EQ(GroupTbl.PjListSelected, kTrue);
    // The current row not selected: everything is cleared and the next tick acts again.
    List().SetSelected(3, false);
    watchTick();
    EXPECT_EQ(List().SelectedCount(), 0);
    EXPECT_EQ(frmPcViewer.PjListSelectCount, -1);
    EXPECT_EQ(GroupTbl.PjListSelected, kFalse);
    EXPECT_EQ(frmPcViewer.staStatus.PanelText(KeyManager), "9 object(s)");
}

TEST_F(PjListWindow, SortsByEachColumnBothWaysKeepingTheSelection)
{
    Fill(Fleet());
    List().SetCurrent(0);
    for (int col = 0; col < 13; ++col) {
        for (bool desc : {false, true}) {
            SCOPED_TRACE(testing::Message() << "column " << col << (desc ? " desc" : " asc"));
            List().SelectOnly(-1);
            const int pickA = List().FindKey("Key12"), pickB = List().FindKey("Key17");
            List().SetSelected(pickA, true);
            List().SetSelected(pickB, true);
            List().SetCurrent(0);
            frmImageSensor.ISensDevNo = static_cast<int16_t>(List().Tag(pickB));
            ColumnClick(col);
            EXPECT_EQ(PjInfoTbl[frmImageSensor.ISensDevNo].StoreIdx, 17) << "the sensor's projector follows";
            EXPECT_EQ(ManegerListSortCol, col);
            EXPECT_EQ(ManegerListSortDescending(), desc);
            EXPECT_TRUE(frmPcViewer.menuBar.Checked(col == 0 ? "mnuDspMLSortProjectorName"
                                                             : "mnuDspMLSortErrStatus") ==
                        (col == 0 || col == 12));
            ASSERT_EQ(List().Count(), 9);
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(List().Tag(i), i);  // the list shows the table's order
                EXPECT_EQ(List().Key(i), "Key" + std::to_string(PjInfoTbl[i].StoreIdx));
            }
            for (int i = 0; i + 1 < 9; ++i) {
                const auto a = PjSortKeyMake(static_cast<int16_t>(i), static_cast<int16_t>(col));
                const auto b = PjSortKeyMake(static_cast<int16_t>(i + 1), static_cast<int16_t>(col));
                if (a.readTest && !a.read && !b.read) continue;  // two unread rows are never in order
                EXPECT_LE(PjSortKeyCompare(a, b, desc), 0) << "rows " << i << ", " << i + 1;
            }
            EXPECT_EQ(List().SelectedCount(), 2);
            EXPECT_TRUE(List().Selected(List().FindKey("Key12")));
            EXPECT_TRUE(List().Selected(List().FindKey("Key17")));
        }
    }
    frmImageSensor.ISensDevNo = -1;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        out.push_back(text.substr(from, at - from));
    return out;
}

TEST_F(PjListWindow, ExportWritesTheListInItsOrder)
{
    Fill(Fleet());
    List().SetCurrent(0);
    ColumnClick(1);
    ColumnClick(1);  // descending by setting name
    char dir[MAX_PATH] = {};
    GetTempPathA(sizeof dir, dir);
    const std::string path = std::string(dir) + "pjlist_window_export.csv";
    ASSERT_TRUE(PjListExport(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::vector<std::string> lines = Lines(s.str());
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_TRUE(lines[0].ends_with(",\"All Projectors\"")) << lines[0];
    EXPECT_EQ(lines[0].size(), std::string("\"2026/12/17\",\"15:00:00\",\"All Projectors\"").size());
    EXPECT_TRUE(lines[1].starts_with("\"Projector Name\",\"Setting Name\",\"Device\"")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(",\"Remark\"")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("\"Err\",\"Set18\",\"LAN\",\"10.0.0.18\",\"80\"")) << lines[2];
    EXPECT_TRUE(lines[10].starts_with("\"Hall \"\"A\"\"\",\"Set10\",\"Serial\",\"38400\",\"COM3\""))
        << lines[10];
    bool lobby = false;
    for (const auto& l : lines) lobby |= l.starts_with("\"'=Lobby\",\"Set11\"");
    EXPECT_TRUE(lobby);
    // A path that cannot be written fails and leaves nothing.
    EXPECT_FALSE(PjListExport(std::string(dir) + "no_such_folder\\x.csv"));
    DeleteFileA(path.c_str());
}

// With no node selected in the tree the export fails and writes nothing. A
// target whose temporary name passes MAX_PATH is written all the same.
TEST_F(PjListWindow, ExportWithoutATreeNodeAndToALongPath)
{
    Fill(Fleet());
    const std::string dir = MakeScratchDir("pjlist-long");
    const HTREEITEM node = frmPcViewer.tvwMngTree.Selected();
    SendMessageA(frmPcViewer.tvwMngTree.Hwnd(), TVM_SELECTITEM, TVGN_CARET, 0);
    ASSERT_EQ(frmPcViewer.tvwMngTree.Selected(), nullptr);
    EXPECT_FALSE(PjListExport(dir + "\\no-node.csv"));
    EXPECT_EQ(GetFileAttributesA((dir + "\\no-node.csv").c_str()), INVALID_FILE_ATTRIBUTES);
    frmPcViewer.tvwMngTree.Select(node);

    std::string folder = dir;
    while (folder.size() < 200) {
        folder += "\\" + std::string(std::min<size_t>(60, 210 - folder.size()), 'f');
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    }
    const std::string path = folder + "\\" + std::string(MAX_PATH - 3 - folder.size() - 5, 'x') + ".csv";
    ASSERT_EQ(path.size(),
              static_cast<size_t>(MAX_PATH - 3));  // the ".~new" beside it is longer than MAX_PATH
    ASSERT_TRUE(PjListExport(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    in.close();
    const std::vector<std::string> lines = Lines(s.str());
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_TRUE(lines[0].ends_with(",\"All Projectors\"")) << lines[0];
    RemoveTree(dir);
}

}  // namespace
