#pragma once
// Keys and clicks through the X server's test extension (XTEST, by xdotool):
// the road a physical keyboard and mouse take, X events that Wine's X11
// driver turns into Windows input. Wine's SendInput queues its input itself
// and skips that road, so a fault in how a key or click reaches a window can
// hide from it. The events go to whatever has the X focus or lies under the
// pointer, as a user's would.
#include <windows.h>

#include <string>

namespace testui {

// Runs a shell script (UTF-8) on the X server's side, DISPLAY as ours, and
// waits until it has ended; false when it failed or did not end in timeoutMs.
bool XScript(const std::string& body, DWORD timeoutMs = 10000);
// Runs xdotool with args (its command words, UTF-8) and waits until it has
// ended; false when it failed, did not end in timeoutMs, or is not installed.
bool XdoTool(const std::string& args, DWORD timeoutMs = 10000);
// The control's top-level window brought to the front, then the focus to the
// control; false when the system refused the foreground.
bool XFocus(HWND control);
// Keys pressed and released in turn, xdotool's key names ("Escape", "ctrl+a").
bool XKey(HWND control, const std::string& keys);
// One key pressed and held, and let go; the X server repeats a held key.
bool XKeyDown(HWND control, const std::string& key);
bool XKeyUp(const std::string& key);
// Text typed character by character, as from a keyboard whose layout holds
// each character (Japanese too: a character the key map lacks is put on a
// spare key first). The window's thread must be reading its messages while
// the keys come (a window of another thread or of the program under test):
// Wine takes in a changed key map only then.
bool XType(HWND control, const std::wstring& text);
// A button pressed and released at client point p of the control.
bool XClick(HWND control, POINT p, int button = 1);

}  // namespace testui
