// The main window's commands through its menus, popups and toolbar under
// Xvfb, offline: the Off Line switch, Refresh, Select All, the window and multi
// commands with the multi input items, Disconnect's marks, Help and About,
// and the enable states of the list's popup over a table of selections.
#include <fstream>
#include <iterator>

#include "../core/FakeQuorrane.h"
#include "PcViewerCommandsFixture.h"
#include "TestPaths.h"
#include "command/Offline.h"
#include "command/PjOp.h"
#include "mainwindow/PcViewerCommands.h"
#include "mainwindow/ToolbarState.h"
#include "settings/DevSetting.h"

#include <shellapi.h>

using namespace cmd_test;
using namespace mainwindow;
using namespace pjlist_test;

namespace {

// A UTF-8 literal in the process's code page.
std::string Ansi(const char* utf8)
{
    wchar_t wide[512] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
    char out[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

bool Japanese()
{
    return GetACP() == 932;
}

// Serial (COM3) and LAN read completely, a LAN whose read failed, a USB one.
std::vector<PjInfo> Fleet()
{
    std::vector<PjInfo> v;
    v.push_back(Serial(10, "Hall", 38400, 2));
    v.push_back(Lan(11, "Lobby", "10.0.0.11", "", 7142));
    PjInfo failed = Lan(12, "Gone", "10.0.0.12", "", 7142);
    failed.AcqFlg = {true, false, false};
    v.push_back(failed);
    v.push_back(Usb(13, "Desk", 2));
    return v;
}

class Commands : public MainWindowCommands {
 protected:
    FakeQuorrane fake;
};

TEST_F(Commands, WorkOfflineSeedsTheSimulationWithoutTouchingTheRecords)
{
    std::vector<PjInfo> fleet = Fleet();
    fleet[1].Sts = {1, 3, 2, 1, 0, 1};  // on, input kind 2 number 3, picture and on-screen mute
    fleet[1].Gain[4].GainValue = -7;
    Fill(fleet);  // the others were never read: input kind and number 0
    ASSERT_FALSE(frmPcViewer.menuBar.Checked("mnuFileOffLine"));

    Menu("mnuFileOffLine");
    EXPECT_TRUE(frmPcViewer.menuBar.Checked("mnuFileOffLine"));
    EXPECT_EQ(OffLine, kTrue);
    ASSERT_EQ(DemoPjInfoTbl.size(), 4u);
    EXPECT_EQ(DemoPjInfoTbl[1].Power, kTrue);
    EXPECT_EQ(DemoPjInfoTbl[1].Input, 8);
    EXPECT_EQ(DemoPjInfoTbl[1].Mute[0], kTrue);
    EXPECT_EQ(DemoPjInfoTbl[1].Mute[1], kFalse);
    EXPECT_EQ(DemoPjInfoTbl[1].Gain[4], -7);
    EXPECT_EQ(DemoPjInfoTbl[0].Input, 1);
    // The record still says what the projector reported: nothing.
    EXPECT_EQ(PjInfoTbl[0].Sts.InputKind, 0);
    EXPECT_EQ(PjInfoTbl[0].Sts.InputNo, 0);

    Menu("mnuFileOffLine");
    EXPECT_FALSE(frmPcViewer.menuBar.Checked("mnuFileOffLine"));
    EXPECT_EQ(OffLine, kFalse);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Back online, what the simulation answered gives way to what the user's real
// projector is saved as: a store made online afterwards (the speed a serial
// search found, before the name is read again) must not carry the
// simulation's name into the settings.
TEST_F(Commands, BackOnlineTheSimulationsNameAndSpeedGiveWayToTheSavedOnes)
{
    DevSettingClear();
    DevSettingRec saved{};
    DevSettingDefaults(saved);
    saved.DeviceSel = kDeviceSerial;
    saved.CommPort = 3;
    saved.HistSpeed = 38400;
    StrToByteArray(saved.PjName, "Real");
    ASSERT_EQ(DevStoreSet(0, saved), 0);
    Fill({Serial(0, "Real", 38400, 3)});

    Menu("mnuFileOffLine");
    ASSERT_EQ(OffLine, kTrue);
    Put(PjInfoTbl[0].DevSet.PjName, "PJ Name");  // what the simulation answers
    PjInfoTbl[0].DevSet.HistSpeed = 9600;
    PjInfoTblStore(0);
    Menu("mnuFileOffLine");
    ASSERT_EQ(OffLine, kFalse);
    EXPECT_EQ(ByteArrayToStr(PjInfoTbl[0].DevSet.PjName, 256), "Real");
    EXPECT_EQ(PjInfoTbl[0].DevSet.HistSpeed, 38400);

    PjInfoTbl[0].DevSet.HistSpeed = 19200;  // a projector answered at this speed
    PjInfoTblStore(0);
    DevSettingRec stored{};
    ASSERT_EQ(DevStoreGet(0, stored), 0);
    EXPECT_EQ(ByteArrayToStr(stored.PjName, 256), "Real");
    EXPECT_EQ(stored.HistSpeed, 19200);
    DevSettingClear();
}

TEST_F(Commands, WorkOfflineWithAnEmptyTableSeedsOneEntry)
{
    Fill({});
    DemoPjInfoTbl.clear();
    Menu("mnuFileOffLine");
    EXPECT_EQ(OffLine, kTrue);
    ASSERT_EQ(DemoPjInfoTbl.size(), 1u);
    EXPECT_EQ(DemoPjInfoTbl[0].Input, 1);
}

TEST_F(Commands, LanguageDemoModeRefusesToGoOnlineButMayGoOffline)
{
    Fill(Fleet());
    DemoStart = kTrue;
    Menu("mnuFileOffLine");  // no mark yet: offline is allowed
    ASSERT_EQ(OffLine, kTrue);
    DemoPjInfoTbl[0].Power = kTrue;  // a command of the simulation
    Menu("mnuFileOffLine");
    EXPECT_EQ(OffLine, kTrue);
    EXPECT_TRUE(frmPcViewer.menuBar.Checked("mnuFileOffLine"));
    EXPECT_EQ(DemoPjInfoTbl[0].Power, kTrue);  // not seeded again
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const RecordedBox& b = boxes.Boxes()[0];
    EXPECT_EQ(b.text, Japanese()
                          ? Ansi("デモモードで起動しているため、プロジェクタはオンラインで使用できません。")
                          : "During startup of Demo mode the projector is not available online. ");
    EXPECT_EQ(b.title, "Orvantix");
    EXPECT_EQ(b.style & MB_ICONMASK, static_cast<uint32_t>(MB_ICONEXCLAMATION));
}

TEST_F(Commands, SelectAllSelectsEveryRowAndTheMenusFollow)
{
    Fill(Fleet());
    Select({});
    ASSERT_FALSE(frmPcViewer.menuBar.Enabled("mnuPjMultiCtl"));
    Menu("mnuDspSelectAll");
    EXPECT_EQ(List().SelectedCount(), 4);
    EXPECT_TRUE(frmPcViewer.menuBar.Enabled("mnuPjMultiCtl"));
    EXPECT_FALSE(frmPcViewer.menuBar.Enabled("mnuPjControl"));
    EXPECT_EQ(PjPictureState(), PjPicture::Several);
}

TEST_F(Commands, RefreshRunsOnceAtATimeAndLeavesNoSelection)
{
    Fill(Fleet());
    Select({1});
    Links().refresh = [] {
        ++Seen().refresh;
        // F5 and the menu again while the refresh pumps: both are dropped.
        SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, static_cast<WPARAM>(frmPcViewer.MenuId("mnuDspRefresh")),
                     0);
        SendMessageA(frmPcViewer.Hwnd(), WM_KEYUP, VK_F5, 0);
    };
    Menu("mnuDspRefresh");
    EXPECT_EQ(Seen().refresh, 1);
    EXPECT_EQ(List().SelectedCount(), 0);
    EXPECT_FALSE(frmPcViewer.menuBar.Enabled("mnuPjControl"));
    Menu("mnuDspRefresh");
    EXPECT_EQ(Seen().refresh, 2);
}

TEST_F(Commands, ControlAndImageSensorOpenTheOneSelectedProjector)
{
    Fill(Fleet());
    List().SortByColumn(0, false);  // tags no longer follow the rows
    Select({0});
    const auto tag = static_cast<int16_t>(List().Tag(0));
    ASSERT_NE(tag, 0);
    Menu("mnuPjControl");
    Menu("mnuPopManeger(0)");
    Toolbar(KeyDspSignalCtl);
    Menu("mnuPjImageSensor");
    Menu("mnuPopManegerImageSensor");
    EXPECT_EQ(Seen().control, (std::vector<int16_t>{tag, tag, tag}));
    EXPECT_EQ(Seen().sensor, (std::vector<int16_t>{tag, tag}));

    Seen() = {};
    LinkRecorders();
    Select({0, 2});
    Menu("mnuPjControl");
    Menu("mnuPjImageSensor");
    Toolbar(KeyDspSignalCtl);  // disabled
    Select({});
    Menu("mnuPjControl");
    Menu("mnuPjImageSensor");
    EXPECT_TRUE(Seen().control.empty());
    EXPECT_TRUE(Seen().sensor.empty());
}

TEST_F(Commands, MultiCommandsFromMenusPopupsAndToolbar)
{
    Fill(Fleet());
    Select({0, 1});
    struct Row {
        std::string menu;  // empty: the toolbar button
        const char* button;
        int32_t code;
    };
    const Row rows[] = {
        {"mnuPjMultiCtlPowOn", nullptr, 12},
        {"mnuPopManegerMulti(0)", nullptr, 12},
        {"", KeyMltPowOn, 12},
        {"mnuPjMultiCtlPowOff", nullptr, 13},
        {"mnuPopManegerMulti(1)", nullptr, 13},
        {"", KeyMltPowOff, 13},
        {"mnuPjMultiCtlMute(0)", nullptr, 15},
        {"mnuPjMultiCtlMute(5)", nullptr, 20},
        {"mnuPopManegerMultiMute(1)", nullptr, 16},
        {"mnuPopManegerMultiMute(4)", nullptr, 19},
        {"mnuPopToolbarMultiMute(2)", nullptr, 17},
        {"mnuPopToolbarMultiMute(3)", nullptr, 18},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.menu.empty() ? r.button : r.menu);
        Seen().multi.clear();
        if (r.menu.empty())
            Toolbar(r.button);
        else
            Menu(r.menu);
        EXPECT_EQ(Seen().multi, (std::vector<std::pair<int32_t, int16_t>>{{r.code, -1}}));
    }
}

TEST_F(Commands, RenameEditsTheOneSelectedRowFromTheMenuAndThePopup)
{
    // Only a projector that was read can be renamed.
    std::vector<PjInfo> fleet = Fleet();
    for (PjInfo& pj : fleet) pj.AcqFlg = {true, true, false};
    Fill(fleet);
    for (const char* key : {"mnuPjNameEdit", "mnuPopManegerNameEdit"}) {
        SCOPED_TRACE(key);
        Select({0, 1});
        Menu(key);
        EXPECT_EQ(List().EditControl(), nullptr);
        Select({1});
        Menu(key);
        HWND edit = List().EditControl();
        ASSERT_NE(edit, nullptr);
        char text[64] = {};
        GetWindowTextA(edit, text, sizeof text);
        EXPECT_STREQ(text, "Lobby");
        // The user leaves the edit with Esc, which ends it as a cancelled rename.
        PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        ui::PumpFor(200);
        EXPECT_EQ(List().EditControl(), nullptr);
    }
}

TEST_F(Commands, SignalItemsFollowTheTableAndAStaleItemSendsNothing)
{
    std::vector<PjInfo> fleet = Fleet();
    fleet[0].TermInfo.TermCount = 2;
    fleet[0].TermInfo.TermCode = {26, 3};
    fleet[1].TermInfo.TermCount = 2;
    fleet[1].TermInfo.TermCode = {1, 3};
    Fill(fleet);
    Select({0, 1});
    // Before the first refresh the table is empty: the menus' own item
    // "Input1" selects input code 1.
    MultiSignalTbl.clear();
    EXPECT_EQ(BarText("mnuPjMultiCtlSelSignal(0)"), GetResString(313));
    Menu("mnuPjMultiCtlSelSignal(0)");
    Menu("mnuPopManegerMultiSignal(0)");
    EXPECT_EQ(Seen().multi, (std::vector<std::pair<int32_t, int16_t>>{{14, 1}, {14, 1}}));
    Seen().multi.clear();

    MultiSignalTbl = MultiSignalCodes();
    ASSERT_EQ(MultiSignalTbl, (std::vector<uint8_t>{1, 3, 26}));
    MultiSignalMenuShow();  // as the end of a refresh does
    const char* captions[] = {"&1. COMPUTER1 (RGB1)", "&2. COMPUTER3 (RGB3)", "&3. DIGITAL1"};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(BarText("mnuPjMultiCtlSelSignal(" + n + ")"), captions[i]);
        EXPECT_EQ(LiveText(frmPcViewer.mnuPopManegerSel, "mnuPopManegerMultiSignal(" + n + ")"), captions[i]);
    }
    Menu("mnuPjMultiCtlSelSignal(0)");
    MenuId(kSignalBarFirst + 2);
    MenuId(kSignalPopFirst + 1);
    Menu("mnuPopManegerMultiSignal(2)");
    EXPECT_EQ(Seen().multi, (std::vector<std::pair<int32_t, int16_t>>{{14, 1}, {14, 26}, {14, 3}, {14, 26}}));

    // Fewer inputs: the items beyond them go; a late command of one sends nothing.
    MultiSignalTbl = {6};
    MultiSignalMenuShow();
    EXPECT_EQ(BarText("mnuPjMultiCtlSelSignal(0)"), "&1. VIDEO1");
    EXPECT_FALSE(frmPcViewer.menuBar.Visible("mnuPjMultiCtlSelSignal(1)"));
    EXPECT_FALSE(frmPcViewer.mnuPopManegerSel.Visible("mnuPopManegerMultiSignal(2)"));
    Seen().multi.clear();
    MenuId(kSignalBarFirst + 2);
    MenuId(kSignalPopFirst + 1);
    EXPECT_TRUE(Seen().multi.empty());
}

TEST_F(Commands, DisconnectMarksEverySelectedOpenNetworkRowButTheSensors)
{
    std::vector<PjInfo> fleet = Fleet();
    fleet.push_back(Lan(14, "Roof", "10.0.0.14", "", 7142));
    fleet.push_back(Lan(15, "Sensor", "10.0.0.15", "", 7142));
    Fill(fleet);
    for (int i : {0, 1, 3, 4, 5}) PjInfoTbl[static_cast<size_t>(i)].OpenSts = kOpenOpen;
    PjInfoTbl[2].OpenSts = kOpenClosed;
    Seen().sensorBusyPj = 5;
    Select({0, 1, 2, 3, 4, 5});
    static int waited = 0;
    static std::vector<int32_t> idleAtWait;
    waited = 0;
    core::Clock().waitSec = [](int16_t s) {
        waited += s;
        for (int i = 0; i < PjInfoCount; ++i)
            idleAtWait.push_back(PjInfoTbl[static_cast<size_t>(i)].IdleTime);
    };
    Menu("mnuPopManegerCutConnect");
    EXPECT_EQ(waited, 1);
    // The serial row first in the list, the closed one and the sensor's keep their counts.
    EXPECT_EQ(idleAtWait, (std::vector<int32_t>{0, 181, 0, 181, 181, 0}));

    // Nothing to mark: still the second's wait.
    idleAtWait.clear();
    for (PjInfo& pj : PjInfoTbl) pj.IdleTime = 0;
    Select({0, 2});
    Menu("mnuPjCutConnect");
    EXPECT_EQ(waited, 2);
    EXPECT_EQ(idleAtWait, std::vector<int32_t>(6, 0));
}

TEST(DisconnectTargets, RowsByPortStateAndSensor)
{
    PjInfoTbl.assign(4, PjInfo{});
    PjInfoCount = 4;
    PjInfoTbl[0].OpenSts = kOpenOpen;
    PjInfoTbl[1].OpenSts = kOpenOpening;
    PjInfoTbl[2].OpenSts = kOpenClosed;
    PjInfoTbl[3].OpenSts = kOpenOpen;
    struct Case {
        std::vector<SelectedRow> rows;
        int16_t sensor;
        std::vector<int16_t> marked;
    };
    const Case cases[] = {
        {{{0, "COM1"}, {3, "10.0.0.1"}}, -1, {3}},
        {{{3, "10.0.0.1"}, {0, "USB1"}, {1, "host"}}, -1, {3, 0, 1}},
        {{{2, "10.0.0.2"}}, -1, {}},
        {{{3, "10.0.0.1"}, {0, "10.0.0.3"}}, 3, {0}},
        {{{9, "10.0.0.9"}, {-1, "x"}}, -1, {}},  // tags outside the table
    };
    for (const Case& c : cases) {
        SelectionFacts f;
        f.rowCount = 4;
        f.selected = c.rows;
        f.iSensorRunning = c.sensor >= 0;
        f.iSensorPjIndex = c.sensor;
        EXPECT_EQ(CutConnectTargets(f), c.marked);
    }
    PjInfoTbl.assign(1, PjInfo{});
    PjInfoCount = 0;
}

// Set in the environment of a copy of this program that runs one case: the
// folder of the original, where the build keeps its own help files.
constexpr const char* kCopyOf = "KESTRUNE_TEST_COPY_OF";

std::string Environment(const char* name)
{
    char buf[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::string Folder(const std::string& path)
{
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Runs the current case in a copy of this program in a scratch folder, with
// the files it loads from its own folder beside it; its output comes back in
// the failure message.
testing::AssertionResult RunCurrentCaseInACopy(const std::vector<std::string>& besides)
{
    const testing::TestInfo& info = *testing::UnitTest::GetInstance()->current_test_info();
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string folder = MakeScratchDir("copy");
    const std::string exe = folder + "\\copy.exe", log = folder + "\\output.txt";
    bool copied = CopyFileA(self, exe.c_str(), FALSE) != FALSE;
    for (const std::string& f : besides)
        copied = copied && CopyFileA(BinFile(f).c_str(), (folder + "\\" + f).c_str(), FALSE) != FALSE;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out =
        CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    std::string line = "\"" + exe + "\" --gtest_filter=" + info.test_suite_name() + "." + info.name();
    PROCESS_INFORMATION pi{};
    SetEnvironmentVariableA(kCopyOf, BinDir().c_str());
    const bool started = copied && CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                                  folder.c_str(), &si, &pi) != FALSE;
    SetEnvironmentVariableA(kCopyOf, nullptr);
    CloseHandle(out);
    DWORD code = STILL_ACTIVE;
    if (started) {
        if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    std::ifstream in(log, std::ios::binary);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    RemoveTree(folder);
    if (!copied || !started)
        return testing::AssertionFailure() << "the copy in " << folder << " did not start";
    // A process ended from outside may leave the code 0 under Wine: the copy's
    // own report must say that its case passed.
    if (code != 0 || output.find("[  PASSED  ] 1 test.") == std::string::npos)
        return testing::AssertionFailure() << "the copy ended with " << code << ":\n" << output;
    return testing::AssertionSuccess();
}

// The case writes a help file of its own, 4 bytes, where the program looks
// for it, beside the running program: it runs in a copy of this program, so
// that a crash or a time-out in between cannot leave that file in place of
// the one the build made (which the build would then never remake).
TEST_F(Commands, LanguageHelpOpensTheFileOfTheLanguageByItsFullPath)
{
    const std::string original = Environment(kCopyOf);
    if (original.empty()) {
        EXPECT_TRUE(RunCurrentCaseInACopy({"QuorraneFake.dll"}));
        return;
    }
    ASSERT_NE(lstrcmpiA(Folder(HelpFilePath(ResIdOffset)).c_str(), original.c_str()), 0)
        << "the copy looks for its help file where the build keeps it";
    Fill(Fleet());
    static std::vector<std::string> opened;
    static INT_PTR answer = 42;
    opened.clear();
    const ShellOpenFn saved = HelpShellOpen();
    HelpShellOpen() = [](HWND, const std::string& file) {
        opened.push_back(file);
        return answer;
    };
    const std::string file = HelpFilePath(ResIdOffset);
    EXPECT_EQ(file, BinFile(Japanese() ? "KestruneHelpJ.chm" : "KestruneHelpE.chm"));
    EXPECT_EQ(HelpFilePath(8000), BinFile("KestruneHelpE.chm"));
    const std::string missing =
        Japanese() ? Ansi("ヘルプファイル.htmを開けませんでした。") : "Opening of the help file.htm failed.";
    const std::string noViewer = Japanese() ? Ansi("ヘルプファイル.htmを表示するにはブラウザが必要です。")
                                            : "You need a browser to view the help file.htm.";

    // No file: told, and the shell is not asked.
    DeleteFileA(file.c_str());
    Menu("mnuPcHelp");
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, missing);
    EXPECT_EQ(boxes.Boxes()[0].title, "Kestrune");
    EXPECT_EQ(boxes.Boxes()[0].style & MB_ICONMASK, static_cast<uint32_t>(MB_ICONINFORMATION));

    std::ofstream(file) << "help";
    Toolbar(KeyHelpHelp);
    answer = SE_ERR_NOASSOC;
    Menu("mnuPcHelp");
    answer = SE_ERR_FNF;
    Menu("mnuPcHelp");
    // F1 is the item's shortcut, whichever control has the focus, and its
    // caption shows it as the other items show theirs.
    EXPECT_EQ(frmPcViewer.menuBar.Caption("mnuPcHelp"), GetResString(381) + "\tF1");
    EXPECT_EQ(frmPcViewer.menuBar.Caption("mnuDspRefresh"), GetResString(289));
    answer = 42;
    SetFocus(List().Hwnd());
    PostMessageA(List().Hwnd(), WM_KEYDOWN, VK_F1, 0);
    ui::PumpPending();
    DeleteFileA(file.c_str());
    HelpShellOpen() = saved;

    EXPECT_EQ(opened, std::vector<std::string>(4, file));
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[1].text, noViewer);
    EXPECT_EQ(boxes.Boxes()[2].text, missing);
    EXPECT_EQ(Seen().treeLostFocus, 5);
}

TEST_F(Commands, AboutShowsTheVersionBox)
{
    Menu("mnuVersion");
    EXPECT_EQ(Seen().about, 1);
}

// The list's popup as the right button shows it, over selections.
TEST_F(Commands, ListPopupEntriesFollowTheSelection)
{
    std::vector<PjInfo> fleet = Fleet();
    fleet[1].OpenSts = kOpenOpen;
    Fill(fleet);
    struct Case {
        const char* what;
        std::vector<int> selected;  // the first is right-clicked
        int16_t sensor;
        // Control, Image Sensor, Multi Control, rename, Disconnect
        std::vector<bool> on;
    };
    const Case cases[] = {
        {"serial row", {0}, -1, {true, true, true, true, false}},
        {"open LAN row", {1}, -1, {true, true, true, true, true}},
        {"read failed", {2}, -1, {true, true, true, false, false}},
        {"two rows", {1, 3}, -1, {false, false, true, false, true}},
        {"sensor's row", {1}, 1, {true, true, true, true, false}},
    };
    const ui::Menu& pop = frmPcViewer.mnuPopManegerSel;
    const HMENU listPopup = pop.Submenu("mnuPopManegerSel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seen().sensorBusyPj = c.sensor;
        Select(c.selected);
        const int groupEditBefore = Seen().groupEdit;
        const ShownPopup shown = PopupProbe::During([&] { RightClickRow(c.selected[0]); });
        EXPECT_EQ(shown.menu, listPopup);
        EXPECT_EQ(List().SelectedCount(), static_cast<int>(c.selected.size()));
        EXPECT_EQ(Seen().groupEdit, groupEditBefore + 1);
        const std::vector<bool> on = {
            pop.Enabled("mnuPopManeger(0)"), pop.Enabled("mnuPopManegerImageSensor"),
            pop.Enabled("mnuPopManegerMultiSel"), pop.Enabled("mnuPopManegerNameEdit"),
            pop.Enabled("mnuPopManegerCutConnect")};
        EXPECT_EQ(on, c.on);
        // What was on the screen agrees (separators left out).
        ASSERT_GE(shown.items.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(shown.items[i].second, c.on[i]) << shown.items[i].first;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(
                pop.Enabled("mnuPopManegerMultiMute(" + std::to_string(i) + ")"),
                frmPcViewer.mnuPopMultiMute.Enabled("mnuPopToolbarMultiMute(" + std::to_string(i) + ")"));
    }
}

TEST_F(Commands, ListPopupWithoutProjectorsHasEveryProjectorEntryOff)
{
    Fill({});
    const ShownPopup shown = PopupProbe::During([&] {
        NMHDR hdr{List().Hwnd(), static_cast<UINT_PTR>(frmPcViewerForm::kLvwPjManeger),
                  static_cast<UINT>(NM_RCLICK)};
        SendMessageA(frmPcViewer.Hwnd(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    });
    ASSERT_NE(shown.menu, nullptr);
    const ui::Menu& pop = frmPcViewer.mnuPopManegerSel;
    for (const char* k : {"mnuPopManeger(0)", "mnuPopManegerImageSensor", "mnuPopManegerMultiSel",
                          "mnuPopManegerNameEdit", "mnuPopManegerCutConnect"})
        EXPECT_FALSE(pop.Enabled(k)) << k;
}

TEST_F(Commands, LanguageToolbarDropDownsShowTheMuteAndInputMenus)
{
    Fill(Fleet());
    Select({0});
    MultiSignalTbl = {1, 6};
    MultiSignalMenuShow();
    const ShownPopup mute = PopupProbe::During([&] { Toolbar(KeyMltMute); });
    EXPECT_EQ(mute.menu, frmPcViewer.mnuPopMultiMute.Submenu("mnuPopMultiMute"));
    ASSERT_EQ(mute.items.size(), 6u);
    EXPECT_EQ(mute.items[0].first, Japanese() ? Ansi("映像ミュート オン") : "Picture Mute On");
    const ShownPopup input = PopupProbe::During([&] { Toolbar(KeyMltSelSignal); });
    EXPECT_EQ(input.menu, frmPcViewer.menuBar.Submenu("mnuPjMultiCtlSelSignalSel"));
    ASSERT_EQ(input.items.size(), 2u);
    EXPECT_EQ(input.items[1].first, "&2. VIDEO1");

    // Without a selection the buttons are off and pop nothing up.
    Select({});
    const ShownPopup none = PopupProbe::During([&] { Toolbar(KeyMltMute); });
    EXPECT_EQ(none.menu, nullptr);
}

}  // namespace
