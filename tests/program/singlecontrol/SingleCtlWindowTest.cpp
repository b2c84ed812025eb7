// The single-projector window under Xvfb, offline: it opens for a projector,
// lays itself out for the model, and every control works through the command
// layer and the completion poll.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "../core/BoxRecorder.h"
#include "RealInput.h"
#include "SingleCtlFixture.h"
#include "command/Offline.h"
#include "core/Fonts.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "singlecontrol/SingleCtlDisp.h"
#include "ui/Pump.h"

namespace {

// Drives the window with mouse, keyboard and window messages while no projector is connected:
// DemoPjInfoTbl plays the device and PjInfoTbl is the program's own record of it. A test queues
// steps on the driver first; Open then calls FormLoad, and the steps run from inside its message
// loop. Steps copy what they see into locals, which are compared after the window has closed. The
// fixture rebuilds the tables and hooks before each test, so tests may change records, the reader
// or the demo state freely.
constexpr int16_t kNew = 4;  // sample: family 2, sub-type 6 (the second face list)
constexpr int16_t kOld = 7;  // sample: family 1, sub-type 3

// Filled by the error sink that SetUp installs. TearDown requires it to be empty, so an error
// reported by a handler fails the test during which it happened.
std::string g_errors;

// Holds the driver with its queued steps, the message box recorder and the count of information
// reads. Nothing queued by Press, Look, Key or Click happens until Open is called.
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
            // The store index starts equal to the table index. A test that changes it makes the
            // record look like another projector that has moved to the same place.
            PjInfoTbl[i].StoreIdx = static_cast<int16_t>(i);
        }
        DemoPjInfoTbl.assign(8, DemoPjInfo{});
        // Waits return at once, so the tests do not spend real seconds in them.
        core::Clock().waitSec = [](int16_t) {};
        g_errors.clear();
        ui::SetHandlerErrorSink([](const char* what) { g_errors += what; });
        reads = 0;
        // Counts the reads and still performs the real offline one, which lets tests tell an
        // opening that read the projector from one that used the stored record. SetUp installs it
        // anew each time, so a test can put its own reader in its place.
        SingleCtlInfoRead = [](int16_t pj) -> int16_t {
            ++reads;
            return frmDevOpenWait.DevOpenAndExec(pj, 1, 1, 1, "");
        };
    }
    void TearDown() override
    {
        EXPECT_EQ(g_errors, "");
        ui::SetHandlerErrorSink(nullptr);
        // Drops the callbacks the window shares with the wait window, so the next test starts
        // without them.
        frmDevOpenWait.single = {};
        OffLine = kFalse;
        core::SetQuorranePath("");
        core::ResetClock();
        PjInfoTblClear();
    }
    // Runs the queued steps while the window is open and returns FormLoad's result. Without a
    // queued step or handler that closes the window, the run goes on until the time limit, and the
    // driver's problems become test failures.
    int16_t Open(int16_t pj, DWORD within = 20000)
    {
        // A value that no test expects, so a FormLoad that never returned cannot pass for 0 or -1.
        int16_t r = 99;
        const auto problems = driver->Run([&] { r = frmSingleCtl.FormLoad(pj); }, within);
        for (const auto& p : problems) ADD_FAILURE() << p;
        driver = std::make_unique<testui::UserDriver>(SingleCtlHwnd);  // one run per driver
        EXPECT_FALSE(frmSingleCtl.IsLoaded());
        return r;
    }
    // Presses a picture button with the mouse and waits for its command.
    void Press(std::function<HWND()> button, const std::string& what)
    {
        driver->Look([button](HWND) { MouseClick(button()); });
        driver->WaitUntil([] { return CommandDone(); }, what);
    }
    // Static because the reader lambda captures nothing; SetUp therefore has to reset it between
    // tests.
    static int reads;
    std::unique_ptr<testui::UserDriver> driver = std::make_unique<testui::UserDriver>(SingleCtlHwnd);
    BoxRecorder boxes;
};
int SingleCtlWindow::reads = 0;

TEST_F(SingleCtlWindow, AnIndexOutsideTheTableShowsNoWindow)
{
    // With 8 records, 8 is the first index past the end and -1 lies just below the start.
    for (int16_t pj : {int16_t(8), int16_t(-1)}) {
        BoxRecorder::Boxes().clear();
        // Called without the driver: for such an index it returns after the message box and has no
        // window for the driver to work on.
        EXPECT_EQ(frmSingleCtl.FormLoad(pj), 0);
        EXPECT_FALSE(frmSingleCtl.IsLoaded());
        ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
        EXPECT_EQ(BoxRecorder::Boxes()[0].text,
                  "Control is not available. Ensure that communication settings are correct.");
        // The icon values share bits. Masking with 0x30 and comparing with 0x30 rejects the error
        // icon (0x10) and the question icon (0x20), which a plain non-zero test would accept.
        EXPECT_EQ(BoxRecorder::Boxes()[0].style & MB_ICONEXCLAMATION, unsigned(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(frmSingleCtl.ModelNo(), -1);
}

TEST_F(SingleCtlWindow, AFailedReadClosesTheWindowAtOnce)
{
    // No Exit click is queued, so the run can finish in time only if the window closes itself
    // after the failed read.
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
    // An unrelated top-level window of the same thread; its enabled state shows whether FormLoad
    // blocks the rest of the program while it runs.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 60, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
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
            // Follows the tab order from the first power button. The ten ids are the 2 power
            // buttons, the 6 mutes and the first 2 inputs, at positions 0-1, 2-7 and 8-9.
            for (int i = 0; i < 10; ++i) {
                s.tabChain.push_back(GetDlgCtrlID(h));
                h = GetNextDlgTabItem(w, h, FALSE);
            }
            // Reads the label's own style bit. IsWindowVisible would also depend on whether the
            // parents are visible.
            s.lamp2Shown = (GetWindowLongA(GetDlgItem(w, SC::kLblPjInfo + 4), GWL_STYLE) & WS_VISIBLE) != 0;
        });
        driver->Click(SC::kCmdExit);
        EXPECT_EQ(Open(pj), 0);
        const PjInfo& rec = PjInfoTbl[pj];
        // The model number outlives the window: it is read here after Open has returned.
        EXPECT_EQ(frmSingleCtl.ModelNo(), PjModelCode(rec));
        EXPECT_EQ(s.caption, "Control - pj" + std::to_string(pj));
        EXPECT_TRUE(s.otherDisabled) << "the window is modal: the other windows wait";
        // One button for each terminal the model reports. It is an ASSERT because the checks below
        // index into the lists.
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
    // One read for each model on its first opening. Opening the first model again must leave the
    // count at 2.
    EXPECT_EQ(reads, 2);
    // Read before: opened without a read.
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kNew), 0);
    EXPECT_EQ(reads, 2);
}

// The control's rectangle in the window's client pixels.
RECT ClientRect(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    // A null source window means screen coordinates. The RECT is passed as two points, so both
    // corners are converted.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Searches the direct children for a vertical bar. The class name alone is not enough, since
// horizontal bars have the same class; SBS_VERT tells them apart. Returns null when there is none,
// and the caller has to check.
HWND VerticalScrollBarOf(HWND w)
{
    for (HWND h = GetWindow(w, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassNameA(h, cls, sizeof cls);
        if (lstrcmpiA(cls, "ScrollBar") == 0 && (GetWindowLongA(h, GWL_STYLE) & SBS_VERT)) return h;
    }
    return nullptr;
}

// A model that reports 16 inputs out of code order, more than two columns of
// the input area hold: every input keeps its button, the buttons shown stay
// inside the input area and off the adjustments, and the others are scrolled
// in with the mouse on the bar beside them or with the arrow keys.
TEST_F(SingleCtlWindow, SixteenUnsortedInputsAreAllReachable)
{
    // Lets the offline read fill the record, then replaces the terminal list before the window
    // lays itself out. Count and names are derived from the codes so that the three stay
    // consistent.
    SingleCtlInfoRead = [](int16_t pj) -> int16_t {
        const int16_t r = frmDevOpenWait.DevOpenAndExec(pj, 1, 1, 1, "");
        PjTermInfo& t = PjInfoTbl[pj].TermInfo;
        t.TermCode = {31, 1, 26, 6, 11, 2, 16, 32, 7, 12, 3, 27, 33, 17, 8, 4};
        t.TermCount = static_cast<int16_t>(t.TermCode.size());
        t.TermName.clear();
        for (uint8_t c : t.TermCode) t.TermName.push_back("input " + std::to_string(c));
        return r;
    };
    // With no information marked as acquired, opening the window has to call the reader above; a
    // record counted as read would keep its own inputs.
    PjInfoTbl[kOld].AcqFlg = {};
    int count = 0;
    std::set<int> seenByMouse, seenByKeys;
    std::set<std::string> faults;
    // Records which buttons are in view and checks their place. It runs after each scroll or key,
    // and the set keeps a repeated fault once.
    const auto look = [&](std::set<int>& seen) {
        HWND w = frmSingleCtl.Hwnd();
        // The two black lines bound the input area: buttons must lie right of the first, left of
        // the second and no lower than the first line's bottom.
        const RECT left = ClientRect(GetDlgItem(w, SC::kLinBlack)),
                   right = ClientRect(GetDlgItem(w, SC::kLinBlack + 1));
        int shown = 0;
        for (int i = 0; i < frmSingleCtl.picSelSignal.Count(); ++i) {
            HWND b = frmSingleCtl.picSelSignal.Hwnd(i);
            // A button scrolled out of the area is hidden, so its position does not matter; it
            // must appear in a later look.
            if (!IsWindowVisible(b)) continue;
            ++shown;
            seen.insert(i);
            const RECT r = ClientRect(b);
            if (r.left < left.right || r.right > right.left || r.bottom > left.bottom)
                faults.insert("button " + std::to_string(i) + " outside the input area");
            // Label, slider and value of the 6 adjustments give 18 rectangles. IntersectRect
            // reports a true overlap, so edges that merely touch are accepted.
            for (int g = 0; g < 6; ++g)
                for (int id : {SC::kLblGain + g, SC::kFsbGain + g, SC::kLblGainVal + g}) {
                    RECT over{};
                    const RECT c = ClientRect(GetDlgItem(w, id));
                    if (IntersectRect(&over, &r, &c))
                        faults.insert("button " + std::to_string(i) + " over an adjustment");
                }
        }
        // Without this, an empty area would pass the position checks, as there would be no button
        // to test.
        if (shown == 0) faults.insert("no button shown");
    };
    driver->Look([&](HWND) {
        count = frmSingleCtl.picSelSignal.Count();
        look(seenByMouse);
    });
    // The bar's lower arrow, clicked with the mouse until the last row shows.
    for (int step = 0; step < 3; ++step) {
        driver->Look([&](HWND w) {
            HWND bar = VerticalScrollBarOf(w);
            if (!bar) {
                faults.insert("no scroll bar");
                return;
            }
            RECT rc{};
            GetClientRect(bar, &rc);
            // Four pixels above the bottom edge, in the middle of the bar, is inside its lower
            // arrow. The click goes through real mouse input, so the bar must be visible and
            // reachable.
            testui::RealClick(bar, {rc.right / 2, rc.bottom - 4});
        });
        // The look is a step of its own after the click. Together with the look before the loop,
        // four views must cover the 16 inputs.
        driver->Look([&](HWND) { look(seenByMouse); });
    }
    // From the first input in code order, the down arrow walks every button into view.
    driver->Look([&](HWND) { frmSingleCtl.picSelSignal.SetFocus(1); });
    // Focus starts on button 1, which has code 1. Reaching the last of 16 inputs takes 15 moves,
    // so 16 presses pass through the whole list.
    for (int step = 0; step < 16; ++step) {
        driver->Key(VK_DOWN);
        driver->Look([&](HWND) {
            HWND focus = GetFocus();
            // look collects whatever is in view, not just the focused button. This check is what
            // ties the scrolling to the focus.
            if (!IsWindowVisible(focus)) faults.insert("the focused button is not in view");
            look(seenByKeys);
        });
    }
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kOld), 0);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(seenByMouse.size(), 16u);
    EXPECT_EQ(seenByKeys.size(), 16u);
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace

namespace {

HWND Power(int i)
{
    return frmSingleCtl.picPower.Hwnd(i);
}

// Copies the face names, such as "ON_1", in button order. It reads the live buttons, so the tests
// call it in a step while the window is open.
std::vector<std::string> Tags(const ui::PictureButtons& b)
{
    std::vector<std::string> t;
    for (int i = 0; i < b.Count(); ++i) t.push_back(b.Tag(i));
    return t;
}

// Power on through the poll and off again, by mouse and by Enter; the faces
// and the information page follow the record.
TEST_F(SingleCtlWindow, PowerOnAndOffWithThePoll)
{
    std::vector<std::string> on, off;
    std::string status;
    Press([] { return Power(0); }, "power on");
    driver->Look([&](HWND) {
        on = Tags(frmSingleCtl.picPower);
        status = Label(SC::kLblPjInfo + 8);
        // Focus is set in this step and Enter follows as the next one, so the key reaches the OFF
        // button.
        frmSingleCtl.picPower.SetFocus(1);
    });
    driver->Key(VK_RETURN);
    // Testing the demo state as well ties the wait to the power-off itself: an idle command layer
    // alone would not show that the key had done anything.
    driver->WaitUntil([] { return CommandDone() && !DemoPjInfoTbl[kNew].Power; }, "power off");
    driver->Look([&](HWND) { off = Tags(frmSingleCtl.picPower); });
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kNew, 30000), 0);
    EXPECT_EQ(on, (std::vector<std::string>{"ON_1", "OFF_0"}));
    EXPECT_EQ(off, (std::vector<std::string>{"ON_0", "OFF_1"}));
    EXPECT_NE(status, "---") << "the input terminal is shown while on";
    // A poll that failed would add its own message and make the count 3.
    ASSERT_EQ(BoxRecorder::Boxes().size(), 2u) << "the two questions, no failure";
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, "Turn on the projector.");
    EXPECT_EQ(BoxRecorder::Boxes()[1].text, "Turn off the projector.");
    // This is the program's record, not the demo device, so it also proves that the new state was
    // read back.
    EXPECT_EQ(PjInfoTbl[kNew].Sts.Power, 0);
}

// The question pumps messages: a table rebuilt or a window closed meanwhile
// sends nothing. Cancel sends nothing either.
TEST_F(SingleCtlWindow, PowerQuestionChecksTheProjectorAgain)
{
    // Each answer runs in place of the message box, at the moment when the real question would be
    // pumping messages. The answers are plain functions, so they can reach only globals. The flag
    // tells whether the answer itself closes the window.
    const struct {
        int (*answer)(const std::string&, const std::string&, uint32_t);
        bool closes;
    } cases[] = {
        {[](const std::string&, const std::string&, uint32_t) { return int(IDCANCEL); }, false},
        {[](const std::string&, const std::string&, uint32_t) {
             PjInfoTbl[kNew].StoreIdx = 77;  // another projector at this index now
             return int(IDOK);
         },
         false},
        {[](const std::string&, const std::string&, uint32_t) {
             frmSingleCtl.Unload();
             return int(IDOK);
         },
         true},
    };
    for (const auto& c : cases) {
        // The second case leaves 77 in the record; without this reset the next case would start
        // with a changed projector.
        PjInfoTbl[kNew].StoreIdx = kNew;
        core::MessageBoxHook() = c.answer;
        driver->Look([](HWND) { MouseClick(Power(0)); });
        // After Unload the window is gone, so an Exit click or a wait queued here would have
        // nothing to work on.
        if (!c.closes) {
            driver->WaitUntil([] { return CommandDone(); }, "question answered");
            driver->Click(SC::kCmdExit);
        }
        Open(kNew);
        // The demo state belongs to the device side and changes when a command arrives, so it
        // shows directly whether one was sent.
        EXPECT_FALSE(DemoPjInfoTbl[kNew].Power) << "nothing was sent";
    }
}

TEST_F(SingleCtlWindow, InputsAndEachMute)
{
    // Set before the opening, so the information read made then finds the projector on.
    DemoPjInfoTbl[kOld].Power = kTrue;
    std::vector<std::string> inputs;
    std::vector<std::vector<std::string>> mutes;
    std::vector<int16_t> demo;
    // Input button 2 (code 6 in the record's order 1, 2, 6, ...).
    Press([] { return frmSingleCtl.picSelSignal.Hwnd(2); }, "input");
    driver->Look([&](HWND) { inputs = Tags(frmSingleCtl.picSelSignal); });
    // Buttons come in pairs, even for on and odd for off, so i / 2 is the mute they control:
    // buttons 2 and 3 both act on Mute[1].
    for (int i = 0; i < 6; ++i) {
        if (i == 3) {
            // by the keyboard: Space on the focused button
            driver->Look([i](HWND) { frmSingleCtl.picMute.SetFocus(i); });
            driver->Key(VK_SPACE);
            // Button 2 has just switched this mute on, so "OFF_1" can appear only after the Space
            // press has been carried out.
            driver->WaitUntil([] { return CommandDone() && frmSingleCtl.picMute.Tag(3) == "OFF_1"; },
                              "space");
        } else {
            Press([i] { return frmSingleCtl.picMute.Hwnd(i); }, "mute " + std::to_string(i));
        }
        driver->Look([&, i](HWND) {
            mutes.push_back(Tags(frmSingleCtl.picMute));
            demo.push_back(DemoPjInfoTbl[kOld].Mute[i / 2]);
        });
    }
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kOld, 60000), 0);
    // Button 2 was pressed, yet the demo holds 6: what is sent is the terminal code at that
    // position, not the button number.
    EXPECT_EQ(DemoPjInfoTbl[kOld].Input, 6);
    ASSERT_GE(inputs.size(), 3u);
    EXPECT_EQ(inputs[2], "VIDEO1_1");
    EXPECT_EQ(inputs[0], "RGB1_0");
    ASSERT_EQ(mutes.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const bool on = i % 2 == 0;
        EXPECT_EQ(demo[i] != 0, on) << i;
        EXPECT_EQ(mutes[i][i].back(), '1') << "the pressed button lights: " << i;
        // i ^ 1 gives the other button of the pair: 2 becomes 3 and 3 becomes 2. The two faces
        // must never be lit together.
        EXPECT_EQ(mutes[i][i ^ 1].back(), '0') << i;
    }
    EXPECT_TRUE(BoxRecorder::Boxes().empty()) << "every state reached";
}

// A fast drag of arrow steps sends nothing while it moves and the last value
// once it rests; a slow one sends each value.
TEST_F(SingleCtlWindow, SlidersSendAtTheThrottledRate)
{
    DemoPjInfoTbl[kNew].Power = kTrue;
    std::set<int16_t> seenFast, seenSlow;
    std::string label;
    int final = 0;
    bool dragged = false, slowDone = false;
    // Sends the parent the same message a click on the bar's right arrow causes. The bar's handle
    // in lParam tells the window which slider moved.
    const auto step = [](int slider) {
        HWND bar = frmSingleCtl.fsbGain[static_cast<std::size_t>(slider)].Hwnd();
        SendMessageA(GetParent(bar), WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(bar));
    };
    driver->Look([&](HWND) {
        for (int i = 0; i < 12; ++i) {
            step(0);
            ui::PumpFor(50);
            // Twelve samples taken 50 ms apart while the slider keeps moving. One distinct value
            // in the set means that the device still had its old setting throughout.
            seenFast.insert(DemoPjInfoTbl[kNew].Gain[0]);
        }
        final = frmSingleCtl.fsbGain[0].Value();
        label = Label(SC::kLblGainVal);
        dragged = true;
    });
    // Steps that pump serve the driver's timer: the waits keep the next steps back.
    driver->WaitUntil([&] { return dragged && CommandDone() && DemoPjInfoTbl[kNew].Gain[0] == final; },
                      "the rest");
    driver->Look([&](HWND) {
        for (int i = 0; i < 3; ++i) {
            step(5);
            // After each step the slider rests for 30 * 50 = 1500 ms, long enough for its value to
            // go out. The first sample still finds the old setting, so three steps give 1 + 3 = 4
            // distinct values.
            for (int t = 0; t < 30; ++t) {
                ui::PumpFor(50);
                seenSlow.insert(DemoPjInfoTbl[kNew].Gain[5]);
            }
        }
        slowDone = true;
    });
    driver->WaitUntil([&] { return slowDone && CommandDone(); }, "the slow moves");
    // The other five moved at once go out in one command.
    std::array<int, 6> values{};
    bool all = false;
    driver->Look([&](HWND) {
        // Slider 0 is not moved again; its last value stays in the list to show that the joint
        // command leaves it alone.
        values[0] = final;
        for (int i = 1; i < 6; ++i) {
            step(i);
            values[static_cast<std::size_t>(i)] = frmSingleCtl.fsbGain[static_cast<std::size_t>(i)].Value();
        }
        all = true;
    });
    driver->WaitUntil(
        [&] {
            // Compares device and sliders for all six. Until the step above has run, values holds
            // zeros, which is why the result also depends on the flag all.
            bool sent = true;
            for (int i = 0; i < 6; ++i)
                sent = sent && DemoPjInfoTbl[kNew].Gain[i] == values[static_cast<std::size_t>(i)];
            return all && CommandDone() && sent;
        },
        "every slider");
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kNew, 30000), 0);
    EXPECT_EQ(seenFast.size(), 1u) << "nothing sent during the drag";
    EXPECT_EQ(label, std::to_string(final)) << "the label follows the drag";
    EXPECT_EQ(DemoPjInfoTbl[kNew].Gain[0], final);
    EXPECT_EQ(seenSlow.size(), 4u) << "the first value and each resting one";
    // The device's setting and the program's record must agree once the value has been sent.
    EXPECT_EQ(DemoPjInfoTbl[kNew].Gain[5], PjInfoTbl[kNew].Gain[5].GainValue);
}

// Refresh reads every piece of information again and every field shows it.
TEST_F(SingleCtlWindow, RefreshShowsEveryField)
{
    std::vector<std::string> before, after;
    std::string remark;
    // Used before and after the refresh, so both lists have the same 12 rows in the same order.
    const auto rows = [] {
        std::vector<std::string> r;
        for (int i = 0; i < 12; ++i) r.push_back(Label(SC::kLblPjInfo + i));
        return r;
    };
    driver->Look([&](HWND) {
        before = rows();
        // Changed on the device side after the old rows were taken. The window has no notice of it
        // until Refresh reads the projector again.
        DemoPjInfoTbl[kOld].Power = kTrue;
        DemoPjInfoTbl[kOld].Name = "Aula";
    });
    driver->Click(SC::kCmdRefresh);
    // The record's power was 0 at the opening, so a non-zero value shows that the refresh has
    // stored its new read.
    driver->WaitUntil([] { return CommandDone() && PjInfoTbl[kOld].Sts.Power != 0; }, "refresh");
    driver->Look([&](HWND) {
        after = rows();
        remark = Label(SC::kTxtPjErrMsg);
    });
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kOld, 30000), 0);
    ASSERT_EQ(after.size(), 12u);
    // Built from the record after the window has closed; the labels were copied earlier, so the
    // two are independent views of the same data.
    const auto expected = InfoRowsOf(kOld);
    for (int i = 0; i < 12; ++i)
        if (i != 4 || PjInfoTbl[kOld].TimeInfo.Lamp2RemainType != 9) {
            EXPECT_EQ(after[i], expected[i].text) << i;
        }
    EXPECT_EQ(after[0], "Aula");
    EXPECT_EQ(before[8], "---");
    EXPECT_NE(after[8], "---");
    // rfind with position 0 can match at the start alone, so this tests the beginning of the text
    // and allows more to follow.
    EXPECT_EQ(remark.rfind("No errors occurred.", 0), 0u) << remark;
}

// A lamp time never read shows "---".
TEST_F(SingleCtlWindow, LampNeverReadShowsDashes)
{
    // With these flags the opening makes no read, as the final check on reads confirms. A read
    // would overwrite the lamp types set below.
    PjInfoTbl[kNew].AcqFlg = {true, true, false};
    PjInfoTbl[kNew].TimeInfo.LampRemainType = 9;
    PjInfoTbl[kNew].TimeInfo.Lamp2RemainType = 9;
    std::string lamp;
    bool lamp2 = true;
    driver->Look([&](HWND w) {
        lamp = Label(SC::kLblPjInfo + 3);
        SendMessageA(GetDlgItem(w, SC::kTbsPjInfo), TCM_SETCURSEL, 1, 0);
        // The page changes when the window handles this notification. Without it the lamp row
        // would be hidden merely because the other page is in front, and the check would prove
        // nothing.
        NMHDR n{GetDlgItem(w, SC::kTbsPjInfo), UINT_PTR(SC::kTbsPjInfo), UINT(TCN_SELCHANGE)};
        SendMessageA(w, WM_NOTIFY, SC::kTbsPjInfo, reinterpret_cast<LPARAM>(&n));
        lamp2 = testui::IsShown(w, SC::kLblPjInfoName + 4);
    });
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kNew), 0);
    EXPECT_EQ(lamp, "---");
    EXPECT_FALSE(lamp2) << "no second lamp: its row is hidden";
    EXPECT_EQ(reads, 0);
}

}  // namespace

namespace {

// A refresh that finds another model lays the window out again for it; the
// same model is refreshed without a rebuild.
TEST_F(SingleCtlWindow, AnotherModelRebuildsTheWindow)
{
    int buttonsBefore = 0, buttonsAfter = 0, mutesAfter = 0;
    std::vector<std::string> tags;
    int32_t modelAfter = 0;
    HWND firstBefore = nullptr, firstSame = nullptr;
    driver->Look([&](HWND w) {
        buttonsBefore = frmSingleCtl.picSelSignal.Count();
        // The window handle serves as the button's identity: a rebuild creates new buttons, so an
        // equal handle after the first update means that the old ones were kept.
        firstBefore = frmSingleCtl.picSelSignal.Hwnd(1);
        frmDevOpenWait.single.SingleCtlDispUpdate(kOld);
        firstSame = frmSingleCtl.picSelSignal.Hwnd(1);
        PjInfo& pj = PjInfoTbl[kOld];
        // Turns the record into another model while the window is open, as a refresh could. The
        // terminal list shrinks from 7 to 3, so buttons left over from the old layout would show
        // in the count.
        pj.SetInfo.SubType = 6;
        pj.SetInfo.Variant = 200;
        pj.TermInfo = {3, {1, 6, 11}, {"a", "b", "c"}, {"HDMI", "Video", "Nothing"}};
        frmDevOpenWait.single.SingleCtlDispUpdate(kOld);
        buttonsAfter = frmSingleCtl.picSelSignal.Count();
        modelAfter = frmSingleCtl.ModelNo();
        for (int i = 0; i < 6; ++i) mutesAfter += testui::IsShown(w, SC::kPicMute + i) ? 1 : 0;
        tags = Tags(frmSingleCtl.picSelSignal);
    });
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kOld), 0);
    EXPECT_EQ(buttonsBefore, 7);
    EXPECT_EQ(firstSame, firstBefore) << "the same model: no rebuild";
    EXPECT_EQ(buttonsAfter, 3);
    EXPECT_EQ(modelAfter, PjModelCode(PjInfoTbl[kOld]));
    // The variant sits in the second byte of the model code: 200 << 8 is 0xC800. This catches a
    // code that ignores the variant, which the comparison before it would not.
    EXPECT_EQ(modelAfter & 0xFF00, 200 << 8);
    EXPECT_EQ(mutesAfter, 6);
    // Faces are chosen from the last list of names, regardless of case: "Video" gives VIDEO. A
    // name without a face of its own, such as "Nothing", falls back to UNKNOWN.
    EXPECT_EQ(tags, (std::vector<std::string>{"HDMI_0", "VIDEO_0", "UNKNOWN_0"}));
}

}  // namespace

namespace {

// GetFocus answers for the calling thread, which works here because the driver's steps run in the
// window's own message loop.
int FocusId()
{
    return GetDlgCtrlID(GetFocus());
}

// Arrows walk the groups, the focus frame follows, and a press that loses the
// focus is released without a command.
TEST_F(SingleCtlWindow, KeysOfThePictureButtons)
{
    // Collects the focused control after each arrow key. The mutes form rows of two, so Up from
    // button 0 wraps to 4 and Right goes on to 5.
    std::vector<int> focus;
    RECT frame{}, button{};
    bool frameShown = false;
    std::string pressed, released;
    driver->Look([](HWND) { frmSingleCtl.picMute.SetFocus(0); });
    driver->Key(VK_UP);
    driver->Look([&](HWND) { focus.push_back(FocusId()); });
    driver->Key(VK_RIGHT);
    driver->Look([&](HWND w) {
        focus.push_back(FocusId());
        frameShown = testui::IsShown(w, SC::kShpFocus);
        GetWindowRect(GetDlgItem(w, SC::kShpFocus), &frame);
        GetWindowRect(GetFocus(), &button);
        frmSingleCtl.picPower.SetFocus(0);
    });
    driver->Key(VK_DOWN);
    driver->Look([&](HWND) { focus.push_back(FocusId()); });
    driver->Key(VK_LEFT);
    driver->Look([&](HWND) {
        focus.push_back(FocusId());
        frmSingleCtl.picSelSignal.SetFocus(0);  // code 1: the first in the tab order
    });
    driver->Key(VK_LEFT);
    driver->Look([&](HWND) {
        focus.push_back(FocusId());
        // Space down on a mute button, then the focus goes elsewhere.
        frmSingleCtl.picMute.SetFocus(2);
        // The key is sent as a bare key-down, so the button stays pressed and its face can be read
        // before any release.
        SendMessageA(frmSingleCtl.picMute.Hwnd(2), WM_KEYDOWN, VK_SPACE, 1);
        pressed = frmSingleCtl.picMute.Tag(2);
        // Moving the focus must let go of button 2; its face is read again below to show that it
        // went back from "ON_2" to "ON_0".
        frmSingleCtl.picMute.SetFocus(3);
        SendMessageA(frmSingleCtl.picMute.Hwnd(3), WM_KEYUP, VK_ESCAPE, 0xC0000001);
        released = frmSingleCtl.picMute.Tag(2);
    });
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kOld), 0);
    const std::vector<int> expected = {SC::kPicMute + 4, SC::kPicMute + 5, SC::kPicPower, SC::kPicPower + 1,
                                       SC::kPicSelSignal + 6};
    EXPECT_EQ(focus, expected) << "Up from the picture row, Right in the row, Down on power, Left on power, "
                                  "Left before the first input";
    EXPECT_TRUE(frameShown);
    // The frame lies 2 pixels outside the focused button, so its left edge is smaller by 2 and its
    // bottom edge larger by 2.
    EXPECT_EQ(frame.left, button.left - 2);
    EXPECT_EQ(frame.bottom, button.bottom + 2);
    EXPECT_EQ(pressed, "ON_2");
    EXPECT_EQ(released, "ON_0");
    // Buttons 2 and 3 control Mute[1], so this entry would have changed if the interrupted press
    // had counted.
    EXPECT_FALSE(DemoPjInfoTbl[kOld].Mute[1]) << "no command";
    EXPECT_TRUE(BoxRecorder::Boxes().empty());
}

}  // namespace

namespace {

TEST_F(SingleCtlWindow, AnInterruptedReadIsMadeAgain)
{
    // Differs from a completed read in the second flag. That is enough to make the opening read
    // again, once, and to leave AcqOk set.
    PjInfoTbl[kNew].AcqFlg = {true, false, true};
    driver->Click(SC::kCmdExit);
    EXPECT_EQ(Open(kNew), 0);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(PjInfoTbl[kNew].AcqFlg.AcqOk);
}

}  // namespace

namespace {

// The main window's USB-change handling ends a running poll and closes the
// window; the command reports that it did not end normally.
TEST_F(SingleCtlWindow, UsbChangeEndsThePollAndTheWindow)
{
    bool ended = false;
    driver->Look([](HWND) { MouseClick(Power(0)); });
    driver->WaitUntil(
        [&] {
            // The work is done inside the wait's condition so that it happens while the poll is in
            // its polling state. The flag limits it to one time, since the condition may be called
            // again.
            if (frmSingleCtl.RunStsProc() == kPollPoll && !ended) {
                ended = true;
                // With an argument the call sets the poll state, without one it reads it. The
                // state is set before Unload, so the poll already has its end result when the
                // window goes.
                frmSingleCtl.RunStsProc(kPollNoProgress);
                frmSingleCtl.Unload();
            }
            return ended;
        },
        "the poll");
    // No Exit click is queued because Unload closes the window. The result is left unchecked; the
    // poll state and the message are what count.
    Open(kNew);
    EXPECT_TRUE(ended);
    // The value set from outside must survive the unwinding of the command; a poll that carried on
    // would have replaced it.
    EXPECT_EQ(frmSingleCtl.RunStsProc(), kPollNoProgress);
    EXPECT_TRUE(CommandDone()) << "the command returned";
    bool told = false;
    for (const auto& b : BoxRecorder::Boxes()) told = told || b.text == "Process was not ended normally.";
    EXPECT_TRUE(told);
}

}  // namespace
