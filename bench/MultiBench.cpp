// Multi power on of 50 and of 200 simulated LAN projectors through the
// execute-and-wait window, from MultiCtlStart to the end of the run. Set
// against the pacing the operation cannot beat: the opens and full reads
// themselves (made straight on the same projectors beforehand), and the state
// machine's one slot per 100 ms tick, ten turns per projector (to the command
// seen, seven confirmations, the final read). Also a single-projector
// operation in the window (power on of one projector, 50 times) against its
// two 200 ms ticks and its line time. CPU of the whole process meanwhile.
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
#include "command/MultiCtl.h"
#include "command/PjCtl.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "command/PjQuery.h"
#include "command/PjSet.h"
#include "command/frmDevOpenWait.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/Quorrane.h"
#include "core/Wait.h"
#include "settings/DevSetting.h"
#include "ui/Form.h"
#include "ui/ListView.h"

namespace {

using bench::Lan;
using bench::Clock;
using bench::MsSince;

double CpuMs()
{
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    const auto ms = [](FILETIME f) {
        return (static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 1e4;
    };
    return ms(k) + ms(u);
}

int NoBox(const std::string& text, const std::string&, uint32_t)
{
    if (text.find('\r') == std::string::npos) std::fprintf(stderr, "message: %s\n", text.c_str());
    return IDOK;
}

class MainForm : public ui::Form {
 public:
    ~MainForm() override { Unload(); }
    bool Open()
    {
        ui::FormSpec spec;
        spec.className = "KestruneMultiBench";
        spec.width = 400;
        spec.height = 300;
        if (!Load(spec)) return false;
        list.Create(*this, 100, 0, 0, 400, 300);
        for (int c = 0; c < 5; ++c) list.AddColumn("K" + std::to_string(c), "c" + std::to_string(c), 60);
        return true;
    }
    ui::ListView list;
};
MainForm g_main;

// Clicks Close once the run has ended (Continue should never be needed).
Clock::time_point g_runEnd, g_opStart;
double g_opCpu = 0, g_endCpu = 0;
bool g_closed = false;
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    if (!frmDevOpenWait.IsLoaded() || g_closed) return;
    if (frmDevOpenWait.ExecState == 2 && g_opCpu == 0) {
        g_opStart = Clock::now();
        g_opCpu = CpuMs();
    }
    if (frmDevOpenWait.ExecState == -1)
        PostMessageA(frmDevOpenWait.Item(frmDevOpenWaitForm::kCmdExec), BM_CLICK, 0, 0);
    if (frmDevOpenWait.ExecState == -999) {
        g_runEnd = Clock::now();
        g_endCpu = CpuMs();
        g_closed = true;
        PostMessageA(frmDevOpenWait.Item(frmDevOpenWaitForm::kCmdClose), BM_CLICK, 0, 0);
    }
}

bool Fleet(SimClient& sim, int n, bool on)
{
    sim.Reset();
    PjInfoTbl.clear();
    g_main.list.Clear();
    for (int i = 0; i < n; ++i) {
        const std::string addr = "127.0.2." + std::to_string(i / 20 + 2);
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, 4, ""}});
        if (port <= 0) {
            std::fprintf(stderr, "tcp projector: %s\n", sim.LastError().c_str());
            return false;
        }
        const std::string target = SimTcp(addr, port);
        sim.SetState(target, 1, "warm_ms", "0");
        sim.SetState(target, 1, "power", on ? "1" : "0");
        PjInfo pj;
        pj.DevSet = Lan(addr, port);
        pj.SetName = "pj" + std::to_string(i);
        PjInfoTbl.push_back(pj);
        const int row = g_main.list.AddRow("Key" + std::to_string(i), pj.SetName, i);
        g_main.list.SetSelected(row, true);
    }
    PjInfoCount = static_cast<int16_t>(n);
    return true;
}

// The line time of what a power on must do per projector: open, the readiness
// and power command, the full read.
double LineTime(int n)
{
    const auto t = Clock::now();
    for (int16_t i = 0; i < n; ++i) {
        int32_t h = kCurHandle;
        PjInfoGetAll(i, true, h, -1, 0);
        int32_t on = 0, cool = 0;
        PjRunFlagsGet(on, cool, 0, h);
        PjPowerSet(i, 0, 0, 0);
    }
    const double ms = MsSince(t);
    CommDevCloseAll();
    return ms;
}

void MultiPowerOn(SimClient& sim, int n)
{
    if (!Fleet(sim, n, false)) return;
    const double line = LineTime(n);
    const double pacing = line + n * 10 * 100.0 + 2 * 200.0;
    const double cpu = CpuMs();
    const auto t = Clock::now();
    g_runEnd = g_opStart = t;
    g_opCpu = g_endCpu = 0;
    g_closed = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Watch);
    MultiCtlStart(12, 0);
    KillTimer(nullptr, timer);
    const double total = MsSince(t);
    const double used = CpuMs() - cpu;
    int normal = 0;
    for (int16_t i = 0; i < n; ++i) normal += PjInfoTbl[static_cast<std::size_t>(i)].Sts.Power != 0;
    const double opMs = std::chrono::duration<double, std::milli>(g_runEnd - g_opStart).count();
    std::printf(
        "multi power on, %d LAN projectors: %.0f ms (run ended at %.0f ms); pacing %.0f ms (line time %.0f "
        "ms "
        "+ %d slot turns of 100 ms + 2 ticks): ratio %.2f (target 1.2); CPU %.0f ms, %.1f%% of a core; "
        "operation phase %.0f ms, CPU %.1f%% of a core; %d of %d on\n",
        n, total, std::chrono::duration<double, std::milli>(g_runEnd - t).count(), pacing, line, n * 10,
        total / pacing, used, 100.0 * used / total, opMs,
        opMs > 0 ? 100.0 * (g_endCpu - g_opCpu) / opMs : 0.0, normal, n);
    std::printf("ROW|CPU while multi power on waits on %d LAN projectors (operation phase)|%.1f%% of a core|"
                "< 5%%|run %.2fx its pacing (line time %.0f ms)\n",
                n, opMs > 0 ? 100.0 * (g_endCpu - g_opCpu) / opMs : 0.0, total / pacing, line);
    CommDevCloseAll();
}

// One projector powered on through the window, again and again: two ticks and the line time.
void SinglePowerOn(SimClient& sim, int times)
{
    if (!Fleet(sim, 1, false)) return;
    frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t { return 10; };
    const double line = LineTime(1);
    double total = 0, used = 0;
    for (int i = 0; i < times; ++i) {
        const double cpu = CpuMs();
        const auto t = Clock::now();
        frmDevOpenWait.DevOpenAndExec(0, 3, 1, i % 2 == 0 ? 1 : 0, "");
        total += MsSince(t);
        used += CpuMs() - cpu;
        CommDevCloseAll();
    }
    const double pacing = times * (line + 2 * 200.0);
    std::printf(
        "single power on/off in the window, %d times: %.0f ms; pacing %.0f ms (2 ticks of 200 ms + line "
        "time %.0f ms each): ratio %.2f (target 1.2); CPU %.1f%% of a core\n",
        times, total, pacing, line, total / pacing, 100.0 * used / total);
}

}  // namespace

int main(int argc, char** argv)
{
    core::MessageBoxHook() = NoBox;
    GlobalInit();
    GainItemTblInit();
    RunningConnectTime = 180;
    LanAckTimeout = 2000;
    MultiPowerOnDelay = 0;
    core::Clock().waitSec = [](int16_t) {};
    quorrane::PJSetLanRecoveryParameter(0, 0);
    SimClient sim;
    if (!sim.Connected()) {
        std::printf("multi: skipped, no simulator (%s)\n", sim.LastError().c_str());
        return 0;
    }
    if (!g_main.Open()) return 1;
    MultiMainListLink().list = [] { return &g_main.list; };
    MultiMainListLink().itemUpdate = [](int16_t) {};
    SinglePowerOn(sim, 50);
    MultiPowerOn(sim, 50);
    if (argc < 2 || std::string(argv[1]) != "--quick") MultiPowerOn(sim, 200);
    sim.Reset();
    return 0;
}
