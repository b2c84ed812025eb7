// The device-setting list window driven as a user does: register, edit,
// delete, cancel and OK, and what lands in WORK, the STORE, the group table,
// the projector table and user.lst.
#include "SettingsFixture.h"

#include <commctrl.h>

#include <iterator>
#include <vector>

#include "UserDriver.h"
#include "command/PjInfo.h"
#include "mainwindow/PcViewerLinks.h"
#include "settings/DevSettingModel.h"
#include "settings/frmDevSetting.h"
#include "settings/frmSetting.h"

namespace {

using testui::UserDriver;
using D = frmDevSettingForm;
using S = frmSettingForm;

// Given to the drivers as a function, so the handle is looked up when it is needed: the window
// does not exist when a driver is built, and one test sees it close and open again.
HWND ListWindow()
{
    return frmDevSetting.Hwnd();
}
// The one-setting dialog, which a driver switches to after New or Edit and leaves again through
// Switch(ListWindow).
HWND SettingWindow()
{
    return frmSetting.Hwnd();
}

// The names in the order shown, which is the sorted order once a header has been clicked.
std::vector<std::string> ListTexts()
{
    std::vector<std::string> out;
    for (int i = 0; i < frmDevSetting.List().Count(); ++i) out.push_back(frmDevSetting.List().Text(i));
    return out;
}

// Index 0 is the first stored setting, while DevSettingItems.Item counts from 1.
std::string StoreName(int16_t i)
{
    uint8_t n[257];
    DevStoreGetName(i, n);
    return RecText(n);
}

// What File > Save writes, and reading it back into an empty state.
void SaveUserList(const std::string& path)
{
    // Settings and groups are both written while the session is open, and Commit comes last. The
    // ASSERT macros only leave this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test as well.
    settings::UserListSession session(path);
    ASSERT_TRUE(WriteSettingList(path));
    GroupListDataSaveFile(path);
    ASSERT_TRUE(session.Commit());
}

void ReloadUserList(const std::string& path)
{
    // Everything in memory is emptied first, so that what the tests find afterwards can only have
    // come from the file.
    ResetSettingsState();
    DevSettingItems.Clear();
    settings::UserListSession session(path);
    GroupListDataLoadFile(path);
    ASSERT_TRUE(ReadSettingList(path));
}

class DevSettingWindowTest : public ::testing::Test {
 protected:
    // Each test starts with one LAN setting, "Hall", in section "Setting 001"; a setting
    // registered next gets "Setting 002". The record goes into the store before the collection and
    // the projector table are loaded.
    void SetUp() override
    {
        ResetSettingsState();
        DevSettingItems.Clear();
        StoreAppend(LanRec("192.168.0.10", "Setting 001"), "Hall");
        DevSettingLoad();
        PjInfoTblLoad();
    }
    // Only the link is put back here, as SetUp empties the settings state before each test.
    void TearDown() override { mainwindow::Links().managerViewShow = nullptr; }
    // Records the message boxes and answers them, so that a question such as the one before a
    // delete does not hold up the run.
    BoxRecorder boxes;
};

// New opens the one-setting dialog; the user types a LAN address and confirms.
void RegisterLan(UserDriver& d, const std::string& last)
{
    // Queues the steps that register 10.1.2.<last>; nothing happens until the caller's Run. The
    // closing wait makes sure that the steps queued after these see the list with its new row.
    d.Click(D::kCmdNewSetting)
        .Switch(SettingWindow)
        .WaitUntil([] { return frmSetting.IsLoaded(); }, "setting dialog")
        .Click(S::kOptSelDevice)
        .Look([](HWND w) {
            // The dialog starts as a copy of the selected row, so the four boxes already hold an
            // address. Typing would add to it: "10" must not join the old "192".
            for (int i = 0; i < 4; ++i) SetDlgItemTextA(w, S::kTxtIpInp + i, "");
        })
        .Type(S::kTxtIpInp, "10")
        .Type(S::kTxtIpInp + 1, "1")
        .Type(S::kTxtIpInp + 2, "2")
        .Type(S::kTxtIpInp + 3, last)
        .Click(S::kCmdOk)
        .Switch(ListWindow)
        .WaitUntil([] { return !frmSetting.IsLoaded(); }, "setting dialog closed");
}

TEST_F(DevSettingWindowTest, RegisterThenOkBuildsStoreGroupsAndProjectorTable)
{
    UserDriver d(ListWindow);
    RegisterLan(d, "3");
    std::string rowText;
    // Read before OK is clicked, while the list still exists. Row 1 is the new setting and column
    // 2 its address.
    d.Look([&](HWND) { rowText = frmDevSetting.List().Text(1, 2); });
    d.Click(D::kCmdMainOK);
    bool ok = false;
    // FormShow returns true after OK and false after a Cancel that discards, as the cancel test
    // checks.
    const auto errors = d.Run([&] { ok = frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(ok);
    EXPECT_EQ(rowText, "10.1.2.3");
    // The entries at index 1 are read below, so the count is asserted first.
    ASSERT_EQ(DevStoreCount(), 2);
    EXPECT_EQ(StoreName(0), "Hall");
    EXPECT_EQ(StoreName(1), "Setting1");
    DevSettingRec r{};
    DevStoreGet(1, r);
    EXPECT_EQ(RecText(r.IpAddress), "10.1.2.3");
    EXPECT_EQ(RecText(r.SectoinName), "Setting 002");
    // The row in the group table is the section number less one: "Setting 002" has row 1.
    EXPECT_EQ(SettingGroupTbl[1].GroupKey[0], "All Projectors");
    EXPECT_EQ(PjInfoCount, 2);
    EXPECT_FALSE(DevSettingOpen);
    // The main window shows "All Projectors", whose members now include the
    // new setting (the fixture's own setting has no group row).
    EXPECT_EQ(GroupTbl.GroupMemberTbl[0], 2);
}

TEST_F(DevSettingWindowTest, RegisteredSettingAndItsGroupAreFoundAgainAfterASave)
{
    UserDriver d(ListWindow);
    RegisterLan(d, "5");
    d.Click(D::kCmdMainOK);
    ASSERT_TRUE(d.Run([] { frmDevSetting.FormShow(); }).empty());
    // A group is made and the new setting, row 1 of the group table, is put into it, so that the
    // save has a membership of its own to carry. GroupSettingAdd gives 0 on success.
    ASSERT_TRUE(GroupTableEdit(GroupTbl, "", "Group\\Lab"));
    ASSERT_EQ(GroupSettingAdd(SettingGroupTbl, 1, "", "Group\\Lab"), 0);

    const std::string dir = MakeScratchDir("devsetting-save");
    const std::string path = dir + "\\user.lst";
    ASSERT_NO_FATAL_FAILURE(SaveUserList(path));
    ASSERT_NO_FATAL_FAILURE(ReloadUserList(path));
    ASSERT_EQ(DevStoreCount(), 2);
    EXPECT_EQ(StoreName(1), "Setting1");
    DevSettingRec r{};
    DevStoreGet(1, r);
    EXPECT_EQ(RecText(r.IpAddress), "10.1.2.5");
    // The row is worked out from the section read back, so the check holds whatever number the
    // setting has after loading. With "Setting 002", substr(8) gives "002", stoi gives 2, and the
    // row is 1.
    const std::string section = RecText(r.SectoinName);
    const int row = std::stoi(section.substr(8)) - 1;
    // A result below kGroupKeys is the position where the group was found; a missing group does
    // not give one.
    EXPECT_LT(GroupListFind(SettingGroupTbl[static_cast<std::size_t>(row)], "Group\\Lab", -1), kGroupKeys);
    RemoveTree(dir);
}

// Offline, choosing the serial kind fills the port states without opening a port.
class OfflineScope {
 public:
    // Remembers the flag as it was. The destructor restores it even when an ASSERT leaves the test
    // early, so later tests do not run offline by accident.
    OfflineScope() : m_was(OffLine) { OffLine = kTrue; }
    ~OfflineScope() { End(); }
    // May be called before the scope ends; the destructor then writes the same remembered value
    // once more, which changes nothing unless OffLine was set again in between.
    void End() { OffLine = m_was; }

 private:
    VBool m_was;
};

TEST_F(DevSettingWindowTest, RegisterSerialThenOkAndSaveKeepsItsPort)
{
    // Ports count from 0 in the combo box, in the port state list and in CommPort, while the shown
    // name is one higher: 104 appears as COM105.
    constexpr int kPort = 104;  // COM105
    OfflineScope offline;
    // These are filled by the steps while the windows are open and checked only after Run.
    bool onlySerialShown = false;
    std::string portState;
    std::vector<std::string> row;
    UserDriver d(ListWindow);
    // The selected LAN row makes the dialog start as a copy of it, on LAN.
    d.Click(D::kCmdNewSetting)
        .Switch(SettingWindow)
        .WaitUntil([] { return frmSetting.IsLoaded(); }, "setting dialog")
        .Click(S::kOptSelDevice + 1)
        .Look([&](HWND w) {
            // After the switch to serial the port box must be shown and both LAN fields hidden;
            // testing only the first would miss fields left over from the copied LAN setting.
            onlySerialShown = testui::IsShown(w, S::kCboSelPort) && !testui::IsShown(w, S::kTxtIpInp) &&
                              !testui::IsShown(w, S::kTxtPort);
            portState = frmSetting.ComStatusList().Text(kPort, 1);
            // CB_SETCURSEL changes the selection without notifying the parent, so the
            // CBN_SELCHANGE that a user's choice would cause is sent by hand. Without it the
            // dialog would not hear of the new port.
            SendDlgItemMessageA(w, S::kCboSelPort, CB_SETCURSEL, kPort, 0);
            SendMessageA(w, WM_COMMAND, MAKEWPARAM(S::kCboSelPort, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(w, S::kCboSelPort)));
        })
        .Click(S::kCmdOk)
        .Switch(ListWindow)
        .WaitUntil([] { return !frmSetting.IsLoaded(); }, "setting dialog closed")
        .Look([&](HWND) {
            // The offline flag is needed only while the setting dialog handles the port, so it
            // ends once that dialog has closed and before OK applies the list.
            offline.End();
            for (int c = 0; c < 4; ++c) row.push_back(frmDevSetting.List().Text(1, c));
        })
        .Click(D::kCmdMainOK);
    bool ok = false;
    const auto errors = d.Run([&] { ok = frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(onlySerialShown);
    EXPECT_EQ(portState, GetResString(707));
    // The columns are name, kind, speed and port. The test picks no speed, so 38400 is what the
    // dialog gives the new serial setting.
    EXPECT_EQ(row, (std::vector<std::string>{"Setting1", GetResString(701), "38400", "COM105"}));

    // WORK and the STORE are checked separately, because OK has to leave the new setting in both
    // at the same index.
    ASSERT_EQ(DevSetWorkCount, 2);
    EXPECT_EQ(DevSetWorkNames[1], "Setting1");
    EXPECT_EQ(DevSetWorkRecs[1].DeviceSel, kDeviceSerial);
    EXPECT_EQ(DevSetWorkRecs[1].CommPort, kPort);
    ASSERT_EQ(DevStoreCount(), 2);
    EXPECT_EQ(StoreName(0), "Hall");
    EXPECT_EQ(StoreName(1), "Setting1");
    DevSettingRec r{};
    DevStoreGet(1, r);
    EXPECT_EQ(r.DeviceSel, kDeviceSerial);
    EXPECT_EQ(r.CommPort, kPort);
    EXPECT_EQ(r.HistSpeed, 38400);
    // A setting just registered is enabled, which the saved file later shows as Enabled=True.
    EXPECT_EQ(r.CurrentPj, 1);
    EXPECT_EQ(RecText(r.SectoinName), "Setting 002");
    EXPECT_EQ(SettingGroupTbl[1].GroupKey[0], "All Projectors");
    EXPECT_EQ(GroupTbl.GroupMemberTbl[0], 2);
    ASSERT_EQ(PjInfoCount, 2);
    // The entry is searched for by its store index, so the test does not rely on the order of the
    // projector table. The ASSERT_NE below keeps a failed search from being followed through a
    // null pointer.
    const PjInfo* pj = nullptr;
    for (int16_t i = 0; i < PjInfoCount; ++i)
        if (PjInfoTbl[static_cast<std::size_t>(i)].StoreIdx == 1)
            pj = &PjInfoTbl[static_cast<std::size_t>(i)];
    ASSERT_NE(pj, nullptr);
    EXPECT_EQ(pj->SetName, "Setting1");
    EXPECT_EQ(pj->DevSet.DeviceSel, kDeviceSerial);
    EXPECT_EQ(pj->DevSet.CommPort, kPort);
    EXPECT_FALSE(DevSettingOpen);

    // The save writes it as a serial section, and it reads back on its port.
    const std::string dir = MakeScratchDir("devsetting-serial");
    const std::string path = dir + "\\user.lst";
    ASSERT_NO_FATAL_FAILURE(SaveUserList(path));
    // The four lines must follow one another in this order, each ended by CR LF. The port is
    // written by its shown name, COM105, not as the 104 held in memory.
    EXPECT_NE(ReadAll(path).find(
                  "SettingName=Setting1\r\nDeviceType=Serial\r\nCommPort=COM105\r\nEnabled=True\r\n"),
              std::string::npos)
        << ReadAll(path);
    // From here the record can only come from the file, so the port number below shows that
    // "COM105" was turned back into 104.
    ASSERT_NO_FATAL_FAILURE(ReloadUserList(path));
    ASSERT_EQ(DevStoreCount(), 2);
    EXPECT_EQ(StoreName(1), "Setting1");
    DevStoreGet(1, r);
    EXPECT_EQ(r.DeviceSel, kDeviceSerial);
    EXPECT_EQ(r.CommPort, kPort);
    const std::string section = RecText(r.SectoinName);
    // At least one character must follow the first eight: substr(8) throws on a shorter text, and
    // stoi throws when nothing is left to read.
    ASSERT_GT(section.size(), 8u);
    const int groupRow = std::stoi(section.substr(8)) - 1;
    // The membership has to survive the save as well, or the setting would be missing from "All
    // Projectors" after a restart.
    EXPECT_LT(GroupListFind(SettingGroupTbl[static_cast<std::size_t>(groupRow)], "All Projectors", -1),
              kGroupKeys);
    RemoveTree(dir);
}

TEST_F(DevSettingWindowTest, CancelLeavesStoreAndTableAsTheyWere)
{
    UserDriver d(ListWindow);
    RegisterLan(d, "4");
    // Row 0 is "Hall". It is selected explicitly so that the delete hits the stored setting and
    // not the one just registered; the Cancel then has both an addition and a removal to undo.
    d.Look([](HWND) { frmDevSetting.List().SelectOnly(0); });
    d.Click(D::kCmdDelSetting);  // the question is answered OK
    d.Click(D::kCmdMainCancel);
    // Starts as true, so the false expected below can only have come from FormShow.
    bool ok = true;
    const auto errors = d.Run([&] { ok = frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_FALSE(ok);
    // The one recorded box is the question before the delete, which shows that the delete did take
    // place before Cancel.
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(DevStoreCount(), 1);
    EXPECT_EQ(StoreName(0), "Hall");
    EXPECT_EQ(PjInfoCount, 1);
    // Cancel has to bring back the working collection too, not just leave the store alone;
    // otherwise the next opening would show the discarded changes.
    ASSERT_EQ(DevSettingItems.Count(), 1u);
    EXPECT_EQ(DevSettingItems.Item(1).DevSettingName, "Hall");
    // Nothing is queued for removal from the file; compare EditAndDeleteThenOk, where "Setting
    // 001" follows the first entry.
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{""}));
}

TEST_F(DevSettingWindowTest, EditAndDeleteThenOk)
{
    UserDriver d(ListWindow);
    // No row is selected by the test: the first one is selected when the window opens, and Edit
    // acts on it. The name box is emptied before typing, or "Foyer" would be added to "Hall".
    d.Click(D::kCmdMainEdit)
        .Switch(SettingWindow)
        .WaitUntil([] { return frmSetting.IsLoaded(); }, "setting dialog")
        .Look([](HWND w) { SetDlgItemTextA(w, S::kTxtSetName, ""); })
        .Type(S::kTxtSetName, "Foyer")
        .Click(S::kCmdOk)
        .Switch(ListWindow)
        .WaitUntil([] { return !frmSetting.IsLoaded(); }, "setting dialog closed");
    std::string shown;
    d.Look([&](HWND) { shown = frmDevSetting.List().Text(0, 0); });
    d.Click(D::kCmdMainOK);
    EXPECT_TRUE(d.Run([] { frmDevSetting.FormShow(); }).empty());
    EXPECT_EQ(shown, "Foyer");
    EXPECT_EQ(StoreName(0), "Foyer");

    // Delete it and accept: its section is queued for the file, its group row emptied.
    DevSettingLoad();
    // A second driver is built for the second opening, with its own queue of steps.
    UserDriver e(ListWindow);
    e.Click(D::kCmdDelSetting).Click(D::kCmdMainOK);
    EXPECT_TRUE(e.Run([] { frmDevSetting.FormShow(); }).empty());
    EXPECT_EQ(DevStoreCount(), 0);
    // The deleted setting has to leave the projector table as well as the store.
    EXPECT_EQ(PjInfoCount, 0);
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{"", "Setting 001"}));
}

TEST_F(DevSettingWindowTest, UsbRowsKeepEditAndDeleteOffAndSurviveDeleteAll)
{
    // A second LAN setting makes the USB row the third, index 2, and gives Delete All more than
    // one setting to remove.
    StoreAppend(LanRec("192.168.0.11", "Setting 002"), "Stage");
    DevSettingLoad();
    UserDriver d(ListWindow);
    // Each flag starts with the opposite of the expected value, so a step that never ran makes the
    // test fail.
    bool editOnLan = false, editOnUsb = true, deleteOnUsb = true;
    std::vector<std::string> left;
    // The count is set before UsbDevChange is called, because the rebuilt rows follow from it: 1
    // gives the row PnP(USB1).
    d.Look([](HWND) {
         UsbPjCount = 1;
         frmDevSetting.UsbDevChange();  // a projector plugged in while the window is open
     })
        .Look([&](HWND w) {
            // Edit is read while a LAN row is still selected. The USB row is selected at the end
            // of this step and the buttons are read in the next one.
            editOnLan = testui::IsEnabled(w, D::kCmdMainEdit);
            frmDevSetting.List().SelectOnly(2);
        })
        .Look([&](HWND w) {
            editOnUsb = testui::IsEnabled(w, D::kCmdMainEdit);
            deleteOnUsb = testui::IsEnabled(w, D::kCmdDelSetting);
            // Clearing comes before deleting, so the USB row that survives is one already
            // unchecked, and its flag can be checked after the window has closed.
            frmDevSetting.DevListCheckAll(false);
            frmDevSetting.DevSettingDeleteAll();  // the question is answered OK
            for (int i = 0; i < frmDevSetting.List().Count(); ++i)
                left.push_back(frmDevSetting.List().Text(i));
        })
        .Click(D::kCmdMainCancel);  // after a USB change, closing applies
    const auto errors = d.Run([] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(editOnLan);
    EXPECT_FALSE(editOnUsb);
    EXPECT_FALSE(deleteOnUsb);
    EXPECT_EQ(left, (std::vector<std::string>{"PnP(USB1)"}));
    // Two settings go after a single question, not one question for each.
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, GetResString(756));
    // Although the window was closed with Cancel, the store holds the result: both LAN settings
    // are gone and the USB one is there.
    ASSERT_EQ(DevStoreCount(), 1);
    DevSettingRec usb{};
    DevStoreGet(0, usb);
    EXPECT_EQ(usb.DeviceSel, kDeviceUsb);
    // The list must have an entry before the next line reads its first one.
    ASSERT_FALSE(UsbPjList.empty());
    EXPECT_FALSE(UsbPjList[0]);  // cleared by Clear all
    // Each deleted LAN setting queues its section for removal from the file; the USB row adds
    // none.
    EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{"", "Setting 001", "Setting 002"}));
    ASSERT_EQ(DevSettingItems.Count(), 1u);
    EXPECT_EQ(DevSettingItems.Item(1).CurrentPj, 0);
}

// Connect after a USB change applies it; the window opened next is a normal
// opening again, whose Cancel discards.
TEST_F(DevSettingWindowTest, AfterAUsbChangeIsAppliedTheNextCancelDiscards)
{
    // The first opening: one projector is plugged in and OK applies it, which makes two settings,
    // "Hall" and the USB one.
    UserDriver d(ListWindow);
    d.Look([](HWND) {
         UsbPjCount = 1;
         frmDevSetting.UsbDevChange();
     }).Click(D::kCmdMainOK);
    ASSERT_TRUE(d.Run([] { frmDevSetting.FormShow(); }).empty());
    ASSERT_EQ(DevStoreCount(), 2);
    UserDriver e(ListWindow);
    // The second opening has no USB change. Row 0, "Hall", is deleted and the window cancelled;
    // had the first opening's change still counted, this Cancel would apply the delete.
    e.Look([](HWND) { frmDevSetting.List().SelectOnly(0); })
        .Click(D::kCmdDelSetting)  // the question is answered OK
        .Click(D::kCmdMainCancel);
    bool ok = true;
    const auto errors = e.Run([&] { ok = frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_FALSE(ok);
    ASSERT_EQ(DevStoreCount(), 2) << "the delete was discarded";
    EXPECT_EQ(StoreName(0), "Hall");
}

// Sends the parent the notification the list control gives for a click on a column header.
// SendMessage returns after it has been handled, so the caller can read the new order at once.
void ClickHeader(HWND w, int col)
{
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = GetDlgItem(w, D::kLvwDevList);
    nm.hdr.idFrom = D::kLvwDevList;
    nm.hdr.code = LVN_COLUMNCLICK;
    // A header click belongs to no row, so the item is -1 and only iSubItem says which column it
    // was.
    nm.iItem = -1;
    nm.iSubItem = col;
    SendMessageA(w, WM_NOTIFY, D::kLvwDevList, reinterpret_cast<LPARAM>(&nm));
}

TEST_F(DevSettingWindowTest, HeaderSortFlipsAndPopupFollowsTheRow)
{
    // "Aisle" is stored after "Hall" but sorts before it, so the first click has to change the
    // order visibly.
    StoreAppend(LanRec("192.168.0.11", "Setting 002"), "Aisle");
    DevSettingLoad();
    UserDriver d(ListWindow);
    std::vector<std::string> first, second, model;
    std::vector<int> modes;
    bool checkedAfterMenu = false;
    d.Look([&](HWND w) {
         // The first click sorts ascending and the second one on the same column turns the order
         // round.
         ClickHeader(w, 0);
         for (int i = 0; i < 2; ++i) first.push_back(frmDevSetting.List().Text(i));
         ClickHeader(w, 0);
         for (int i = 0; i < 2; ++i) second.push_back(frmDevSetting.List().Text(i));
         // The rows of the model must follow the sorted list; otherwise a row number would stand
         // for different settings in the two.
         for (const auto& r : settings::DevList().rows) model.push_back(r.text);
         // Three cases: on a LAN row the mode is 0; off the rows (-1) with a row still selected it
         // is 2; off the rows after SelectOnly(-1) has dropped the selection it is 0 again.
         modes = {frmDevSetting.PopupMode(0), frmDevSetting.PopupMode(-1)};
         frmDevSetting.List().SelectOnly(-1);
         modes.push_back(frmDevSetting.PopupMode(-1));
         // The boxes are cleared first, so that both can only be checked again through the menu
         // command.
         frmDevSetting.DevListCheckAll(false);
         SendMessageA(w, WM_COMMAND, D::kMnuPopTvwPj + 6, 0);  // All Check
         checkedAfterMenu = frmDevSetting.List().Checked(0) && frmDevSetting.List().Checked(1);
     }).Click(D::kCmdMainCancel);
    EXPECT_TRUE(d.Run([] { frmDevSetting.FormShow(); }).empty());
    EXPECT_EQ(first, (std::vector<std::string>{"Aisle", "Hall"}));
    EXPECT_EQ(second, (std::vector<std::string>{"Hall", "Aisle"}));
    EXPECT_EQ(model, second);
    EXPECT_EQ(modes, (std::vector<int>{0, 2, 0}));
    EXPECT_TRUE(checkedAfterMenu);
}

// Only the length limits a name: another setting's name is taken as it is,
// and the two settings stay apart by their sections.
TEST_F(DevSettingWindowTest, RenameInPlaceTable)
{
    // The limit is 32 bytes: 32 are taken without a message, 33 are refused with message 753 and
    // "Hall" stays. In the third case both settings end up named "Aisle".
    struct Case {
        const char* what;
        std::string typed;
        std::string first, second;  // the names shown and stored afterwards
        int32_t msg;                // 0: none
    } cases[] = {
        {"32 bytes", std::string(32, 'n'), std::string(32, 'n'), "Aisle", 0},
        {"33 bytes", std::string(33, 'm'), "Hall", "Aisle", 753},
        {"the other setting's name", "Aisle", "Aisle", "Aisle", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table renames stored settings, so each case rebuilds the same two from nothing and
        // empties the recorded boxes.
        ResetSettingsState();
        DevSettingItems.Clear();
        BoxRecorder::Boxes().clear();
        StoreAppend(LanRec("192.168.0.10", "Setting 001"), "Hall");
        StoreAppend(LanRec("192.168.0.11", "Setting 002"), "Aisle");
        DevSettingLoad();
        PjInfoTblLoad();
        std::vector<std::string> shown;
        UserDriver d(ListWindow);
        d.Look([&](HWND) {
             // The text is set in the edit box of row 0 and Return ends the edit. The key is sent,
             // not posted, so it has been handled before the next step reads the rows.
             HWND edit = frmDevSetting.List().EditLabel(0);
             SetWindowTextA(edit, c.typed.c_str());
             SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
         })
            .Look([&](HWND) {
                shown = {frmDevSetting.List().Text(0), frmDevSetting.List().Text(1)};
            })
            .Click(D::kCmdMainOK);
        const auto errors = d.Run([] { frmDevSetting.FormShow(); });
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        EXPECT_EQ(shown, (std::vector<std::string>{c.first, c.second}));
        // The count is asserted before entry 0 is read: one box for a refused name, none for an
        // accepted one.
        ASSERT_EQ(BoxRecorder::Boxes().size(), c.msg ? 1u : 0u);
        if (c.msg) {
            EXPECT_EQ(BoxRecorder::Boxes()[0].text, GetResString(c.msg));
        }
        ASSERT_EQ(DevStoreCount(), 2);
        EXPECT_EQ(StoreName(0), c.first);
        EXPECT_EQ(StoreName(1), c.second);
        DevSettingRec r0{}, r1{};
        DevStoreGet(0, r0);
        DevStoreGet(1, r1);
        // The sections stay as they were in every case. After the third one they are what still
        // tells the two settings named "Aisle" apart.
        EXPECT_EQ(RecText(r0.SectoinName), "Setting 001");
        EXPECT_EQ(RecText(r1.SectoinName), "Setting 002");
        EXPECT_EQ(PjInfoCount, 2);
    }
}

TEST_F(DevSettingWindowTest, UsbChangeDuringUnloadWaitsUntilTheWindowHasClosed)
{
    // The main window's view refresh runs inside the OK unload; a USB change
    // arriving there must not rebuild the closing window's list.
    static int shows = 0;
    // The initializer of a static runs only once in the process, so the count is reset here in
    // case the test is repeated.
    shows = 0;
    // Only the first refresh plugs in a projector. Closing the reopened window refreshes the view
    // again, and a change on that call too would ask for yet another opening.
    mainwindow::Links().managerViewShow = [] {
        if (++shows == 1) {
            UsbPjCount = 1;
            frmDevSetting.UsbDevChange();
        }
    };
    std::vector<std::string> reopened;
    // One driver covers both openings. The wait needs both conditions: the window is also loaded
    // before OK is handled, but then shows is still 0.
    UserDriver d(ListWindow);
    d.Click(D::kCmdMainOK)
        .WaitUntil([] { return frmDevSetting.IsLoaded() && shows == 1; }, "window opened again")
        .Look([&](HWND) { reopened = ListTexts(); })
        .Click(D::kCmdMainCancel);  // after a USB change, closing applies
    const auto errors = d.Run([] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // The change reopened the window once it had closed, with the plugged
    // projector's row, and closing that one with Cancel applied the settings
    // (the view refresh ran a second time).
    EXPECT_EQ(reopened, (std::vector<std::string>{"Hall", "PnP(USB1)"}));
    EXPECT_EQ(shows, 2);
    // Once the second window has closed nothing opens again, and the flag for an open window is
    // cleared with it.
    EXPECT_FALSE(DevSettingOpen);
    EXPECT_FALSE(frmDevSetting.IsLoaded());
    ASSERT_EQ(DevStoreCount(), 2);
    EXPECT_EQ(StoreName(0), "Hall");
    EXPECT_EQ(StoreName(1), "PnP(USB1)");
}

// A USB change while the window is closed opens it with the USB rows of the
// projectors connected now; closing it, even with Cancel, applies them.
TEST_F(DevSettingWindowTest, OpenedByAUsbChangeItShowsTheConnectedUsbRowsAndClosingApplies)
{
    // Both cases start from one connected projector, so 2 stands for a plug-in and 0 for an
    // unplugging.
    struct Case {
        int16_t now;  // USB projectors connected when the change is handed over
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {2, {"Hall", "PnP(USB1)", "PnP(USB2)"}},  // one plugged in
        {0, {"Hall"}},                            // the one there was unplugged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        ResetSettingsState();
        StoreAppend(LanRec("192.168.0.10", "Setting 001"), "Hall");
        // The state before the change, with one enabled projector, is loaded into the collection
        // first.
        UsbPjCount = 1;
        UsbPjList.assign(1, kTrue);
        DevSettingLoad();  // the collection as start-up left it: Hall and PnP(USB1)
        ASSERT_EQ(DevSettingItems.Count(), 2u);
        // The count changes after DevSettingLoad and the collection is not reloaded, so it still
        // describes one projector. Bringing it up to date is left to UsbDevChange.
        UsbPjCount = c.now;
        UsbPjList.assign(2001, kTrue);
        if (c.now == 0) UsbPjList[0] = kFalse;

        std::vector<std::string> rows;
        bool editOnFirst = false;
        UserDriver d(ListWindow);
        d.Look([&](HWND w) {
             rows = ListTexts();
             editOnFirst = testui::IsEnabled(w, D::kCmdMainEdit);
         }).Click(D::kCmdMainCancel);
        // FormShow is not called here: UsbDevChange has to open the window itself.
        const auto errors = d.Run([] { frmDevSetting.UsbDevChange(); });
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(editOnFirst) << "row 1, the LAN setting, is selected";
        EXPECT_FALSE(DevSettingOpen);
        // The loop below reads the store by the expected rows, so the number of settings must
        // agree first.
        ASSERT_EQ(DevStoreCount(), static_cast<int32_t>(c.rows.size()));
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(StoreName(static_cast<int16_t>(i)), c.rows[i]);
            DevSettingRec r{};
            DevStoreGet(static_cast<int16_t>(i), r);
            // The first setting is the LAN one and all after it are USB, in the same order as the
            // rows shown.
            EXPECT_EQ(r.DeviceSel, i == 0 ? kDeviceLan : kDeviceUsb);
        }
        EXPECT_EQ(PjInfoCount, static_cast<int16_t>(c.rows.size()));
        EXPECT_EQ(SectionDeleteList, (std::vector<std::string>{""})) << "no user.lst section goes";
    }
}

// Its controls keep their designed places whatever size the window takes.
TEST_F(DevSettingWindowTest, ResizeKeepsTheDesignedPlaces)
{
    // The list, buttons and frame whose places are compared; places returns their rectangles in
    // this order.
    const int ids[] = {D::kLvwDevList, D::kCmdNewSetting, D::kFraAutoSearch, D::kCmdMainOK, D::kCmdMainCancel};
    // The rectangles are converted from screen to client coordinates, so that only a move inside
    // the window counts. MapWindowPoints takes a RECT as two points, hence the 2.
    auto places = [&ids](HWND w) {
        std::vector<RECT> out;
        for (int id : ids) {
            RECT r{};
            GetWindowRect(GetDlgItem(w, id), &r);
            MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
            out.push_back(r);
        }
        return out;
    };
    // Compares control by control, so both lists must come from places and have the same length.
    auto same = [](const std::vector<RECT>& a, const std::vector<RECT>& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!EqualRect(&a[i], &b[i])) return false;
        return a.size() == b.size();
    };
    std::vector<RECT> before;
    bool bigger = false, smaller = false;
    UserDriver d(ListWindow);
    // Tries 900 by 700 and then 200 by 120. Both results are compared with the places at opening,
    // so a shift made by the first size and kept by the second would also show.
    d.Look([&](HWND w) {
         before = places(w);
         SetWindowPos(w, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
         bigger = same(places(w), before);
         SetWindowPos(w, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER);
         smaller = same(places(w), before);
     }).Click(D::kCmdMainCancel);
    const auto errors = d.Run([&] { frmDevSetting.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // Two empty lists would compare as equal, so this makes sure that the places were really
    // taken.
    ASSERT_EQ(before.size(), std::size(ids));
    EXPECT_TRUE(bigger);
    EXPECT_TRUE(smaller);
}

}  // namespace
