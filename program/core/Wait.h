#pragma once
// Time of the program and the wait that keeps the windows alive. Every reading
// of the clock goes through core::Clock(), so tests can drive time.
#include <cstdint>

// Waits sec whole seconds, one after the other, while the thread's messages run.
void WaitSec(int16_t sec);

namespace core {

struct ClockSource {
    uint32_t (*tickCount)();   // milliseconds, wrapping
    double (*secondsOfDay)();  // seconds since midnight, local time
    // Sleeps until a message arrives or maxMs pass, then runs the pending
    // messages; false when the program is quitting.
    bool (*idle)(uint32_t maxMs);
    void (*waitSec)(int16_t sec);  // what WaitSec does
};

// The program's clock; tests replace members and restore with ResetClock().
ClockSource& Clock();
void ResetClock();
// The elapsed-time wait behind WaitSec, for a replacement that wants to add to it.
void WaitSecElapsed(int16_t sec);

}  // namespace core
