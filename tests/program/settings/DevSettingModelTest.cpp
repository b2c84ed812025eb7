// The device-setting list model and the end of an editing session, as plain
// functions over the collection, WORK, the STORE and the group table.
#include "SettingsFixture.h"
#include "command/PjInfo.h"
#include "core/RegSettings.h"
#include "settings/DevSettingAccept.h"
#include "settings/DevSettingModel.h"

using settings::DevList;

namespace {

// Builds an enabled serial setting with a key of its own. The port is zero-based: 2 is shown as
// COM3.
DevSetting Serial(const std::string& name, uint8_t port, const std::string& section, int32_t speed = 38400)
{
    DevSetting d;
    d.DevSettingName = name;
    d.DeviceSel = kDeviceSerial;
    d.CommPort = port;
    d.HistSpeed = speed;
    d.CurrentPj = 1;
    d.PortNo = 7142;
    d.SectoinName = section;
    d.Key = NewDevSettingKey();
    return d;
}

// Starts from a serial setting and overrides the connection, so speed and port number keep the
// values set there. LanType decides what the list shows: 0 the IP address, 1 the host name, while
// 2 keeps the setting out of the list.
DevSetting Lan(const std::string& name, const std::string& ip, const std::string& section,
               uint8_t lanType = 0)
{
    DevSetting d = Serial(name, 0, section);
    d.DeviceSel = kDeviceLan;
    d.LanType = lanType;
    d.IpAddress = ip;
    d.HostName = "host-" + name;
    return d;
}

// Returns the key that Serial or Lan gave the setting.
std::string Add(const DevSetting& d)
{
    DevSettingItems.Add(d);
    return d.Key;
}

// What the one-setting dialog would do: confirm, or cancel.
bool g_confirm = true;
// Takes the place of the dialog through DevSettingEditHook, so a test chooses between confirm and
// cancel by setting g_confirm.
bool EditAnswer(DevSetting&)
{
    return g_confirm;
}

// Starts each test with an empty collection and list and a dialog that confirms.
class DevSettingModelTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ResetSettingsState();
        DevSettingItems.Clear();
        DevList().Clear();
        g_confirm = true;
        settings::DevSettingEditHook() = EditAnswer;
    }
    // The hook is global and would otherwise still point to EditAnswer in later tests.
    void TearDown() override { settings::DevSettingEditHook() = nullptr; }
    BoxRecorder boxes;
};

// One setting for each display case: a serial one with a speed, one with speed 0 whose setting
// column stays blank, a LAN one by address, one by host name, and a network one that gets no row.
TEST_F(DevSettingModelTest, RowsShowEachKindAndHideNetworkAndRangeSettings)
{
    Add(Serial("S", 2, "Setting 001"));
    Add(Serial("S0", 0, "Setting 002", 0));
    Add(Lan("L", "192.168.0.10", "Setting 003"));
    Add(Lan("H", "", "Setting 004", 1));
    Add(Lan("N", "10.0.0.0", "Setting 005", 2));
    DevListFill();
    // The rows are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(DevList().rows.size(), 4u);
    EXPECT_EQ(DevSetWorkCount, 5);  // the hidden one still counts and stays in WORK
    struct Want {
        std::string text, dev, setting, port;
    } want[] = {{"S", GetResString(701), "38400", "COM3"},
                {"S0", GetResString(701), "", "COM1"},
                {"L", GetResString(702), "192.168.0.10", "7142"},
                {"H", GetResString(702), "host-H", "7142"}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& r = DevList().rows[i];
        EXPECT_EQ(r.text, want[i].text);
        EXPECT_EQ(r.sub[0], want[i].dev);
        EXPECT_EQ(r.sub[1], want[i].setting);
        EXPECT_EQ(r.sub[2], want[i].port);
        EXPECT_TRUE(r.checked);
        EXPECT_EQ(r.icon, "NoFilerIcon");
    }
    // WORK is zero-based, so index 4 is the fifth setting, the one without a row.
    EXPECT_EQ(DevSetWorkNames[4], "N");
}

// Only an exact match takes a number. "Setting01", "Setting 1" and "setting1" all leave "Setting1"
// free, and a higher number such as 2255 does not push the result past the first gap.
TEST_F(DevSettingModelTest, DefaultNameIsSmallestUnusedNumberInExactForm)
{
    struct Case {
        std::vector<std::string> names;
        std::string want;
    } cases[] = {
        {{}, "Setting1"},
        {{"Setting1", "Setting2", "Setting4"}, "Setting3"},
        {{"Setting01"}, "Setting1"},
        {{"Setting 1"}, "Setting1"},
        {{"setting1"}, "Setting1"},
        {{"Setting1", "Setting1x"}, "Setting2"},
        {{"Setting1", "Setting2255"}, "Setting2"},
    };
    for (const auto& c : cases) {
        // Each case must see only its own names.
        DevSettingItems.Clear();
        for (const auto& n : c.names) Add(Serial(n, 0, ""));
        EXPECT_EQ(DevSettingNameUnique("Setting", 1), c.want) << ::testing::PrintToString(c.names);
    }
}

// Sections 001, 002 and 005 are taken, so the new setting gets 003, the lowest free one. The
// selected row supplies the connection.
TEST_F(DevSettingModelTest, NewTakesFreeProvisionalSectionAndSelectedConnection)
{
    Add(Serial("A", 0, "Setting 001"));
    Add(Lan("B", "10.1.2.3", "Setting 002"));
    Add(Serial("C", 0, "Setting 005"));
    DevListFill();
    // The selection is one-based: 2 is "B", whose LAN kind and address the new setting takes over.
    DevList().selected = 2;
    DevSettingNew();
    ASSERT_EQ(DevSettingItems.Count(), 4u);
    const DevSetting& d = DevSettingItems.Item(4);
    EXPECT_EQ(d.DevSettingName, "Setting1");
    EXPECT_EQ(d.SectoinName, "Setting 003");
    EXPECT_EQ(d.bytSectionNameType, 1);
    EXPECT_EQ(d.DeviceSel, kDeviceLan);
    EXPECT_EQ(d.IpAddress, "10.1.2.3");
    // The new setting becomes the selected one.
    EXPECT_EQ(DevList().selected, 4);
    // Element 0 of the section lists is an empty filler, so real entries start at index 1.
    EXPECT_EQ(SectionAddedList, (std::vector<std::string>{"", "Setting 003"}));

    // A cancelled dialog changes nothing.
    g_confirm = false;
    // The cancelled setting must leave neither an entry in the collection nor a booked section.
    DevSettingNew();
    EXPECT_EQ(DevSettingItems.Count(), 4u);
    EXPECT_EQ(SectionAddedList.size(), 2u);
}

// A USB row cannot serve as a pattern, so the new setting falls back to serial, port 0 and 38400.
TEST_F(DevSettingModelTest, NewFromUsbRowStartsFromDefaultsAndRefusesAt2000)
{
    UsbPjCount = 1;
    UsbDevListUpdate();
    DevList().selected = 1;
    DevSettingNew();
    ASSERT_EQ(DevSettingItems.Count(), 2u);
    const DevSetting& d = DevSettingItems.Item(2);
    EXPECT_EQ(d.DeviceSel, kDeviceSerial);
    EXPECT_EQ(d.CommPort, 0);
    EXPECT_EQ(d.HistSpeed, 38400);

    DevSettingItems.Clear();
    for (int i = 0; i < kMaxSettings; ++i) Add(Serial("x" + std::to_string(i), 0, ""));
    // The hook would confirm, so the unchanged count comes from the limit and not from a cancelled
    // dialog.
    DevSettingNew();
    EXPECT_EQ(DevSettingItems.Count(), static_cast<std::size_t>(kMaxSettings));
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, GetResString(755));
}

TEST_F(DevSettingModelTest, DeleteAsksKeepsSelectionAndBooksSections)
{
    Add(Serial("Lab", 2, "Setting 001"));
    Add(Lan("B", "192.168.0.10", "Setting 002"));
    Add(Serial("C", 0, "Setting 003"));
    DevListFill();

    DevList().selected = 1;
    // Queues Cancel for the first question only. The second delete finds no queued answer and gets
    // OK.
    BoxRecorder::Answers().push_back(IDCANCEL);
    DevSettingDelete(1);
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    // The question names the setting with its port as shown in the list, so port 2 reads COM3.
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, "Lab(COM3)\r" + GetResString(752));
    EXPECT_EQ(DevSettingItems.Count(), 3u);

    DevSettingDelete(1);  // answered OK
    EXPECT_EQ(DevSettingItems.Count(), 2u);
    // The selection keeps its position, so row 1 is now "B", which moved up.
    EXPECT_EQ(DevList().selected, 1);
    EXPECT_EQ(DevList().rows[0].text, "B");

    // This time the last row goes, and the selection has to move back to the row that is left.
    DevList().selected = 2;
    DevSettingDelete(0);
    EXPECT_EQ(DevList().selected, 1);
    // Both settings had sections from before the session, so each is booked in both lists. The
    // cancelled delete left no entry.
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{"", "Setting 001", "Setting 003"}));
    EXPECT_EQ(SectionDeletedList, (std::vector<std::string>{"", "Setting 001", "Setting 003"}));
}

// Setting 002 exists only within this session. Deleting it takes it off the added list and books
// it as deleted, but SectionDeleteList stays empty because there is no section in the file to
// remove.
TEST_F(DevSettingModelTest, DeletingANeverWrittenSettingQueuesNoFileSection)
{
    Add(Serial("Old", 0, "Setting 001"));
    DevListFill();
    DevSettingNew();  // provisional Setting 002
    // DevSettingDelete works on the selection, so this makes sure that the new setting is the one
    // deleted.
    ASSERT_EQ(DevList().selected, 2);
    DevSettingDelete(0);
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{""}));
    EXPECT_EQ(SectionDeletedList, (std::vector<std::string>{"", "Setting 002"}));
    EXPECT_EQ(SectionAddedList, (std::vector<std::string>{""}));
}

TEST_F(DevSettingModelTest, UsbRowsAreRebuiltCannotBeDeletedAndStopAt2000)
{
    Add(Serial("A", 0, "Setting 001"));
    DevListFill();
    // The USB rows follow the ordinary ones, so the second projector is at index 2, after "A" and
    // "PnP(USB1)".
    UsbPjCount = 2;
    UsbDevListUpdate();
    ASSERT_EQ(DevList().rows.size(), 3u);
    EXPECT_EQ(DevList().rows[2].text, "PnP(USB2)");
    EXPECT_EQ(DevList().rows[2].sub[0], GetResString(718));
    EXPECT_EQ(DevList().rows[2].sub[2], "2");
    EXPECT_EQ(DevSetWorkCount, 3);

    // Row 2 is "PnP(USB1)". The delete is refused with a message and the count stays at 3.
    DevList().selected = 2;
    DevSettingDelete(0);
    EXPECT_EQ(DevSettingItems.Count(), 3u);
    EXPECT_EQ(BoxRecorder::Boxes().back().text, GetResString(751));

    // With one projector left, the old USB rows are replaced by a single one: 1 + 1 = 2 settings.
    // Dropping them must not book a section as deleted.
    UsbPjCount = 1;
    UsbDevListUpdate();
    EXPECT_EQ(DevSettingItems.Count(), 2u);
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{""}));
    EXPECT_EQ(SectionDeletedList, (std::vector<std::string>{""}));

    DevSettingItems.Clear();
    // 1999 settings leave room for one of the three projectors, so item 2000 is "PnP(USB1)" and
    // the other two are left out.
    for (int i = 0; i < kMaxSettings - 1; ++i) Add(Serial("x" + std::to_string(i), 0, ""));
    UsbPjCount = 3;
    UsbDevListUpdate();
    EXPECT_EQ(DevSettingItems.Count(), static_cast<std::size_t>(kMaxSettings));
    EXPECT_EQ(DevSettingItems.Item(kMaxSettings).DevSettingName, "PnP(USB1)");
}

// An enabled LAN setting with AutoSerch 2 must be the only enabled LAN setting. Kind 1 is LAN;
// serial (0) and USB (2) do not count, even when a serial one carries AutoSerch 2, and neither do
// disabled settings.
TEST_F(DevSettingModelTest, WirelessAutoLanCheckTable)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> recs;  // kind, enabled, AutoSerch
        bool want;
    } cases[] = {
        {"nothing", {}, true},
        {"two plain LAN", {{1, 1, 0}, {1, 1, 0}}, true},
        {"one wireless beside serial and USB", {{1, 1, 2}, {0, 1, 2}, {2, 1, 0}}, true},
        {"wireless and another LAN", {{1, 1, 2}, {1, 1, 0}}, false},
        {"wireless and a disabled LAN", {{1, 1, 2}, {1, 0, 0}}, true},
        {"disabled wireless", {{1, 0, 2}, {1, 1, 0}, {1, 1, 0}}, true},
    };
    for (const auto& c : cases) {
        // WORK gets one record more than DevSetWorkCount, so it is not empty even in the case
        // without settings.
        DevSetWorkRecs.assign(c.recs.size() + 1, DevSettingRec{});
        DevSetWorkCount = static_cast<int32_t>(c.recs.size());
        for (std::size_t i = 0; i < c.recs.size(); ++i) {
            std::tie(DevSetWorkRecs[i].DeviceSel, DevSetWorkRecs[i].CurrentPj, DevSetWorkRecs[i].AutoSerch) =
                c.recs[i];
        }
        EXPECT_EQ(WirelessAutoLanCheck(), c.want) << c.what;
    }
}

// Begins an editing session over two stored LAN settings with a pending section delete and filled
// group rows, so that both ends of the session have something to restore or correct.
class DevSettingAcceptTest : public DevSettingModelTest {
 protected:
    void SetUp() override
    {
        // Must come first, because it resets the state that the lines below fill.
        DevSettingModelTest::SetUp();
        StoreAppend(LanRec("192.168.0.10", "Setting 001"), "One");
        StoreAppend(LanRec("192.168.0.11", "Setting 002"), "Two");
        DevSettingLoad();
        // A delete already pending before the session, which discarding has to preserve.
        SectionDeleteList = {"", "Setting 009"};
        // A group row's index is the section number minus one: row 1 belongs to Setting 002, which
        // Edit deletes, and row 2 to Setting 003, which the new setting gets.
        SettingGroupTbl[1].KeyCount = 2;
        SettingGroupTbl[1].GroupKey[0] = "All Projectors";
        SettingGroupTbl[1].GroupKey[1] = "Group\\A";
        SettingGroupTbl[2] = SettingGroupTbl[1];  // stale row the new setting's section will take
        GroupTbl.GroupClipTbl[0] = 3;
        // The session's backup is taken here, so everything it should restore has to be in place
        // before this call.
        settings::DevSettingEditBegin();
    }
    // Add one, edit one, delete one.
    void Edit()
    {
        // Adds "Setting1" as the third setting, with the provisional section Setting 003.
        DevSettingNew();
        DevSettingItems.Item(1).DevSettingName = "Renamed";
        DevSettingItems.Item(1).CurrentPj = 0;
        // DevSettingNew moved the selection to the new setting, so the second one has to be
        // selected again before the delete.
        DevList().selected = 2;
        DevSettingDelete(0);
    }
};

TEST_F(DevSettingAcceptTest, DiscardPutsCollectionAndListsBack)
{
    // Copied because DevSettingDiscard cuts the backup down to its filler element. Like the
    // collection, the backup counts from 1.
    const auto before = DevSettingBakTbl;
    Edit();
    const auto storeBefore = DevSetStoreCount;
    settings::DevSettingDiscard();
    ASSERT_EQ(DevSettingItems.Count(), 2u);
    for (std::size_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(DevSettingItems.Item(i).Key, before[i].Key);
        EXPECT_EQ(DevSettingItems.Item(i).DevSettingName, before[i].DevSettingName);
        EXPECT_EQ(DevSettingItems.Item(i).CurrentPj, before[i].CurrentPj);
        EXPECT_EQ(DevSettingItems.Item(i).SectoinName, before[i].SectoinName);
    }
    // Setting 002, queued by the delete in Edit, is gone again, while the older entry stays.
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{"", "Setting 009"}));
    EXPECT_EQ(SectionAddedList, (std::vector<std::string>{""}));
    EXPECT_EQ(SectionDeletedList, (std::vector<std::string>{""}));
    EXPECT_EQ(SectionDeleteListBak, (std::vector<std::string>{""}));
    // Only the filler at index 0 is left, so the backup no longer holds any setting.
    EXPECT_EQ(DevSettingBakTbl.size(), 1u);
    EXPECT_EQ(DevSetStoreCount, storeBefore);
    EXPECT_EQ(SettingGroupTbl[1].KeyCount, 2);
}

TEST_F(DevSettingAcceptTest, OkMakesEditsTheStoreFixesGroupsAndBuildsTable)
{
    Edit();
    ASSERT_TRUE(settings::DevSettingAcceptWork(1));
    // Two settings, one added and one deleted, make two again.
    ASSERT_EQ(DevStoreCount(), 2);
    uint8_t name[257];
    DevStoreGetName(0, name);
    EXPECT_EQ(RecText(name), "Renamed");
    DevStoreGetName(1, name);
    EXPECT_EQ(RecText(name), "Setting1");
    // The argument passed to DevSettingAcceptWork ends up in AutoTimeOut.
    EXPECT_EQ(AutoTimeOut, 1);
    // Deleted setting: in no group; new one: "All Projectors" only.
    EXPECT_EQ(SettingGroupTbl[1].KeyCount, 0);
    EXPECT_EQ(SettingGroupTbl[1].GroupKey[0], "");
    EXPECT_EQ(SettingGroupTbl[1].GroupKey[1], "");
    EXPECT_EQ(SettingGroupTbl[2].KeyCount, 1);
    EXPECT_EQ(SettingGroupTbl[2].GroupKey[0], "All Projectors");
    EXPECT_EQ(SettingGroupTbl[2].GroupKey[1], "");
    // SetUp put 3 here; accepting the edits clears it.
    EXPECT_EQ(GroupTbl.GroupClipTbl[0], 0);
    // The session's own section lists are back to their filler once the edits are accepted.
    EXPECT_EQ(SectionAddedList, (std::vector<std::string>{""}));
    EXPECT_EQ(SectionDeletedList, (std::vector<std::string>{""}));
    // Only the enabled new setting reaches the projector table.
    EXPECT_EQ(PjInfoCount, 1);
}

TEST_F(DevSettingAcceptTest, RefusedOkChangesNoStore)
{
    // Makes the first setting a wireless one beside a second enabled LAN setting, the combination
    // WirelessAutoLanCheck rejects.
    DevSettingItems.Item(1).AutoSerch = 2;
    // Read before the rename, to compare with the STORE after the refusal.
    const std::string storeName = [] {
        uint8_t n[257];
        DevStoreGetName(0, n);
        return RecText(n);
    }();
    DevSettingItems.Item(1).DevSettingName = "Changed";
    EXPECT_FALSE(settings::DevSettingAcceptWork(0));
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, GetResString(737));
    uint8_t n[257];
    DevStoreGetName(0, n);
    EXPECT_EQ(RecText(n), storeName);
    // The group rows are left alone too, so the user can correct the setting and try again.
    EXPECT_EQ(SettingGroupTbl[1].KeyCount, 2);
}

}  // namespace
