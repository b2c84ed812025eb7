// A setting renamed in place in the device-setting list with Japanese typed as
// an input method hands it over, under code page 932: the name comes whole and
// counts two bytes per double-byte character against its 32 bytes.
#include "SettingsFixture.h"

#include <commctrl.h>

#include "TypedJapanese.h"
#include "UserDriver.h"
#include "command/PjInfo.h"
#include "mainwindow/PcViewerLinks.h"
#include "settings/frmDevSetting.h"

namespace {

using testui::UserDriver;

// Reads the name the store holds at this index; the tests count store indexes from 0.
std::string StoreName(int16_t i)
{
    uint8_t n[257];
    DevStoreGetName(i, n);
    return RecText(n);
}

class DevSettingNameTyping : public ::testing::Test {
 protected:
    // Settings, collection and links are global to the process, so they are emptied here for the
    // next test.
    void TearDown() override
    {
        mainwindow::Links().managerViewShow = nullptr;
        ResetSettingsState();
        DevSettingItems.Clear();
    }
    BoxRecorder boxes;
};

TEST_F(DevSettingNameTyping, TypedJapaneseRenamesASettingWhole)
{
    // The expected byte strings are code page 932 text. Where 0x89 does not start a double-byte
    // character they cannot match, so the test is skipped instead of failing.
    if (!IsDBCSLeadByte(0x89)) GTEST_SKIP() << "needs code page 932";
    // The limit is 32 bytes, not characters: Kai(16) makes 16 * 2 = 32 bytes and is taken, Kai(17)
    // makes 34 and is refused, which leaves the old name "Hall".
    struct Case {
        std::wstring typed;
        std::string name;  // the setting's name afterwards
        bool refused;
    } cases[] = {
        {testui::kMeetingRoomA, testui::kMeetingRoomA932, false},
        {testui::Kai(16), testui::Kai932(16), false},
        {testui::Kai(17), "Hall", true},
    };
    for (const bool ime : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testui::TypedWay(ime, c.typed));
            // Each pass renames the stored setting, so each starts again from a fresh "Hall".
            ResetSettingsState();
            DevSettingItems.Clear();
            boxes.Boxes().clear();
            StoreAppend(LanRec("192.168.0.10", "Setting 001"), "Hall");
            DevSettingLoad();
            PjInfoTblLoad();
            std::string shown;
            UserDriver d([] { return frmDevSetting.Hwnd(); });
            d.Look([&](HWND) {
                HWND edit = frmDevSetting.List().EditLabel(0);
                ASSERT_NE(edit, nullptr);
                EXPECT_TRUE(testui::TypeOverAndEnter(edit, c.typed, ime));
            });
            // The text of the row is read only after the edit box has gone, since the rename is
            // not finished before that.
            d.WaitUntil([] { return frmDevSetting.List().EditControl() == nullptr; }, "the end of the edit");
            d.Look([&](HWND) { shown = frmDevSetting.List().Text(0); });
            d.Click(frmDevSettingForm::kCmdMainOK);
            const auto errors = d.Run([] { frmDevSetting.FormShow(); }, 5000);
            EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
            EXPECT_EQ(shown, c.name);
            EXPECT_EQ(StoreName(0), c.name);
            // A refusal shows exactly one message box and an accepted name none; the size is
            // asserted because the text check below indexes entry 0.
            ASSERT_EQ(boxes.Boxes().size(), c.refused ? 1u : 0u);
            if (c.refused) {
                EXPECT_EQ(boxes.Boxes()[0].text, GetResString(753));
            }
        }
    }
}

}  // namespace
