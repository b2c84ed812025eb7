// Connect in the device-setting list, end to end, on Kestrune.exe itself:
// the program starts with -DEMO and a user.lst of 2000 LAN settings, its
// start-up shows the device-setting list, and this benchmark clicks Connect
// with the mouse (SendInput) and times the click to the main list holding all
// 2000 rows with the wait window gone and the program idle. It also records
// what the user sees meanwhile: rows appearing while the projectors are read
// and the wait window's bar moving.
// Anchor, in this process and run: the records' data work (the full read of
// 2000 DEMO records without any window).
//   ConnectBench [--runs N] [--count N]
// The benchmark writes user.lst and the program's registry keys of the prefix
// it runs in and removes them at the end.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "BenchTimes.h"
#include "SimClient.h"
#include "UserListGen.h"
#include "command/CommDev.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/DevSetting.h"
#include "settings/UserList.h"
#include "settings/frmDevSetting.h"

namespace {

using bench::Median;
using bench::OwnFolder;
using bench::NoBox;
using bench::StoreAll;
using bench::Lan;
using bench::Clock;
using bench::MsSince;

constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";
constexpr const char* kWaitClass = "KestruneFrmDevOpenWait";
constexpr const char* kDevSettingClass = "KestruneFrmDevSetting";

struct Lookup {
    DWORD pid;
    const char* cls;
    HWND found;
};

BOOL CALLBACK LookFor(HWND w, LPARAM p)
{
    auto& l = *reinterpret_cast<Lookup*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner != l.pid || !IsWindowVisible(w)) return TRUE;
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpA(cls, l.cls) != 0) return TRUE;
    l.found = w;
    return FALSE;
}

HWND Shown(DWORD pid, const char* cls)
{
    Lookup l{pid, cls, nullptr};
    EnumWindows(LookFor, reinterpret_cast<LPARAM>(&l));
    return l.found;
}

struct ChildLookup {
    int id;
    HWND found;
};

BOOL CALLBACK ChildById(HWND w, LPARAM p)
{
    auto& l = *reinterpret_cast<ChildLookup*>(p);
    if (GetDlgCtrlID(w) != l.id) return TRUE;
    l.found = w;
    return FALSE;
}

HWND Child(HWND parent, int id)
{
    ChildLookup l{id, nullptr};
    EnumChildWindows(parent, ChildById, reinterpret_cast<LPARAM>(&l));
    return l.found;
}

bool Idle(HWND w)
{
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer) != 0;
}

// A left click at the middle of a control, as the user makes it.
void ClickAt(HWND top, HWND control)
{
    SetForegroundWindow(top);
    for (int i = 0; i < 40 && GetForegroundWindow() != top; ++i) Sleep(25);
    RECT r{};
    GetWindowRect(control, &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    SetCursorPos(x, y);
    INPUT in[2] = {};
    for (INPUT& i : in) i.type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

void Prepare(const std::string& userList)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
    MakeFolderTree(GetAppDataPath("Halvane\\Communication Settings\\"));
    std::ofstream(UserListPath(), std::ios::binary) << userList;
}

void CleanUp()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
    DeleteFileA(UserListPath().c_str());
}

struct Run {
    double ms = -1;         // click to the full, idle list
    double waitShownMs = -1;  // click to the wait window shown
    int rowsSeenPartial = 0;  // samples with 0 < rows < all while the wait window showed
    int barPositions = 0;     // distinct positions of its bar seen
    int rows = 0;
};

Run Sample(DWORD pid, HWND mainList, Clock::time_point t0, int count)
{
    Run run;
    int lastBar = -1;
    bool waitGone = false;
    while (MsSince(t0) < 300000) {
        const HWND wait = Shown(pid, kWaitClass);
        const int rows = static_cast<int>(SendMessageA(mainList, LVM_GETITEMCOUNT, 0, 0));
        if (wait) {
            if (run.waitShownMs < 0) run.waitShownMs = MsSince(t0);
            if (rows > 0 && rows < count) ++run.rowsSeenPartial;
            if (HWND bar = FindWindowExA(wait, nullptr, PROGRESS_CLASSA, nullptr)) {
                const int pos = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
                if (pos != lastBar) ++run.barPositions;
                lastBar = pos;
            }
        }
        waitGone = run.waitShownMs >= 0 && !wait;
        if (waitGone && rows >= count) {
            Idle(mainList);
            run.ms = MsSince(t0);
            run.rows = rows;
            break;
        }
        Sleep(2);
    }
    return run;
}

Run ConnectOnce(int count, const std::string& userList, const char* args)
{
    Prepare(userList);
    PROCESS_INFORMATION pi{};
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string line = "\"" + OwnFolder() + "\\Kestrune.exe\" " + args;
    Run run;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, OwnFolder().c_str(), &si,
                        &pi))
        return run;
    HWND list = nullptr, main = nullptr;
    const auto started = Clock::now();
    while (MsSince(started) < 60000 && !list) {
        if (HWND w = Shown(pi.dwProcessId, kDevSettingClass); w && IsWindowEnabled(w) && Idle(w)) {
            list = Child(w, frmDevSettingForm::kLvwDevList);
            main = Shown(pi.dwProcessId, frmPcViewerForm::kClassName);
        }
        Sleep(20);
    }
    HWND devSetting = Shown(pi.dwProcessId, kDevSettingClass);
    HWND mainList = main ? Child(main, frmPcViewerForm::kLvwPjManeger) : nullptr;
    if (list && mainList && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == count) {
        const auto t0 = Clock::now();
        ClickAt(devSetting, Child(devSetting, frmDevSettingForm::kCmdMainOK));
        run = Sample(pi.dwProcessId, mainList, t0, count);
    } else {
        std::fprintf(stderr, "connect: the device-setting list with %d rows did not show\n", count);
    }
    if (main) PostMessageA(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

// The anchor offline: the full read of every DEMO record, no window.
double DataWork(int count)
{
    std::vector<DevSettingRec> recs;
    for (int i = 0; i < count; ++i)
        recs.push_back(Lan("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), 7142));
    StoreAll(recs);
    OffLine = kTrue;
    DemoStart = kTrue;
    PjInfoTblLoad();
    DemoPjInfoTblSeed();
    const auto t = Clock::now();
    for (int16_t i = 0; i < PjInfoCount; ++i) {
        int32_t h = kCurHandle;
        PjInfoGetAll(i, true, h, -1, 0);
    }
    const double ms = MsSince(t);
    OffLine = DemoStart = kFalse;
    return ms;
}

// The user.lst of the simulated projectors, one LAN setting each.
std::string OnlineUserList(const std::vector<std::pair<std::string, int>>& fleet)
{
    std::string t = "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n[Group]\r\n";
    char buf[256];
    for (size_t n = 1; n <= fleet.size(); ++n) {
        std::snprintf(buf, sizeof buf,
                      "[Setting %03zu]\r\nSettingName=Projector %zu\r\nDeviceType=LAN\r\nLanType=IP\r\n"
                      "IPAddress=%s\r\nLanPort=%d\r\nEnabled=True\r\nLastPjName=PJ-%zu\r\nGroupList=\r\n",
                      n, n, fleet[n - 1].first.c_str(), fleet[n - 1].second, n);
        t += buf;
    }
    return t;
}

// The anchor online: the reads' own line time, each projector opened and read
// in full straight after the other, no window.
double LineTime(const std::vector<std::pair<std::string, int>>& fleet)
{
    std::vector<DevSettingRec> recs;
    for (const auto& [addr, port] : fleet) recs.push_back(Lan(addr, port));
    StoreAll(recs);
    PjInfoTblLoad();
    const auto t = Clock::now();
    int failed = 0;
    for (int16_t i = 0; i < PjInfoCount; ++i) {
        int32_t h = kCurHandle;
        if (PjInfoGetAll(i, true, h, -1, 0) != 0) ++failed;
    }
    const double ms = MsSince(t);
    CommDevCloseAll();
    if (failed) std::fprintf(stderr, "line time: %d reads failed\n", failed);
    return ms;
}

// Connect of `count` simulated LAN projectors on Kestrune.exe, online, set
// against the line time of their reads.
int Online(int count)
{
    SimClient sim;
    if (!sim.Connected()) {
        std::printf("Connect online: skipped, no simulator (%s)\n", sim.LastError().c_str());
        return 0;
    }
    std::vector<std::pair<std::string, int>> fleet;
    for (int i = 0; i < count; ++i) {
        const std::string addr = "127.0.3." + std::to_string(i / 20 + 1);
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, 4, ""}});
        if (port <= 0) {
            std::fprintf(stderr, "tcp projector: %s\n", sim.LastError().c_str());
            return 1;
        }
        fleet.emplace_back(addr, port);
    }
    const double line = LineTime(fleet);
    const Run run = ConnectOnce(count, OnlineUserList(fleet), "");
    CleanUp();
    sim.Reset();
    std::printf("Connect online, %d simulated LAN projectors, click to all rows (Kestrune.exe)\n", count);
    if (run.ms < 0) {
        std::printf("  FAILED: the list did not fill (%d rows)\n", run.rows);
        return 1;
    }
    std::printf("  measured %8.0f ms   the reads' line time %.0f ms   ratio %.2f (target < 1.1)\n", run.ms, line,
                run.ms / line);
    std::printf("ROW|the same refresh online, %d projectors: over the reads' line time|%.2fx (%.0f ms)|< 1.1x|"
                "line time %.0f ms\n",
                count, run.ms / line, run.ms, line);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3, count = 2000, online = 50;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--count") == 0) count = std::clamp(std::atoi(argv[i + 1]), 1, 2000);
        if (std::strcmp(argv[i], "--online") == 0) online = std::clamp(std::atoi(argv[i + 1]), 0, 400);
    }
    core::MessageBoxHook() = NoBox;
    GlobalInit();
    GainItemTblInit();
    std::vector<double> total;
    Run last;
    const std::string userList = bench::GenerateUserList(count);
    for (int i = 0; i < runs; ++i) {
        last = ConnectOnce(count, userList, "-DEMO");
        if (last.ms < 0) break;
        total.push_back(last.ms);
    }
    CleanUp();
    const double anchor = DataWork(count);
    std::printf("Connect, -DEMO, %d LAN settings, click to all rows in the main list (Kestrune.exe)\n", count);
    if (total.size() != static_cast<size_t>(runs)) {
        std::printf("  FAILED: the list did not fill (%d rows)\n", last.rows);
        return 1;
    }
    std::printf("  measured %8.0f ms (median of %d)   target < 2000 ms   anchor: the records' data work %.0f ms\n",
                Median(total), runs, anchor);
    std::printf("  last run: wait window after %.0f ms; %d samples with a part of the rows listed; "
                "%d positions of its bar seen\n",
                last.waitShownMs, last.rowsSeenPartial, last.barPositions);
    std::printf("ROW|Connect, -DEMO, %d LAN settings, click to all rows (Kestrune.exe)|%.0f ms|< 2000 ms|"
                "the records' data work %.0f ms\n",
                count, Median(total), anchor);
    return online > 0 ? Online(online) : 0;
}
