// The projector table and its connections:
//  - the table built from 2000 settings, offline;
//  - 200 simulated LAN projectors and 8 serial ones: the table built, every
//    projector opened as an operation opens it, then every connection closed;
//    set against the bare handshakes the open sequence requires (the serial
//    probe at the known speed and the open, the LAN open and its wait), made
//    straight through Quorrane on the same projectors.
//  - the full read of every projector's information: 2000 offline records, and
//    50 of the simulated LAN projectors over their open connections, with the
//    CPU the process used meanwhile.
// Runs beside the simulator (tools/projector-sim/with-sim, plugin simstandins).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "BenchTimes.h"
#include "SimClient.h"
#include "command/CommDev.h"
#include "command/Offline.h"
#include "command/PjOp.h"
#include "command/PjInfo.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/Quorrane.h"
#include "core/Wait.h"
#include "settings/DevSetting.h"

namespace {

using bench::NoBox;
using bench::StoreAll;
using bench::Lan;
using bench::Clock;
using bench::MsSince;

DevSettingRec Serial(int com)
{
    DevSettingRec r{};
    DevSettingDefaults(r);
    r.DeviceSel = kDeviceSerial;
    r.CommPort = static_cast<int16_t>(com - 1);
    r.HistSpeed = 38400;
    r.CurrentPj = 1;
    return r;
}

void OfflineBuild()
{
    std::vector<DevSettingRec> recs;
    for (int i = 0; i < 2000; ++i)
        recs.push_back(Lan("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), 7142));
    StoreAll(recs);
    OffLine = kTrue;
    PjInfoTblLoad();  // warm-up
    const int runs = 10;
    const auto t = Clock::now();
    for (int i = 0; i < runs; ++i) PjInfoTblLoad();
    const double ms = MsSince(t) / runs;
    OffLine = kFalse;
    std::printf("table build, 2000 settings, offline: %.2f ms (target < 50 ms), %d records\n", ms,
                PjInfoCount);
}

double CpuMs()
{
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    const auto ms = [](FILETIME f) {
        return (static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 1e4;
    };
    return ms(k) + ms(u);
}

// Full reads of the records first..first+count-1; prints wall and CPU time.
void FullReads(const char* what, int16_t first, int16_t count)
{
    const double cpu = CpuMs();
    const auto t = Clock::now();
    int failed = 0;
    for (int16_t i = first; i < first + count; ++i) {
        int32_t h = kCurHandle;
        if (PjInfoGetAll(i, true, h, -1, 0) != 0) ++failed;
    }
    const double ms = MsSince(t);
    const double used = CpuMs() - cpu;
    std::printf("full read, %s: %.0f ms (%.2f ms per projector), CPU %.0f ms (%.0f%% of a core), %d failed\n",
                what, ms, ms / count, used, ms > 0 ? 100.0 * used / ms : 0.0, failed);
}

void OfflineReads()
{
    OffLine = kTrue;
    DemoPjInfoTblSeed();
    FullReads("2000 offline records", 0, PjInfoCount);
    OffLine = kFalse;
}

// Straight through Quorrane: what the open sequence cannot do without.
double BareHandshakes(const std::vector<DevSettingRec>& recs)
{
    using Check = int32_t(WINAPI*)(int32_t);
    using Status = int32_t(WINAPI*)(int32_t, int32_t*, int32_t*, int32_t*, int32_t*);
    const auto t = Clock::now();
    std::vector<int32_t> handles;
    for (const DevSettingRec& r : recs) {
        char name[257] = {}, param[31] = {};
        if (r.DeviceSel == kDeviceSerial) {
            std::snprintf(name, sizeof name, "\\\\.\\COM%d", r.CommPort + 1);
            std::snprintf(param, sizeof param, "38400");
            const int32_t probe = quorrane::PJCommDevOpen(0, name, param, 1);
            int32_t v[4];
            core::QuorraneProc<Status>("PJGetRunningStatus")(probe, &v[0], &v[1], &v[2], &v[3]);
            quorrane::PJCommDevClose(probe);
            handles.push_back(quorrane::PJCommDevOpen(0, name, param, 0));
        } else {
            std::snprintf(name, sizeof name, "%s", reinterpret_cast<const char*>(r.IpAddress));
            std::snprintf(param, sizeof param, "%d", r.PortNo);
            const int32_t h = quorrane::PJCommDevOpen(1, name, param, 0);
            while (core::QuorraneProc<Check>("PJCommDevCheckOpenStatus")(h) == -1) core::Clock().idle(1);
            handles.push_back(h);
        }
    }
    for (int32_t h : handles) quorrane::PJCommDevClose(h);
    return MsSince(t);
}

int FleetRun(SimClient& sim)
{
    std::vector<DevSettingRec> recs;
    for (int com = 60; com < 68; ++com) {
        if (!sim.AddSerialLine(com, 38400, {{1, 0, 4, ""}})) {
            std::fprintf(stderr, "serial line COM%d: %s\n", com, sim.LastError().c_str());
            return 1;
        }
        recs.push_back(Serial(com));
    }
    for (int i = 0; i < 200; ++i) {
        const std::string addr = "127.0.1." + std::to_string(i / 20 + 1);
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, 4, ""}});
        if (port <= 0) {
            std::fprintf(stderr, "tcp projector: %s\n", sim.LastError().c_str());
            return 1;
        }
        recs.push_back(Lan(addr, port));
    }
    SerialAckTimeout = 2000;
    LanAckTimeout = 2000;
    quorrane::PJSetLanRecoveryParameter(0, 0);
    quorrane::PJCommDevSetAckTimeoutAndReSendCount(0, 1000, 0);
    quorrane::PJCommDevSetAckTimeoutAndReSendCount(1, 2000, 0);
    const double bare = BareHandshakes(recs);

    StoreAll(recs);
    const auto t = Clock::now();
    PjInfoTblLoad();
    int failed = 0;
    for (int16_t i = 0; i < PjInfoCount; ++i)
        if (CommDevOpen(i, 0, nullptr, kFalse, kFalse) < 0) ++failed;
    const double opened = MsSince(t);
    FullReads("50 simulated LAN projectors", 8, 50);
    const auto closing = Clock::now();
    CommDevCloseAll();
    const double total = opened + MsSince(closing);
    std::printf(
        "fleet of 200 LAN + 8 serial: build and open %.0f ms, close all %.0f ms, total %.0f ms; "
        "bare handshakes %.0f ms; ratio %.2f (target 1.2); %d failed opens\n",
        opened, total - opened, total, bare, total / bare, failed);
    return failed ? 1 : 0;
}

}  // namespace

int main()
{
    core::MessageBoxHook() = NoBox;
    GlobalInit();
    RunningConnectTime = 180;
    core::Clock().waitSec = [](int16_t) {};
    OfflineBuild();
    GainItemTblInit();
    OfflineReads();
    SimClient sim;
    if (!sim.Connected()) {
        std::printf("fleet: skipped, no simulator (%s)\n", sim.LastError().c_str());
        return 0;
    }
    const int rc = FleetRun(sim);
    sim.Reset();
    return rc;
}
