// The device-setting list window's search buttons: each search adds its finds
// to the working list, with their rows and icons; OK keeps them and rebuilds
// the main list, Cancel drops them. The LAN search runs over a scripted
// library and the serial one over a scripted probe (their road tests use the
// real ones).
#include "LanSearchFixture.h"
#include "SettingsFixture.h"

#include "UserDriver.h"
#include "command/PjInfo.h"
#include "mainwindow/PcViewerLinks.h"
#include "settings/DevSettingModel.h"
#include "settings/SearchDlg.h"
#include "settings/SerialSearch.h"
#include "settings/frmAutoSearch.h"
#include "settings/frmDevSetting.h"

namespace {

using testui::UserDriver;
using D = frmDevSettingForm;

// Scripted probe: -1 for every port but one, 0 for that port at a wrong speed, 1 for a find at
// 9600. Ports count from 0 here, so 6 is COM7, while the port list handed to the search in SetUp
// holds 7.
int16_t AnswersOnCom7(int16_t port, int32_t speed, uint8_t (&name)[257])
{
    if (port != 6) return -1;
    if (speed != 9600) return 0;
    name[0] = 'S';
    return 1;
}
// Takes the place of the ack during these tests and does nothing.
void NoAck(int32_t, int32_t) {}

// Counts the rebuilds of the main list. It returns a reference, so SetUp can zero the count and
// the link's lambda can raise it without capturing anything.
int& ListBuilds()
{
    static int n = 0;
    return n;
}

class DevSettingSearch : public ::testing::Test {
 protected:
    // The store gets its one setting before the two loads, so that the working collection and the
    // projector table both start with "Hall" alone.
    void SetUp() override
    {
        ResetSettingsState();
        DevSettingItems.Clear();
        ResIdOffset = 4000;
        AutoSearchWaitTime = 0;
        StoreAppend(LanRec("192.168.0.10", "Setting 001"), "Hall");
        DevSettingLoad();
        PjInfoTblLoad();
        FakeNics() = {{MIB_IF_TYPE_ETHERNET, "NIC", "127.0.0.1", "255.0.0.0", ""}};
        FakeTessvik::Get().Reset();
        // From here on both searches ask the scripted library, adapter list, port list and probe,
        // so the results do not depend on the machine's network or serial ports.
        settings::AdaptersInfoHook() = FakeAdaptersInfo;
        settings::TessvikApiHook() = FakeTessvik::Api();
        settings::SerialSearchPortsHook() = [] { return std::vector<int>{7}; };
        frmAutoSearch.probe = AnswersOnCom7;
        frmAutoSearch.ack = NoAck;
        ListBuilds() = 0;
        mainwindow::Links().pjListBuild = [] { ++ListBuilds(); };
    }
    // The hooks, the probe and the link outlive the fixture, so each is put back to its normal
    // value; otherwise later tests in the same process would search with the fakes.
    void TearDown() override
    {
        mainwindow::Links().pjListBuild = nullptr;
        frmAutoSearch.probe = settings::ComPortPjCheck;
        frmAutoSearch.ack = nullptr;
        settings::SerialSearchPortsHook() = nullptr;
        settings::TessvikApiHook() = nullptr;
        settings::AdaptersInfoHook() = ::GetAdaptersInfo;
        ResetSettingsState();
        DevSettingItems.Clear();
    }
    // Both searches from the window, each finding one projector.
    static void SearchBoth(UserDriver& d, std::vector<std::string>& icons, std::vector<std::string>& rows)
    {
        // This only queues steps; they run inside d.Run. Both vectors are therefore still empty
        // when SearchBoth returns and must live until Run has finished. The button at kCmdAtSerch
        // + 1 starts the LAN search, the one at kCmdAtSerch the serial search.
        d.Click(D::kCmdAtSerch + 1)
            .Switch([] { return SearchDlg.Hwnd(); })
            .Look([](HWND) { FakeTessvik::Get().Answer(1, "127.0.0.7", "Found LAN"); })
            .WaitUntil([] { return SearchDlg.List().Count() == 1; }, "the LAN find")
            .Look([](HWND) {
                // The find is selected and made current before OK, as a user's click on the row
                // would leave it.
                SearchDlg.List().SetSelected(0, true);
                SearchDlg.List().SetCurrent(0);
            })
            .Click(SearchDlgForm::kOkBtn)
            .Switch([] { return frmDevSetting.Hwnd(); })
            .WaitUntil([] { return !SearchDlg.IsLoaded(); }, "the LAN search closed")
            .Click(D::kCmdAtSerch)
            .Switch([] { return frmAutoSearch.Hwnd(); })
            .Click(frmAutoSearchForm::kCmdStart)
            .Switch([] { return frmDevSetting.Hwnd(); })
            .WaitUntil([] { return !frmAutoSearch.IsLoaded(); }, "the serial search closed")
            .Look([&](HWND) {
                // Each row is joined as name|kind|address or speed|port, so one comparison covers
                // four columns.
                ui::ListView& l = frmDevSetting.List();
                for (int i = 0; i < l.Count(); ++i) {
                    rows.push_back(l.Text(i, 0) + "|" + l.Text(i, 1) + "|" + l.Text(i, 2) + "|" +
                                   l.Text(i, 3));
                    // A row without an icon gives an empty text here, which would stand out
                    // against the expected "1".
                    icons.push_back(l.Icon(i) < 0 ? "" : std::to_string(l.Icon(i)));
                }
            });
    }
    BoxRecorder boxes;
};

TEST_F(DevSettingSearch, FindsOfBothSearchesAreRowsAndOkKeepsThem)
{
    std::vector<std::string> icons, rows;
    // The window is looked up through a function because it does not exist yet when the driver is
    // built.
    UserDriver d([] { return frmDevSetting.Hwnd(); });
    SearchBoth(d, icons, rows);
    d.Click(D::kCmdMainOK);
    const auto errors = d.Run([] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(rows, (std::vector<std::string>{"Hall|LAN|192.168.0.10|7142", "Setting1|LAN|127.0.0.7|7142",
                                              "Setting2|Serial|9600|COM7"}));
    // Every row shows the list's "NoFilerIcon" (index 1 after "FilerIcon").
    EXPECT_EQ(icons, (std::vector<std::string>{"1", "1", "1"}));
    // One setting from SetUp plus one find from each search makes three.
    ASSERT_EQ(DevStoreCount(), 3);
    EXPECT_EQ(PjInfoCount, 3);
    // Rows of the group table count from 0: row 0 belongs to "Hall", rows 1 and 2 to the two
    // finds.
    EXPECT_EQ(SettingGroupTbl[1].GroupKey[0], "All Projectors") << "the LAN find joined All Projectors";
    EXPECT_EQ(SettingGroupTbl[2].GroupKey[0], "All Projectors");
    EXPECT_EQ(ListBuilds(), 1) << "the main list is rebuilt after OK";
}

TEST_F(DevSettingSearch, CancelDropsTheFinds)
{
    std::vector<std::string> icons, rows;
    UserDriver d([] { return frmDevSetting.Hwnd(); });
    SearchBoth(d, icons, rows);
    d.Click(D::kCmdMainCancel);
    const auto errors = d.Run([] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // Three rows were shown before Cancel, so the single setting counted below proves that the
    // finds were dropped and not that the searches failed.
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(DevSettingItems.Count(), 1u);
    EXPECT_EQ(DevStoreCount(), 1);
    EXPECT_EQ(SectionAddedList, std::vector<std::string>{""});
    EXPECT_EQ(ListBuilds(), 0);
}

// A USB change while the serial search runs closes the search window; the
// device-setting window stays open.
TEST_F(DevSettingSearch, UsbChangeClosesTheSerialSearch)
{
    // This probe takes its time and finds nothing, so the search is still running when the USB
    // change arrives. A quick find would close the search window by itself and the test would
    // prove nothing.
    frmAutoSearch.probe = [](int16_t, int32_t, uint8_t(&)[257]) -> int16_t {
        Sleep(20);
        return 0;
    };
    AutoSearchWaitTime = 1000;
    // Recorded while the window is open, because by the time Run returns it has been closed.
    bool listOpen = false;
    UserDriver d([] { return frmDevSetting.Hwnd(); });
    d.Click(D::kCmdAtSerch)
        .Switch([] { return frmAutoSearch.Hwnd(); })
        .Click(frmAutoSearchForm::kCmdStart)
        .Look([](HWND) { frmDevSetting.UsbDevChange(); })
        .Switch([] { return frmDevSetting.Hwnd(); })
        .WaitUntil([] { return !frmAutoSearch.IsLoaded(); }, "the serial search closed")
        .Look([&](HWND) { listOpen = frmDevSetting.IsLoaded(); })
        .Click(D::kCmdMainCancel);
    const auto errors = d.Run([] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(listOpen);
    // The window is closed with Cancel here too, yet the count is 1, against 0 in
    // CancelDropsTheFinds.
    EXPECT_EQ(ListBuilds(), 1) << "after a USB change every close applies";
}

}  // namespace
