// The load and save progress window under Xvfb: a real modal window driven
// from inside its pump, whose one-shot timers read and write user.lst in the
// application-data folder of the scratch prefix.
#include <windows.h>

#include <commctrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "command/PjInfoTblLink.h"
#include "SettingsFixture.h"
#include "UserDriver.h"
#include "core/Paths.h"
#include "settings/frmProgress.h"
#include "ui/Pump.h"

namespace {

using Form = frmProgressForm;
HWND Progress()
{
    return frmProgress.Hwnd();
}
int BarValue()
{
    return static_cast<int>(SendMessageA(frmProgress.Item(Form::kPbrPrgBar), PBM_GETPOS, 0, 0));
}
int BarMax()
{
    return static_cast<int>(SendMessageA(frmProgress.Item(Form::kPbrPrgBar), PBM_GETRANGE, FALSE, 0));
}

// What the user sees while the work runs (called from inside the tick).
struct Seen {
    bool visible = false;
    int max = 0;
    int beforeSteps = 0;
    int afterSteps = 0;
    std::string label;
    SIZE client{};
};
Seen g_seen;
void Look()
{
    HWND h = Progress();
    g_seen.visible = h && IsWindowVisible(h);
    g_seen.max = BarMax();
    g_seen.label = testui::TextOf(h, Form::kLblMsg);
    RECT r{};
    GetClientRect(h, &r);
    g_seen.client = {r.right, r.bottom};
    // Steps that would pass the end are dropped whole; the bar shows the last
    // value within its repaint interval.
    ui::PumpFor(60);
    g_seen.beforeSteps = BarValue();
    for (int i = 0; i < 30; ++i) frmProgress.pbrPrgBar_Move(1000);
    ui::PumpFor(60);
    g_seen.afterSteps = BarValue();
}

std::vector<std::string> g_reported;
void Collect(const char* what)
{
    g_reported.push_back(what);
}

class ProgressWindowTest : public SettingsTest {
 protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_file = UserListPath();
        // Only the settings folder: the program ini file beside it belongs to other tests.
        m_folder = GetAppDataPath("Halvane\\Communication Settings");
        RemoveTree(m_folder);
        g_seen = Seen();
        g_reported.clear();
        ui::SetHandlerErrorSink(Collect);
    }
    void TearDown() override
    {
        ui::SetHandlerErrorSink(nullptr);
        RemoveTree(m_folder);
        SettingsTest::TearDown();
    }
    // Runs the call with its window driven: the tick fires at once.
    std::vector<std::string> Drive(bool (Form::*run)(), ui::TimerId timer, bool& result)
    {
        testui::UserDriver user(Progress);
        user.Tick(timer.value);
        return user.Run([&] { result = (frmProgress.*run)(); });
    }
    std::string m_file, m_folder;
};

}  // namespace

TEST_F(ProgressWindowTest, LoadWithoutAFileShowsTheWindowAndTakesTheDefaults)
{
    UsbPjCount = 2;
    UsbPjList = {kTrue, kFalse};
    PjInfoTblLinks().clear = Look;
    bool ok = false;
    EXPECT_EQ(Drive(&Form::LoadUserList, Form::kTmrLoadSetting, ok), std::vector<std::string>{});
    EXPECT_TRUE(ok);

    EXPECT_FALSE(frmProgress.IsLoaded());  // returned after the window closed
    EXPECT_TRUE(g_seen.visible);
    EXPECT_EQ(g_seen.client.cx, ui::TwipsToPixelsX(4680));
    EXPECT_EQ(g_seen.client.cy, ui::TwipsToPixelsY(1110));
    EXPECT_EQ(g_seen.max, 4768);
    EXPECT_EQ(g_seen.label, GetResString(2905));
    EXPECT_EQ(g_seen.afterSteps, g_seen.beforeSteps + 1000 * ((4768 - g_seen.beforeSteps) / 1000));
    ASSERT_EQ(DevSetWorkCount, 2);
    EXPECT_EQ(DevSetWorkNames[0], "PnP(USB1)");
    EXPECT_EQ(DevSetWorkRecs[0].CurrentPj, 1);
    EXPECT_EQ(DevSetWorkRecs[1].PortNo, 2);
    EXPECT_EQ(DevSetWorkRecs[1].CurrentPj, 0);
    ASSERT_EQ(DevSettingItems.Count(), 2u);
    EXPECT_EQ(DevSettingItems.Item(2).DevSettingName, "PnP(USB2)");
    EXPECT_EQ(SettingGroupTbl[0].GroupKey[0], "All Projectors");
    EXPECT_FALSE(FileExists(m_file));
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(ProgressWindowTest, SaveAtTheEndAndLoadAtTheNextStartRoundTrip)
{
    StoreAppend(LanRec("10.0.0.7", "Setting 001", 1), "Lobby");
    DevSettingRec serial{};
    DevSettingDefaults(serial);
    serial.DeviceSel = kDeviceSerial;
    serial.CommPort = 4;
    serial.bytSectionNameType = 1;
    SetRecText(serial.SectoinName, "Setting 002");
    StoreAppend(serial, "Desk");
    GroupListDataSet("", 0);
    GroupListDataSet("", 1);
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "", "Group\\Floor 1"));
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 1, "", "Group\\Floor 1"), 0);

    static int stored = 0;
    stored = 0;
    PjInfoTblLinks().storeAll = [] {
        ++stored;
        Look();
        SaveUserListFile();
    };
    bool ok = false;
    EXPECT_EQ(Drive(&Form::SaveUserList, Form::kTmrSaveSetting, ok), std::vector<std::string>{});
    EXPECT_TRUE(ok);
    EXPECT_FALSE(frmProgress.IsLoaded());
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(g_seen.visible);
    EXPECT_EQ(g_seen.max, 22816);
    EXPECT_EQ(g_seen.label, GetResString(2904));
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << BoxTexts();
    ASSERT_TRUE(FileExists(m_file));
    const std::string saved = ReadAll(m_file);
    EXPECT_NE(saved.find("[Group]\r\n001=\"Floor 1\"\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("GroupList=1"), std::string::npos) << saved;

    ResetSettingsState();
    ResIdOffset = 4000;
    EXPECT_EQ(Drive(&Form::LoadUserList, Form::kTmrLoadSetting, ok), std::vector<std::string>{});
    ASSERT_EQ(DevSetWorkCount, 2);
    EXPECT_EQ(DevSetWorkNames[0], "Lobby");
    EXPECT_EQ(DevSetWorkNames[1], "Desk");
    EXPECT_EQ(DevSetWorkRecs[1].CommPort, 4);
    EXPECT_EQ(DevSettingItems.Item(1).SectoinName, "Setting 001");
    EXPECT_EQ(GroupTbl.GroupPath[0], "Floor 1");
    EXPECT_EQ(SettingGroupTbl[1].GroupKey[0], "Group\\Floor 1");
    EXPECT_EQ(SettingGroupTbl[0].GroupKey[0], "All Projectors");
}

// A failure inside the tick, of any kind, still closes the window and reaches
// the caller and the error sink: start-up and shutdown never hang on it.
TEST_F(ProgressWindowTest, AFailingTickStillClosesTheWindowAndReportsTheFailure)
{
    struct Case {
        const char* name;
        bool save;
        void (*fail)();
        const char* reported;
    } cases[] = {
        {"load, std::exception", false, [] { throw std::runtime_error("disk gone"); }, "disk gone"},
        {"load, anything else", false, [] { throw 42; }, "unknown exception"},
        {"save, std::exception", true, [] { throw std::runtime_error("no room"); }, "no room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_reported.clear();
        PjInfoTblLinkReset();
        StoreAppend(LanRec("10.0.0.7", "Setting 001", 1), "Lobby");
        if (c.save)
            PjInfoTblLinks().storeAll = c.fail;
        else
            PjInfoTblLinks().clear = c.fail;
        bool ok = true;
        const auto problems = c.save ? Drive(&Form::SaveUserList, Form::kTmrSaveSetting, ok)
                                     : Drive(&Form::LoadUserList, Form::kTmrLoadSetting, ok);
        EXPECT_EQ(problems, std::vector<std::string>{});
        EXPECT_FALSE(ok);
        EXPECT_FALSE(frmProgress.IsLoaded());
        EXPECT_EQ(g_reported, std::vector<std::string>{c.reported});
        EXPECT_FALSE(FileExists(m_file)) << "a failed save writes nothing";
    }
    // The window serves the next run as before.
    PjInfoTblLinkReset();
    bool ok = false;
    EXPECT_EQ(Drive(&Form::LoadUserList, Form::kTmrLoadSetting, ok), std::vector<std::string>{});
    EXPECT_TRUE(ok);
}

// Shutdown with WM_QUIT already queued: the modal run ends at once, and the
// save must still happen and the window still close.
TEST_F(ProgressWindowTest, SaveWithAQuitPendingStillWritesTheFile)
{
    StoreAppend(LanRec("10.0.0.7", "Setting 001", 1), "Lobby");
    PjInfoTblLinks().storeAll = [] { SaveUserListFile(); };
    PostQuitMessage(7);
    EXPECT_TRUE(frmProgress.SaveUserList());
    EXPECT_FALSE(frmProgress.IsLoaded());
    EXPECT_TRUE(FileExists(m_file));
    EXPECT_EQ(ui::RunMessageLoop(), 7) << "the quit is still there for the main loop";
}

TEST_F(ProgressWindowTest, StoreIntoWorkKeepsTwoThousandAndPutsUsbLast)
{
    for (int i = 0; i < 2050; ++i) {
        DevSettingRec r = LanRec("10.0.0.1", SettingSectionName(i + 1));
        if (i == 3) {
            r.DeviceSel = kDeviceUsb;
            r.PortNo = 9;
        }
        StoreAppend(r, "S" + std::to_string(i));
    }
    UsbPjCount = 1;
    UsbPjList = {kTrue};
    DevSettingLoad();  // no user.lst: the STORE stays as it is
    ASSERT_EQ(DevSetWorkCount, 2000);
    EXPECT_EQ(DevSetWorkNames[3], "S4");
    EXPECT_EQ(DevSetWorkNames[1998], "S1999");
    EXPECT_EQ(DevSetWorkNames[1999], "PnP(USB1)");
    ASSERT_EQ(DevSettingItems.Count(), 2000u);
    EXPECT_EQ(DevSettingItems.Item(1).SectoinName, "Setting 001");
    EXPECT_EQ(DevSettingItems.Item(2000).DeviceSel, kDeviceUsb);
}
