#include "ui/Pump.h"

#include <algorithm>
#include <vector>

namespace ui {
namespace {

thread_local std::vector<HWND> g_dialogWindows;
thread_local bool g_quitSeen = false;
thread_local int g_quitCode = 0;

bool TranslateDialogKeys(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  std::erase_if(g_dialogWindows, [](HWND h) { return !IsWindow(h); });
  // Innermost (last registered) first; a copy, since a key may close a window.
  const std::vector<HWND> windows(g_dialogWindows.rbegin(), g_dialogWindows.rend());
  for (HWND dlg : windows) {
    if ((msg.hwnd == dlg || IsChild(dlg, msg.hwnd)) && IsDialogMessageA(dlg, &msg)) return true;
  }
  return false;
}

}  // namespace

bool PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      g_quitSeen = true;
      g_quitCode = static_cast<int>(msg.wParam);
      PostQuitMessage(g_quitCode);
      return false;
    }
    if (TranslateDialogKeys(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

bool PumpWait(DWORD maxMs) {
  // MWMO_INPUTAVAILABLE: also wake for input already seen by an earlier peek.
  MsgWaitForMultipleObjectsEx(0, nullptr, maxMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  return PumpPending();
}

bool PumpFor(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  if (!PumpPending()) return false;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    if (!PumpWait(static_cast<DWORD>(end - now))) return false;
  }
  return true;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  if (!PumpPending()) return false;
  while (!done()) {
    DWORD slice = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG spent = GetTickCount64() - start;
      if (spent >= timeoutMs) return false;
      slice = static_cast<DWORD>(timeoutMs - spent);
    }
    // done() may turn true through something other than a message (another
    // thread's flag), so never sleep for long without looking again.
    if (!PumpWait(std::min<DWORD>(slice, 50))) return false;
  }
  return true;
}

DWORD PumpWaitHandles(DWORD count, const HANDLE* handles, DWORD timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DWORD slice = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG spent = GetTickCount64() - start;
      slice = spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
    }
    const DWORD r = MsgWaitForMultipleObjectsEx(count, handles, slice, QS_ALLINPUT,
                                                MWMO_INPUTAVAILABLE);
    if (r < WAIT_OBJECT_0 + count) return r - WAIT_OBJECT_0;
    if (r == WAIT_TIMEOUT) return WAIT_TIMEOUT;
    if (r != WAIT_OBJECT_0 + count) return WAIT_FAILED;
    if (!PumpPending()) return WAIT_FAILED;
  }
}

bool QuitPending() { return g_quitSeen; }

int RunMessageLoop() {
  MSG msg;
  for (;;) {
    const BOOL r = GetMessageA(&msg, nullptr, 0, 0);
    if (r == 0) {
      g_quitSeen = false;
      return static_cast<int>(msg.wParam);
    }
    if (r < 0) return -1;
    if (TranslateDialogKeys(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void RegisterDialogKeys(HWND hwnd) {
  if (std::find(g_dialogWindows.begin(), g_dialogWindows.end(), hwnd) == g_dialogWindows.end())
    g_dialogWindows.push_back(hwnd);
}

void UnregisterDialogKeys(HWND hwnd) {
  g_dialogWindows.erase(std::remove(g_dialogWindows.begin(), g_dialogWindows.end(), hwnd),
                        g_dialogWindows.end());
}

}  // namespace ui
