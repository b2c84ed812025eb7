#pragma once
// The one message pump of the program. Every wait (WaitSec, the execute-and-wait
// window, library waits on the UI thread, modal loops) goes through these calls,
// so dialog keys, WM_QUIT and idle sleeping behave alike everywhere.
#include <windows.h>

#include <functional>

namespace ui {

// Dispatches every message already queued for this thread, then returns.
// Dialog keys (Tab, Enter, Esc) go to the registered dialog window that owns the
// focus. Returns false when WM_QUIT was taken from the queue: it is posted again
// so that the outermost loop still sees it, and the caller should stop waiting.
bool PumpPending();
// The same, stopping as soon as done() holds (checked after each message): a
// modal loop returns right after the message that closed its window, before
// anything queued behind it runs.
bool PumpPending(const std::function<bool()>& done);

// Sleeps until a message arrives or maxMs pass (no busy spin), then PumpPending().
// Returns false on WM_QUIT as PumpPending does.
bool PumpWait(DWORD maxMs);
bool PumpWait(DWORD maxMs, const std::function<bool()>& done);

// Pumps for ms milliseconds of real elapsed time. False on WM_QUIT.
bool PumpFor(DWORD ms);

// Pumps until done() is true (checked after every message) or timeoutMs pass
// (INFINITE: no limit). Returns true when done() became true; false on time-out
// or WM_QUIT (QuitPending() tells which).
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = INFINITE);

// Waits for one of the handles while pumping. Returns the index of the
// signalled handle, WAIT_TIMEOUT, or WAIT_FAILED (also on WM_QUIT).
DWORD PumpWaitHandles(DWORD count, const HANDLE* handles, DWORD timeoutMs);

// True once a pump saw WM_QUIT on this thread (it stays queued for the main loop).
bool QuitPending();

// The program's main loop: runs until WM_QUIT and returns its exit code.
int RunMessageLoop();

// Windows whose dialog keys the pump handles (forms with tab stops and a
// default button). A destroyed window is dropped automatically.
void RegisterDialogKeys(HWND hwnd);
void UnregisterDialogKeys(HWND hwnd);

// A window that sees the keyboard messages of itself and its children before
// they are dispatched (key preview, dialog keys). Innermost registered first.
class MessageFilter {
 public:
    virtual ~MessageFilter() = default;
    // True when the message was consumed and must not be dispatched.
    virtual bool PreTranslate(MSG& msg) = 0;
};
void AddMessageFilter(HWND hwnd, MessageFilter* filter);
void RemoveMessageFilter(MessageFilter* filter);

}  // namespace ui
