// Lifetimes and re-entrancy of forms: nested modal runs of forms and message
// boxes, unload sequences, timers back to design, shortcuts and dialog buttons,
// driven as a user drives a window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestForm.h"
#include "UserDriver.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/Menu.h"
#include "ui/Modal.h"
#include "ui/Pump.h"
#include "ui/Scope.h"
#include "ui/Timer.h"

namespace {

// The error sink takes a plain function pointer, so what it receives is gathered here, outside any
// test. A test that reads the list clears it before installing the sink.
std::vector<std::string> g_errors;
void CollectError(const char* what)
{
    g_errors.push_back(what);
}

// Drops whatever earlier tests left on the thread's queue; nothing is dispatched, so no window
// procedure runs for it. Call it before the test opens windows: PeekMessage does not remove a
// WM_PAINT while its window still needs painting, and the loop would not end.
void DrainQueue()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

// A modal form whose one timer runs whatever the test gives it.
class StepForm : public UiTestForm {
 public:
    explicit StepForm(const char* cls) : UiTestForm(cls)
    {
        // The lambda looks up step at each tick, so a test may assign it after construction, but
        // must do so before it starts the timer.
        tmrStep.OnTick([this] { step(); });
    }
    std::function<void()> step;
    ui::FormTimer tmrStep{*this, 0};
};

// The two runs end in the reverse of their nesting: the outer timer opens inner from within
// outer's run, and inner's timer then unloads outer while inner's loop is still on the stack above
// it.
TEST(UiModalScheme, AnOuterFormEndingUnderAnInnerOneLeavesTheMainWindowDisabled)
{
    DrainQueue();
    UiTestForm main("KestruneUiMainForm");
    ASSERT_TRUE(main.Open());
    main.Show();
    StepForm outer("KestruneUiOuterForm"), inner("KestruneUiInnerForm");
    bool mainEnabledUnderInner = true, outerGone = false;
    outer.step = [&] {
        ASSERT_TRUE(inner.Open());
        inner.tmrStep.StartOnce(10);
        inner.ShowModal();
    };
    inner.step = [&] {
        outer.Unload();  // the outer run ends while this one is open
        outerGone = !outer.IsLoaded();
        // Has to be read before inner.Unload(), because that ends the last run and the main window
        // is enabled again.
        mainEnabledUnderInner = IsWindowEnabled(main.Hwnd()) != FALSE;
        inner.Unload();
    };
    ASSERT_TRUE(outer.Open());
    outer.tmrStep.StartOnce(10);
    // This call sits below the inner run on the stack, so it returns only after inner has ended
    // too, although outer was unloaded earlier.
    EXPECT_EQ(outer.ShowModal(), ui::ModalResult::Closed);
    EXPECT_TRUE(outerGone);
    EXPECT_FALSE(mainEnabledUnderInner);
    EXPECT_TRUE(IsWindowEnabled(main.Hwnd())) << "back once no run holds it";
}

TEST(UiModalScheme, AWindowHeldByAnOuterRunIsReachableInItsOwnRun)
{
    DrainQueue();
    StepForm outer("KestruneUiOuterForm"), inner("KestruneUiInnerForm");
    // Being loaded already when outer's run starts, inner is disabled along with the other
    // windows. Its own run must enable it and then hand it back disabled.
    ASSERT_TRUE(inner.Open());  // loaded, hidden, before the outer run
    bool innerEnabled = false, innerHeldAfter = false;
    outer.step = [&] {
        inner.tmrStep.StartOnce(10);
        inner.ShowModal();
        innerHeldAfter = !IsWindowEnabled(inner.Hwnd());
        outer.Unload();
    };
    inner.step = [&] {
        innerEnabled = IsWindowEnabled(inner.Hwnd()) != FALSE;
        // Hide ends the run but keeps the window, so the checks after it still have a handle to
        // ask.
        inner.Hide();
    };
    ASSERT_TRUE(outer.Open());
    outer.tmrStep.StartOnce(10);
    EXPECT_EQ(outer.ShowModal(), ui::ModalResult::Closed);
    EXPECT_TRUE(innerEnabled);
    EXPECT_TRUE(innerHeldAfter);
    EXPECT_TRUE(IsWindowEnabled(inner.Hwnd()));
}

HWND g_box = nullptr;
// Stops at the thread's first visible window of class #32770, the system's dialog class that
// message boxes use; returning TRUE goes on to the next. A class name longer than 15 characters is
// cut to fit the buffer, which cannot turn it into this six-character name.
BOOL CALLBACK FindBox(HWND hwnd, LPARAM)
{
    char cls[16] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (std::string(cls) != "#32770" || !IsWindowVisible(hwnd)) return TRUE;
    g_box = hwnd;
    return FALSE;
}

// A timer callback gets no pointer of the caller's, so the form is passed through this variable.
// It must be set before the timer starts.
StepForm* g_innerOfBox = nullptr;
void CALLBACK OpenInnerFromTheBox(HWND, UINT, UINT_PTR id, DWORD)
{
    // A SetTimer timer repeats. Left running, it would fire again inside the loop of ShowModal
    // below and open the form a second time.
    KillTimer(nullptr, id);
    g_innerOfBox->tmrStep.StartOnce(10);
    g_innerOfBox->ShowModal();
}

// The message box's own loop dispatches the thread timer, whose callback runs inner modally on top
// of the box. Inner's step then presses the box's OK from above it.
TEST(UiModalScheme, AMessageBoxEndingUnderAnInnerFormLeavesTheMainWindowDisabled)
{
    DrainQueue();
    UiTestForm main("KestruneUiMainForm");
    ASSERT_TRUE(main.Open());
    main.Show();
    SetActiveWindow(main.Hwnd());
    StepForm inner("KestruneUiInnerForm");
    bool boxFound = false, mainEnabledAfterBox = true;
    inner.step = [&] {
        g_box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindBox, 0);
        boxFound = g_box != nullptr;
        // The box's loop lies below inner's run on the stack, so OK ends the dialog now, but
        // ModalMessageBox can return IDOK only after inner has unloaded.
        if (g_box) SendMessageA(g_box, WM_COMMAND, IDOK, 0);  // the box ends first
        // Lets messages that follow from the box's end be handled first, so that the state read
        // next is the settled one.
        ui::PumpFor(20);
        mainEnabledAfterBox = IsWindowEnabled(main.Hwnd()) != FALSE;
        inner.Unload();
    };
    ASSERT_TRUE(inner.Open());
    g_innerOfBox = &inner;
    SetTimer(nullptr, 0, 10, OpenInnerFromTheBox);
    EXPECT_EQ(ui::ModalMessageBox("outer", "test", MB_OK), IDOK);
    EXPECT_TRUE(boxFound);
    EXPECT_FALSE(mainEnabledAfterBox);
    EXPECT_TRUE(IsWindowEnabled(main.Hwnd()));
}

// The window is disabled before the first hold begins, so the end of the holds must bring back the
// state they found instead of simply enabling it.
TEST(UiModalScheme, AWindowDisabledByItsProgramStaysDisabled)
{
    UiTestForm main("KestruneUiMainForm");
    ASSERT_TRUE(main.Open());
    EnableWindow(main.Hwnd(), FALSE);
    {
        ui::ModalHold a(nullptr);
        ui::ModalHold b(nullptr);
        // Ends the older hold while the newer one is still open. At the closing brace b is
        // destroyed first, then a, whose End has already run.
        a.End();
    }
    EXPECT_FALSE(IsWindowEnabled(main.Hwnd()));
}

// Notes from inside OnUnload what still exists at that moment, and tries both ways of closing
// again while the unload is under way.
class UnloadForm : public UiTestForm {
 public:
    UnloadForm() : UiTestForm("KestruneUiUnloadForm") {}
    int unloads = 0;
    int asked = 0;
    // Both this and labelText are sampled during the unload, since neither the window nor its
    // label can be asked afterwards.
    bool windowThere = false;
    std::string labelText;

 protected:
    void OnLoad() override
    {
        const ui::ControlSpec table[] = {{ui::Bind(ui::kLabel), 100, 0, 0, 1500, 300, 0, "saved"}};
        ui::CreateControls(*this, table);
    }
    // Answers yes, so a query would not stop the close; the count alone shows whether the form was
    // asked.
    bool OnQueryUnload() override
    {
        ++asked;
        return true;
    }
    void OnUnload() override
    {
        ++unloads;
        windowThere = IsWindow(Hwnd()) != FALSE;
        labelText = ui::WindowText(Item(100));
        // A posted message waits in the queue, and it is the pump on the next line that delivers
        // it while the unload is still running.
        PostMessageA(Hwnd(), WM_CLOSE, 0, 0);  // the user closes again meanwhile
        ui::PumpFor(20);                       // the main window's save pumps through a modal window
        Unload();                              // ignored: the unload runs already
    }
};

TEST(UiUnload, TheUnloadSequenceRunsOnceBeforeTheWindowGoes)
{
    UnloadForm f;
    ASSERT_TRUE(f.Open());
    f.Unload();
    EXPECT_EQ(f.unloads, 1);
    EXPECT_EQ(f.asked, 0) << "a close during the unload is not asked again";
    EXPECT_TRUE(f.windowThere);
    EXPECT_EQ(f.labelText, "saved");
    EXPECT_FALSE(f.IsLoaded());

    // Destroyed from outside: the sequence still runs, once.
    ASSERT_TRUE(f.Open());
    // The same object has been loaded a second time, so its count goes from 1 to 2. No call to
    // Unload starts the sequence here.
    DestroyWindow(f.Hwnd());
    EXPECT_EQ(f.unloads, 2);
    EXPECT_FALSE(f.IsLoaded());
}

TEST(UiUnload, AFormDestroyedWhileLoadedIsReportedAtOnce)
{
    // Derives from ui::Form directly, because the destructor of UiTestForm unloads first and there
    // would be nothing to report.
    class Bare : public ui::Form{}* f = new Bare;
    ui::FormSpec spec;
    spec.className = "KestruneUiBareForm";
    ASSERT_TRUE(f->Load(spec));
    // Kept apart from the form, since the handle is checked after the object is deleted.
    HWND hwnd = f->Hwnd();
    g_errors.clear();
    ui::SetHandlerErrorSink(CollectError);
    delete f;
    // Taken out before the check, so the sink does not go on collecting errors from later tests.
    ui::SetHandlerErrorSink(nullptr);
    EXPECT_EQ(g_errors, std::vector<std::string>{"form destroyed while loaded: KestruneUiBareForm"});
    EXPECT_FALSE(IsWindow(hwnd));
}

class DesignTimerForm : public UiTestForm {
 public:
    DesignTimerForm() : UiTestForm("KestruneUiDesignTimerForm")
    {
        tmrPoll.OnTick([this] { ++ticks; });
    }
    // A fixed id lets the test send WM_TIMER for this timer itself instead of waiting for the 1000
    // ms interval.
    static constexpr ui::TimerId kTmrPoll{7};
    ui::FormTimer tmrPoll{*this, kTmrPoll, 1000};
    int ticks = 0;
};

// The interval goes from 1000 to 5 through StartOnce and then to 30. Unload must drop both
// run-time values and the one-shot mark, so that the next load starts as designed.
TEST(UiTimer, EveryUnloadRestoresDesignIntervalAndOneShot)
{
    DesignTimerForm f;
    ASSERT_TRUE(f.Open());
    f.tmrPoll.StartOnce(5);
    EXPECT_EQ(f.tmrPoll.Id(), 7u);
    SendMessageA(f.Hwnd(), WM_TIMER, 7, 0);
    EXPECT_EQ(f.ticks, 1);
    f.tmrPoll.SetInterval(30);
    f.tmrPoll.SetEnabled(true);
    f.Unload();
    EXPECT_EQ(f.tmrPoll.Interval(), 1000u);
    EXPECT_FALSE(f.tmrPoll.OneShot());
    EXPECT_FALSE(f.tmrPoll.Enabled());
    ASSERT_TRUE(f.Open());
    f.tmrPoll.SetEnabled(true);
    SendMessageA(f.Hwnd(), WM_TIMER, 7, 0);
    // A timer still marked one shot would have stopped after the first message. Both count here,
    // so ticks goes from 1 to 3.
    SendMessageA(f.Hwnd(), WM_TIMER, 7, 0);
    EXPECT_EQ(f.ticks, 3);
    EXPECT_TRUE(f.tmrPoll.Enabled()) << "no longer one shot";
}

// A scope sets an int16_t flag to -1 and a bool to true, and puts back the value it found when it
// ends.
TEST(UiScope, BusyFlagsComeBackOnEveryPath)
{
    int16_t execBusy = 0;
    bool loading = false;
    try {
        ui::BusyScope<int16_t> busy(execBusy);
        ui::BusyScope<bool> load(loading);
        EXPECT_EQ(execBusy, -1);
        EXPECT_TRUE(loading);
        {
            // This scope finds -1 and restores -1. Were it to write 0, the outer scope's work
            // would look finished too early.
            ui::BusyScope<int16_t> again(execBusy);  // nested: still set after it
        }
        EXPECT_EQ(execBusy, -1);
        // Leaves the block by unwinding, so only the scopes' destructors can reset the two flags.
        throw std::runtime_error("stop");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(execBusy, 0);
    EXPECT_FALSE(loading);
}

// The main window's shortcuts and a dialog's Enter and Esc, pressed as keys.
class KeysForm : public UiTestForm {
 public:
    // Menu items and buttons are both handled through OnClick by id, so the numbers must not
    // overlap.
    enum : int {
        kCmdConnect = 301,
        kCmdClose = 302,
        kTxtName = 303,
        kMnuRefresh = 401,
        kMnuCopy = 402,
        kMnuDelete = 403,
        kMnuHelp = 404,
    };
    KeysForm() : UiTestForm("KestruneUiKeysForm")
    {
        // The menu and shortcuts go into m_spec here because Open passes that spec to Load. The
        // text after the tab in an item is only shown; the key itself comes from the shortcut
        // table.
        menu.AddSubmenu("", "mnuFile", "&File");
        menu.AddItem("mnuFile", "mnuRefresh", kMnuRefresh, "&Refresh\tF5");
        menu.AddItem("mnuFile", "mnuCopy", kMnuCopy, "&Copy");
        menu.AddItem("mnuFile", "mnuDelete", kMnuDelete, "&Delete");
        menu.AddItem("mnuFile", "mnuHelp", kMnuHelp, "&Help");
        m_spec.menuBar = &menu;
        m_spec.shortcuts = {
            {VK_F5, 0, kMnuRefresh}, {'C', 2, kMnuCopy}, {VK_DELETE, 0, kMnuDelete}, {VK_F1, 0, kMnuHelp}};
    }
    ui::Menu menu;
    std::vector<std::string> done;

 protected:
    void OnLoad() override
    {
        const ui::ControlSpec table[] = {
            {ui::Bind(ui::kEdit), kTxtName, 150, 150, 3000, 330, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {ui::Bind(ui::kButton), kCmdConnect, 150, 600, 1200, 375, WS_TABSTOP},
            {ui::Bind(ui::kButton), kCmdClose, 1500, 600, 1200, 375, WS_TABSTOP},
        };
        ui::CreateControls(*this, table);
        SetDefaultButton(kCmdConnect);
        SetCancelButton(kCmdClose);
        OnClick(kCmdConnect, [this] { done.push_back("connect"); });
        OnClick(kCmdClose, [this] {
            done.push_back("close");
            Unload();
        });
        OnClick(kMnuRefresh, [this] { done.push_back("refresh"); });
        OnClick(kMnuCopy, [this] { done.push_back("copy"); });
        OnClick(kMnuDelete, [this] { done.push_back("delete"); });
        OnClick(kMnuHelp, [this] { done.push_back("help"); });
    }
};

TEST(UiKeys, ShortcutsDefaultAndCancelButtonsAsTheUserPressesThem)
{
    DrainQueue();
    KeysForm f;
    ASSERT_TRUE(f.Open());
    std::string typed;
    testui::UserDriver user([&] { return f.Hwnd(); });
    // Focus starts on a button, so that Ctrl+C and Del are not taken by the edit box. Later, with
    // "ab" typed, Home and Del remove the "a" and leave "b", and "delete" is not logged again.
    user.Look([&](HWND) { SetFocus(f.Item(KeysForm::kCmdConnect)); })
        .Key(VK_F5)
        .Key('C', 2)
        .Key(VK_DELETE)
        .Look([&](HWND) { f.menu.SetEnabled("mnuHelp", false); })
        .Key(VK_F1)  // its menu item is greyed: nothing
        .Menu(KeysForm::kMnuHelp)
        .Type(KeysForm::kTxtName, "ab")
        .Key(VK_HOME)
        .Key(VK_DELETE)  // the edit box keeps Del
        .Key(VK_RETURN)  // the default button, though the focus is in the edit box
        .Look([&](HWND w) {
            // Read while the form is open, because the final Esc unloads it and the edit box goes
            // with it.
            typed = testui::TextOf(w, KeysForm::kTxtName);
            EnableWindow(f.Item(KeysForm::kCmdClose), FALSE);
        })
        .Key(VK_ESCAPE)  // a disabled cancel button is not pressed
        .Click(KeysForm::kCmdClose)
        .Look([&](HWND) { EnableWindow(f.Item(KeysForm::kCmdClose), TRUE); })
        .Key(VK_ESCAPE);
    // Run returns a line for each step it could not carry out: the greyed menu item and the click
    // on the disabled button. The keys that had no effect, F1 and the first Esc, add none.
    const auto problems = user.Run([&] { f.ShowModal(); });
    EXPECT_EQ(problems, (std::vector<std::string>{"menu 404: menu item 404 is greyed",
                                                  "click 302: control 302 is hidden or disabled"}));
    EXPECT_EQ(f.done, (std::vector<std::string>{"refresh", "copy", "delete", "connect", "close"}));
    EXPECT_EQ(typed, "b");
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "the key state is put back";
}

// A dialog with an Open button (a nested dialog, modal) and a Close button.
class DialogForm : public UiTestForm {
 public:
    // Outer and inner use the same ids, so a click reaches the right dialog only through the
    // Switch before it.
    enum : int { kCmdOpen = 501, kCmdClose = 502 };
    DialogForm(const char* cls, std::vector<std::string>& log) : UiTestForm(cls), m_log(log) {}
    DialogForm* child = nullptr;

 protected:
    void OnLoad() override
    {
        const ui::ControlSpec table[] = {
            {ui::Bind(ui::kButton), kCmdOpen, 150, 150, 1200, 375},
            {ui::Bind(ui::kButton), kCmdClose, 1500, 150, 1200, 375},
        };
        ui::CreateControls(*this, table);
        OnClick(kCmdOpen, [this] {
            m_log.push_back(m_spec.className + std::string(" opens"));
            // ShowModal returns when the child's run ends, so "back" is logged after the child's
            // "closes". Without a child, or if it fails to open, "back" follows at once.
            if (child && child->Open()) child->ShowModal();
            m_log.push_back(m_spec.className + std::string(" back"));
        });
        OnClick(kCmdClose, [this] {
            m_log.push_back(m_spec.className + std::string(" closes"));
            Unload();
        });
    }

 private:
    // Shared by both dialogs so that their entries form one sequence; the vector must outlive the
    // forms.
    std::vector<std::string>& m_log;
};

TEST(UiUserDriver, DrivesANestedDialogAndRefusesTheWindowUnderIt)
{
    DrainQueue();
    std::vector<std::string> log;
    DialogForm outer("KestruneUiDevSetting", log), inner("KestruneUiSetting", log);
    outer.child = &inner;
    ASSERT_TRUE(outer.Open());
    testui::UserDriver user([&] { return outer.Hwnd(); });
    bool outerEnabled = true;
    user.Click(DialogForm::kCmdOpen)
        .Switch([&] { return inner.Hwnd(); })  // waits until it is shown
        .Look([&](HWND) { outerEnabled = IsWindowEnabled(outer.Hwnd()) != FALSE; })
        .Switch([&] { return outer.Hwnd(); })
        .Click(DialogForm::kCmdClose)  // under the inner dialog: refused
        .Switch([&] { return inner.Hwnd(); })
        .Click(DialogForm::kCmdClose)
        .Switch([&] { return outer.Hwnd(); })
        .WaitUntil([&] { return !inner.IsLoaded(); }, "the inner dialog gone")
        .Click(DialogForm::kCmdClose);
    // The steps run within outer's modal run and go on inside the inner one. The refused click
    // logs nothing, so "closes" appears once for each dialog.
    const auto problems = user.Run([&] { outer.ShowModal(); });
    EXPECT_EQ(problems,
              std::vector<std::string>{"click 502: window disabled (another modal window is over it)"});
    EXPECT_EQ(log, (std::vector<std::string>{"KestruneUiDevSetting opens", "KestruneUiSetting closes",
                                             "KestruneUiDevSetting back", "KestruneUiDevSetting closes"}));
    EXPECT_FALSE(outerEnabled);
    EXPECT_FALSE(outer.IsLoaded());
}

// The dialog manager learns the default button this way: DC_HASDEFID in the high word and the id
// in the low one. The button must agree when asked for its dialog code.
TEST(UiKeys, DmGetDefIdAnswersTheDefaultButton)
{
    KeysForm f;
    ASSERT_TRUE(f.Open());
    const LRESULT r = SendMessageA(f.Hwnd(), DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(r), DC_HASDEFID);
    EXPECT_EQ(LOWORD(r), KeysForm::kCmdConnect);
    EXPECT_TRUE(SendMessageA(f.Item(KeysForm::kCmdConnect), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
}

}  // namespace
