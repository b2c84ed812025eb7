#include "mainwindow/DragShift.h"

#include <windows.h>

namespace mainwindow {
namespace {

HHOOK g_hook = nullptr;
bool g_held = false;

// Called as the thread takes a keyboard message from its queue, in whichever
// loop (the program's pump, a menu's, a message box's) and for whichever
// window has the focus.
LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    // Bit 31 of lParam: the key is going up.
    if (code == HC_ACTION && wParam == VK_SHIFT) g_held = (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

void ShiftWatchStart()
{
    g_held = false;
    if (!g_hook) g_hook = SetWindowsHookExA(WH_KEYBOARD, KeyboardProc, nullptr, GetCurrentThreadId());
}

void ShiftWatchStop()
{
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_held = false;
}

void ShiftWatchForget()
{
    g_held = false;
}

bool ShiftKeyHeld()
{
    return g_hook && g_held;
}

}  // namespace mainwindow
