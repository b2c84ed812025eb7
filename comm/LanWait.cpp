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
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        const DWORD left = spent >= timeoutMs ? 0 : timeoutMs - spent;
        if (WaitForSingleObject(h, std::min(left, kSlice)) == WAIT_OBJECT_0) return true;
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
