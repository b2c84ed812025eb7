// The projector list's rules without a window: cells of a row, the sort
// comparison and Shell sort, the CSV text and file, the selection's enable
// state and the model picture path.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "core/ModelTables.h"
// ModelTables.h first: PjInfo.h's PjModelCode function hides its struct.
#include "PjListRecords.h"
#include "command/Offline.h"
#include "core/Globals.h"
#include "mainwindow/CsvExport.h"
#include "mainwindow/ListSort.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/ToolbarState.h"
#include "settings/Groups.h"

using namespace mainwindow;
using namespace pjlist_test;

namespace {

// Fills the global projector table with made-up records through TableSet and calls the list's
// functions directly on it. The functions work on global tables, not on parameters, so SetUp
// empties those beside the projector table and TearDown empties that one; otherwise the records of
// one test would show up in the next.
class PjListLogic : public testing::Test {
 protected:
    void SetUp() override
    {
        ResIdOffset = 4000;
        // Blank entries at a fixed size: the remark test relies on "Setting 3" being inside the
        // table and "Setting 99999" outside it.
        SettingGroupTbl.assign(2257, {});
        ModelImageTbl.clear();
        DemoPjInfoTbl.clear();
        CurPjIndex = 0;
    }
    void TearDown() override { TableSet({}); }
};

// Gives the present order of the table as names. The first number handed to a record maker shows
// in its name, Serial(3, ...) being "Set3", so an expected order can be read off the records.
std::vector<std::string> Names()
{
    std::vector<std::string> out;
    for (int i = 0; i < PjInfoCount; ++i) out.push_back(PjInfoTbl[i].SetName);
    return out;
}

TEST_F(PjListLogic, CellsOfEachConnectionKindAndFailure)
{
    PjInfo failed = Serial(4, "P4", 9600, 0);
    // The read flags tell the two failures apart: only the first one set means a failed
    // connection, only the third an interrupted one.
    failed.AcqFlg = {true, false, false};
    PjInfo stopped = Serial(5, "P5", 9600, 0);
    stopped.AcqFlg = {false, false, true};
    TableSet({Serial(1, "P1", 38400, 2), Lan(2, "P2", "10.0.0.2", "proj-b", 7142),
              Lan(3, "P3", "10.0.0.3", "", 7142), Usb(6, "P6", 2), failed, stopped});
    PjListCells c = PjListCellsMake(0, kAllProjectors);
    EXPECT_EQ(c.text[2], "Serial");
    EXPECT_EQ(c.text[3], "38400");
    // The serial port is stored counting from 0, so the 2 given above shows as COM3; the USB
    // number further down is shown as it is.
    EXPECT_EQ(c.text[4], "COM3");
    EXPECT_EQ(c.state, kRowOk);
    c = PjListCellsMake(1, kAllProjectors);
    EXPECT_EQ(c.text[2], "LAN");
    EXPECT_EQ(c.text[3], "proj-b");  // the host-name kind shows the host even with an address
    EXPECT_EQ(c.text[4], "7142");
    EXPECT_EQ(PjListCellsMake(2, kAllProjectors).text[3], "10.0.0.3");
    c = PjListCellsMake(3, kAllProjectors);
    EXPECT_EQ(c.text[2], "USB");
    EXPECT_EQ(c.text[3], "---");
    EXPECT_EQ(c.text[4], "2");
    for (int i : {4, 5}) {
        c = PjListCellsMake(static_cast<int16_t>(i), kAllProjectors);
        EXPECT_EQ(c.text[0], i == 4 ? "Connection failed." : "Connection interrupted.");
        EXPECT_EQ(c.state, kRowFailed);
        // Columns 5 to 11 hold what only the projector itself could tell, so a failed read gives
        // dashes there. The remark comes from the group table and is merely empty.
        for (int col = 5; col <= 11; ++col) EXPECT_EQ(c.text[col], "---") << col;
        EXPECT_EQ(c.text[12], "");
    }
}

TEST_F(PjListLogic, LampAndFilterCellsWarnAtOrBelowZero)
{
    // The type chooses the unit: 0 is seconds shown as full hours, 1 a percentage, 2 hours as they
    // are, and 9 no value at all, shown as dashes and never a warning. So 3599 seconds give "0"
    // and warn, 3600 give "1" and do not. In the last row lamp one has 10 hours left, but the
    // second lamp's -7200 seconds, "-2", still mark the row.
    struct Case {
        uint8_t type;
        int32_t remain, pct;
        uint8_t type2;
        int32_t remain2, pct2;
        const char *lamp, *lamp2;
        bool warn;
    } cases[] = {
        {0, 0, 0, 9, 0, 0, "0", "---", true},
        {0, 3599, 0, 9, 0, 0, "0", "---", true},  // the started hour is not rounded up
        {0, 3600, 0, 9, 0, 0, "1", "---", false},
        {1, 0, 0, 9, 0, 0, "0 %", "---", true},
        {1, 0, 1, 9, 0, 0, "1 %", "---", false},
        {2, 1500, 0, 9, 0, 0, "1500", "---", false},
        {0, 36000, 0, 1, 0, 40, "10", "40 %", false},
        {0, 36000, 0, 0, -7200, 0, "10", "-2", true},
    };
    for (const Case& k : cases) {
        PjInfo pj = Serial(1, "P", 9600, 0);
        pj.TimeInfo.LampRemainType = k.type;
        pj.TimeInfo.LampRemain = k.remain;
        pj.TimeInfo.LampRemainPct = k.pct;
        pj.TimeInfo.Lamp2RemainType = k.type2;
        pj.TimeInfo.Lamp2Remain = k.remain2;
        pj.TimeInfo.Lamp2RemainPct = k.pct2;
        TableSet({pj});
        const PjListCells c = PjListCellsMake(0, kAllProjectors);
        SCOPED_TRACE(k.lamp);
        EXPECT_EQ(c.text[7], k.lamp);
        EXPECT_EQ(c.text[8], k.lamp2);
        EXPECT_EQ(c.state, k.warn ? kRowWarn : kRowOk);
    }
    PjInfo pj = Serial(1, "P", 9600, 0);
    // The limit less the hours used is 5000 - 5000 = 0, and zero already warns. Column 9 carries
    // its own flag beside the state of the row.
    pj.TimeInfo.FilterLimit = pj.TimeInfo.FilterUsed = 5000;
    TableSet({pj});
    EXPECT_TRUE(PjListCellsMake(0, kAllProjectors).warn[9]);
}

TEST_F(PjListLogic, RemarkShowsFirstGroupUnderAllProjectorsElseTheNode)
{
    PjInfo pj = Serial(1, "P", 9600, 0);
    Put(pj.DevSet.SectoinName, "Setting 3");
    // The number in the section name counts from 1, so "Setting 3" uses entry 2. The first key is
    // the node of all projectors itself and is passed over in the search for a group to show.
    SettingGroupTbl[2].GroupKey = {kAllProjectors, "Group\\A", "Group\\B"};
    TableSet({pj});
    EXPECT_EQ(PjListCellsMake(0, kAllProjectors).text[12], "Group\\A");
    // Making the cells also writes the group table: the note holds the group under all projectors
    // and is emptied again under any other node.
    EXPECT_EQ(SettingGroupTbl[2].NoteText, "Group\\A");
    EXPECT_EQ(PjListCellsMake(0, "Group\\B").text[12], "Group\\B");
    EXPECT_EQ(SettingGroupTbl[2].NoteText, "");
    Put(PjInfoTbl[0].DevSet.SectoinName, "Setting 99999");  // outside the table: no group
    EXPECT_EQ(PjListCellsMake(0, kAllProjectors).text[12], "");
}

TEST_F(PjListLogic, CompareCannotOverflowAndTiesAreZero)
{
    // Builds a key with a number alone, to test the comparison apart from the table.
    auto key = [](int64_t n) {
        PjSortKey k;
        k.number = n;
        return k;
    };
    // A difference taken in 32 bits would go wrong here: INT32_MIN - INT32_MAX is -4294967295,
    // which wraps to 1 and turns the order round.
    EXPECT_LT(PjSortKeyCompare(key(INT32_MIN), key(INT32_MAX), false), 0);
    EXPECT_GT(PjSortKeyCompare(key(INT32_MAX), key(INT32_MIN), false), 0);
    EXPECT_GT(PjSortKeyCompare(key(INT32_MIN), key(INT32_MAX), true), 0);
    EXPECT_EQ(PjSortKeyCompare(key(5), key(5), false), 0);
    PjInfo a = Serial(1, "A", 9600, 0), b = Serial(2, "B", 9600, 0);
    a.TimeInfo.PjUsage = INT32_MAX;
    b.TimeInfo.PjUsage = INT32_MIN;
    // Limit less used is 4294967295 for this record, which fits only in 64 bits; in 32 bits it
    // would become -1 and sort below the other record.
    a.TimeInfo.FilterLimit = INT32_MAX;
    a.TimeInfo.FilterUsed = INT32_MIN;
    TableSet({a, b});
    EXPECT_GT(PjSortKeyCompare(PjSortKeyMake(0, 10), PjSortKeyMake(1, 10), false), 0);
    EXPECT_GT(PjSortKeyCompare(PjSortKeyMake(0, 9), PjSortKeyMake(1, 9), false), 0);
}

TEST_F(PjListLogic, SortOrdersByEachRuleBothWays)
{
    // Six records chosen so that each rule has something to decide: one never read, one with an
    // empty name, names in both cases, and lamps in percent, hours, seconds and without a value.
    PjInfo unread = Serial(1, "Zed", 9600, 4);
    unread.AcqFlg = {false, false, false};
    PjInfo pct = Serial(2, "alpha", 9600, 1);
    pct.TimeInfo.LampRemainType = 1;
    pct.TimeInfo.LampRemainPct = 50;
    PjInfo hours = Serial(3, "Beta", 9600, 0);
    hours.TimeInfo.LampRemainType = 2;
    hours.TimeInfo.LampRemain = 1500;
    PjInfo secs = Lan(4, "", "10.0.0.9", "", 80);
    secs.TimeInfo.LampRemain = 3600000;  // 1000 hours
    PjInfo none = Usb(5, "Gamma", 10);
    none.TimeInfo.LampRemainType = 9;
    PjInfo usb2 = Usb(6, "Delta", 2);
    const std::vector<PjInfo> base = {unread, pct, hours, secs, none, usb2};
    struct Case {
        int16_t col;
        bool desc;
        std::vector<std::string> order;
    } cases[] = {
        // unread first ascending, last descending; character codes: upper case before lower
        {0, false, {"Set1", "Set4", "Set3", "Set6", "Set5", "Set2"}},
        {0, true, {"Set2", "Set5", "Set6", "Set3", "Set4", "Set1"}},
        {2, false, {"Set1", "Set2", "Set3", "Set4", "Set5", "Set6"}},
        // ports: serial by COM port, LAN and USB by the number shown
        {4, false, {"Set3", "Set2", "Set6", "Set1", "Set5", "Set4"}},
        {4, true, {"Set4", "Set5", "Set1", "Set6", "Set2", "Set3"}},
        // kind 9 before percent before time, read or not
        {7, false, {"Set5", "Set2", "Set1", "Set6", "Set4", "Set3"}},
        {7, true, {"Set3", "Set4", "Set6", "Set1", "Set2", "Set5"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "column " << k.col << (k.desc ? " desc" : " asc"));
        // The sort works on the table in place, so each case starts again from the same order.
        TableSet(base);
        PjInfoTblSort(k.col, k.desc);
        EXPECT_EQ(Names(), k.order);
    }
}

TEST_F(PjListLogic, IndexesBesideTheTableFollowTheirRecords)
{
    TableSet({Usb(1, "c", 30), Usb(2, "a", 10), Usb(3, "b", 20)});
    DemoPjInfoTbl.resize(3);
    for (int i = 0; i < 3; ++i) DemoPjInfoTbl[i].Name = "demo" + std::to_string(i + 1);
    CurPjIndex = 0;      // the record of USB 30
    int16_t sensor = 1;  // the record of USB 10
    // Ports 30, 10, 20 become 10, 20, 30. The record at 0 moves to 2 and the one at 1 moves to 0.
    // CurPjIndex is adjusted without being named; other indexes follow only if their address is
    // passed in.
    PjInfoTblSort(4, false, {&sensor});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Set2", "Set3", "Set1"}));
    EXPECT_EQ(PjInfoTbl[CurPjIndex].StoreIdx, 1);
    EXPECT_EQ(PjInfoTbl[sensor].StoreIdx, 2);
    // The demo table runs parallel to the projector table by index, so it must go through the same
    // exchanges or each row would show another projector's demo data.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DemoPjInfoTbl[i].Name, "demo" + std::to_string(PjInfoTbl[i].StoreIdx));
}

// Each field is quoted and its inner quotes are doubled. A spreadsheet takes a text that begins
// with =, +, -, @, tab or carriage return for a formula, so an apostrophe goes before it. Plain
// signed numbers, with or without a percent sign, and the dashes of an empty cell are excepted:
// "+3.5" stays, "+1+1" does not.
TEST_F(PjListLogic, CsvFieldsQuotedAndFormulasNeutralised)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
        {"+1+1", "\"'+1+1\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"-12", "\"-12\""},
        {"-2 %", "\"-2 %\""},
        {"+3.5", "\"+3.5\""},
        {"---", "\"---\""},
        {"-", "\"'-\""},
        {"", "\"\""},
        {"a,b\r\nc", "\"a,b\r\nc\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out) << in;
    // Each row ends with CR LF, the last one too, and a shorter row is not filled up with empty
    // fields.
    EXPECT_EQ(CsvText({{"a", "b"}, {"c"}}), "\"a\",\"b\"\r\n\"c\"\r\n");
}

// Binary mode keeps CR LF as two characters, so the comparison sees exactly what was written.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(PjListLogic, CsvFileReplacesWholeOrLeavesTheOldOne)
{
    char dir[MAX_PATH] = {};
    GetTempPathA(sizeof dir, dir);
    const std::string path = std::string(dir) + "pjlist_export.csv";
    // With no file at first, one write has to create the target and the next has to replace it;
    // both cases are needed.
    DeleteFileA(path.c_str());
    ASSERT_TRUE(CsvFileWrite(path, "one\r\n"));
    ASSERT_TRUE(CsvFileWrite(path, "two\r\n"));
    EXPECT_EQ(Slurp(path), "two\r\n");
    // The text goes to a file of this name beside the target first. INVALID_FILE_ATTRIBUTES means
    // that it is gone once the target has been replaced.
    EXPECT_EQ(GetFileAttributesA((path + ".~new").c_str()), INVALID_FILE_ATTRIBUTES);
    // A target that cannot be replaced (a folder of that name) keeps what it was; no half file stays.
    const std::string folder = std::string(dir) + "pjlist_export_dir";
    CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_FALSE(CsvFileWrite(folder, "three\r\n"));
    EXPECT_EQ(GetFileAttributesA((folder + ".~new").c_str()), INVALID_FILE_ATTRIBUTES);
    // Here not even the new file can be created, because its folder is missing; that too is
    // reported as false.
    EXPECT_FALSE(CsvFileWrite(std::string(dir) + "no_such_dir\\x.csv", "x"));
    RemoveDirectoryA(folder.c_str());
    DeleteFileA(path.c_str());
}

TEST_F(PjListLogic, EnableStateFollowsTheSelection)
{
    PjInfo lanOpen = Lan(1, "L1", "10.0.0.1", "", 7142);
    lanOpen.OpenSts = kOpenOpen;
    PjInfo lanClosed = Lan(2, "L2", "10.0.0.2", "", 7142);
    PjInfo comOpen = Serial(3, "S", 9600, 0);
    comOpen.OpenSts = kOpenOpen;
    PjInfo failed = Serial(4, "F", 9600, 0);
    failed.AcqFlg = {true, false, false};
    PjInfo never = Serial(5, "N", 9600, 0);
    never.AcqFlg = {};
    TableSet({lanOpen, lanClosed, comOpen, failed, never});
    // Makes a selected row from a table index. The first two records are LAN and carry their port
    // number, the rest a COM name.
    auto row = [](int16_t i) { return SelectedRow{i, i < 2 ? "7142" : "COM1"}; };
    struct Case {
        const char* what;
        SelectionFacts facts;
        // Cutting the connection needs an open LAN projector among the selected rows: a closed one
        // or an open serial one is not enough, while with two rows a single open one will do. If
        // the image sensor uses that record, it no longer counts. Names can be edited for exactly
        // one row, unless its read failed.
        ProjectorEnables want;  // control, imageSensor, multi, nameEdit, cutConnect
    } cases[] = {
        {"none", {5, {}}, {false, false, false, false, false}},
        {"open LAN", {5, {row(0)}}, {true, true, true, true, true}},
        {"closed LAN", {5, {row(1)}}, {true, true, true, true, false}},
        {"open serial", {5, {row(2)}}, {true, true, true, true, false}},
        {"failed read", {5, {row(3)}}, {true, true, true, false, false}},
        {"never read", {5, {row(4)}}, {true, true, true, true, false}},
        {"two rows", {5, {row(1), row(0)}}, {false, false, true, false, true}},
        {"sensor on first LAN", {5, {row(0), row(1)}, false, true, 0}, {false, false, true, false, false}},
        {"All Projectors, list short", {4, {row(0)}, true}, {true, true, true, true, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectStateGet(c.facts), c.want) << c.what;
    TableSet({});
    // The selected row still points at index 0, which no longer exists; everything has to be off
    // without the table being read.
    EXPECT_EQ(SelectStateGet({1, {row(0)}}), ProjectorEnables{}) << "empty table";
}

TEST_F(PjListLogic, ModelPictureStaysInTheProgramFolder)
{
    PjInfo pj = Serial(1, "P", 9600, 0);
    pj.SetInfo.Family = 3;
    pj.SetInfo.SubType = 1;
    Put(pj.SetInfo.ModelName, "VD-410");
    TableSet({pj});
    // Without an entry in the picture table the path is made from the model name and ".jpg".
    EXPECT_EQ(PjModelImageGet(0, "C:\\prog"), "C:\\prog\\VD-410.jpg");
    ModelImageTbl = {{"other.png", "VD-999"},
                     {"series.png", "x", true, 3, 2},
                     {"first.png", "VD-410"},
                     {"second.png", "VD-410"}};
    // The first match in table order wins. The series entry is passed over, because its 3 and 2 do
    // not fit family 3, subtype 1. A backslash at the end of the folder is not doubled.
    EXPECT_EQ(PjModelImageGet(0, "C:\\prog\\"), "C:\\prog\\first.png");
    ModelImageTbl.insert(ModelImageTbl.begin(), PjModelRec{"series1.png", "", true, 3, 1});
    // The series entry now fits family and subtype and stands first, so it wins although its own
    // name field is empty.
    EXPECT_EQ(PjModelImageGet(0, "C:\\prog"), "C:\\prog\\series1.png");
    for (const char* bad :
         {"..\\..\\secret.jpg", "a/b.jpg", "C:x.jpg", "\\\\host\\share\\x.jpg", "..", ".", "NUL", "com1"}) {
        Put(PjInfoTbl[0].SetInfo.ModelName, bad);  // as a projector reported it
        ModelImageTbl.clear();
        // ".." and "." become the plain names "...jpg" and "..jpg"
        if (std::string(bad).size() > 2) {
            // The length test leaves out ".." and ".", which turn into ordinary file names once
            // ".jpg" is added. The others hold a separator, a drive or a device name; Windows
            // treats NUL as the device even with an extension behind it.
            EXPECT_EQ(PjModelImageGet(0, "C:\\prog"), "") << bad;
        }
    }
    // A table entry may name a file in a sub-folder, never one outside the program folder.
    Put(PjInfoTbl[0].SetInfo.ModelName, "VD-410");
    ModelImageTbl = {{"pics\\VD.jpg", "VD-410"}};
    EXPECT_EQ(PjModelImageGet(0, "C:\\prog"), "C:\\prog\\pics\\VD.jpg");
    ModelImageTbl = {{"pics/410/VD.jpg", "VD-410"}};
    // Forward slashes in an entry are accepted and turned into backslashes.
    EXPECT_EQ(PjModelImageGet(0, "C:\\prog"), "C:\\prog\\pics\\410\\VD.jpg");
    for (const char* bad :
         {"..\\..\\secret.jpg", "pics\\..\\..\\x.jpg", "C:x.jpg", "C:\\x.jpg", "\\x.jpg", "/x.jpg",
          "\\\\host\\share\\x.jpg", "\\\\?\\C:\\x.jpg", "pics\\\\x.jpg", "..", ".", "pics\\.. \\x.jpg",
          "pics.\\x.jpg", "NUL", "pics\\con.jpg", "LPT1.jpg", "x.jpg:stream", "a*.jpg", ""}) {
        // Among the refused entries are steps upward, absolute paths, drives, device names,
        // streams and wildcards. Windows drops dots and spaces at the end of a path part, so
        // "pics." and ".. " could name another folder than the text shows and are refused as well.
        ModelImageTbl = {{bad, "VD-410"}};
        EXPECT_EQ(PjModelImageGet(0, "C:\\prog"), "") << bad;
    }
}

}  // namespace
