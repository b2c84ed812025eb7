// The single-projector window under Xvfb, offline: it opens for a projector,
// lays itself out for the model, and every control works through the command
// layer and the completion poll.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "../core/BoxRecorder.h"
#include "SingleCtlFixture.h"
#include "command/Offline.h"
#include "core/Fonts.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "singlecontrol/SingleCtlDisp.h"
#include "ui/Pump.h"

namespace {

constexpr int16_t kNew = 4;  // sample: family 2, sub-type 6 (the second face list)
constexpr int16_t kOld = 7;  // sample: family 1, sub-type 3

std::string g_errors;

class SingleCtlWindow : public ::testing::Test {
 protected:
    void SetUp() override
    {
        core::SetQuorranePath("C:\\nowhere\\Quorrane.dll");
        GlobalInit();
        ResIdOffset = 4000;
        ResFontInit();
        GainItemTblInit();
        OffLine = kTrue;
        PjInfoTblClear();
        PjInfoTbl.assign(8, PjInfo{});
        PjInfoCount = 8;
        for (int i = 0; i < 8; ++i) {
            PjInfoTbl[i].SetName = "pj" + std::to_string(i);
            PjInfoTbl[i].StoreIdx = static_cast<int16_t>(i);
        }
        DemoPjInfoTbl.assign(8, DemoPjInfo{});
        core::Clock().waitSec = [](int16_t) {};
        g_errors.clear();
        ui::SetHandlerErrorSink([](const char* what) { g_errors += what; });
        reads = 0;
        SingleCtlInfoRead = [](int16_t pj) -> int16_t {
            ++reads;
            return frmDevOpenWait.DevOpenAndExec(pj, 1, 1, 1, "");
        };
    }
    void TearDown() override
    {
        EXPECT_EQ(g_errors, "");
        ui::SetHandlerErrorSink(nullptr);
        frmDevOpenWait.single = {};
        OffLine = kFalse;
        core::SetQuorranePath("");
        core::ResetClock();
        PjInfoTblClear();
    }
    int16_t Open(int16_t pj, DWORD within = 20000)
    {
        int16_t r = 99;
        const auto problems = driver->Run([&] { r = frmSingleCtl.FormLoad(pj); }, within);
        for (const auto& p : problems) ADD_FAILURE() << p;
        driver = std::make_unique<testui::UserDriver>(SingleCtlHwnd);  // one run per driver
        EXPECT_FALSE(frmSingleCtl.IsLoaded());
        return r;
    }
    // Presses a picture button with the mouse and waits for its command.
    void Press(HWND (*button)(), const std::string& what)
    {
        driver->Look([button](HWND) { MouseClick(button()); });
        driver->WaitUntil([] { return CommandDone(); }, what);
    }
    static int reads;
    std::unique_ptr<testui::UserDriver> driver = std::make_unique<testui::UserDriver>(SingleCtlHwnd);
    BoxRecorder boxes;
};
int SingleCtlWindow::reads = 0;

TEST_F(SingleCtlWindow, AnIndexOutsideTheTableShowsNoWindow)
{
    for (int16_t pj : {int16_t(8), int16_t(-1)}) {
        BoxRecorder::Boxes().clear();
        EXPECT_EQ(frmSingleCtl.FormLoad(pj), 0);
        EXPECT_FALSE(frmSingleCtl.IsLoaded());
        ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
        EXPECT_EQ(BoxRecorder::Boxes()[0].text,
                  "Control is not available. Ensure that communication settings are correct.");
        EXPECT_EQ(BoxRecorder::Boxes()[0].style & MB_ICONEXCLAMATION, unsigned(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(frmSingleCtl.ModelNo(), -1);
}

TEST_F(SingleCtlWindow, AFailedReadClosesTheWindowAtOnce)
{
    SingleCtlInfoRead = [](int16_t) -> int16_t { return -1; };
    EXPECT_EQ(Open(kNew), -1);
}

// Two models: the layout follows the face list, the terminal order and the
// second lamp; a model read before opens without traffic.
TEST_F(SingleCtlWindow, LayoutForTwoModels)
{
    struct Seen {
        std::vector<std::string> tags;
        std::vector<int> tops, lefts;
        std::vector<int> tabChain;
        bool lamp2Shown = false;
        std::string caption;
        bool otherDisabled = false;
    };
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    for (int16_t pj : {kNew, kOld}) {
        Seen s;
        driver->Look([&](HWND w) {
            s.caption = testui::TextOf(GetParent(GetDlgItem(w, SC::kCmdExit)), 0);
            char buf[128] = {};
            GetWindowTextA(w, buf, sizeof buf);
            s.caption = buf;
            s.otherDisabled = !IsWindowEnabled(other);
            for (int i = 0; i < frmSingleCtl.picSelSignal.Count(); ++i) {
                HWND b = frmSingleCtl.picSelSignal.Hwnd(i);
                s.tags.push_back(frmSingleCtl.picSelSignal.Tag(i));
                s.tops.push_back(At(b).y);
                s.lefts.push_back(At(b).x);
            }
            HWND h = frmSingleCtl.picPower.Hwnd(0);
            for (int i = 0; i < 10; ++i) {
                s.tabChain.push_back(GetDlgCtrlID(h));
                h = GetNextDlgTabItem(w, h, FALSE);
            }
            s.lamp2Shown = (GetWindowLongA(GetDlgItem(w, SC::kLblPjInfo + 4), GWL_STYLE) & WS_VISIBLE) != 0;
        });
        driver->Click(SC::kCmdExit);
        EXPECT_EQ(Open(pj), 0);
        const PjInfo& rec = PjInfoTbl[pj];
        EXPECT_EQ(frmSingleCtl.ModelNo(), PjModelCode(rec));
        EXPECT_EQ(s.caption, "Control - pj" + std::to_string(pj));
        EXPECT_TRUE(s.otherDisabled) << "the window is modal: the other windows wait";
        ASSERT_EQ(static_cast<int>(s.tags.size()), rec.TermInfo.TermCount);
        EXPECT_EQ(s.tabChain[0], SC::kPicPower);
        EXPECT_EQ(s.tabChain[1], SC::kPicPower + 1);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(s.tabChain[2 + i], SC::kPicMute + i);
        EXPECT_FALSE(s.lamp2Shown) << "the inputs lay on page 0";
        if (pj == kNew) {
            // sub-type 6: the list's order, faces from the English names
            EXPECT_EQ(s.tags[0], "COMPUTER1_0");
            EXPECT_EQ(s.tags[3], "COMPONENT_0");
            EXPECT_LT(s.tops[0], s.tops[1]);
        } else {
            // sub-type 3, codes 1, 2, 6, 11, 26, 31, 32: shown in code order
            EXPECT_EQ(s.tags[0], "RGB1_0");
            EXPECT_EQ(s.tags[2], "VIDEO1_0");
            EXPECT_EQ(s.tags[6], "VIEWER2_0") << "LAN: kind 7, number 2";
            EXPECT_EQ(s.tabChain[8], SC::kPicSelSignal) << "inputs follow the mutes";
        }
        EXPECT_EQ(s.lefts[0], s.lefts[1]) << "one column";
        EXPECT_EQ(s.tops[1] - s.tops[0], 40) << "rows 40 px apart";
    }
    EXPECT_TRUE(IsWindowEnabled(other)) << "and come back when it closes";
    DestroyWindow(other);
    EXPECT_EQ(reads, 2);
    // Read before: opened without a read.
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kNew), 0);
    EXPECT_EQ(reads, 2);
}

}  // namespace
