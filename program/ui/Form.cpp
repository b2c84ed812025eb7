/*
 * Runs top-level windows: it creates one from a spec, turns its messages into handler calls and
 * controls its modal run and its end. Load creates the window, whose first messages tie it to the
 * object, and then calls OnLoad to fill it. Messages pass through WndProc and Dispatch, which
 * stops exceptions, to Route, which picks a registered route or a virtual handler; keys reach
 * PreTranslate earlier. Destruction clears the routes but not the object, so a form can be loaded
 * again and OnLoad must register its routes each time. A null m_hwnd means not loaded.
 */
#include "ui/Form.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "ui/Controls.h"
#include "ui/Menu.h"
#include "ui/Timer.h"

namespace ui {
namespace {

void DefaultErrorSink(const char* what)
{
    OutputDebugStringA("Kestrune: handler failed: ");
    OutputDebugStringA(what);
    OutputDebugStringA("\n");
}

// Never null: SetHandlerErrorSink puts the default back when given null.
HandlerErrorSink g_errorSink = DefaultErrorSink;

bool IsEditBox(HWND hwnd)
{
    // A longer class name is cut to 15 characters and so still cannot equal "Edit".
    char cls[16] = {};
    return hwnd && GetClassNameA(hwnd, cls, sizeof cls) > 0 && lstrcmpiA(cls, "Edit") == 0;
}

// Keys an edit box keeps for itself over the form's shortcuts.
bool EditingKey(WORD vk, int shift)
{
    if (shift == 0 && (vk == VK_DELETE || vk == VK_BACK)) return true;
    // Exactly Ctrl: 2 is its bit in ShiftState. Ctrl+Shift+Z has the value 3 and stays free for a
    // shortcut.
    return shift == 2 && (vk == 'X' || vk == 'C' || vk == 'V' || vk == 'Z' || vk == 'A');
}

int ScreenDpi(int index)
{
    HDC dc = GetDC(nullptr);
    // 96 stands in when there is no device context or no usable value, which also keeps the twips
    // functions from dividing by zero.
    int dpi = dc ? GetDeviceCaps(dc, index) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

void SetHandlerErrorSink(HandlerErrorSink sink)
{
    g_errorSink = sink ? sink : DefaultErrorSink;
}

void ReportHandlerError(const char* what)
{
    // Called from catch blocks inside window procedures, so an exception from the sink itself must
    // not get out either.
    try {
        g_errorSink(what ? what : "");
    } catch (...) {
    }
}

int ShiftState()
{
    // A negative key state means the key is down. The bits add up: Shift with Ctrl gives 3, Ctrl
    // with Alt gives 6.
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

MouseArgs MouseArgsFrom(UINT msg, WPARAM wParam, LPARAM lParam)
{
    MouseArgs a;
    // For a move this holds every button that is down, so left and right together give 3.
    a.button =
        ((wParam & MK_LBUTTON) ? 1 : 0) | ((wParam & MK_RBUTTON) ? 2 : 0) | ((wParam & MK_MBUTTON) ? 4 : 0);
    // The mouse message carries Shift and Ctrl but not Alt, which has to be asked for.
    a.shift =
        ((wParam & MK_SHIFT) ? 1 : 0) | ((wParam & MK_CONTROL) ? 2 : 0) | (GetKeyState(VK_MENU) < 0 ? 4 : 0);
    // Read as signed values, since a captured mouse can be left of or above the window.
    a.x = GET_X_LPARAM(lParam);
    a.y = GET_Y_LPARAM(lParam);
    // On a press or release the button is the one that changed. A released button is already
    // missing from wParam, so the message has to name it.
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            a.button = 1;
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            a.button = 2;
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            a.button = 4;
            break;
        default:
            break;
    }
    return a;
}

Form::~Form()
{
    RemoveMessageFilter(this);
    if (m_hwnd) {
        // Forms live as long as the program; one going while its window is up
        // would leave handlers pointing at a dead object.
        char cls[64] = {};
        GetClassNameA(m_hwnd, cls, sizeof cls);
        ReportHandlerError((std::string("form destroyed while loaded: ") + cls).c_str());
        // The derived parts are gone: no handler may run any more.
        SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
        // With the user data cleared, WndProc no longer reaches this object, so Destroyed does not
        // run. Ending the modal run and detaching the menu are therefore done here.
        HWND hwnd = m_hwnd;
        m_hwnd = nullptr;
        EndModal();
        if (GetMenu(hwnd)) SetMenu(hwnd, nullptr);  // its ui::Menu destroys it
        DestroyWindow(hwnd);
    }
}

bool Form::Load(const FormSpec& spec)
{
    // Loading a loaded form succeeds without looking at the spec or running OnLoad again.
    if (m_hwnd) return true;
    static const bool commonControls = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)commonControls;
    if (!spec.className ||
        !RegisterClassOnce(spec.className, WndProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), CS_DBLCLKS))
        return false;
    int cx = spec.width == CW_USEDEFAULT ? 400 : spec.width;
    int cy = spec.height == CW_USEDEFAULT ? 300 : spec.height;
    // A positive size in twips wins over pixels. At 96 dpi a width of 6000 twips gives 6000 / 15 =
    // 400 pixels.
    if (spec.widthTwips > 0) cx = TwipsToPixelsX(spec.widthTwips);
    if (spec.heightTwips > 0) cy = TwipsToPixelsY(spec.heightTwips);
    RECT r{0, 0, cx, cy};
    // The sizes so far are for the client area; this adds the frame, caption and menu bar.
    AdjustWindowRectEx(&r, spec.style, spec.menuBar != nullptr, spec.exStyle);
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x = spec.x, y = spec.y;
    if (spec.center) {
        // Centred by the outer size, so it has to follow the adjustment above.
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    // Set before the window is created, because messages arrive during creation. The button ids
    // belonged to an earlier window and are forgotten.
    m_keyPreview = spec.keyPreview;
    m_shortcuts = spec.shortcuts;
    m_defaultId = m_cancelId = 0;
    m_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // WS_VISIBLE is held back so the user does not watch the controls appear; Show follows after
    // OnLoad. The last argument brings this object to WM_NCCREATE.
    HWND hwnd = CreateWindowExA(spec.exStyle, spec.className, spec.caption.c_str(), spec.style & ~WS_VISIBLE,
                                x, y, w, h, spec.owner, spec.menuBar ? spec.menuBar->Handle() : nullptr,
                                GetModuleHandleA(nullptr), this);
    if (!hwnd) return false;
    if (HDC dc = GetDC(hwnd)) {
        const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(hwnd, dc);
        if (dpiX > 0) m_twipsPerPixelX = 1440.0f / static_cast<float>(dpiX);
        if (dpiY > 0) m_twipsPerPixelY = 1440.0f / static_cast<float>(dpiY);
    }
    if (spec.menuBar) spec.menuBar->AttachTo(hwnd);
    if (spec.dialogKeys) RegisterDialogKeys(hwnd);
    // Added after the dialog keys, the same order that UseDialogKeys keeps.
    AddMessageFilter(hwnd, this);
    // The timer list survives the end of a window, so its entries are applied again to the new
    // one.
    for (FormTimer* t : m_timers) t->Apply();
    bool ok = true;
    try {
        OnLoad();
    } catch (const std::exception& e) {
        ReportHandlerError(e.what());
        ok = false;
    } catch (...) {
        ReportHandlerError("unknown exception");
        ok = false;
    }
    if (!ok && m_hwnd) {
        // No half-built window stays behind; OnUnload is not run for a load that
        // never finished.
        m_failedLoad = true;
        DestroyWindow(m_hwnd);
        m_failedLoad = false;
    }
    // OnLoad may itself have unloaded the form, so the handle is tested again here and for the
    // result.
    if (ok && (spec.style & WS_VISIBLE) && m_hwnd) Show();
    return ok && m_hwnd != nullptr;
}

void Form::Show()
{
    if (!m_hwnd) return;
    ShowWindow(m_hwnd, SW_SHOW);
}

void Form::Hide()
{
    if (!m_hwnd) return;
    // A hidden modal form would keep its hold with nothing on screen to end it.
    EndModal();
    ShowWindow(m_hwnd, SW_HIDE);
}

bool Form::Visible() const
{
    return m_hwnd && IsWindowVisible(m_hwnd);
}

ModalResult Form::ShowModal(HWND owner)
{
    if (!m_hwnd) return ModalResult::LoadFailed;
    // A form already on screen cannot start a modal run, and a run cannot start inside itself.
    if (m_modal || IsWindowVisible(m_hwnd)) return ModalResult::AlreadyShown;
    // For a top-level window this index sets the owner, not a parent.
    if (owner) SetWindowLongPtrA(m_hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    m_modalHold.Begin(m_hwnd);
    m_modal = true;
    EnableWindow(m_hwnd, TRUE);
    ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    // The form ends the run from its own handlers (Unload, Hide), so waiting
    // for messages is enough: no polling.
    while (m_modal) {
        if (!PumpWait(INFINITE, [this] { return !m_modal; })) {
            // The loop stopped while the run was still on, so the hold is released here; no
            // handler will do it.
            EndModal();
            return ModalResult::Quit;
        }
    }
    return ModalResult::Closed;
}

void Form::EndModal()
{
    // Hide, Unload, Destroyed and the destructor all call this; the flag lets only the first one
    // release the hold.
    if (!m_modal) return;
    m_modal = false;
    m_modalHold.End();  // before the window goes, so activation returns to the others
}

void Form::Unload()
{
    // Does nothing when a handler calls it again during the unload sequence or while the window is
    // being destroyed.
    if (!m_hwnd || m_destroying || m_unloading) return;
    // Unload sequences may pump (a save through a modal window): they run while
    // the window still exists, never inside WM_DESTROY.
    m_unloading = true;
    Guarded([this] { OnUnload(); });
    m_unloading = false;
    if (!m_hwnd) return;  // destroyed meanwhile
    // Tells WM_DESTROY that OnUnload has had its turn, so it does not run twice.
    m_unloadRan = true;
    EndModal();
    DestroyWindow(m_hwnd);  // Destroyed() runs inside, from WM_DESTROY
}

void Form::Destroyed()
{
    // Runs during WM_DESTROY, when the handle still works for the menu and timer calls below.
    // After an ordinary Unload the modal run is already over and this call has no effect.
    EndModal();
    // Windows destroys a menu still attached to a window that goes.
    if (GetMenu(m_hwnd)) SetMenu(m_hwnd, nullptr);  // owned by its ui::Menu, used again at a reload
    RemoveMessageFilter(this);
    for (FormTimer* t : m_timers) {
        KillTimer(m_hwnd, t->Id());
        t->FormGone();
    }
    // OnLoad makes them again with the controls of the next window.
    m_commands.clear();
    m_notifies.clear();
    m_scrolls.clear();
    m_sinks.clear();
    m_textColors.clear();
}

TwipsRect Form::RectTwips() const
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!m_hwnd || !GetWindowPlacement(m_hwnd, &wp)) return {};
    // A minimized or maximized form reports the place it would be restored to.
    RECT r = wp.rcNormalPosition;
    // The placement uses workspace coordinates, which differ from screen coordinates when a
    // taskbar is at the top or left, so a normal window is measured directly.
    if (State() == WindowState::Normal) GetWindowRect(m_hwnd, &r);
    return {PixelsToTwipsX(r.left), PixelsToTwipsY(r.top), PixelsToTwipsX(r.right - r.left),
            PixelsToTwipsY(r.bottom - r.top)};
}

void Form::MoveTwips(const TwipsRect& rect)
{
    if (!m_hwnd) return;
    MoveWindow(m_hwnd, TwipsToPixelsX(rect.left), TwipsToPixelsY(rect.top), TwipsToPixelsX(rect.width),
               TwipsToPixelsY(rect.height), TRUE);
}

void Form::CenterOnScreen()
{
    RECT r{};
    if (!m_hwnd || !GetWindowRect(m_hwnd, &r)) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Uses the full primary screen, taskbar included, and keeps size, stacking order and
    // activation.
    SetWindowPos(m_hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowState Form::State() const
{
    if (!m_hwnd) return WindowState::Normal;
    if (IsIconic(m_hwnd)) return WindowState::Minimized;
    if (IsZoomed(m_hwnd)) return WindowState::Maximized;
    return WindowState::Normal;
}

void Form::SetState(WindowState state)
{
    if (!m_hwnd) return;
    const int cmd = state == WindowState::Minimized   ? SW_MINIMIZE
                    : state == WindowState::Maximized ? SW_MAXIMIZE
                                                      : SW_RESTORE;
    ShowWindow(m_hwnd, cmd);
}

void Form::SetCaption(const std::string& text)
{
    if (m_hwnd) SetWindowTextA(m_hwnd, text.c_str());
}

std::string Form::Caption() const
{
    if (!m_hwnd) return {};
    std::string s(static_cast<size_t>(GetWindowTextLengthA(m_hwnd)) + 1, '\0');
    s.resize(static_cast<size_t>(GetWindowTextA(m_hwnd, s.data(), static_cast<int>(s.size()))));
    return s;
}

void Form::SetFont(HFONT font)
{
    // Reaches only controls added afterwards. Load puts the stock font back, so OnLoad has to set
    // this before its first AddControl. The form does not delete the font.
    m_font = font;
}

HWND Form::AddControl(const char* className, int id, const std::string& text, DWORD style, int x, int y,
                      int w, int h, DWORD exStyle)
{
    if (!m_hwnd) return nullptr;
    // For a child window the menu argument carries the control id, which command routing later
    // compares.
    HWND child = CreateWindowExA(exStyle, className, text.c_str(), style | WS_CHILD, x, y, w, h, m_hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                 nullptr);
    if (child && m_font) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return child;
}

void Form::OnClick(int id, std::function<void()> handler)
{
    // A click is a range of one id, and the offset passed along is dropped.
    m_commands.push_back({id, 1, BN_CLICKED, [h = std::move(handler)](int) { h(); }});
}

void Form::OnCommandRange(int first, int count, WORD code, std::function<void(int)> handler)
{
    // The handler gets the offset in the range: with first 100 and count 5, id 103 gives 3. Routes
    // are tried in the order added and the first match wins.
    m_commands.push_back({first, count, code, std::move(handler)});
}

void Form::OnNotifyCode(int id, UINT code, std::function<LRESULT(NMHDR*)> handler)
{
    m_notifies.push_back({id, code, std::move(handler)});
}

void Form::SetTextColor(HWND control, COLORREF color)
{
    if (color == CLR_DEFAULT)
        m_textColors.erase(control);
    else
        m_textColors[control] = color;
    // The colour is applied when the control asks for it while painting, so a repaint is what
    // makes it show.
    InvalidateRect(control, nullptr, TRUE);
}

// One sink for each window: a second call replaces the first, and null removes it. The form does
// not own the sink, which must take itself out before it dies.
void Form::AddNotifySink(HWND child, NotifySink* sink)
{
    if (sink)
        m_sinks[child] = sink;
    else
        m_sinks.erase(child);
}

void Form::SetDefaultButton(int id)
{
    // Only one button may carry the default frame, so the former one goes back to plain.
    if (m_hwnd && m_defaultId && m_defaultId != id)
        SendMessageA(Item(m_defaultId), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    m_defaultId = id;
    if (!m_hwnd || !id) return;
    SendMessageA(Item(id), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    UseDialogKeys();
}

void Form::SetCancelButton(int id)
{
    m_cancelId = id;
    if (m_hwnd && id) UseDialogKeys();
}

void Form::UseDialogKeys()
{
    RegisterDialogKeys(m_hwnd);
    // The form's own filter (key preview, shortcuts) stays in front of them.
    AddMessageFilter(m_hwnd, this);
}

bool Form::ClickDialogButton(int id)
{
    // As a user's click: only a button that is shown and enabled.
    HWND button = Item(id);
    // True even though nothing was clicked: the key counts as used up and goes no further.
    if (!button || !IsWindowEnabled(button) || !IsWindowVisible(button)) return true;
    // The button handle makes this a control's command, so RouteCommand does not take a button
    // whose id is IDCANCEL or IDOK for the bare key and come back here.
    return RouteCommand(MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool Form::TranslateShortcut(const MSG& msg)
{
    if (m_shortcuts.empty() || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) return false;
    const int shift = ShiftState();
    const WORD vk = static_cast<WORD>(msg.wParam);
    if (IsEditBox(GetFocus()) && EditingKey(vk, shift)) return false;
    for (const Shortcut& s : m_shortcuts) {
        // The modifiers must match exactly: a shortcut for Ctrl+S does not answer to Ctrl+Shift+S.
        if (s.vk != vk || s.shift != shift) continue;
        const UINT state = GetMenuState(GetMenu(m_hwnd), static_cast<UINT>(s.command), MF_BYCOMMAND);
        // A greyed menu item swallows its key without running. A command that is in no menu gives
        // -1 and is sent all the same.
        if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return true;
        // As a menu or accelerator command: code 1, no control.
        SendMessageA(m_hwnd, WM_COMMAND, MAKEWPARAM(s.command, 1), 0);
        return true;
    }
    return false;
}

// Sees keys before they are dispatched. With key preview on, the form's handler comes first and
// the shortcuts then work on the key it leaves; true stops the message.
bool Form::PreTranslate(MSG& msg)
{
    if (!m_keyPreview) return TranslateShortcut(msg);
    int key = static_cast<int>(msg.wParam);
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            Guarded([&] { OnKeyDown(key, ShiftState()); });
            break;
        case WM_CHAR:
            Guarded([&] { OnKeyPress(key); });
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            Guarded([&] { OnKeyUp(key, ShiftState()); });
            break;
        default:
            return false;
    }
    if (key == 0) return true;  // swallowed by the form
    // A key changed by the handler takes the place of the original for everything that follows.
    msg.wParam = static_cast<WPARAM>(key);
    // The handler may have closed the form, and the shortcut search needs its window and menu.
    return m_hwnd && TranslateShortcut(msg);
}

LRESULT CALLBACK Form::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // m_hwnd is set here, before CreateWindowExA returns, so handlers running during creation can
    // already use it.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* form = static_cast<Form*>(cs->lpCreateParams);
        form->m_hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Messages ahead of WM_NCCREATE, and those after the destructor cut the link, have no form and
    // get the default handling.
    if (!form) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The last message of a window. Clearing the handle and flags here is what lets Load build the
    // form again.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        form->m_hwnd = nullptr;
        form->m_destroying = false;
        form->m_unloadRan = false;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return form->Dispatch(msg, wParam, lParam);
}

LRESULT Form::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Kept because a handler may destroy the window, which clears m_hwnd before the default
    // procedure is called.
    HWND hwnd = m_hwnd;
    LRESULT result = 0;
    bool handled = false;
    // An exception must not travel through the system's message code. A message whose handler
    // failed counts as handled, so the default action does not follow.
    try {
        handled = Route(msg, wParam, lParam, result);
    } catch (const std::exception& e) {
        ReportHandlerError(e.what());
        handled = true;
    } catch (...) {
        ReportHandlerError("unknown exception");
        handled = true;
    }
    return handled ? result : DefWindowProcA(hwnd, msg, wParam, lParam);
}

// True means result is the final answer; false sends the message on to the default procedure, even
// when a handler has already seen it.
bool Form::Route(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
        case WM_COMMAND:
            return RouteCommand(wParam, lParam);
        case WM_NOTIFY:
            return RouteNotify(reinterpret_cast<NMHDR*>(lParam), result);
        case WM_HSCROLL:
        case WM_VSCROLL:
            return RouteScroll(wParam, lParam) || OnMessage(msg, wParam, lParam, result);
        case WM_TIMER:
            for (FormTimer* t : m_timers) {
                if (t->Id() == wParam) {
                    t->Fire();
                    // Leaves the loop at once, as the timer's handler may have changed the list.
                    return true;
                }
            }
            return false;
        case WM_ENABLE:
            // A window held by a modal run is disabled again when something enables it. The
            // WM_ENABLE this causes has wParam 0, so it does not repeat.
            if (wParam && IsHeld(m_hwnd)) EnableWindow(m_hwnd, FALSE);
            return false;
        case DM_GETDEFID:
            if (!m_defaultId) return false;
            result = MAKELRESULT(m_defaultId, DC_HASDEFID);
            return true;
        case DM_SETDEFID:
            SetDefaultButton(static_cast<int>(wParam));
            result = TRUE;
            return true;
        // Handled even when OnQueryUnload refuses, because the default procedure would destroy the
        // window.
        case WM_CLOSE:
            // A close arriving while the unload sequence pumps is the same close.
            if (!m_unloading && OnQueryUnload()) Unload();
            return true;
        case WM_DESTROY:
            // From here on a call to Unload returns at once.
            m_destroying = true;
            // Timers and routes are gone before the late OnUnload below, which therefore cannot
            // count on them.
            Destroyed();
            // Destroyed from outside (DestroyWindow, its owner going): the unload
            // sequence runs here as the last chance.
            if (!m_failedLoad && !m_unloadRan && !m_unloading) OnUnload();
            return true;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            auto it = m_textColors.find(reinterpret_cast<HWND>(lParam));
            if (it == m_textColors.end()) return OnMessage(msg, wParam, lParam, result);
            auto dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, it->second);
            // Text background and returned brush use the same face colour, so no patch shows
            // behind the letters. The system owns the brush and it must not be deleted.
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            return true;
        }
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            // The default procedure still has to see activation, as it sets the keyboard focus.
            return false;
        case WM_SIZE:
            OnResize(LOWORD(lParam), HIWORD(lParam), static_cast<UINT>(wParam));
            return false;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            OnMouseDown(MouseArgsFrom(msg, wParam, lParam));
            return false;
        case WM_MOUSEMOVE:
            OnMouseMove(MouseArgsFrom(msg, wParam, lParam));
            return false;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            OnMouseUp(MouseArgsFrom(msg, wParam, lParam));
            return false;
        default:
            return OnMessage(msg, wParam, lParam, result);
    }
}

bool Form::RouteCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // The dialog manager sends Esc as IDCANCEL (and Enter without a default as
    // IDOK) from no control: they belong to the form's cancel and default buttons.
    if (!lParam && id == IDCANCEL && m_cancelId) return ClickDialogButton(m_cancelId);
    if (!lParam && id == IDOK && m_defaultId) return ClickDialogButton(m_defaultId);
    // Menus and accelerators send code 0/1 without a control: both are clicks.
    const WORD code = lParam ? HIWORD(wParam) : static_cast<WORD>(BN_CLICKED);
    for (size_t i = 0; i < m_commands.size(); ++i) {
        const CommandRoute& r = m_commands[i];
        if (code == r.code && id >= r.first && id < r.first + r.count) {
            auto handler = r.handler;  // the handler may add routes
            handler(id - r.first);
            return true;
        }
    }
    // The result is dropped, so a WM_COMMAND answers 0 whatever OnMessage puts there.
    LRESULT unused = 0;
    return OnMessage(WM_COMMAND, wParam, lParam, unused);
}

bool Form::RouteNotify(NMHDR* hdr, LRESULT& result)
{
    if (!hdr) return false;
    auto sink = m_sinks.find(hdr->hwndFrom);
    // A sink is chosen by window and may decline. The toolbar takes just its tip requests, so its
    // other notifications go on to the routes and then to OnMessage.
    if (sink != m_sinks.end() && sink->second->OnNotify(hdr, result)) return true;
    for (size_t i = 0; i < m_notifies.size(); ++i) {
        const NotifyRoute& r = m_notifies[i];
        if (r.code == hdr->code && static_cast<UINT_PTR>(r.id) == hdr->idFrom) {
            // Copied because a handler that adds a route can move the vector and the function
            // stored in it.
            auto handler = r.handler;
            result = handler(hdr);
            return true;
        }
    }
    return OnMessage(WM_NOTIFY, static_cast<WPARAM>(hdr->idFrom), reinterpret_cast<LPARAM>(hdr), result);
}

float ScreenTwipsPerPixelX()
{
    // An inch has 1440 twips: 96 dpi gives 15 to a pixel, 120 dpi gives 12.
    return 1440.0f / static_cast<float>(ScreenDpi(LOGPIXELSX));
}
float ScreenTwipsPerPixelY()
{
    return 1440.0f / static_cast<float>(ScreenDpi(LOGPIXELSY));
}

int TwipsToPixelsX(double twips)
{
    // Rounds to the nearest pixel, halves away from zero. At 15 twips a pixel, 100 twips is 6.67
    // and gives 7, and -100 gives -7.
    return static_cast<int>(std::lround(twips / ScreenTwipsPerPixelX()));
}
int TwipsToPixelsY(double twips)
{
    return static_cast<int>(std::lround(twips / ScreenTwipsPerPixelY()));
}
double PixelsToTwipsX(int pixels)
{
    // Not rounded, so converting back at the same dpi returns the same pixel count: 401 pixels are
    // 6015 twips and again 401.
    return pixels * static_cast<double>(ScreenTwipsPerPixelX());
}
double PixelsToTwipsY(int pixels)
{
    return pixels * static_cast<double>(ScreenTwipsPerPixelY());
}

}  // namespace ui
