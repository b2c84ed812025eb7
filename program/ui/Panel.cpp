/*
 * Gives a child window its own background colour, painting and mouse handlers. The window carries
 * a pointer to its object in GWLP_USERDATA: WndProc finds the object there and passes messages to
 * Handle, which calls the handlers that are set and leaves other messages to DefWindowProcA.
 */
#include "ui/Panel.h"

namespace ui {
namespace {

constexpr const char* kPanelClass = "KestrunePanel";

}  // namespace

Panel::~Panel()
{
    // The window may outlive this object; with the pointer cleared, its later messages get default
    // handling.
    if (m_hwnd && IsWindow(m_hwnd)) SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
}

bool Panel::Create(Form& form, int id, int x, int y, int w, int h, DWORD style)
{
    if (!RegisterClassOnce(kPanelClass, WndProc, nullptr)) return false;
    m_hwnd = form.AddControl(kPanelClass, id, "", style | WS_CLIPSIBLINGS, x, y, w, h);
    if (!m_hwnd) return false;
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void Panel::SetBackSysColor(int index)
{
    m_sysColor = index;
    Refresh();
}

void Panel::SetBackColor(COLORREF color)
{
    m_sysColor = -1;
    m_color = color;
    Refresh();
}

COLORREF Panel::BackColor() const
{
    // A system colour is looked up at each call, so a changed scheme shows at the next erase.
    // Index 0 is valid, hence -1 for none.
    return m_sysColor >= 0 ? GetSysColor(m_sysColor) : m_color;
}

LRESULT CALLBACK Panel::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Panel*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    bool handled = false;
    Guarded([&] {
        result = self->Handle(msg, wParam, lParam);
        // Reached only if Handle returned, so an unfinished call falls back to default handling.
        handled = true;
    });
    return handled ? result : DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT Panel::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(m_hwnd, &r);
            HBRUSH brush = CreateSolidBrush(BackColor());
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            DeleteObject(brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Needed even without a painter: BeginPaint validates the window, or WM_PAINT would
            // keep coming.
            HDC dc = BeginPaint(m_hwnd, &ps);
            if (m_paint) {
                RECT r;
                GetClientRect(m_hwnd, &r);
                m_paint(dc, r);
            }
            EndPaint(m_hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            SetCapture(m_hwnd);
            if (m_down) m_down(MouseArgsFrom(msg, wParam, lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (m_move) m_move(MouseArgsFrom(msg, wParam, lParam));
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // wParam holds the buttons still down: with left and right pressed, releasing right
            // leaves MK_LBUTTON set, and the capture stays until left goes up too.
            if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == m_hwnd)
                ReleaseCapture();
            if (m_up) m_up(MouseArgsFrom(msg, wParam, lParam));
            return 0;
        default:
            return DefWindowProcA(m_hwnd, msg, wParam, lParam);
    }
}

}  // namespace ui
