// The device-setting list under real keyboard input: check boxes ticked with
// Space stay as the user left them through every later change of the list,
// and Connect applies exactly what is shown; Enter in the list acts as a
// double click instead of pressing Connect.
#include "DevSettingListFixture.h"

#include <functional>
#include <map>
#include <vector>

#include "RealInput.h"
#include "UserDriver.h"
#include "settings/SerialSearch.h"
#include "settings/frmAutoSearch.h"
#include "settings/frmDevSetting.h"

namespace {

using testui::UserDriver;
using D = frmDevSettingForm;

// Space on the row: the list view toggles its check box.
void ToggleWithSpace(UserDriver& d, const std::string& row)
{
    d.Look([row](HWND) {
         const int i = RowOf(row);
         frmDevSetting.List().SelectOnly(i);
         frmDevSetting.List().SetCurrent(i);
         testui::RealKey(ListControl(), VK_SPACE);
     })
        .WaitUntil(
            [row] {
                const int i = RowOf(row);
                return i >= 0 && ListView_GetCheckState(ListControl(), i) == FALSE;
            },
            "box of " + row + " cleared");
}

// An edit dialog that records the setting and is confirmed.
bool ConfirmEdit(DevSetting& dev)
{
    Edited().push_back(dev.DevSettingName);
    return true;
}

int16_t AnswersOnCom7(int16_t port, int32_t speed, uint8_t (&name)[257])
{
    if (port != 6) return -1;
    if (speed != 38400) return 0;
    name[0] = 'S';
    return 1;
}
void NoAck(int32_t, int32_t) {}

std::string EnabledInFile(const std::string& path, const std::string& section)
{
    char buf[32] = {};
    GetPrivateProfileStringA(section.c_str(), "Enabled", "<none>", buf, sizeof buf, path.c_str());
    return buf;
}

class DevSettingKeys : public DevSettingListTest {
 protected:
    void SetUp() override
    {
        DevSettingListTest::SetUp();
        AutoSearchWaitTime = 0;
        settings::SerialSearchPortsHook() = [] { return std::vector<int>{7}; };
        frmAutoSearch.probe = AnswersOnCom7;
        frmAutoSearch.ack = NoAck;
    }
    void TearDown() override
    {
        frmAutoSearch.probe = settings::ComPortPjCheck;
        frmAutoSearch.ack = nullptr;
        settings::SerialSearchPortsHook() = nullptr;
        DevSettingListTest::TearDown();
    }
};

struct ListAction {
    const char* what;
    std::function<void(UserDriver&)> act;
    std::map<std::string, bool> shown;  // after the action
};

void SelectRow(UserDriver& d, const std::string& row)
{
    d.Look([row](HWND) { frmDevSetting.List().SelectOnly(RowOf(row)); });
}

std::vector<ListAction> Actions()
{
    return {
        {"a new setting",
         [](UserDriver& d) {
             settings::DevSettingEditHook() = ConfirmEdit;
             d.Click(D::kCmdNewSetting);
         },
         {{"Hall", true}, {"Stage", false}, {"PnP(USB1)", false}, {"Setting1", true}}},
        {"an edit",
         [](UserDriver& d) {
             settings::DevSettingEditHook() = ConfirmEdit;
             SelectRow(d, "Hall");
             d.Click(D::kCmdMainEdit);
         },
         {{"Hall", true}, {"Stage", false}, {"PnP(USB1)", false}}},
        {"a delete",
         [](UserDriver& d) {
             SelectRow(d, "Hall");
             d.Click(D::kCmdDelSetting);  // the question is answered OK
         },
         {{"Stage", false}, {"PnP(USB1)", false}}},
        {"a serial search that finds one",
         [](UserDriver& d) {
             d.Click(D::kCmdAtSerch)
                 .Switch([] { return frmAutoSearch.Hwnd(); })
                 .Click(frmAutoSearchForm::kCmdStart)
                 .Switch(ListWindow)
                 .WaitUntil([] { return !frmAutoSearch.IsLoaded(); }, "the serial search closed");
         },
         {{"Hall", true}, {"Stage", false}, {"PnP(USB1)", false}, {"Setting1", true}}},
        {"delete all",
         [](UserDriver& d) { d.Look([](HWND w) { SendMessageA(w, WM_COMMAND, D::kMnuPopTvwPj + 2, 0); }); },
         {{"PnP(USB1)", false}}},
        {"a USB change",  // the USB rows are made anew, enabled
         [](UserDriver& d) { d.Look([](HWND) { frmDevSetting.UsbDevChange(); }); },
         {{"Hall", true}, {"Stage", false}, {"PnP(USB1)", true}}},
    };
}

TEST_F(DevSettingKeys, ClearedBoxesStayClearedThroughEveryChangeAndConnectAppliesThem)
{
    for (const ListAction& a : Actions()) {
        SCOPED_TRACE(a.what);
        SetUp();
        std::map<std::string, bool> shown;
        UserDriver d(ListWindow);
        ToggleWithSpace(d, "Stage");
        ToggleWithSpace(d, "PnP(USB1)");
        a.act(d);
        d.Look([&](HWND) { shown = ShownChecks(); }).Click(D::kCmdMainOK);
        const auto errors = d.Run([] { frmDevSetting.FormShow(); });
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        EXPECT_EQ(shown, a.shown);

        // What Connect made the settings of record: the STORE, the USB list
        // and, saved, user.lst.
        EXPECT_EQ(AppliedChecks(), a.shown);
        ASSERT_FALSE(UsbPjList.empty());
        EXPECT_EQ(UsbPjList[0] != kFalse, a.shown.at("PnP(USB1)"));
        const std::string dir = MakeScratchDir("devsetting-checks");
        const std::string path = dir + "\\user.lst";
        {
            settings::UserListSession session(path);
            ASSERT_TRUE(WriteSettingList(path));
            ASSERT_TRUE(session.Commit());
        }
        if (a.shown.count("Stage")) {
            EXPECT_EQ(EnabledInFile(path, "Setting 002"), "False");
        }
        RemoveTree(dir);
        TearDown();
    }
}

// Enter in the list edits the selected setting, or starts a new one when no
// row is selected; the window stays open either way. Connect has to be
// clicked: Enter never applies the edits and drops the connections.
TEST_F(DevSettingKeys, EnterInTheListActsAsADoubleClick)
{
    struct Case {
        const char* what;
        int selected;  // -1 none
        std::vector<std::string> edited;
    } cases[] = {
        {"Hall selected", 0, {"Hall"}},
        {"no row selected", -1, {"Setting1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        settings::DevSettingEditHook() = RecordEdit;
        bool openAfterEnter = false;
        UserDriver d(ListWindow);
        d.Look([&c](HWND) {
             frmDevSetting.List().SelectOnly(c.selected);
             frmDevSetting.List().SetCurrent(0);
             testui::RealKey(ListControl(), VK_RETURN);
         })
            .WaitUntil([] { return !Edited().empty() || !frmDevSetting.IsLoaded(); }, "Enter handled")
            .Look([&](HWND) { openAfterEnter = frmDevSetting.IsLoaded(); })
            .Click(D::kCmdMainCancel);
        const int32_t storeBefore = DevStoreCount();
        bool ok = true;
        const auto errors = d.Run([&] { ok = frmDevSetting.FormShow(); });
        EXPECT_TRUE(openAfterEnter);
        EXPECT_EQ(Edited(), c.edited);
        EXPECT_FALSE(ok) << "Connect never ran";
        EXPECT_EQ(DevStoreCount(), storeBefore) << "nothing was applied";
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        TearDown();
    }
}

}  // namespace
