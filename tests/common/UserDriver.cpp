/*
 * Queues user actions as closures and plays them on a modal window while the call that shows it
 * blocks in its message loop. Run starts a thread timer, OnTimer finds the driver that owns the
 * timer id, and Next performs at most one action or wait check per tick. Clicks, keys and commands
 * are posted, so a step returns before the window reacts. Failures gather as text in m_errors,
 * which Run returns.
 */
#include "UserDriver.h"

#include <algorithm>

namespace testui {
namespace {

// A timer callback receives only its id, so running drivers are looked up here. Thread timers fire
// on the thread that set them, hence one list per thread; a Run nested inside another's show()
// adds a second entry.
thread_local std::vector<UserDriver*> g_drivers;

bool Usable(HWND window, HWND control, std::string& error, int id)
{
    if (!IsWindowEnabled(window)) {
        error = "window disabled (another modal window is over it)";
        return false;
    }
    if (!control) {
        error = "no control " + std::to_string(id);
        return false;
    }
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) {
        error = "control " + std::to_string(id) + " is hidden or disabled";
        return false;
    }
    return true;
}

// Falls back to the window itself when nothing has the focus or the focus lies outside it.
HWND FocusIn(HWND window)
{
    HWND f = GetFocus();
    return f && (f == window || IsChild(window, f)) ? f : window;
}

}  // namespace

UserDriver::UserDriver(std::function<HWND()> window) : m_first(std::move(window)), m_window(m_first) {}

// Matters when show() throws and Run's own cleanup is skipped: a later tick would otherwise call a
// destroyed driver.
UserDriver::~UserDriver()
{
    if (m_timer) KillTimer(nullptr, m_timer);
    std::erase(g_drivers, this);
}

UserDriver& UserDriver::Add(std::string what, std::function<void(HWND, std::string&)> act)
{
    m_steps.push_back({std::move(what), std::move(act), {}, {}});
    return *this;
}

UserDriver& UserDriver::Click(int id)
{
    return Add("click " + std::to_string(id), [id](HWND w, std::string& error) {
        HWND c = GetDlgItem(w, id);
        // Posted, because a sent click that opens a modal dialog would not return until that
        // dialog closed.
        if (Usable(w, c, error, id)) PostMessageA(c, BM_CLICK, 0, 0);
    });
}

UserDriver& UserDriver::SetCheck(int id, bool on)
{
    return Add("check " + std::to_string(id), [id, on](HWND w, std::string& error) {
        HWND c = GetDlgItem(w, id);
        // An indeterminate box counts as not checked: it is clicked for on, and left alone for
        // off.
        if (Usable(w, c, error, id) && (SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
            PostMessageA(c, BM_CLICK, 0, 0);
    });
}

UserDriver& UserDriver::Type(int id, const std::string& text)
{
    return Add("type into " + std::to_string(id), [id, text](HWND w, std::string& error) {
        HWND c = GetDlgItem(w, id);
        if (!Usable(w, c, error, id)) return;
        SetFocus(c);
        // unsigned char keeps bytes above 0x7F from being sign-extended: 0x89 is posted as 0x89,
        // not as 0xFFFFFF89.
        for (unsigned char ch : text) PostMessageA(c, WM_CHAR, ch, 1);
    });
}

UserDriver& UserDriver::Key(WORD vk, int shift)
{
    return Add("key " + std::to_string(vk), [this, vk, shift](HWND w, std::string& error) {
        if (!IsWindowEnabled(w)) {
            error = "window disabled (another modal window is over it)";
            return;
        }
        // Posted keys do not move the key state, which shortcuts read: set it
        // for this key, and put it back before the next step.
        BYTE keys[256];
        GetKeyboardState(keys);
        // Saved only while no change is pending, so m_keys holds the user's state and not one set
        // here.
        if (!m_keysChanged) std::copy(std::begin(keys), std::end(keys), m_keys);
        m_keysChanged = true;
        keys[VK_SHIFT] = (shift & 1) ? 0x80 : 0;
        keys[VK_CONTROL] = (shift & 2) ? 0x80 : 0;
        // The high bit marks a key as down. A shift of 5 presses Shift and Alt, and the Alt bit
        // also selects the WM_SYSKEY messages below.
        keys[VK_MENU] = (shift & 4) ? 0x80 : 0;
        SetKeyboardState(keys);
        HWND target = FocusIn(w);
        const UINT down = (shift & 4) ? WM_SYSKEYDOWN : WM_KEYDOWN, up = (shift & 4) ? WM_SYSKEYUP : WM_KEYUP;
        PostMessageA(target, down, vk, 1);
        // Repeat count 1, with the top two bits saying that the key was down and is now released.
        PostMessageA(target, up, vk, static_cast<LPARAM>(0xC0000001u));
    });
}

UserDriver& UserDriver::Menu(int commandId)
{
    return Add("menu " + std::to_string(commandId), [commandId](HWND w, std::string& error) {
        const UINT state = GetMenuState(GetMenu(w), static_cast<UINT>(commandId), MF_BYCOMMAND);
        if (!IsWindowEnabled(w))
            error = "window disabled (another modal window is over it)";
        else if (state == static_cast<UINT>(-1))
            error = "no menu item " + std::to_string(commandId);
        else if (state & (MF_GRAYED | MF_DISABLED))
            error = "menu item " + std::to_string(commandId) + " is greyed";
        else
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
    });
}

UserDriver& UserDriver::Tick(UINT_PTR timerId)
{
    return Add("tick", [timerId](HWND w, std::string&) { PostMessageA(w, WM_TIMER, timerId, 0); });
}

UserDriver& UserDriver::Look(std::function<void(HWND)> look)
{
    return Add("look", [look = std::move(look)](HWND w, std::string&) { look(w); });
}

// Next tells the kinds of step apart by which function is set: switchTo first, then ready,
// otherwise act.
UserDriver& UserDriver::WaitUntil(std::function<bool()> ready, std::string what)
{
    m_steps.push_back({"wait for " + what, {}, std::move(ready), {}});
    return *this;
}

UserDriver& UserDriver::Switch(std::function<HWND()> window)
{
    m_steps.push_back({"switch of window", {}, {}, std::move(window)});
    return *this;
}

void CALLBACK UserDriver::OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    for (UserDriver* d : g_drivers)
        if (d->m_timer == id) return d->Next();
}

void UserDriver::Next()
{
    // Timer messages come after posted ones, so the keys of the previous step have been handled by
    // now.
    if (m_keysChanged) {
        SetKeyboardState(m_keys);
        m_keysChanged = false;
    }
    // Switches use up no tick. Clearing m_seen makes a window that is not shown yet count as
    // awaited, not as closed.
    while (m_next < m_steps.size() && m_steps[m_next].switchTo) {
        m_window = m_steps[m_next++].switchTo;
        m_seen = false;
        m_lastStep = GetTickCount64();
    }
    HWND w = m_window();
    const bool shown = w && IsWindow(w) && IsWindowVisible(w);
    if (m_next >= m_steps.size()) {
        if (shown && GetTickCount64() - m_lastStep > m_closeWithin) {
            m_errors.push_back("window still open " + std::to_string(m_closeWithin) +
                               " ms after the last step");
            DestroyWindow(w);
        }
        return;
    }
    if (!shown) {
        if (m_seen && m_errors.empty())
            m_errors.push_back("window closed before step " + m_steps[m_next].what);
        // Skips the remaining steps, so Run does not also report them as never run.
        if (m_seen) m_next = m_steps.size();
        return;
    }
    m_seen = true;
    if (const auto& ready = m_steps[m_next].ready) {
        const ULONGLONG now = GetTickCount64();
        if (!m_waitSince) m_waitSince = now;
        // With a limit of 10000, a wait fails from 10001 ms on, even if ready() holds by then. The
        // run then goes on with the next step.
        const bool timedOut = now - m_waitSince > m_closeWithin;
        if (!ready() && !timedOut) return;
        if (timedOut)
            m_errors.push_back(m_steps[m_next].what + ": not within " + std::to_string(m_closeWithin) +
                               " ms");
        m_waitSince = 0;
        ++m_next;
        m_lastStep = GetTickCount64();
        return;
    }
    Step& step = m_steps[m_next++];  // advanced first: a step may pump into the next
    std::string error;
    step.act(w, error);
    if (!error.empty()) m_errors.push_back(step.what + ": " + error);
    // Taken after the action, so time spent inside it does not count towards the closing limit.
    m_lastStep = GetTickCount64();
}

// m_steps is kept, so a second Run replays the same steps from the start.
std::vector<std::string> UserDriver::Run(const std::function<void()>& show, DWORD closeWithinMs)
{
    m_next = 0;
    m_errors.clear();
    m_seen = false;
    m_window = m_first;
    m_waitSince = 0;
    m_closeWithin = closeWithinMs;
    m_lastStep = GetTickCount64();
    g_drivers.push_back(this);
    // Set before show(), which blocks until the window has closed. With no window given, SetTimer
    // picks the id itself.
    m_timer = SetTimer(nullptr, 0, 10, OnTimer);
    show();
    KillTimer(nullptr, m_timer);
    m_timer = 0;
    std::erase(g_drivers, this);
    // A Key step may close the window, leaving no further tick to restore the keys.
    if (m_keysChanged) {
        SetKeyboardState(m_keys);
        m_keysChanged = false;
    }
    // Reached when show() returns early or the window never appears: with 5 steps and m_next at 3,
    // it reports 2.
    if (m_next < m_steps.size())
        m_errors.push_back(std::to_string(m_steps.size() - m_next) +
                           " steps never ran, the first: " + m_steps[m_next].what);
    return m_errors;
}

std::string TextOf(HWND window, int id)
{
    HWND c = GetDlgItem(window, id);
    // One extra byte for the terminator, then cut to the count copied: "OK" needs 3 bytes and ends
    // as 2. A missing control gives an empty string.
    std::string s(static_cast<size_t>(c ? GetWindowTextLengthA(c) : 0) + 1, '\0');
    s.resize(c ? static_cast<size_t>(GetWindowTextA(c, s.data(), static_cast<int>(s.size()))) : 0);
    return s;
}

// A missing control or an indeterminate box reads as not checked.
bool IsChecked(HWND window, int id)
{
    return SendMessageA(GetDlgItem(window, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool IsEnabled(HWND window, int id)
{
    HWND c = GetDlgItem(window, id);
    return c && IsWindowEnabled(c);
}

bool IsShown(HWND window, int id)
{
    HWND c = GetDlgItem(window, id);
    return c && IsWindowVisible(c);
}

}  // namespace testui
