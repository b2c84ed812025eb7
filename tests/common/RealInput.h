#pragma once
// Real mouse and keyboard input through the system (SendInput), for the faults
// that live in how a control takes the mouse or the dialog manager a key: a
// thumb drag, a click on a tree node, Enter in a list. The
// control's top-level window is brought to the front first; the events queue
// up and reach the control when its thread pumps.
#include <windows.h>

#include <string>

namespace testui {

// A mouse event at screen pixel screen (absolute, with MOUSEEVENTF_MOVE) plus flags.
INPUT MouseAt(POINT screen, DWORD flags);
// Client point p of the control in screen pixels.
POINT ScreenPoint(HWND control, POINT p);
// SetForegroundWindow on the control's top-level window; false when refused.
bool BringToFront(HWND control);
// Left press and release at client point p of the control.
void RealClick(HWND control, POINT p);
// Left press at client point from, moves in steps to client point to, release there.
void RealDrag(HWND control, POINT from, POINT to, int steps = 8);
// The key vk pressed and released while the control has the focus.
void RealKey(HWND control, WORD vk);
// Text typed into the control as an input method hands over finished
// characters: per character one Unicode key press and release
// (KEYEVENTF_UNICODE), which the system turns into VK_PACKET and WM_CHAR.
void RealUnicodeText(HWND control, const std::wstring& text);
// Text finished by an input method in the control's input context: the
// input-method manager's result string (ImmSetCompositionStringW, then
// ImmNotifyIME CPS_COMPLETE), which the system sends as WM_IME_COMPOSITION and
// the default window procedure as WM_IME_CHAR, one per character. False when
// the control has no input context.
bool ImeResultText(HWND control, const std::wstring& text);

}  // namespace testui
