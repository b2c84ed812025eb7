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
    // The first look does not wait and pumps nothing: a thread that ended long
    // ago must not run the caller's handlers in the middle of its request.
    DWORD slice = 0;
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        const DWORD left = spent >= timeoutMs ? 0 : timeoutMs - spent;
        const DWORD r = WaitForSingleObject(h, std::min(left, slice));
        if (r == WAIT_OBJECT_0) return true;
        if (r == WAIT_FAILED) return false;  // no such handle: never spin on it
        if (left == 0) return false;
        MessagePump();
        slice = kSlice;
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
