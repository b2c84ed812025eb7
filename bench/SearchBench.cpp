// The two searches over simulated projectors, each next to the waits its
// rules require:
//  - the serial search over 8 ports (4 projectors at 38400, 4800, 9600 and
//    19200 bit/s, 4 lines where nobody answers), stepped as its 200 ms timer
//    steps it: required = every tick's 200 ms, a silent probe's 1000 ms
//    acknowledge time-out in place of its tick, and the pauses;
//  - the LAN search answering 200 projectors on loopback through the Tessvik
//    stand-in: the time until all 200 are in the table, next to the window's
//    first 100 ms copy of the table.
// Runs beside the simulator (tools/projector-sim/with-sim, plugin simstandins).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "BenchTimes.h"
#include "SimClient.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "settings/DevSetting.h"
#include "settings/LanSearch.h"
#include "settings/SerialSearch.h"
#include "ui/Pump.h"

namespace {

using bench::NoBox;

int g_silent = 0;
int16_t CountingProbe(int16_t port, int32_t speed, uint8_t (&name)[257])
{
    const int16_t r = settings::ComPortPjCheck(port, speed, name);
    if (r == 0) ++g_silent;
    return r;
}

bool SerialBench(SimClient& sim)
{
    const int speeds[] = {38400, 4800, 9600, 19200};
    for (int i = 0; i < 4; ++i)
        if (!sim.AddSerialLine(100 + i, speeds[i], {{0, 0, 1, ""}})) return false;
    for (int i = 4; i < 8; ++i)
        if (!sim.AddSerialLine(100 + i, 38400, {})) return false;
    AutoSearchWaitTime = 1000;
    SerialAckTimeout = 1000;
    SerialReSendCount = 0;
    settings::SerialSearch search({100, 101, 102, 103, 104, 105, 106, 107}, CountingProbe, nullptr);
    int ticks = 0, pauseTicks = 0;
    const auto start = bench::Clock::now();
    settings::SerialSearch::Outcome o;
    do {
        const auto tick = bench::Clock::now();
        const bool pausing = search.WaitRemaining() > 0;
        o = search.Step();
        ++ticks;
        pauseTicks += pausing ? 1 : 0;
        const double spent = bench::MsSince(tick);
        if (spent < settings::kSearchTickMs) Sleep(static_cast<DWORD>(settings::kSearchTickMs - spent));
    } while (o == settings::SerialSearch::Outcome::Going);
    const double ms = bench::MsSince(start);
    const double required = (ticks - g_silent) * 200.0 + g_silent * 1000.0;
    std::printf("serial search, 8 ports (4 projectors, 4 silent lines): %d settings, %d ticks (%d pausing), "
                "%d silent probes\n",
                static_cast<int>(DevSettingItems.Count()), ticks, pauseTicks, g_silent);
    std::printf("  %.0f ms; required %.0f ms (ticks 200 ms, silent probes 1000 ms); ratio %.2f\n", ms, required,
                ms / required);
    return DevSettingItems.Count() == 4;
}

bool LanBench(SimClient& sim)
{
    for (int i = 0; i < 200; ++i) {
        const std::string addr = "127.0.1." + std::to_string(i + 2);
        if (sim.AddTcpProjector(addr, 0, {{1, 0, i % 14, ""}}) <= 0) return false;
    }
    std::string reply;
    if (!sim.Request("SEARCH port=0", &reply)) return false;
    const int port = std::atoi(reply.c_str() + 5);
    const auto start = bench::Clock::now();
    if (!PjSearchOpen("127.0.0.1", "255.0.0.0", port) || !PjSearchBegin()) return false;
    double first = -1;
    while (PjSearchCount() < 200 && bench::MsSince(start) < 10000) {
        if (first < 0 && PjSearchCount() > 0) first = bench::MsSince(start);
        ui::PumpWait(1);
    }
    const double ms = bench::MsSince(start);
    const int found = PjSearchCount();
    PjSearchEnd();
    PjSearchClose();
    std::printf("LAN search, 200 projectors: %d in the table, first after %.0f ms, all after %.0f ms; "
                "required 100 ms (the window's first copy); ratio %.2f\n",
                found, first, ms, ms / 100.0);
    return found == 200;
}

}  // namespace

int main()
{
    core::MessageBoxHook() = NoBox;
    SimClient sim;
    if (!sim.Connected() || !sim.Reset()) {
        std::fprintf(stderr, "no simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    GlobalInit();
    OffLine = kFalse;
    const bool serial = SerialBench(sim);
    sim.Reset();
    const bool lan = LanBench(sim);
    return serial && lan ? 0 : 1;
}
