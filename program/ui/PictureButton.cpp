/*
 * Runs a group of child windows as one indexed array. Attach, Add and the binding for a table row
 * all hand their windows to Take, which stores the object's address in the window's user data.
 * WndProc reads that address back, turns the window into its index and lets Handle paint, move the
 * focus frame or call the stored handlers. The buttons share one pressed flag, since only one
 * window can hold the mouse at a time.
 */
#include "ui/PictureButton.h"

#include <windowsx.h>

namespace ui {

bool PictureButtons::RegisterWindowClass()
{
    // A window class takes a system colour as its index plus one, cast to a brush. The background
    // is erased with it, so Paint draws only the picture.
    return RegisterClassOnce(kClassName, WndProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), 0);
}

PictureButtons::~PictureButtons()
{
    // A window can outlive this object, and WndProc would then follow a dangling pointer; with 0
    // stored it falls back on default handling. The comparison spares a window that another array
    // has taken over since.
    for (const Button& b : m_buttons)
        if (IsWindow(b.hwnd) && GetWindowLongPtrA(b.hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
            SetWindowLongPtrA(b.hwnd, GWLP_USERDATA, 0);
}

void PictureButtons::Take(HWND hwnd)
{
    // A null window gets a slot too, so after Attach index i still stands for id firstId + i.
    m_buttons.push_back({hwnd, -1, {}});
    if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void PictureButtons::Attach(Form& form, int firstId, int count)
{
    m_buttons.clear();
    m_pressed = false;
    for (int i = 0; i < count; ++i) Take(form.Item(firstId + i));
}

int PictureButtons::Add(Form& form, int firstId, int x, int y, int w, int h)
{
    if (!RegisterWindowClass()) return -1;
    // Must come before Count() is used for the id: with three buttons left from a destroyed form,
    // the new one would get firstId + 3 instead of firstId.
    DropStale();
    HWND hwnd = form.AddControl(kClassName, firstId + Count(), "", WS_VISIBLE | WS_TABSTOP, x, y, w, h);
    if (!hwnd) return -1;
    // Until this call the window has no owner, so the messages sent during its creation get
    // default handling.
    Take(hwnd);
    return Count() - 1;
}

ControlBinding Bind(PictureButtons& buttons)
{
    return {PictureButtons::kClassName,
            [](Form& form, void* w, const ControlSpec& row, const PixelRect& at) {
                auto& b = *static_cast<PictureButtons*>(w);
                if (!PictureButtons::RegisterWindowClass()) return false;
                b.DropStale();
                const DWORD style =
                    (row.hidden ? row.style & ~WS_VISIBLE : row.style | WS_VISIBLE) | WS_TABSTOP;
                HWND hwnd = form.AddControl(PictureButtons::kClassName, row.id, "", style, at.x, at.y, at.w,
                                            at.h, row.exStyle);
                if (hwnd) b.Take(hwnd);
                return hwnd != nullptr;
            },
            &buttons};
}

// A reloaded form makes the array anew: the buttons of its last window are gone.
void PictureButtons::DropStale()
{
    // The first window stands for the whole array, as the buttons of a form are destroyed together
    // with it.
    if (Count() > 0 && !IsWindow(m_buttons.front().hwnd)) {
        m_buttons.clear();
        m_pressed = false;
    }
}

HWND PictureButtons::Hwnd(int index) const
{
    return index >= 0 && index < Count() ? m_buttons[static_cast<size_t>(index)].hwnd : nullptr;
}

int PictureButtons::IndexOf(HWND hwnd) const
{
    // The null test keeps empty slots from matching when GetFocus() returns null.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (hwnd && m_buttons[i].hwnd == hwnd) return static_cast<int>(i);
    return -1;
}

void PictureButtons::SetFocus(int index) const
{
    if (HWND h = Hwnd(index)) ::SetFocus(h);
}

int PictureButtons::FocusIndex() const
{
    return IndexOf(GetFocus());
}

bool PictureButtons::SetPicture(int index, const std::string& imageKey)
{
    const int image = m_images ? m_images->Index(imageKey) : -1;
    // Hwnd() is also null for an index out of range, so this test guards the access below.
    if (image < 0 || !Hwnd(index)) return false;
    m_buttons[static_cast<size_t>(index)].image = image;
    InvalidateRect(Hwnd(index), nullptr, TRUE);
    return true;
}

void PictureButtons::SetTag(int index, const std::string& tag)
{
    if (index >= 0 && index < Count()) m_buttons[static_cast<size_t>(index)].tag = tag;
}

std::string PictureButtons::Tag(int index) const
{
    return index >= 0 && index < Count() ? m_buttons[static_cast<size_t>(index)].tag : std::string();
}

void PictureButtons::FocusFrame(HWND button, bool show) const
{
    if (!m_frame || !IsWindow(m_frame)) return;
    if (!show) {
        ShowWindow(m_frame, SW_HIDE);
        return;
    }
    // The rectangle comes in screen coordinates and is mapped, as two points, to those of the
    // frame's parent. A button from x 10 to 50 gets a frame at 8, 44 wide.
    RECT r{};
    GetWindowRect(button, &r);
    MapWindowPoints(nullptr, GetParent(m_frame), reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(m_frame, nullptr, r.left - 2, r.top - 2, r.right - r.left + 4, r.bottom - r.top + 4,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void PictureButtons::Paint(HWND hwnd, int index)
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a picture: they validate the window, and without
    // them WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    const int image = index >= 0 ? m_buttons[static_cast<size_t>(index)].image : -1;
    if (dc && image >= 0 && m_images) ImageList_Draw(m_images->Handle(), image, dc, 0, 0, ILD_NORMAL);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PictureButtons::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<PictureButtons*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    const int index = self ? self->IndexOf(hwnd) : -1;
    if (index < 0) return DefWindowProcA(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    bool handled = false;
    // The flag is set only once Handle has returned, so a message it did not finish gets the
    // default processing.
    Guarded([&] {
        result = self->Handle(hwnd, index, msg, wParam, lParam);
        handled = true;
    });
    return handled ? result : DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Handlers may unload the form: nothing of the window is touched after one ran.
LRESULT PictureButtons::Handle(HWND hwnd, int index, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_PAINT:
            Paint(hwnd, index);
            return 0;
        // With a message in lParam the dialog asks about that one key; DLGC_WANTMESSAGE claims
        // Enter, which would otherwise go to the default button.
        case WM_GETDLGCODE:
            // Arrows, Space and Enter are the button's own keys; Tab and Esc stay the dialog's.
            if (lParam && reinterpret_cast<const MSG*>(lParam)->message == WM_KEYDOWN &&
                reinterpret_cast<const MSG*>(lParam)->wParam == VK_RETURN)
                return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTMESSAGE;
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            Mouse(hwnd, index, msg, wParam, lParam);
            return 0;
        // Losing the mouse to another window ends the press, so a later release is no click.
        case WM_CAPTURECHANGED:
            m_pressed = false;
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP: {
            // Calls a copy, because the handler may replace itself or destroy this object while it
            // runs.
            auto h = msg == WM_KEYDOWN ? m_keyDown : m_keyUp;
            if (h) h(index, static_cast<int>(wParam), ShiftState());
            return 0;
        }
        case WM_SETFOCUS: {
            FocusFrame(hwnd, true);
            auto h = m_gotFocus;
            if (h) h(index);
            return 0;
        }
        case WM_KILLFOCUS: {
            FocusFrame(hwnd, false);
            auto h = m_lostFocus;
            if (h) h(index);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// A left press and release inside the button is its click; the press takes
// the focus and the mouse, so the release arrives wherever it happens.
void PictureButtons::Mouse(HWND hwnd, int index, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const MouseArgs args = MouseArgsFrom(msg, wParam, lParam);
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) {
        // SetFocus sends its messages at once, so the focus handlers run before the mouse-down
        // handler.
        if (GetFocus() != hwnd) ::SetFocus(hwnd);
        if (msg == WM_LBUTTONDOWN) {
            m_pressed = true;
            SetCapture(hwnd);
        }
        auto down = m_mouseDown;
        if (down) down(index, args);
        return;
    }
    bool click = false;
    if (msg == WM_LBUTTONUP && m_pressed) {
        m_pressed = false;
        RECT r{};
        GetClientRect(hwnd, &r);
        // Decided before ReleaseCapture, whose WM_CAPTURECHANGED re-enters Handle. PtInRect leaves
        // out the right and bottom edges: a button 40 wide takes x 0 to 39.
        click = PtInRect(&r, POINT{args.x, args.y}) != FALSE;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    // Both handlers are copied before either runs, since the first may destroy this object; after
    // it only locals are used.
    auto up = m_mouseUp;
    auto clicked = m_click;
    if (up) up(index, args);
    if (click && clicked && IsWindow(hwnd)) clicked(index);  // unless the release unloaded the form
}

}  // namespace ui
