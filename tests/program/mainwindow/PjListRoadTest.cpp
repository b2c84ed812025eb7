// The main window's refresh of a tree node and the rename of a projector in
// its list, over the whole road: the program, the Quorrane stand-in, Sorrix
// and the simulated projectors on loopback TCP and pseudo-terminals
// (COM160 to COM169), with what each row shows afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "../core/BoxRecorder.h"
#include "PjListRecords.h"
#include "QrWire.h"
#include "SimClient.h"
#include "TypedJapanese.h"
#include "command/CommDev.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/frmDevOpenWait.h"
#include "core/ByteText.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/DevSetting.h"
#include "settings/Groups.h"
#include "ui/Pump.h"

using namespace mainwindow;

namespace {

constexpr const char* kGroupA = "Group\\A";

// Samples of the list's row count while a modal window runs.
std::vector<int>& Samples()
{
    static std::vector<int> s;
    return s;
}
// Pressed once the list holds this many rows (0: never).
int& StopAtRows()
{
    static int n = 0;
    return n;
}
// The rows listed before the refresh: a refresh empties the list first, so a
// count equal to this one is not yet its own.
int& RowsBefore()
{
    static int n = 0;
    return n;
}

// Milliseconds the watch holds the window's messages once rows are listed
// (0: never), as a user dragging the wait window by its caption does.
DWORD& StallAtFirstRows()
{
    static DWORD ms = 0;
    return ms;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    const int rows = frmPcViewer.lvwPjManeger.Count();
    Samples().push_back(rows);
    if (StallAtFirstRows() > 0 && rows > 0 && frmDevOpenWait.IsLoaded()) {
        Sleep(StallAtFirstRows());
        StallAtFirstRows() = 0;
    }
    if (StopAtRows() > 0 && rows >= StopAtRows() && rows != RowsBefore() && frmDevOpenWait.IsLoaded()) {
        StopAtRows() = 0;
        SendMessageA(GetDlgItem(frmDevOpenWait.Hwnd(), frmDevOpenWaitForm::kCmdStop), BM_CLICK, 0, 0);
    }
}

class PjListRoad : public testing::Test {
 protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset()) << sim.LastError();
        pjlist_test::MainWindowGlobals(GetUserDefaultLangID() == 0x411 ? 0 : 4000);
        OffLine = kFalse;
        SerialAckTimeout = 1000;
        SerialReSendCount = 0;
        LanAckTimeout = 1000;
        LanReSendCount = 0;
        RunningConnectTime = 180;
        CurCommHandle = -1;
        core::Clock().waitSec = [](int16_t) {};  // the quiet pauses between speeds
        Samples().clear();
        StopAtRows() = 0;
        StallAtFirstRows() = 0;
        frmPcViewer.Create();
        ASSERT_TRUE(frmPcViewer.IsLoaded());
        ui::TreeView& tree = frmPcViewer.tvwMngTree;
        tree.Add("", ui::TreeView::Relation::Last, "AllProjectors", kAllProjectors);
        tree.Add("", ui::TreeView::Relation::Last, "RootGroup", kGroupRoot);
        tree.Add("RootGroup", ui::TreeView::Relation::Child, kGroupA, "A");
        tree.Select(tree.Root());
        PjInfoTbl.clear();
        PjInfoCount = 0;
        ui::PumpPending();
    }
    void TearDown() override
    {
        if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
        CommDevCloseAll();
        core::ResetClock();
        mainwindow::Links() = {};
        PjInfoTblClear();
    }
    // A record of setting number `setting` (its store index too), in group A or not.
    int16_t Add(PjInfo pj, int setting, bool inGroupA)
    {
        pj.StoreIdx = static_cast<int16_t>(setting);
        pj.SetName = "pj" + std::to_string(setting);
        char section[16];
        snprintf(section, sizeof section, "Setting %03d", setting);
        SetRecText(pj.DevSet.SectoinName, section);
        SettingGroup& g = SettingGroupTbl[static_cast<size_t>(setting - 1)];
        g.GroupKey = {};
        g.GroupKey[0] = inGroupA ? kGroupA : kAllProjectors;
        if (inGroupA) g.GroupKey[1] = kAllProjectors;
        PjInfoTbl.push_back(std::move(pj));
        PjInfoCount = static_cast<int16_t>(PjInfoTbl.size());
        return static_cast<int16_t>(PjInfoTbl.size() - 1);
    }
    // A simulated projector on a pseudo-terminal linked as COMn, named `name`.
    int16_t Serial(int com, const std::string& name, int setting, bool inGroupA)
    {
        EXPECT_TRUE(sim.AddSerialLine(com, 38400, {{1, 0, 4, ""}})) << sim.LastError();
        EXPECT_TRUE(sim.SetState(SimCom(com), 1, "name", name));
        PjInfo pj;
        DevSettingDefaults(pj.DevSet);
        pj.DevSet.DeviceSel = kDeviceSerial;
        pj.DevSet.CommPort = static_cast<int16_t>(com - 1);
        pj.DevSet.HistSpeed = 38400;
        return Add(std::move(pj), setting, inGroupA);
    }
    // A simulated projector on loopback TCP; its target in `target`.
    int16_t Lan(const std::string& addr, const std::string& name, int setting, bool inGroupA,
                std::string* target = nullptr)
    {
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, 5, ""}});
        EXPECT_GT(port, 0) << sim.LastError();
        const std::string t = SimTcp(addr, port);
        EXPECT_TRUE(sim.SetState(t, 1, "name", name));
        if (target) *target = t;
        PjInfo pj;
        DevSettingDefaults(pj.DevSet);
        pj.DevSet.DeviceSel = kDeviceLan;
        SetRecText(pj.DevSet.IpAddress, addr);
        pj.DevSet.PortNo = port;
        return Add(std::move(pj), setting, inGroupA);
    }
    // 2000 LAN records of the demonstration, offline.
    void OfflineFleet()
    {
        OffLine = kTrue;
        for (int n = 1; n <= 2000; ++n) {
            PjInfo pj;
            DevSettingDefaults(pj.DevSet);
            SetRecText(pj.DevSet.IpAddress,
                       "10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1));
            Add(std::move(pj), n, false);
        }
        DemoPjInfoTblSeed();
    }
    ui::ListView& List() { return frmPcViewer.lvwPjManeger; }
    void Menu(const char* key) { SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, frmPcViewer.MenuId(key), 0); }
    // View > Refresh with the row count watched (and Stop pressed, when asked).
    void Refresh()
    {
        RowsBefore() = List().Count();
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, Watch);
        Menu(mnuDspRefresh);
        KillTimer(nullptr, timer);
    }
    int Row(int16_t pjIndex) { return List().FindKey(PjListRowKey(pjIndex)); }
    std::string Cell(int16_t pjIndex, const char* col) { return List().Text(Row(pjIndex), col); }
    // F2 on the selected row, the new name typed and Enter.
    bool Rename(int16_t pjIndex, const std::string& text)
    {
        List().SelectOnly(Row(pjIndex));
        Menu(mnuPjNameEdit);
        HWND edit = List().EditControl();
        if (!edit) return false;
        SetWindowTextA(edit, text.c_str());
        SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
        return true;
    }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> t;
        for (const RecordedBox& b : boxes.Boxes()) t.push_back(b.text);
        boxes.Boxes().clear();
        return t;
    }
    std::string Bad1286()
    {
        std::string text = GetResString(1286);
        ReplaceParam(text, "16");
        return text;
    }

    SimClient sim;
    BoxRecorder boxes;
};

TEST_F(PjListRoad, RefreshOfAllProjectorsReadsEachAndListsItAtOnce)
{
    Lan("127.0.0.2", "Hall-L", 1, false);
    Serial(160, "Stage-S", 2, true);
    // A line where no projector answers.
    ASSERT_TRUE(sim.AddSerialLine(164, 38400, {})) << sim.LastError();
    PjInfo none;
    DevSettingDefaults(none.DevSet);
    none.DevSet.DeviceSel = kDeviceSerial;
    none.DevSet.CommPort = 163;
    none.DevSet.HistSpeed = 38400;
    Add(std::move(none), 3, false);
    Lan("127.0.0.4", "Foyer-L", 4, true);
    Serial(161, "Back-S", 5, false);
    // Sorted by setting name, descending, before the refresh: it sorts again so.
    PjListFillAll();
    List().SetCurrent(0);
    ManegerListSortMain(1, true);
    ManegerListSortMain(1, true);
    ASSERT_TRUE(ManegerListSortDescending());

    Refresh();
    ASSERT_EQ(List().Count(), 5);
    // The list was emptied first, then rows came one by one while the projectors were read.
    const auto emptied = std::find(Samples().begin(), Samples().end(), 0);
    ASSERT_NE(emptied, Samples().end());
    EXPECT_TRUE(std::is_sorted(emptied, Samples().end()));
    EXPECT_TRUE(std::any_of(emptied, Samples().end(), [](int n) { return n > 0 && n < 5; }));
    // The table moved with the sort: find the records again by their store index.
    auto at = [](int storeIdx) {
        for (int16_t i = 0; i < PjInfoCount; ++i)
            if (PjInfoTbl[static_cast<size_t>(i)].StoreIdx == storeIdx) return i;
        return int16_t(-1);
    };
    for (int i = 0; i + 1 < 5; ++i) EXPECT_GT(List().Text(i, "KeySetName"), List().Text(i + 1, "KeySetName"));
    struct Want {
        int storeIdx;
        const char* name;
        int device;
    } read[] = {{1, "Hall-L", 151}, {2, "Stage-S", 152}, {4, "Foyer-L", 151}, {5, "Back-S", 152}};
    for (const Want& w : read) {
        SCOPED_TRACE(w.name);
        const int16_t k = at(w.storeIdx);
        ASSERT_GE(k, 0);
        const PjAcqFlags& a = PjInfoTbl[static_cast<size_t>(k)].AcqFlg;
        EXPECT_TRUE(a.AcqDone && a.AcqOk && !a.AcqStop);
        EXPECT_EQ(Cell(k, "KeyPjName"), w.name);
        EXPECT_EQ(Cell(k, "KeyDevice"), GetResString(w.device));
        EXPECT_FALSE(Cell(k, "KeyPjModel").empty());
        EXPECT_NE(Cell(k, "KeyPjModel"), "---");
        EXPECT_NE(Cell(k, "KeyStatus"), "---");
        EXPECT_EQ(List().Icon(Row(k)), frmPcViewer.ilsList.Index("KeyConnectOK"));
    }
    EXPECT_EQ(Cell(at(2), "KeyNote"), kGroupA) << "under All Projectors: the setting's first group";
    EXPECT_EQ(Cell(at(2), "KeyPort"), "COM160");
    const int16_t s = at(3);
    EXPECT_EQ(Cell(s, "KeyPjName"), GetResString(170));
    EXPECT_EQ(Cell(s, "KeyPjModel"), "---");
    EXPECT_EQ(List().Icon(Row(s)), frmPcViewer.ilsList.Index("KeyErr"));
    EXPECT_EQ(List().RowColor(Row(s)), GetSysColor(COLOR_GRAYTEXT));
    // After the refresh the list has no selection, and nothing was left running.
    EXPECT_EQ(List().SelectedCount(), 0);
    EXPECT_FALSE(ExecBusy);
    EXPECT_FALSE(frmDevOpenWait.IsLoaded());
}

TEST_F(PjListRoad, RefreshOfAGroupReadsItsMembersUntilStopped)
{
    std::string outside, slow;
    Lan("127.0.0.2", "Outside", 1, false, &outside);
    const int16_t first = Serial(162, "First", 2, true);
    const int16_t second = Lan("127.0.0.3", "Second", 3, true, &slow);
    const int16_t third = Serial(163, "Third", 4, true);
    SimFault delay;
    delay.kind = "delay";
    delay.ms = 300;
    ASSERT_TRUE(sim.SetFault(slow, delay));
    sim.ReceivedFrames(outside, true);
    sim.ReceivedFrames(SimCom(163), true);
    frmPcViewer.tvwMngTree.Select(frmPcViewer.tvwMngTree.Find(kGroupA));
    StopAtRows() = 1;  // Stop once the first member is listed

    Refresh();
    ASSERT_EQ(List().Count(), 3) << "only the group's members";
    EXPECT_EQ(Row(0), -1);
    EXPECT_TRUE(sim.ReceivedFrames(outside).empty()) << "a projector outside the group is not read";
    EXPECT_TRUE(sim.ReceivedFrames(SimCom(163)).empty()) << "after the Stop nothing more is read";
    const PjAcqFlags& a1 = PjInfoTbl[static_cast<size_t>(first)].AcqFlg;
    EXPECT_TRUE(a1.AcqDone && a1.AcqOk);
    EXPECT_EQ(Cell(first, "KeyPjName"), "First");
    EXPECT_EQ(Cell(first, "KeyNote"), kGroupA);
    // The one being read when Stop came: its read ended early.
    const PjAcqFlags& a2 = PjInfoTbl[static_cast<size_t>(second)].AcqFlg;
    EXPECT_TRUE(a2.AcqStop);
    EXPECT_FALSE(a2.AcqOk);
    EXPECT_EQ(Cell(second, "KeyPjName"), GetResString(170));
    // The rest are listed unread, their model forgotten.
    const PjInfo& p3 = PjInfoTbl[static_cast<size_t>(third)];
    EXPECT_TRUE(!p3.AcqFlg.AcqDone && p3.AcqFlg.AcqStop);
    EXPECT_EQ(p3.SetInfo.Family, 255);
    EXPECT_EQ(Cell(third, "KeyPjName"), GetResString(171));
    EXPECT_EQ(List().Icon(Row(third)), frmPcViewer.ilsList.Index("KeyErr"));
    // The next list build reads them again.
    int builds = 0;
    static int* counter = nullptr;
    counter = &builds;
    Links().pjOpenAndRefreshAll = [] { ++*counter; };
    PjListBuild();
    EXPECT_EQ(builds, 1);
}

TEST_F(PjListRoad, RenameIsSentReadBackAndShown)
{
    std::string target;
    const int16_t pj = Lan("127.0.0.2", "Old-Name", 1, false, &target);
    const int16_t failed = Lan("127.0.0.3", "Gone", 2, false);
    // The list build after the device settings: the unread records are read and listed.
    PjListBuild();
    ASSERT_EQ(List().Count(), 2);
    ASSERT_EQ(Cell(pj, "KeyPjName"), "Old-Name");
    EXPECT_TRUE(PjInfoTbl[static_cast<size_t>(pj)].AcqFlg.AcqOk);
    EXPECT_EQ(List().SelectedCount(), 0);
    PjInfoTbl[static_cast<size_t>(failed)].AcqFlg = {true, false, false};
    PjListItemUpdate(List(), Row(failed), TreeGroupKey());
    boxes.Boxes().clear();

    // Accepted: the projector has the name, the row and the record show it.
    ASSERT_TRUE(Rename(pj, "Stage-Left"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(sim.GetState(target, 1)["name"], "Stage-Left");
    EXPECT_EQ(Cell(pj, "KeyPjName"), "Stage-Left");
    EXPECT_EQ(GroupTbl.LabelEditIdle, kTrue);

    // 16 bytes are taken (16 letters, or 8 double-byte characters in Japanese).
    const std::string sixteen = "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A\x83\x4C\x83\x4E";
    ASSERT_TRUE(Rename(pj, sixteen));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Cell(pj, "KeyPjName"), sixteen);

    // Too long: told twice, nothing sent, the row keeps its name. A name over
    // 48 bytes is cut first; it is still too long.
    for (const std::string& name :
         {std::string("ABCDEFGHIJKLMNOPQ"), std::string(60, 'x'), sixteen + "\x83\x50"}) {
        ASSERT_TRUE(Rename(pj, name));
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Bad1286(), GetResString(1274)})) << name;
        EXPECT_EQ(Cell(pj, "KeyPjName"), sixteen);
    }
    const std::string sent = sim.GetState(target, 1)["name"];
    EXPECT_EQ(sent.find("ABC"), std::string::npos) << "nothing too long was sent";
    EXPECT_EQ(sent.find("xxx"), std::string::npos);

    // The projector reports another name on the re-read: the command failed.
    SimFault other;
    other.kind = "reply";
    other.cmd = 0x030B;
    other.hex = SimHex(quorrane::MakeFrame(0x23, 0x0B, 1, 0, {'O', 't', 'h', 'e', 'r'}));
    ASSERT_TRUE(sim.SetFault(target, other));
    ASSERT_TRUE(Rename(pj, "Wanted"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{GetResString(1444)});
    EXPECT_NE(Cell(pj, "KeyPjName"), "Wanted");
    EXPECT_EQ(GroupTbl.LabelEditIdle, kTrue);

    // A projector whose read failed cannot be renamed at all.
    EXPECT_FALSE(Rename(failed, "Anything"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The simulator keeps a name's bytes as Latin-1 characters and answers in UTF-8.
std::string SimNameBytes(const std::string& utf8)
{
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size())
            bytes += static_cast<char>(((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        else
            bytes += static_cast<char>(b);
    }
    return bytes;
}

// Japanese typed into the rename box as an input method hands over finished
// characters (Unicode keys through SendInput, or the input-method manager's
// result string), then Enter: the projector gets the name whole; 8
// double-byte characters fill its 16 bytes, a 9th is refused.
TEST_F(PjListRoad, TypedJapaneseRenamesAProjectorWhole)
{
    if (!IsDBCSLeadByte(0x89)) GTEST_SKIP() << "needs code page 932";
    std::string target;
    const int16_t pj = Lan("127.0.0.2", "Old-Name", 1, false, &target);
    PjListBuild();
    ASSERT_EQ(Cell(pj, "KeyPjName"), "Old-Name");
    boxes.Boxes().clear();
    struct Case {
        std::wstring typed;
        std::string name;  // the projector's name afterwards
        std::vector<std::string> messages;
    } cases[] = {
        {testui::kMeetingRoomA, testui::kMeetingRoomA932, {}},
        {testui::Kai(8), testui::Kai932(8), {}},
        {testui::Kai(9), testui::Kai932(8), {Bad1286(), GetResString(1274)}},
    };
    for (const bool ime : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testui::TypedWay(ime, c.typed));
            List().SelectOnly(Row(pj));
            Menu(mnuPjNameEdit);
            HWND edit = List().EditControl();
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(testui::TypeOverAndEnter(edit, c.typed, ime));
            ASSERT_TRUE(
                ui::PumpUntil([&] { return !List().EditControl() && GroupTbl.LabelEditIdle; }, 20000));
            EXPECT_EQ(BoxTexts(), c.messages);
            EXPECT_EQ(SimNameBytes(sim.GetState(target, 1)["name"]), c.name);
            EXPECT_EQ(Cell(pj, "KeyPjName"), c.name);
        }
    }
}

}  // namespace

// Offline (the demonstration), 2000 records read one straight after the other:
// the rows still come into the list while they are read, and Stop still ends
// the run, the rest listed as interrupted.
TEST_F(PjListRoad, OfflineRefreshOfAFleetListsRowsAsItGoesAndStops)
{
    OfflineFleet();
    StopAtRows() = 1;

    Refresh();
    OffLine = kFalse;
    ASSERT_EQ(List().Count(), 2000);
    EXPECT_TRUE(std::any_of(Samples().begin(), Samples().end(), [](int n) { return n > 0 && n < 2000; }))
        << "rows were listed while the records were read";
    EXPECT_TRUE(PjInfoTbl[0].AcqFlg.AcqDone && PjInfoTbl[0].AcqFlg.AcqOk);
    EXPECT_EQ(Cell(1999, "KeyPjName"), GetResString(171)) << "read no more after the Stop";
    EXPECT_FALSE(frmDevOpenWait.IsLoaded());
}

// Fault mended: the pace of the rows followed the time the window's messages
// took, for the rest of the run. After one refresh in which the messages were
// held for a second and a half, a refresh of 2000 records showed no row until
// all were read, and its Stop came only after the end.
TEST_F(PjListRoad, ARefreshAfterAStalledOneStillListsRowsAndStops)
{
    OfflineFleet();
    StallAtFirstRows() = 1500;
    Refresh();
    ASSERT_EQ(StallAtFirstRows(), 0u) << "the messages were held while the rows came in";
    ASSERT_EQ(List().Count(), 2000);

    Samples().clear();
    StopAtRows() = 1;
    Refresh();
    OffLine = kFalse;
    ASSERT_EQ(List().Count(), 2000);
    EXPECT_TRUE(std::any_of(Samples().begin(), Samples().end(), [](int n) { return n > 0 && n < 2000; }))
        << "rows were listed while the records were read: " << testing::PrintToString(Samples());
    EXPECT_EQ(Cell(1999, "KeyPjName"), GetResString(171)) << "read no more after the Stop";
    EXPECT_FALSE(frmDevOpenWait.IsLoaded());
}
