/*
 * Builds mouse and keyboard events and queues each gesture with a single SendInput call, so other
 * input cannot slip in between its parts. Client points are turned into screen pixels after the
 * window has been brought forward, and then into absolute mouse units. Input-method text goes
 * another way, through the control's input context instead of the input queue.
 */
#include "RealInput.h"

#include <imm.h>

#include <vector>

namespace testui {

// Absolute input takes 0..65535 across the screen: the rounding up lands the
// pointer on the pixel asked for.
INPUT MouseAt(POINT screen, DWORD flags)
{
    const LONG w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    // On a screen 1920 wide, pixel 100 gives 3414, which maps back to 100.02; rounded down it
    // would be 3413, or 99.99, one pixel short.
    in.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(screen.x) * 65536 + w - 1) / w);
    in.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(screen.y) * 65536 + h - 1) / h);
    in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
    return in;
}

namespace {

void Send(std::vector<INPUT>& events)
{
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

}  // namespace

POINT ScreenPoint(HWND control, POINT p)
{
    ClientToScreen(control, &p);
    return p;
}

bool BringToFront(HWND control)
{
    HWND top = GetAncestor(control, GA_ROOT);
    return top && SetForegroundWindow(top) != FALSE;
}

void RealClick(HWND control, POINT p)
{
    BringToFront(control);
    const POINT at = ScreenPoint(control, p);
    std::vector<INPUT> events = {MouseAt(at, 0), MouseAt(at, MOUSEEVENTF_LEFTDOWN),
                                 MouseAt(at, MOUSEEVENTF_LEFTUP)};
    Send(events);
}

void RealDrag(HWND control, POINT from, POINT to, int steps)
{
    BringToFront(control);
    const POINT a = ScreenPoint(control, from), b = ScreenPoint(control, to);
    std::vector<INPUT> events = {MouseAt(a, 0), MouseAt(a, MOUSEEVENTF_LEFTDOWN)};
    // Multiplying before dividing keeps the steps even and makes the last one land exactly on the
    // end point: 10 to 50 in 8 steps goes 15, 20, up to 50.
    for (int i = 1; i <= steps; ++i)
        events.push_back(MouseAt({a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps}, 0));
    events.push_back(MouseAt(b, MOUSEEVENTF_LEFTUP));
    Send(events);
}

void RealKey(HWND control, WORD vk)
{
    BringToFront(control);
    // SetFocus works only on a window attached to the calling thread's message queue.
    SetFocus(control);
    std::vector<INPUT> events(2);
    events[0].type = INPUT_KEYBOARD;
    events[0].ki.wVk = vk;
    events[1] = events[0];
    events[1].ki.dwFlags = KEYEVENTF_KEYUP;
    Send(events);
}

void RealUnicodeText(HWND control, const std::wstring& text)
{
    BringToFront(control);
    SetFocus(control);
    std::vector<INPUT> events;
    for (const wchar_t ch : text) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        // The virtual key stays 0, as KEYEVENTF_UNICODE requires; a character beyond 16 bits goes
        // out as its two surrogates.
        in.ki.wScan = static_cast<WORD>(ch);
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        events.push_back(in);
        in.ki.dwFlags |= KEYEVENTF_KEYUP;
        events.push_back(in);
    }
    Send(events);
}

bool ImeResultText(HWND control, const std::wstring& text)
{
    SetFocus(control);
    HIMC imc = ImmGetContext(control);
    if (!imc) return false;
    ImmSetOpenStatus(imc, TRUE);
    // The length is in bytes, not characters, and leaves out the terminator.
    ImmSetCompositionStringW(imc, SCS_SETSTR, const_cast<wchar_t*>(text.c_str()),
                             static_cast<DWORD>(text.size() * sizeof(wchar_t)), nullptr, 0);
    ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ImmSetOpenStatus(imc, FALSE);
    ImmReleaseContext(control, imc);
    return true;
}

}  // namespace testui
