// Forms, timers, the pump and the modal loop, driven by real messages.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestForm.h"
#include "ui/Controls.h"
#include "ui/Panel.h"
#include "ui/Pump.h"
#include "ui/Timer.h"

namespace {

// Kept across tests in this file, so a test that counts entries has to clear it before it installs
// CollectError.
std::vector<std::string> g_errors;
// A free function, because the sink carries no user data. The text is copied into a std::string,
// so the entry outlives the exception that supplied it.
void CollectError(const char* what)
{
    g_errors.push_back(what);
}

// Drains what earlier tests may have left (a re-posted WM_QUIT above all).
void DrainQueue()
{
    // Call this before the test creates its windows. Messages are taken out without being
    // dispatched, and PeekMessage does not remove a WM_PAINT while its window still has an update
    // region, so a window waiting to be painted would keep this loop running.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

// OnLoad makes the buttons and ties command ids to the private handlers. The handlers append to
// calls, so one vector shows both which handler ran and in what order.
class ButtonsForm : public UiTestForm {
 public:
    ButtonsForm() : UiTestForm("KestruneUiButtonsForm") {}
    ui::Button cmdOk;
    ui::Button cmdArray[3];
    std::vector<std::string> calls;
    int unloads = 0;
    // Read by the OK handler at each click, so a test can switch the failure on and off while the
    // form stays open.
    bool throwOnOk = false;

 protected:
    void OnLoad() override
    {
        cmdOk.Attach(AddControl("BUTTON", 100, "OK", WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24));
        // The ids have to be consecutive from 200, because the range handler below turns an id
        // into an index: button 202 arrives as index 2.
        for (int i = 0; i < 3; ++i)
            cmdArray[i].Attach(AddControl("BUTTON", 200 + i, "b", WS_VISIBLE, 10 + 90 * i, 40, 80, 24));
        OnClick(100, [this] { cmdOk_Click(); });
        OnCommandRange(200, 3, BN_CLICKED, [this](int index) { cmdArray_Click(index); });
    }
    void OnUnload() override { ++unloads; }

 private:
    void cmdOk_Click()
    {
        // Recorded before the throw, so a failing click still leaves its "ok" entry.
        calls.push_back("ok");
        if (throwOnOk) throw std::runtime_error("handler failed on purpose");
    }
    void cmdArray_Click(int index) { calls.push_back("array" + std::to_string(index)); }
};

// The clicks run out of index order (2 before 0), so a handler that got a fixed or counted index
// would not match the expected list.
TEST(UiForm, ClicksReachNamedHandlersAndControlArraysByIndex)
{
    ButtonsForm f;
    ASSERT_TRUE(f.Open());
    f.cmdOk.Click();
    f.cmdArray[2].Click();
    f.cmdArray[0].Click();
    EXPECT_EQ(f.calls, (std::vector<std::string>{"ok", "array2", "array0"}));
}

TEST(UiForm, AnExceptionInAHandlerStopsAtTheWindowProcedure)
{
    // Entries from an earlier test would break the exact count checked below.
    g_errors.clear();
    ui::SetHandlerErrorSink(CollectError);
    ButtonsForm f;
    ASSERT_TRUE(f.Open());
    f.throwOnOk = true;
    // Click has to return normally here. The exception ends in the sink as text and does not
    // unwind through the system's message dispatch into the test.
    f.cmdOk.Click();
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "handler failed on purpose");
    f.throwOnOk = false;
    f.cmdArray[1].Click();  // the window still works
    EXPECT_EQ(f.calls.back(), "array1");
    // The sink is global to the ui code, so it is taken out again before other tests run.
    ui::SetHandlerErrorSink(nullptr);
}

// Both timers are members bound to the form, and their tick handlers are set in the constructor,
// before there is a window. One is off by design and one is on, which lets the tests compare the
// two starting states.
class TimerForm : public UiTestForm {
 public:
    TimerForm() : UiTestForm("KestruneUiTimerForm")
    {
        tmrWork.OnTick([this] { tmrWork_Timer(); });
        tmrDesignOn.OnTick([this] { ++designTicks; });
    }
    // Off until a test enables it. The interval of a second keeps real ticks away from the counts
    // that tests make with WM_TIMER messages of their own.
    ui::FormTimer tmrWork{*this, 1000};
    // The third argument is the design state: this timer starts with each load and gets that state
    // back on unload.
    ui::FormTimer tmrDesignOn{*this, 10, true};
    int ticks = 0;
    int designTicks = 0;
    bool pumpInsideTick = false;

 private:
    void tmrWork_Timer()
    {
        // Counted before pumping, so a tick nested inside this one would show up as an extra
        // count.
        ++ticks;
        if (pumpInsideTick) {
            // A second tick arriving while this one pumps must not run inside it.
            PostMessageA(Hwnd(), WM_TIMER, tmrWork.Id(), 0);
            ui::PumpPending();
        }
    }
};

// WM_TIMER is sent straight to the window, so each step is synchronous and does not depend on the
// clock.
TEST(UiTimer, TicksOnlyWhileEnabledAndNeverInsideItself)
{
    TimerForm f;
    ASSERT_TRUE(f.Open());
    SendMessageA(f.Hwnd(), WM_TIMER, f.tmrWork.Id(), 0);
    EXPECT_EQ(f.ticks, 0) << "a disabled timer does not tick";

    f.tmrWork.SetEnabled(true);
    SendMessageA(f.Hwnd(), WM_TIMER, f.tmrWork.Id(), 0);
    EXPECT_EQ(f.ticks, 1);

    f.pumpInsideTick = true;
    // The sent message makes tick 2, whose handler posts another WM_TIMER and pumps it while still
    // running. If that one ran nested, ticks would be 3 or more.
    SendMessageA(f.Hwnd(), WM_TIMER, f.tmrWork.Id(), 0);
    EXPECT_EQ(f.ticks, 2) << "the tick posted from inside a tick was dropped";
    EXPECT_FALSE(f.tmrWork.Busy());
}

// Unlike the test above, this one waits for ticks from the system's timer, so its waits have
// generous limits and end early once the condition holds.
TEST(UiTimer, OneShotSwitchesItselfOffAndRealTimersRun)
{
    TimerForm f;
    ASSERT_TRUE(f.Open());
    f.tmrWork.StartOnce(10);
    ASSERT_TRUE(ui::PumpUntil([&] { return f.ticks > 0; }, 5000));
    EXPECT_FALSE(f.tmrWork.Enabled());
    // Ten times the one-shot interval: a timer that kept repeating would have raised ticks well
    // past 1 by the end.
    ui::PumpFor(100);
    EXPECT_EQ(f.ticks, 1);
    // Enabled at design: runs from the load on.
    EXPECT_TRUE(ui::PumpUntil([&] { return f.designTicks >= 3; }, 5000));
}

TEST(UiTimer, UnloadStopsTimersAndReloadRestoresTheDesignState)
{
    TimerForm f;
    ASSERT_TRUE(f.Open());
    // Both timers are set to the opposite of their design state, so the checks after Unload can
    // pass only if each was put back, one to off and the other to on.
    f.tmrWork.SetEnabled(true);
    f.tmrDesignOn.SetEnabled(false);
    f.Unload();
    EXPECT_FALSE(f.tmrWork.Enabled());
    EXPECT_TRUE(f.tmrDesignOn.Enabled());
    ASSERT_TRUE(f.Open());
    EXPECT_TRUE(ui::PumpUntil([&] { return f.designTicks >= 1; }, 5000));
    EXPECT_EQ(f.ticks, 0);
}

// The modal loop dispatches the tick of tmrStep, and that handler does the rest from inside the
// loop: it looks at the other window, tries a nested ShowModal and unloads its own form. What it
// saw is left in the public members, which the test reads after ShowModal has returned.
class ModalForm : public UiTestForm {
 public:
    ModalForm() : UiTestForm("KestruneUiModalForm")
    {
        tmrStep.OnTick([this] { tmrStep_Timer(); });
    }
    // The interval given here is not used by the tests, which start the timer with StartOnce and a
    // time of their own.
    ui::FormTimer tmrStep{*this, 0};
    HWND otherWindow = nullptr;
    // This and nested start with the values the test does not expect, so the checks fail if the
    // handler never ran.
    bool otherEnabledDuringRun = true;
    ui::ModalResult nested = ui::ModalResult::Closed;
    int unloads = 0;
    bool afterUnloadHwndGone = false;
    bool waitAfterUnload = false;

 protected:
    void OnUnload() override { ++unloads; }

 private:
    void tmrStep_Timer()
    {
        otherEnabledDuringRun = IsWindowEnabled(otherWindow) != FALSE;
        // The form is already in its modal loop, so this call has to come back at once with
        // AlreadyShown. A second loop here would block the Unload below.
        nested = ShowModal();
        // Destroys the window while its own handler is on the stack. The C++ object lives on, so
        // the members can still be used afterwards, but Hwnd() is null from here.
        Unload();
        afterUnloadHwndGone = Hwnd() == nullptr;
        // Handlers go on after their own window is gone, pumping as waits do.
        if (waitAfterUnload) ui::PumpFor(50);
    }
};

// The other window must be loaded and enabled before ShowModal, since the test checks that it is
// disabled during the loop and enabled again after it.
TEST(UiModal, DisablesOtherWindowsUntilUnloadedFromItsOwnHandler)
{
    DrainQueue();
    UiTestForm other("KestruneUiOtherForm");
    ASSERT_TRUE(other.Open());
    other.Show();
    ModalForm f;
    ASSERT_TRUE(f.Open());
    f.otherWindow = other.Hwnd();
    // Adds 50 ms of pumping between the unload and the handler's return, so the outer ShowModal
    // must still notice that its form has gone after another pump has run.
    f.waitAfterUnload = true;
    f.tmrStep.StartOnce(10);
    EXPECT_EQ(f.ShowModal(), ui::ModalResult::Closed);
    EXPECT_FALSE(f.otherEnabledDuringRun);
    EXPECT_EQ(f.nested, ui::ModalResult::AlreadyShown);
    EXPECT_TRUE(f.afterUnloadHwndGone);
    EXPECT_EQ(f.unloads, 1);
    EXPECT_TRUE(IsWindowEnabled(other.Hwnd()));
    EXPECT_FALSE(f.IsLoaded());
    // The same object loads and runs again.
    ASSERT_TRUE(f.Open());
    f.tmrStep.StartOnce(10);
    EXPECT_EQ(f.ShowModal(), ui::ModalResult::Closed);
    // The counter belongs to the object and is not reset by loading, so the second run brings it
    // to 2.
    EXPECT_EQ(f.unloads, 2);
}

// WM_CLOSE is what the close box leads to. The form is asked on each attempt: a refusal keeps the
// window, and a later close asks again, which makes two questions in all.
TEST(UiModal, CloseBoxAsksTheFormFirst)
{
    class Refusing : public UiTestForm {
     public:
        Refusing() : UiTestForm("KestruneUiRefusingForm") {}
        bool allow = false;
        int asked = 0;

     protected:
        bool OnQueryUnload() override
        {
            ++asked;
            return allow;
        }
    } f;
    ASSERT_TRUE(f.Open());
    SendMessageA(f.Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(f.IsLoaded());
    f.allow = true;
    SendMessageA(f.Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.asked, 2);
}

// One quit message passes through several waits. Each wait that meets it gives up and leaves it
// pending for the next, and only RunMessageLoop takes it for good, so that call has to come last.
TEST(UiPump, QuitEndsEveryWaitAndStaysForTheMainLoop)
{
    DrainQueue();
    PostQuitMessage(3);
    // False means the wait was cut short by the quit and did not run its full time.
    EXPECT_FALSE(ui::PumpFor(2000));
    EXPECT_TRUE(ui::QuitPending());
    EXPECT_FALSE(ui::PumpUntil([] { return false; }, 2000));

    ModalForm f;
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.ShowModal(), ui::ModalResult::Quit);
    // The exit code given to PostQuitMessage must survive each time the quit is passed on.
    // Afterwards nothing is pending, so later tests are not cut short.
    EXPECT_EQ(ui::RunMessageLoop(), 3);
    EXPECT_FALSE(ui::QuitPending());
}

TEST(UiPump, UntilEndsOnTheConditionOrTheTimeLimit)
{
    DrainQueue();
    TimerForm f;
    ASSERT_TRUE(f.Open());
    f.tmrWork.StartOnce(20);
    EXPECT_TRUE(ui::PumpUntil([&] { return f.ticks == 1; }, 5000));
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(ui::PumpUntil([] { return false; }, 100));
    // GetTickCount64 moves in steps of roughly 10 to 16 ms, so a wait of 100 ms can measure a
    // little less. The bound of 90 allows for that.
    EXPECT_GE(GetTickCount64() - start, 90u);

    // Manual reset, initially unsignalled: the first wait has to time out, and once set the event
    // stays set until the second wait sees it.
    HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(ui::PumpWaitHandles(1, &ev, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(ev);
    // The result is the index of the signalled handle, as with WAIT_OBJECT_0, so 0 stands for the
    // first and only handle.
    EXPECT_EQ(ui::PumpWaitHandles(1, &ev, 5000), 0u);
    CloseHandle(ev);
}

// The form's key hooks take the key by reference. Leaving it alone lets the key go on to the edit
// box, and setting it to 0 swallows it.
class KeyForm : public UiTestForm {
 public:
    KeyForm() : UiTestForm("KestruneUiKeyForm") {}
    ui::Control txtName;
    std::vector<int> downs;
    int escapes = 0;

 protected:
    void OnLoad() override
    {
        txtName.Attach(AddControl("EDIT", 300, "", WS_VISIBLE | WS_BORDER, 10, 10, 200, 22));
    }
    void OnKeyDown(int& vk, int) override { downs.push_back(vk); }
    void OnKeyPress(int& ch) override
    {
        // 27 is the character code of Escape.
        if (ch == 27) {
            ++escapes;
            ch = 0;  // swallowed
        }
    }
};

// The messages go to the edit box, not the form, and are posted so that they pass through the
// pump. F2 shows up as a key down, 'a' reaches the box, and Escape is counted but adds nothing to
// the text.
TEST(UiForm, KeyPreviewSeesKeysOfItsControlsFirstAndMaySwallowThem)
{
    DrainQueue();
    KeyForm f;
    ASSERT_TRUE(f.Open(false, true));
    f.Show();
    PostMessageA(f.txtName.Hwnd(), WM_KEYDOWN, VK_F2, 0);
    PostMessageA(f.txtName.Hwnd(), WM_CHAR, 'a', 0);
    PostMessageA(f.txtName.Hwnd(), WM_CHAR, 27, 0);
    ui::PumpPending();
    EXPECT_EQ(f.downs, std::vector<int>{VK_F2});
    EXPECT_EQ(f.escapes, 1);
    EXPECT_EQ(f.txtName.Text(), "a");
}

// Open gets its flags the other way round from the key preview test, and here Tab has to move the
// focus instead of reaching the button.
TEST(UiForm, DialogKeysMoveTheFocusWithTab)
{
    DrainQueue();
    ButtonsForm f;
    ASSERT_TRUE(f.Open(true, false));
    f.Show();
    SetForegroundWindow(f.Hwnd());
    // OnLoad asks for no tab stops, so the style is added to the two buttons concerned. The other
    // array buttons stay without it, which leaves cmdArray[0] as the next stop after cmdOk.
    SetWindowLongPtrA(f.cmdOk.Hwnd(), GWL_STYLE, GetWindowLongPtrA(f.cmdOk.Hwnd(), GWL_STYLE) | WS_TABSTOP);
    SetWindowLongPtrA(f.cmdArray[0].Hwnd(), GWL_STYLE,
                      GetWindowLongPtrA(f.cmdArray[0].Hwnd(), GWL_STYLE) | WS_TABSTOP);
    f.cmdOk.SetFocus();
    ASSERT_EQ(GetFocus(), f.cmdOk.Hwnd());
    PostMessageA(f.cmdOk.Hwnd(), WM_KEYDOWN, VK_TAB, 0);
    ui::PumpPending();
    EXPECT_EQ(GetFocus(), f.cmdArray[0].Hwnd());
}

class PanelForm : public UiTestForm {
 public:
    PanelForm() : UiTestForm("KestruneUiPanelForm") {}
    ui::Panel picLineV;
    std::vector<std::string> events;

 protected:
    void OnLoad() override
    {
        picLineV.Create(*this, 900, 200, 0, 4, 300);
        // Builds one handler per event name. The inner lambda keeps the pointer itself, which is
        // fine for the string literals passed below because they live as long as the program.
        auto log = [this](const char* what) {
            return [this, what](const ui::MouseArgs& a) {
                events.push_back(std::string(what) + " " + std::to_string(a.button) + " " +
                                 std::to_string(a.shift) + " " + std::to_string(a.x));
            };
        };
        picLineV.OnMouseDown(log("down"));
        picLineV.OnMouseMove(log("move"));
        picLineV.OnMouseUp(log("up"));
    }
};

// Each entry reads name, button, shift, x. The release still reports button 1 although its wParam
// is 0, so the button there comes from the message and not from the key flags.
TEST(UiPanel, APressCapturesTheMouseUntilTheRelease)
{
    PanelForm f;
    ASSERT_TRUE(f.Open());
    HWND bar = f.picLineV.Hwnd();
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(2, 10));
    EXPECT_EQ(GetCapture(), bar);
    // Dragged left of the bar: negative coordinates must stay negative.
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-150, 10));
    // MAKELPARAM keeps the low 16 bits, so -150 travels as 65386 and must be read back as a signed
    // value.
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(-150, 10));
    EXPECT_NE(GetCapture(), bar);
    EXPECT_EQ(f.events, (std::vector<std::string>{"down 1 1 2", "move 1 0 -150", "up 1 0 -150"}));

    f.picLineV.SetBackSysColor(COLOR_GRAYTEXT);
    EXPECT_EQ(f.picLineV.BackSysColor(), COLOR_GRAYTEXT);
    EXPECT_EQ(f.picLineV.BackColor(), GetSysColor(COLOR_GRAYTEXT));
}

// The scroll bar reports to its parent, so OnMessage asks the wrapper which position each code
// leads to and records it. The bar itself is not moved.
class SliderForm : public UiTestForm {
 public:
    SliderForm() : UiTestForm("KestruneUiSliderForm") {}
    ui::ScrollBar fsbGain;
    ui::Control lblMsg;
    std::vector<int> asked;

 protected:
    void OnLoad() override
    {
        fsbGain.Attach(AddControl("SCROLLBAR", 950, "", WS_VISIBLE | SBS_HORZ, 10, 10, 200, 16));
        fsbGain.SetRange(0, 63);
        lblMsg.Attach(AddControl("STATIC", 951, "MMMMMMMMMMMM", WS_VISIBLE, 10, 40, 200, 20));
    }
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) override
    {
        // lParam holds the handle of the scroll bar control that sent the message. Returning false
        // leaves other messages to the normal handling.
        if (msg != WM_HSCROLL || reinterpret_cast<HWND>(lParam) != fsbGain.Hwnd()) return false;
        asked.push_back(fsbGain.TrackedValue(wParam, 1, 8));
        return true;
    }
};

// With a line of 1 and a page of 8 in the range 0 to 63, a page right from 60 would be 68 and is
// held at 63, and a line left from 0 stays at 0. SB_ENDSCROLL leaves the position as it was.
TEST(UiScrollBar, ScrollCodesGiveClampedPositions)
{
    SliderForm f;
    ASSERT_TRUE(f.Open());
    struct Case {
        int from;
        WPARAM code;
        int expected;
    } cases[] = {{10, SB_LINERIGHT, 11}, {10, SB_LINELEFT, 9}, {0, SB_LINELEFT, 0}, {60, SB_PAGERIGHT, 63},
                 {20, SB_PAGELEFT, 12},  {20, SB_LEFT, 0},     {20, SB_RIGHT, 63},  {20, SB_ENDSCROLL, 20}};
    for (const Case& c : cases) {
        // Needed before each case, because the handler records the new position without storing it
        // in the bar.
        f.fsbGain.SetValue(c.from);
        SendMessageA(f.Hwnd(), WM_HSCROLL, c.code, reinterpret_cast<LPARAM>(f.fsbGain.Hwnd()));
        EXPECT_EQ(f.asked.back(), c.expected) << "code " << c.code << " from " << c.from;
    }
}

TEST(UiForm, ALabelTakesItsOwnTextColour)
{
    SliderForm f;
    ASSERT_TRUE(f.Open());
    f.Show();
    auto redPixels = [&] {
        UpdateWindow(f.Hwnd());
        // RDW_UPDATENOW makes the label paint before the call returns, so the pixels read next
        // show the current colour.
        RedrawWindow(f.lblMsg.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        HDC dc = GetDC(f.lblMsg.Hwnd());
        int n = 0;
        // Covers the label's full 200 by 20 pixels. Only pure red counts, so smoothed letter edges
        // are ignored and the test asks for more than none, not an exact number.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
                if (GetPixel(dc, x, y) == RGB(255, 0, 0)) ++n;
        ReleaseDC(f.lblMsg.Hwnd(), dc);
        return n;
    };
    EXPECT_EQ(redPixels(), 0);
    f.SetTextColor(f.lblMsg.Hwnd(), RGB(255, 0, 0));
    EXPECT_GT(redPixels(), 0);
    // CLR_DEFAULT takes the label's own colour away again, and the text goes back to the normal
    // one.
    f.SetTextColor(f.lblMsg.Hwnd(), CLR_DEFAULT);
    EXPECT_EQ(redPixels(), 0);
}

TEST(UiForm, RectangleInTwipsSurvivesMaximising)
{
    UiTestForm f("KestruneUiRectForm");
    ASSERT_TRUE(f.Open());
    f.Show();
    const ui::TwipsRect want{1500, 900, 6000, 4500};
    f.MoveTwips(want);
    ui::TwipsRect got = f.RectTwips();
    // One pixel is 15 twips at 96 DPI, so rounding to whole pixels can shift a value by up to
    // about that much.
    EXPECT_NEAR(got.left, want.left, 15);
    EXPECT_NEAR(got.width, want.width, 15);
    f.SetState(ui::WindowState::Maximized);
    ui::PumpPending();
    EXPECT_EQ(f.State(), ui::WindowState::Maximized);
    got = f.RectTwips();  // the rectangle it returns to
    EXPECT_NEAR(got.top, want.top, 15);
    EXPECT_NEAR(got.height, want.height, 15);
    f.SetState(ui::WindowState::Normal);
    EXPECT_EQ(f.State(), ui::WindowState::Normal);
}

// The tool tip window needs the form's handle, so it is created in OnLoad with the controls and
// not in the constructor.
class ChoicesForm : public UiTestForm {
 public:
    ChoicesForm() : UiTestForm("KestruneUiChoicesForm") {}
    ui::ComboBox cboSpeed;
    ui::TabStrip tbsPjInfo;
    ui::ToolTips tips;
    ui::Button cmdRefresh;
    std::vector<int> tabChanges;

 protected:
    void OnLoad() override
    {
        // For a drop-down combo box the height of 200 includes the opened list, not just the
        // closed field.
        cboSpeed.Attach(AddControl("COMBOBOX", 960, "", WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 200));
        tbsPjInfo.Attach(AddControl(WC_TABCONTROLA, 961, "", WS_VISIBLE, 10, 60, 300, 100));
        cmdRefresh.Attach(AddControl("BUTTON", 962, "Refresh", WS_VISIBLE, 10, 200, 80, 24));
        tips.Create(Hwnd());
        // The notification comes after the change, so Selected() already gives the new tab.
        OnNotifyCode(961, TCN_SELCHANGE, [this](NMHDR*) {
            tabChanges.push_back(tbsPjInfo.Selected());
            return LRESULT{0};
        });
    }
};

TEST(UiControls, ComboTabsAndTips)
{
    ChoicesForm f;
    ASSERT_TRUE(f.Open());
    for (int speed : {38400, 4800, 9600}) f.cboSpeed.AddItem(std::to_string(speed), speed);
    EXPECT_EQ(f.cboSpeed.Count(), 3);
    EXPECT_EQ(f.cboSpeed.ListIndex(), -1);
    // Three numbers belong to each entry and are easy to confuse: the text "9600" sits at index 2
    // and carries 9600 as its item data.
    const int at = f.cboSpeed.FindExact("9600");
    ASSERT_EQ(at, 2);
    f.cboSpeed.SetListIndex(at);
    EXPECT_EQ(f.cboSpeed.Text(), "9600");
    EXPECT_EQ(f.cboSpeed.ItemData(at), 9600);
    EXPECT_EQ(f.cboSpeed.ItemText(0), "38400");

    f.tbsPjInfo.AddTab("Information");
    f.tbsPjInfo.AddTab("Status");
    f.tbsPjInfo.SetCaption(1, "Lamp");
    EXPECT_EQ(f.tbsPjInfo.Caption(1), "Lamp");
    f.tbsPjInfo.SetFocus();
    // Selecting a tab by TCM_SETCURSEL sends no TCN_SELCHANGE, so a key press is used to make the
    // control notify the form.
    SendMessageA(f.tbsPjInfo.Hwnd(), WM_KEYDOWN, VK_RIGHT, 0);  // as the user moves to the next tab
    EXPECT_EQ(f.tbsPjInfo.Selected(), 1);
    EXPECT_EQ(f.tabChanges, std::vector<int>{1});

    f.tips.SetTip(f.cmdRefresh.Hwnd(), "50%");
    // A second tip for the same window replaces the first; the tool count of 1 below shows that no
    // duplicate was registered.
    f.tips.SetTip(f.cmdRefresh.Hwnd(), "75%");
    EXPECT_EQ(f.tips.Tip(f.cmdRefresh.Hwnd()), "75%");
    EXPECT_EQ(SendMessageA(f.tips.Hwnd(), TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST(UiForm, TwipsAndPixelsConvertBothWays)
{
    HDC dc = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(ui::TwipsToPixelsX(1440), dpiX) << "1440 twips are one inch";
    // The round trip starts from pixels because twips are the finer unit: at 96 DPI, 37 pixels are
    // 555 twips and come back as 37. Starting from twips could lose a fraction of a pixel.
    for (int px : {0, 1, 37, 640}) {
        EXPECT_EQ(ui::TwipsToPixelsX(ui::PixelsToTwipsX(px)), px);
        EXPECT_EQ(ui::TwipsToPixelsY(ui::PixelsToTwipsY(px)), px);
    }
}

}  // namespace
