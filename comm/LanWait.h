#pragma once
// Waits of the LAN and USB transports on the caller's thread. They pump the
// caller's messages through the library's pump in short slices, so windows
// and timers keep running and a re-posted WM_QUIT cannot turn them into a spin.
#include <windows.h>

namespace sorrix {

// Pumps until the handle is signalled (true) or timeoutMs pass (false). A
// handle signalled already returns at once without pumping; a handle that is
// no handle (closed meanwhile) gives false at once.
bool WaitHandlePumping(HANDLE h, DWORD timeoutMs);
// Pumps for ms milliseconds of elapsed time.
void SleepPumping(DWORD ms);

}  // namespace sorrix
