// The single-projector window's texts in the user's language (the ctest entry
// runs it in Japanese; run by hand without LC_ALL it is English), for two
// models switched on. The screenshots of the window come from this test.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "../core/BoxRecorder.h"
#include "SingleCtlFixture.h"
#include "command/Offline.h"
#include "core/Fonts.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"

namespace {

// Opens the window offline for projectors 4 and 7 and compares the texts it shows with the
// resource strings of the user's language. A table pairs control ids with string ids; steps queued
// on the driver read the controls while FormLoad runs, and the comparisons follow once the window
// has closed. Language, fonts and tables have to be set up before the first FormLoad, and the end
// of the test puts offline mode, the path and the clock back.
struct Text {
    int id;
    int32_t stringId;
};

std::string TabText(HWND tabs, int i)
{
    // Zero-filled, so a tab that cannot be read gives an empty string, which then fails the
    // comparison with the resource text.
    char buf[128] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
    return buf;
}

TEST(SingleCtlTexts, EveryTextInTheUsersLanguage)
{
    core::SetQuorranePath("C:\\nowhere\\Quorrane.dll");
    GlobalInit();
    LanguageChoose(GetUserDefaultLangID());
    ResFontInit();
    GainItemTblInit();
    OffLine = kTrue;
    PjInfoTblClear();
    PjInfoTbl.assign(8, PjInfo{});
    PjInfoCount = 8;
    DemoPjInfoTbl.assign(8, DemoPjInfo{});
    core::Clock().waitSec = [](int16_t) {};
    BoxRecorder boxes;
    std::vector<Text> texts = {{SC::kLblControl, 1276},     {SC::kLblControl + 1, 1277},
                               {SC::kLblMute, 1280},        {SC::kLblMute + 1, 1281},
                               {SC::kLblMute + 2, 1282},    {SC::kLblControl + 2, 1278},
                               {SC::kLblControl + 3, 1279}, {SC::kLblErrorTitle, 1255},
                               {SC::kCmdRefresh, 714},      {SC::kCmdExit, 1257}};
    for (int i = 0; i < 12; ++i) texts.push_back({SC::kLblPjInfoName + i, 1243 + i});
    // With these two loops the table has 10 + 12 + 6 = 28 entries; the last gain label pairs with
    // string 1206.
    for (int i = 0; i < 6; ++i) texts.push_back({SC::kLblGain + i, 1201 + i});

    for (int16_t pj : {int16_t(4), int16_t(7)}) {
        PjInfoTbl[pj].SetName = "Hall " + std::to_string(pj);
        DemoPjInfoTbl[pj].Power = kTrue;
        DemoPjInfoTbl[pj].Mute[1] = kTrue;
        DemoPjInfoTbl[pj].Input = 6;
        std::vector<std::string> shown;
        std::string caption, tab0, tab1, outside, exitAgain;
        testui::UserDriver driver(SingleCtlHwnd);
        driver.Look([&](HWND w) {
            char buf[256] = {};
            GetWindowTextA(w, buf, sizeof buf);
            caption = buf;
            if (pj == 4) {
                // An index outside the table leaves the caption; the other texts are set.
                SetWindowTextA(GetDlgItem(w, SC::kCmdExit), "");
                // The table has 8 records, so 99 is outside it. The Exit text was emptied first:
                // finding it filled again proves that this call went on past the caption.
                SingleCtlResSet(99);
                GetWindowTextA(w, buf, sizeof buf);
                outside = buf;
                exitAgain = testui::TextOf(w, SC::kCmdExit);
            }
            tab0 = TabText(GetDlgItem(w, SC::kTbsPjInfo), 0);
            tab1 = TabText(GetDlgItem(w, SC::kTbsPjInfo), 1);
            for (const Text& t : texts) shown.push_back(testui::TextOf(w, t.id));
            if (pj == 7) {
                // The information page, for the screenshot of the second model.
                HWND tabs = GetDlgItem(w, SC::kTbsPjInfo);
                SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
                // TCM_SETCURSEL moves the tab without sending TCN_SELCHANGE, so the notification
                // is sent by hand to make the window change its page.
                NMHDR n{tabs, UINT_PTR(SC::kTbsPjInfo), UINT(TCN_SELCHANGE)};
                SendMessageA(w, WM_NOTIFY, SC::kTbsPjInfo, reinterpret_cast<LPARAM>(&n));
            }
        });
        driver.Click(SC::kCmdExit);
        const auto problems = driver.Run([&] { frmSingleCtl.FormLoad(pj); }, 20000);
        for (const auto& p : problems) ADD_FAILURE() << p;
        EXPECT_EQ(caption, GetResString(1240) + " - Hall " + std::to_string(pj));
        if (pj == 4) {
            EXPECT_EQ(outside, caption);
            EXPECT_EQ(exitAgain, GetResString(1257));
        }
        EXPECT_EQ(tab0, GetResString(1241));
        EXPECT_EQ(tab1, GetResString(1242));
        // If the driver's step never ran, shown is empty and the loop below would index past its
        // end.
        ASSERT_EQ(shown.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Needed beside the equality check: a missing string would give an empty text on both
            // sides and still compare equal.
            EXPECT_FALSE(shown[i].empty()) << texts[i].stringId;
            EXPECT_EQ(shown[i], GetResString(texts[i].stringId)) << texts[i].stringId;
        }
    }
    // The expected texts come from GetResString too, so the checks above would also pass in
    // English. This one shows that the language really changed.
    if (GetUserDefaultLangID() == 0x411) {
        EXPECT_NE(GetResString(1240), "Control") << "Japanese texts";
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    OffLine = kFalse;
    core::SetQuorranePath("");
    core::ResetClock();
    PjInfoTblClear();
}

}  // namespace
