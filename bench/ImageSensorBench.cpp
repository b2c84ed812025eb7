// One image-sensor picture (readiness, control value, 73 blocks) fetched from
// the simulated projector, set against the line time of the bytes it moves at
// the line's speed (10 bits a byte): serial lines at 9600, 19200 and 38400
// baud and a TCP projector. The simulator's pseudo-terminals do not pace the
// bytes, so the ratio is what the program and the library add over an ideal
// line. The CPU the process used during the transfers is shown too.
// Runs beside the simulator (tools/projector-sim/with-sim, plugin simstandins).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "BenchTimes.h"
#include "SimClient.h"
#include "command/CommDev.h"
#include "command/PjInfo.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "singlecontrol/ImageSensor.h"
#include "singlecontrol/frmImageSensor.h"

namespace {

using bench::NoBox;

constexpr int kCom = 158;
constexpr int kRuns = 5;
constexpr int kSensorModel = 7;
// Bytes on the line per picture: readiness twice, the control value, and per
// block the 8-byte request and the 966-byte answer.
constexpr double kPictureBytes = 2 * (8 + 6) + (7 + 6) + kSensorBlocks * (8.0 + 6 + kSensorBlockBytes);

double ProcessCpuMs()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ms = [](const FILETIME& f) {
        return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                                   f.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}

int16_t AddRecord(PjInfo pj)
{
    pj.SetName = "bench";
    PjInfoTbl.push_back(std::move(pj));
    PjInfoCount = static_cast<int16_t>(PjInfoTbl.size());
    return static_cast<int16_t>(PjInfoTbl.size() - 1);
}

// Median milliseconds of one picture and the CPU share meanwhile; false on failure.
bool Measure(int16_t index, double& medianMs, double& cpuShare)
{
    frmImageSensor.ISensDevNo = index;
    if (ISensorDevOpen() != 0) return false;
    std::vector<double> times;
    double wallTotal = 0, cpuTotal = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double cpu0 = ProcessCpuMs();
        const auto t0 = bench::Clock::now();
        ISensorRestartFlag = kFalse;
        if (ISensorReadyCheck(1) != 0 || ISensorControlSet(0, 1) != 0 || ISensorReadyCheck(1) != 0)
            return false;
        ISensorPictureGet();
        const double ms = bench::MsSince(t0);
        if (ISensorRestartFlag) return false;
        times.push_back(ms);
        wallTotal += ms;
        cpuTotal += ProcessCpuMs() - cpu0;
    }
    std::sort(times.begin(), times.end());
    medianMs = times[times.size() / 2];
    cpuShare = wallTotal > 0 ? 100.0 * cpuTotal / wallTotal : 0;
    CommDevCloseAll();
    return true;
}

}  // namespace

int main()
{
    core::MessageBoxHook() = NoBox;
    GlobalInit();
    OffLine = kFalse;
    SerialAckTimeout = 2000;
    LanAckTimeout = 2000;
    SimClient sim;
    if (!sim.Connected() || !sim.Reset()) {
        std::fprintf(stderr, "no simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    PjInfoTblClear();
    PjInfoTbl.clear();
    std::printf("image sensor: one picture (%.0f bytes on the line), median of %d\n", kPictureBytes, kRuns);
    int rc = 0;
    for (int baud : {9600, 19200, 38400}) {
        sim.Remove(SimCom(kCom));
        if (!sim.AddSerialLine(kCom, baud, {{1, 0, kSensorModel, ""}})) return 1;
        PjInfo pj;
        DevSettingDefaults(pj.DevSet);
        pj.DevSet.DeviceSel = kDeviceSerial;
        pj.DevSet.CommPort = kCom - 1;
        pj.DevSet.HistSpeed = baud;
        const int16_t i = AddRecord(std::move(pj));
        double ms = 0, cpu = 0;
        if (!Measure(i, ms, cpu)) {
            std::printf("  serial %5d baud: failed\n", baud);
            rc = 1;
            continue;
        }
        const double lineMs = kPictureBytes * 10 * 1000 / baud;
        std::printf("  serial %5d baud: %7.1f ms, line time %7.1f ms, ratio %.3f, CPU %.1f%%\n", baud, ms,
                    lineMs, ms / lineMs, cpu);
    }
    const int port = sim.AddTcpProjector("127.0.0.158", 0, {{1, 0, kSensorModel, ""}});
    PjInfo pj;
    DevSettingDefaults(pj.DevSet);
    pj.DevSet.DeviceSel = kDeviceLan;
    SetRecText(pj.DevSet.IpAddress, "127.0.0.158");
    pj.DevSet.PortNo = port;
    const int16_t i = AddRecord(std::move(pj));
    double ms = 0, cpu = 0;
    if (port > 0 && Measure(i, ms, cpu)) {
        std::printf("  tcp loopback     : %7.1f ms, CPU %.1f%%\n", ms, cpu);
    } else {
        std::printf("  tcp loopback     : failed\n");
        rc = 1;
    }
    PjInfoTblClear();
    return rc;
}
