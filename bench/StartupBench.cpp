// Start-up of Kestrune.exe to an idle main window, offline, with a user.lst of
// 2000 settings in 100 groups:
//   - the whole of it, from CreateProcess to a shown, enabled, idle main window;
//   - Wine's own share: starting and ending a process that does nothing;
//   - the split inside the program (start-up steps, the window, the user.lst
//     read, the tree), from the same start-up run in this process.
//   StartupBench [--runs N]
// The benchmark writes user.lst and the program's registry keys of the prefix
// it runs in and removes them at the end.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "BenchTimes.h"
#include "UserListGen.h"
#include "core/Main.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/frmDevSetting.h"
#include "settings/UserList.h"
#include "ui/Pump.h"

namespace {

using bench::Median;
using bench::OwnFolder;
using bench::NoBox;

constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";

bool Launch(const std::string& exe, const std::string& args, PROCESS_INFORMATION& pi)
{
    std::string line = "\"" + exe + "\" " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, OwnFolder().c_str(), &si,
                          &pi) != FALSE;
}

struct Found {
    DWORD pid;
    HWND main;
    bool busy;  // a window of the program other than the main one is shown
};

BOOL CALLBACK Look(HWND w, LPARAM p)
{
    auto& f = *reinterpret_cast<Found*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner != f.pid || !IsWindowVisible(w)) return TRUE;
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpA(cls, frmPcViewerForm::kClassName) == 0)
        f.main = w;
    else
        f.busy = true;
    return TRUE;
}

// Milliseconds from CreateProcess to an idle main window; negative on failure.
double ProgramStart()
{
    PROCESS_INFORMATION pi{};
    const double t0 = core::StartupClockMs();
    if (!Launch(OwnFolder() + "\\Kestrune.exe", "", pi)) return -1;
    double result = -1;
    for (;;) {
        Found f{pi.dwProcessId, nullptr, false};
        EnumWindows(Look, reinterpret_cast<LPARAM>(&f));
        if (f.main && !f.busy && IsWindowEnabled(f.main)) {
            // Idle: the program's thread answers a message (a window it is still
            // busy destroying would hold the answer back).
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(f.main, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer);
            result = core::StartupClockMs() - t0;
            PostMessageA(f.main, WM_CLOSE, 0, 0);
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0 || core::StartupClockMs() - t0 > 30000)
            break;
    }
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

double WineStart()
{
    PROCESS_INFORMATION pi{};
    const double t0 = core::StartupClockMs();
    if (!Launch(OwnFolder() + "\\StartupBench.exe", "--noop", pi)) return -1;
    WaitForSingleObject(pi.hProcess, 20000);
    const double ms = core::StartupClockMs() - t0;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ms;
}

void Prepare()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
    HKEY k = nullptr;
    RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Halvane\\Kestrune\\Option", &k);
    const DWORD one = 1;
    RegSetValueExA(k, "OffLine", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(k);
    MakeFolderTree(GetAppDataPath("Halvane\\Communication Settings\\"));
    std::ofstream(UserListPath(), std::ios::binary) << bench::GenerateUserList(2000);
}

void CleanUp()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
    DeleteFileA(UserListPath().c_str());
}

}  // namespace

// Start-up ends by showing the device-setting list modally; the user closes it.
void CALLBACK CloseSettingList(HWND, UINT, UINT_PTR, DWORD)
{
    if (frmDevSetting.IsLoaded() && IsWindowVisible(frmDevSetting.Hwnd()))
        PostMessageA(frmDevSetting.Item(frmDevSettingForm::kCmdMainCancel), BM_CLICK, 0, 0);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--noop") == 0) return 0;
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));

    std::vector<double> total, wine;
    for (int i = 0; i < runs; ++i) {
        Prepare();
        total.push_back(ProgramStart());
        wine.push_back(WineStart());
    }

    // The same start-up in this process, for the split (medians of the runs).
    core::MessageBoxHook() = NoBox;
    core::ProgramEndHook() = [](unsigned) {};
    std::vector<double> steps, window, read, tree, rest, mainTotal;
    const UINT_PTR closer = SetTimer(nullptr, 0, 50, CloseSettingList);
    for (int i = 0; i < runs; ++i) {
        Prepare();
        Main();
        ui::PumpFor(50);
        const core::StartupTimes t = core::LastStartupTimes();
        frmPcViewer.Unload();
        steps.push_back(t.prepared - t.entered);
        window.push_back(t.readStart - t.prepared);
        read.push_back(t.userListRead - t.readStart);
        tree.push_back(t.treeBuilt - t.userListRead);
        rest.push_back(t.shown - t.treeBuilt);
        mainTotal.push_back(t.shown - t.entered);
    }
    KillTimer(nullptr, closer);
    CleanUp();

    std::printf("Start-up to an idle main window, offline, user.lst of 2000 settings in 100 groups\n");
    std::printf("  Kestrune.exe, process start to idle window: %8.1f ms (median of %d)\n", Median(total),
                runs);
    std::printf("  of which Wine's process start and end:     %8.1f ms (an empty program)\n", Median(wine));
    std::printf("  in-process split (medians):\n");
    std::printf("    start-up steps 2-16                       %8.1f ms\n", Median(steps));
    std::printf("    main window made, texts, layout           %8.1f ms\n", Median(window));
    std::printf("    user.lst read (progress window, its 100 ms timer included) %8.1f ms\n", Median(read));
    std::printf("    group check and tree build                %8.1f ms\n", Median(tree));
    std::printf("    rest of the load and step 18              %8.1f ms\n", Median(rest));
    std::printf("    Main total                                %8.1f ms\n", Median(mainTotal));
    std::printf("  target: under 1500 ms\n");
    return 0;
}
