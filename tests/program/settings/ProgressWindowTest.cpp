// The load and save progress window under Xvfb: a real modal window whose
// one-shot timers, driven here by WM_TIMER, read and write user.lst in the
// application-data folder of the scratch prefix.
#include <windows.h>

#include <commctrl.h>

#include "command/PjInfoTblLink.h"
#include "SettingsFixture.h"
#include "core/Paths.h"
#include "settings/frmProgress.h"

namespace {

UINT_PTR g_driveTimer = 0;
UINT_PTR g_formTimer = 0;
void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (frmProgress.Hwnd()) PostMessageA(frmProgress.Hwnd(), WM_TIMER, g_formTimer, 0);
}
// Posts the form's own timer message as soon as its modal loop runs.
void DriveOnce(UINT_PTR formTimer)
{
    g_formTimer = formTimer;
    g_driveTimer = SetTimer(nullptr, 0, 1, Drive);
}

struct Seen {
    bool visible = false;
    bool enabled = true;
    int max = 0;
    int beforeSteps = 0;
    int afterSteps = 0;
    std::string label;
};
Seen g_seen;
void Look()
{
    HWND h = frmProgress.Hwnd();
    g_seen.visible = h && IsWindowVisible(h);
    g_seen.max = frmProgress.BarMax();
    g_seen.label = ui::WindowText(frmProgress.MessageLabel());
    // Steps that would pass the end are dropped whole.
    g_seen.beforeSteps = frmProgress.BarValue();
    for (int i = 0; i < 30; ++i) frmProgress.pbrPrgBar_Move(1000);
    g_seen.afterSteps = frmProgress.BarValue();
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
    }
    void TearDown() override
    {
        RemoveTree(m_folder);
        SettingsTest::TearDown();
    }
    std::string m_file, m_folder;
};

}  // namespace

TEST_F(ProgressWindowTest, LoadWithoutAFileShowsTheWindowAndTakesTheDefaults)
{
    UsbPjCount = 2;
    UsbPjList = {kTrue, kFalse};
    PjInfoTblLinks().clear = Look;
    DriveOnce(frmProgress.LoadTimerId());
    frmProgress.LoadUserList();

    EXPECT_FALSE(frmProgress.IsLoaded());  // returned after the window closed
    EXPECT_TRUE(g_seen.visible);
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
    DriveOnce(frmProgress.SaveTimerId());
    frmProgress.SaveUserList();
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
    DriveOnce(frmProgress.LoadTimerId());
    frmProgress.LoadUserList();
    ASSERT_EQ(DevSetWorkCount, 2);
    EXPECT_EQ(DevSetWorkNames[0], "Lobby");
    EXPECT_EQ(DevSetWorkNames[1], "Desk");
    EXPECT_EQ(DevSetWorkRecs[1].CommPort, 4);
    EXPECT_EQ(DevSettingItems.Item(1).SectoinName, "Setting 001");
    EXPECT_EQ(GroupTbl.GroupPath[0], "Floor 1");
    EXPECT_EQ(SettingGroupTbl[1].GroupKey[0], "Group\\Floor 1");
    EXPECT_EQ(SettingGroupTbl[0].GroupKey[0], "All Projectors");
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
