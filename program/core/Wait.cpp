/*
 * Waits whole seconds while the thread's messages run, using a clock whose functions can be
 * replaced. WaitSec calls the clock's waitSec, by default WaitSecElapsed, which measures with
 * tickCount and sleeps in idle.
 */
#include "core/Wait.h"

#include <windows.h>

#include "ui/Pump.h"

namespace core {
namespace {

uint32_t RealTick()
{
    return GetTickCount();
}

double RealSecondsOfDay()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond + t.wMilliseconds / 1000.0;
}

bool RealIdle(uint32_t maxMs)
{
    return ui::PumpWait(maxMs);
}

ClockSource Real()
{
    return {RealTick, RealSecondsOfDay, RealIdle, WaitSecElapsed};
}

ClockSource g_clock = Real();

}  // namespace

ClockSource& Clock()
{
    return g_clock;
}
void ResetClock()
{
    g_clock = Real();
}

void WaitSecElapsed(int16_t sec)
{
    // Elapsed ticks, not the time of day: the time of day jumps back at midnight.
    for (int16_t s = 0; s < sec; ++s) {
        const uint32_t start = g_clock.tickCount();
        for (;;) {
            // Unsigned subtraction survives the wrap of the counter: from 0xFFFFFF00 to 0x00000100
            // gives 512.
            const uint32_t elapsed = g_clock.tickCount() - start;
            if (elapsed >= 1000) break;
            // A message can end idle early, so only the remainder is asked for. False means
            // quitting and ends the whole wait.
            if (!g_clock.idle(1000 - elapsed)) return;
        }
    }
}

}  // namespace core

void WaitSec(int16_t sec)
{
    if (sec <= 0) return;
    core::Clock().waitSec(sec);
}
