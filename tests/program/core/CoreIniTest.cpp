// The program ini file: key table with ranges, creation with its defaults, and
// the two model tables.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "BoxRecorder.h"
#include "FakeQuorrane.h"
#include "TestPaths.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ModelTables.h"
#include "core/MsgBox.h"
#include "core/Paths.h"

namespace {

// Puts an ini file at the path the program itself uses, runs IniSettingLoad or IniSettingCreate on
// it, and checks the globals, the model tables or the bytes left on disk. SetUp and TearDown both
// remove the file, so a test starts without one. The settings are globals that outlive a test,
// which is why the loops over setting keys call GlobalInit before a load. The two fixture members
// take the place of the Quorrane library and the message boxes: a load is logged by a fake, and a
// failed write does not wait for a user.
class IniTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        Remove();
        GlobalInit();
        // The BoxRecorder member is constructed before SetUp runs and sets the default answer to
        // IDOK, so this has to come here. Cancel ends the retry question of a failed creation; an
        // unexpected box cannot keep a test asking.
        BoxRecorder::DefaultAnswer() = IDCANCEL;
    }
    void TearDown() override { Remove(); }
    static void Remove()
    {
        const std::string path = core::IniFilePath();
        // DeleteFileA refuses a read-only file, so the attributes are cleared first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
        // Takes effect only when a test has put a folder in the file's place. Results are ignored,
        // since usually just one of the two removals finds something.
        RemoveDirectoryA(path.c_str());
    }
    static void Write(const std::string& content)
    {
        // An ofstream creates no folders, so without this the write would fail silently on a
        // machine where the program never ran.
        MakeFolderTreeApi(core::IniFolder());
        std::ofstream(core::IniFilePath(), std::ios::binary) << content;
    }
    // Binary mode keeps the \r\n pairs, so callers can compare the file byte for byte.
    static std::string Read()
    {
        std::ifstream in(core::IniFilePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs one load with the given lines in the communication section. GlobalInit in between puts
    // the settings back to their start values, so a value from the previous case cannot pass for
    // the result of this one.
    static void Load(const std::string& comm)
    {
        Write("[Communication Settings]\r\n" + comm);
        GlobalInit();
        IniSettingLoad();
    }
    FakeQuorrane quorrane;
    BoxRecorder boxes;
};

// Four globals are first moved off their start values, so the checks show that GlobalInit resets
// them and not merely that they began that way. PowerOffWaitTime starts at 2400 here, while a load
// without a file makes it 80000.
TEST_F(IniTest, GlobalInitStartValues)
{
    CurCommHandle = 5;
    ManegerListSortCol = 3;
    ExecBusy = kTrue;
    AbortRequest = kTrue;
    GlobalInit();
    EXPECT_EQ(CurCommHandle, -1);
    EXPECT_EQ(ManegerListSortCol, -1);
    EXPECT_FALSE(ExecBusy);
    EXPECT_FALSE(AbortRequest);
    EXPECT_EQ(PowerOffWaitTime, 2400);
    EXPECT_EQ(ThumbnailScale, 1);
    EXPECT_FLOAT_EQ(DevSetFormLeft, -1);
    EXPECT_FLOAT_EQ(DevSetFormHeight, -1);
    EXPECT_EQ(PanelWidth, 1024);
    EXPECT_EQ(LanAckTimeout, 12000);
}

TEST_F(IniTest, NoFileGivesTheDefaultsAndCreatesTheFolder)
{
    // RemoveDirectoryA succeeds only on an empty folder, and SetUp has already deleted the ini
    // file. The load then has to make the folder itself, but must not create the file.
    RemoveDirectoryA(DelLastSlash(core::IniFolder()).c_str());
    IniSettingLoad();
    EXPECT_TRUE(FolderExists(core::IniFolder()));
    EXPECT_FALSE(FileExists(core::IniFilePath()));
    EXPECT_FALSE(FileMenuExport);
    EXPECT_EQ(PanelWidth, 1024);
    EXPECT_EQ(PanelHeight, 768);
    EXPECT_EQ(LanReSendCount, 1);
    EXPECT_EQ(LanAckTimeout, 12000);
    EXPECT_EQ(SerialReSendCount, 2);
    EXPECT_EQ(SerialAckTimeout, 3000);
    EXPECT_EQ(USBReSendCount, 5);
    EXPECT_EQ(USBAckTimeout, 3000);
    EXPECT_EQ(MultiPowerOnDelay, 0);
    EXPECT_EQ(RunningConnectTime, 180);
    EXPECT_EQ(AutoSearchWaitTime, 6000);
    EXPECT_EQ(PowerOffWaitTime, 80000);
    EXPECT_EQ(quorrane.Log(), "PJSetLanRecoveryParameter(3,500);");
    EXPECT_TRUE(ModelImageTbl.empty());
    EXPECT_EQ(PowerOffModelCount, 0);
    // With an empty picture table the file name falls back to the model name plus ".jpg".
    EXPECT_EQ(core::ModelImageFile("PJ-X1", 1, 2), "PJ-X1.jpg");
}

// Blanks around the value are dropped before the comparison, which is case-sensitive. Section and
// key names are not: the file says "[file menu]" and "export" in lower case and is still read.
TEST_F(IniTest, ExportIsTrueOnlyForUpperCaseTrue)
{
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true}, {"true", false}, {"", false}, {"  TRUE  ", true}, {"yes", false}};
    for (const auto& [value, expected] : cases) {
        Write(std::string("[file menu]\r\nexport=") + value + "\r\n");
        GlobalInit();
        IniSettingLoad();
        EXPECT_EQ(FileMenuExport != 0, expected) << '"' << value << '"';
    }
}

// Two kinds of rule are covered. The re-send counts are pulled to the nearest limit of 0 to 99, so
// 150 gives 99 and -5 gives 0, while the other settings fall back to their default when out of
// range. A value that is no number, or that is too large as 40000 is for LanReSendCount, gives the
// default even for a re-send count: 1, not 99.
TEST_F(IniTest, NumericKeysFollowTheirRanges)
{
    // Settings are 32 or 16 bits wide, so a row fills exactly one of the two pointers and leaves
    // the other null; the loop reads through the one that is set.
    struct Case {
        const char* line;
        int32_t* setting32;
        int16_t* setting16;
        int32_t expected;
    };
    const Case cases[] = {
        {"LanReSendCount=150", &LanReSendCount, nullptr, 99},
        {"LanReSendCount=-5", &LanReSendCount, nullptr, 0},
        {"LanReSendCount=abc", &LanReSendCount, nullptr, 1},
        {"LanReSendCount=40000", &LanReSendCount, nullptr, 1},
        {"LanReSendCount=7", &LanReSendCount, nullptr, 7},
        {"LanAckTimeout=0", &LanAckTimeout, nullptr, 12000},
        {"LanAckTimeout=32768", &LanAckTimeout, nullptr, 12000},
        {"LanAckTimeout=32767", &LanAckTimeout, nullptr, 32767},
        {"SerialReSendCount=100", &SerialReSendCount, nullptr, 99},
        {"SerialAckTimeout=-1", &SerialAckTimeout, nullptr, 3000},
        {"SerialAckTimeout=2500", &SerialAckTimeout, nullptr, 2500},
        {"USBReSendCount=-1", &USBReSendCount, nullptr, 0},
        {"USBAckTimeout=1", &USBAckTimeout, nullptr, 1},
        {"MultiPowerOnDelay=-3", nullptr, &MultiPowerOnDelay, 0},
        {"MultiPowerOnDelay=12", nullptr, &MultiPowerOnDelay, 12},
        {"RunningConnectTime=-1", nullptr, &RunningConnectTime, 180},
        {"RunningConnectTime=0", nullptr, &RunningConnectTime, 0},
        {"RunningConnectTime=60", nullptr, &RunningConnectTime, 60},
        {"RunningConnectTime=500", nullptr, &RunningConnectTime, 180},
        {"RunningConnectTime=x", nullptr, &RunningConnectTime, 180},
        {"AutoSearchWaitTime=", &AutoSearchWaitTime, nullptr, 6000},
        {"AutoSearchWaitTime=0", &AutoSearchWaitTime, nullptr, 0},
        {"AutoSearchWaitTime=-2", &AutoSearchWaitTime, nullptr, 6000},
        {"PowerOffWaitTime=120000", &PowerOffWaitTime, nullptr, 120000},
        {"PowerOffWaitTime=40000", &PowerOffWaitTime, nullptr, 40000},
        {"PowerOffWaitTime=0", &PowerOffWaitTime, nullptr, 80000},
        {"PowerOffWaitTime=-5", &PowerOffWaitTime, nullptr, 80000},
        {"PowerOffWaitTime=abc", &PowerOffWaitTime, nullptr, 80000},
        {"PowerOffWaitTime=", &PowerOffWaitTime, nullptr, 80000},
        {"PowerOffWaitTime=3000000000", &PowerOffWaitTime, nullptr, 80000},
    };
    for (const Case& c : cases) {
        Load(std::string(c.line) + "\r\n");
        const int32_t got = c.setting32 ? *c.setting32 : *c.setting16;
        EXPECT_EQ(got, c.expected) << c.line;
    }
    // Width and height are judged separately: the refused 0 becomes 1024 while the valid 600
    // beside it is kept.
    Write("[Panel Size Settings]\r\nPanelWidth=0\r\nPanelHeight=600\r\n");
    GlobalInit();
    IniSettingLoad();
    EXPECT_EQ(PanelWidth, 1024);
    EXPECT_EQ(PanelHeight, 600);
}

// These two values are checked through the call they cause. Values outside the range, 0 and 100
// for the count or 0 and 40000 for the time, are replaced by 3 and 500 before the call; the upper
// limits 99 and 32767 pass unchanged.
TEST_F(IniTest, LanRecoveryParametersGoToQuorrane)
{
    const std::pair<const char*, const char*> cases[] = {
        {"LanRepeatReconnectCount=0\r\nLanOpenWaitLeastTime=0\r\n", "PJSetLanRecoveryParameter(3,500);"},
        {"LanRepeatReconnectCount=100\r\nLanOpenWaitLeastTime=40000\r\n",
         "PJSetLanRecoveryParameter(3,500);"},
        {"LanRepeatReconnectCount=99\r\nLanOpenWaitLeastTime=32767\r\n",
         "PJSetLanRecoveryParameter(99,32767);"},
    };
    for (const auto& [lines, log] : cases) {
        // A new fake for each case, so its log holds the one call made by this load.
        FakeQuorrane fresh;
        Load(lines);
        EXPECT_EQ(fresh.Log(), log) << lines;
    }
    // Without the library the step is skipped and the reading goes on.
    core::SetQuorranePath(BinFile("NoSuchQuorrane.dll"));
    Load("USBAckTimeout=1234\r\n");
    EXPECT_EQ(USBAckTimeout, 1234);
}

// The limit applies to the value alone, without the key: of 600 characters the first 511 remain,
// and the row is still added to the table.
TEST_F(IniTest, LongValuesAreCutAt511Bytes)
{
    Write("[Projector Models]\r\nPJ1=" + std::string(600, 'm') + "\r\n");
    IniSettingLoad();
    ASSERT_EQ(ModelImageTbl.size(), 1u);
    EXPECT_EQ(ModelImageTbl[0].ModelText, std::string(511, 'm'));
}

TEST_F(IniTest, CreationWritesTheDefaultsOnceAndTheyReadBack)
{
    // Creation writes the current globals, not fixed constants. These two differ from the defaults
    // so that the later load can prove it.
    FileMenuExport = kTrue;
    PanelWidth = 1920;
    IniSettingCreate();
    const std::string first = Read();
    EXPECT_TRUE(BoxRecorder::Boxes().empty());
    for (const char* key : {"[File Menu]", "[Panel Size Settings]", "[Communication Settings]",
                            "[Thumbnail Extension Settings]", "BlockSize=1000", "Extension1=JPEG",
                            "Extension41=Mac", "Extension44=DIC"})
        EXPECT_NE(first.find(key), std::string::npos) << key;
    EXPECT_EQ(first.find("Extension45"), std::string::npos);
    EXPECT_EQ(first.find("RunningConnectTime"), std::string::npos);
    // Counts the keys by their equal signs, which works because no written value contains one. The
    // increment steps past the sign just found; without it the search would find the same one
    // forever.
    size_t keys = 0;
    for (size_t at = 0; (at = first.find('=', at)) != std::string::npos; ++at) ++keys;
    EXPECT_EQ(keys, 55u);

    // Wipes the globals, so the values checked next can only have come from the file.
    GlobalInit();
    IniSettingLoad();
    EXPECT_TRUE(FileMenuExport);
    EXPECT_EQ(PanelWidth, 1920);
    EXPECT_EQ(PanelHeight, 768);
    EXPECT_EQ(LanAckTimeout, 12000);
    EXPECT_EQ(AutoSearchWaitTime, 6000);

    // A changed global and a second creation must leave the bytes as they were, since the file now
    // exists.
    FileMenuExport = kFalse;
    IniSettingCreate();
    EXPECT_EQ(Read(), first);
}

// The file holds a single key, so this also shows that missing keys are not filled in.
TEST_F(IniTest, AnExistingFileIsNeverChanged)
{
    Write("[Communication Settings]\r\nLanAckTimeout=500\r\n");
    IniSettingCreate();
    EXPECT_EQ(Read(), "[Communication Settings]\r\nLanAckTimeout=500\r\n");
}

TEST_F(IniTest, AFailedWriteAsksRetryOrCancel)
{
    // A folder in the file's place: it is no file, and no profile write can succeed.
    MakeFolderTreeApi(core::IniFolder());
    ASSERT_TRUE(CreateDirectoryA(core::IniFilePath().c_str(), nullptr));
    // Each failed attempt shows one box: two retries lead to a second and a third attempt, and
    // Cancel on the third box ends the loop.
    BoxRecorder::Answers() = {IDRETRY, IDRETRY, IDCANCEL};
    IniSettingCreate();
    ASSERT_EQ(BoxRecorder::Boxes().size(), 3u);
    for (const RecordedBox& b : BoxRecorder::Boxes()) {
        EXPECT_EQ(b.style, static_cast<uint32_t>(MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_SETFOREGROUND));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(b.text.rfind("Kestrune.ini ", 0), 0u) << b.text;
    }
    EXPECT_FALSE(FileExists(core::IniFilePath()));
}

// Text in parentheses marks a series, anything else a single model with family 255. In a series
// the letter after V, in either case, selects the family: B gives 1, R gives 18, and an unknown
// pair such as QQ gives 255. The rows fit a sub type of the number minus 1999, so 2003 gives 4 and
// 2253 gives 254, while 2254 would give 255 and yields 0. Blanks around values are dropped, and
// the repeated (VB2003) keeps a row of its own.
TEST_F(IniTest, ModelPictureTable)
{
    Write(
        "[Projector Models]\r\nPJ1=  PJ-X1  \r\nPJ2=(VB2003)\r\nPJ3=(vr1999)\r\nPJ4=(VC2253)\r\n"
        "PJ5=(VD2254)\r\nPJ6=(QQ2001)\r\nPJ7=()\r\nPJ8=(VA)\r\nPJ9=(VB2003)\r\nPJ10=Last\r\n"
        "[Model Images]\r\nPJ1= x1.jpg \r\nPJ2=b.jpg\r\nPJ3=r.jpg\r\nPJ4=c.jpg\r\nPJ5=d.jpg\r\nPJ6=q.jpg\r\n"
        "PJ7=e.jpg\r\nPJ8=a.jpg\r\nPJ9=second.jpg\r\n");
    IniSettingLoad();
    struct Row {
        const char* text;
        bool series;
        int family, subType;
        const char* image;
    };
    const Row rows[] = {
        {"PJ-X1", false, 255, 0, "x1.jpg"},     {"(VB2003)", true, 1, 4, "b.jpg"},
        {"(vr1999)", true, 18, 0, "r.jpg"},     {"(VC2253)", true, 2, 254, "c.jpg"},
        {"(VD2254)", true, 3, 0, "d.jpg"},      {"(QQ2001)", true, 255, 2, "q.jpg"},
        {"()", true, 255, 0, "e.jpg"},          {"(VA)", true, 0, 0, "a.jpg"},
        {"(VB2003)", true, 1, 4, "second.jpg"}, {"Last", false, 255, 0, ""},
    };
    ASSERT_EQ(ModelImageTbl.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const PjModelRec& r = ModelImageTbl[i];
        EXPECT_EQ(r.ModelText, rows[i].text);
        EXPECT_EQ(r.IsSeries, rows[i].series) << i;
        EXPECT_EQ(r.SeriesFamily, rows[i].family) << i;
        EXPECT_EQ(r.SeriesSubType, rows[i].subType) << i;
        EXPECT_EQ(r.ImageFile, rows[i].image) << i;
    }
    // The look-up matches a single model by its name and a series by family and sub type together:
    // 1 and 5 find no row although family 1 exists, so the name plus ".jpg" is returned.
    EXPECT_EQ(core::ModelImageFile("PJ-X1", 9, 9), "x1.jpg");
    EXPECT_EQ(core::ModelImageFile("Any", 0, 0), "a.jpg");
    EXPECT_EQ(core::ModelImageFile("pj-x1", 9, 9), "pj-x1.jpg");  // names match case-sensitively
    EXPECT_EQ(core::ModelImageFile("Any", 1, 4), "b.jpg");        // the smaller index wins
    EXPECT_EQ(core::ModelImageFile("Any", 1, 5), "Any.jpg");
}

TEST_F(IniTest, ModelPictureTableStopsAtTheFirstMissingKey)
{
    Write("[Projector Models]\r\nPJ2=B\r\n[Model Images]\r\nPJ1=a.jpg\r\nPJ2=b.jpg\r\n");
    IniSettingLoad();
    EXPECT_TRUE(ModelImageTbl.empty());
    // A missing picture key ends the reading too, but only after its own model was added with an
    // empty file name. PJ1 is therefore kept and PJ2 is never reached, even though both of its
    // keys exist.
    Write("[Projector Models]\r\nPJ1=A\r\nPJ2=B\r\n[Model Images]\r\nPJ2=b.jpg\r\n");
    IniSettingLoad();
    ASSERT_EQ(ModelImageTbl.size(), 1u);
    EXPECT_EQ(ModelImageTbl[0].ImageFile, "");
}

// An entry is three hexadecimal numbers of up to two digits, so "0A015" reads as 0A, 01 and 5.
// Unreadable text counts as an entry of zeros, and digits after the third number are ignored.
// COUNT decides how many keys are read; a gap among them, or a COUNT that is not a positive
// number, leaves the list empty.
TEST_F(IniTest, PowerOffModelList)
{
    struct Case {
        const char* section;
        int32_t count;
        std::vector<std::array<int, 3>> entries;
    };
    const Case cases[] = {
        {"COUNT=1\r\nPJ1=0a0105\r\n", 1, {{10, 1, 5}}},
        {"COUNT=1\r\nPJ1=0A015\r\n", 1, {{10, 1, 5}}},
        {"COUNT=2\r\nPJ1=XYZ\r\nPJ2=FF 1 2\r\n", 2, {{0, 0, 0}, {255, 1, 2}}},
        {"COUNT=1\r\nPJ1=010203ffff\r\nPJ2=040506\r\n", 1, {{1, 2, 3}}},
        {"COUNT=2\r\nPJ1=010203\r\nPJ3=040506\r\n", 0, {}},
        {"COUNT=abc\r\nPJ1=010203\r\n", 0, {}},
        {"COUNT=0\r\nPJ1=010203\r\n", 0, {}},
        {"COUNT=-1\r\nPJ1=010203\r\n", 0, {}},
    };
    for (const Case& c : cases) {
        // There is no GlobalInit here: the load itself has to replace the list of the previous
        // case.
        Write(std::string("[Power Off Timeout]\r\n") + c.section);
        IniSettingLoad();
        EXPECT_EQ(PowerOffModelCount, c.count) << c.section;
        // The count check above does not stop the test, so the index is also held inside the
        // table.
        for (size_t i = 0; i < c.entries.size() && i < PowerOffModelTbl.size(); ++i) {
            EXPECT_EQ(PowerOffModelTbl[i].Family, c.entries[i][0]) << c.section;
            EXPECT_EQ(PowerOffModelTbl[i].Variant, c.entries[i][1]) << c.section;
            EXPECT_EQ(PowerOffModelTbl[i].SubType, c.entries[i][2]) << c.section;
        }
    }
    // PJ1 is readable, but the missing PJ2 discards the whole list, so even its model is not
    // found.
    Write("[Power Off Timeout]\r\nCOUNT=2\r\nPJ1=010203\r\nPJ3=0a0105\r\n");
    IniSettingLoad();
    EXPECT_FALSE(core::IsPowerOffModel(1, 2, 3));
    Write("[Power Off Timeout]\r\nCOUNT=1\r\nPJ1=010203\r\n");
    IniSettingLoad();
    EXPECT_TRUE(core::IsPowerOffModel(1, 2, 3));
    // All three numbers have to match; a different sub type alone is enough to refuse.
    EXPECT_FALSE(core::IsPowerOffModel(1, 2, 4));
}

}  // namespace
