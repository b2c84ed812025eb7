#include "LanWait.h"

#include <algorithm>

#include "SorrixCore.h"

namespace sorrix {

namespace {
constexpr DWORD kSlice = 5;
}

bool WaitHandlePumping(HANDLE h, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    // The caller's messages run at least once, however soon the handle is signalled.
    MessagePump();
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        const DWORD left = spent >= timeoutMs ? 0 : timeoutMs - spent;
        const DWORD r = WaitForSingleObject(h, std::min(left, kSlice));
        if (r == WAIT_OBJECT_0) return true;
        if (r == WAIT_FAILED) return false;  // no such handle: never spin on it
        if (left == 0) return false;
        MessagePump();
    }
}

void SleepPumping(DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MessagePump();
        const DWORD spent = GetTickCount() - start;
        if (spent >= ms) return;
        Sleep(std::min(ms - spent, kSlice));
    }
}

}  // namespace sorrix
