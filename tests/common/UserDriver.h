#pragma once
// Drives a modal window as a user would, from inside its own pump: a test
// lists the steps (clicks by control id, check states, typed text, keys,
// menu commands, timer ticks, looks at what is shown), then calls the
// operation that shows the window and returns once it has closed. The steps
// run one at a time from a thread timer, which the window's pump serves only
// when the messages of the previous step are done. A window still open long
// after the last step is destroyed and reported, so a test never hangs on a
// window nobody can close.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testui {

class UserDriver {
 public:
    // window: where the modal window is found now (a form made inside the call).
    explicit UserDriver(std::function<HWND()> window);
    ~UserDriver();
    UserDriver(const UserDriver&) = delete;
    UserDriver& operator=(const UserDriver&) = delete;

    // Each step waits until the window is shown. Acting on a control that is
    // hidden or disabled, or on a window under another modal one, is a failure.
    UserDriver& Click(int id);                          // push button, check box, option button
    UserDriver& SetCheck(int id, bool on);              // clicks when the state differs
    UserDriver& Type(int id, const std::string& text);  // focus, then one WM_CHAR per byte
    UserDriver& Key(WORD vk, int shift = 0);  // to the focused control; shift 1 Shift, 2 Ctrl, 4 Alt
    UserDriver& Menu(int commandId);          // a menu item picked (refused when greyed)
    UserDriver& Tick(UINT_PTR timerId);       // the form's timer fires now
    UserDriver& Look(std::function<void(HWND window)> look);
    // Waits (serving the pump) until ready() holds; a failure after the run's
    // closeWithinMs.
    UserDriver& WaitUntil(std::function<bool()> ready, std::string what = "condition");
    // The steps from here on act on another window (a dialog an earlier step
    // opened, or back to the first one); they wait until it is shown.
    UserDriver& Switch(std::function<HWND()> window);

    // Runs show() with the steps played inside it. Returns what went wrong:
    // steps refused or never run, the window left open.
    std::vector<std::string> Run(const std::function<void()>& show, DWORD closeWithinMs = 10000);

 private:
    struct Step {
        std::string what;
        std::function<void(HWND window, std::string& error)> act;
        std::function<bool()> ready;     // set: a wait
        std::function<HWND()> switchTo;  // set: a change of window
    };
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    void Next();
    UserDriver& Add(std::string what, std::function<void(HWND, std::string&)> act);

    std::function<HWND()> m_first;
    std::function<HWND()> m_window;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::vector<std::string> m_errors;
    UINT_PTR m_timer = 0;
    ULONGLONG m_lastStep = 0;
    ULONGLONG m_waitSince = 0;
    DWORD m_closeWithin = 0;
    bool m_seen = false;
    BYTE m_keys[256] = {};
    bool m_keysChanged = false;
};

// What the user sees of a control of a window.
std::string TextOf(HWND window, int id);
bool IsChecked(HWND window, int id);
bool IsEnabled(HWND window, int id);
bool IsShown(HWND window, int id);  // its own visible flag and the window's

}  // namespace testui
