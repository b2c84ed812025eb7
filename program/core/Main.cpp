/*
 * Takes the process from entry to a visible main window, or to its end when that fails. Main first
 * asks, by a named mutex, whether another instance runs, then StartupSteps prepares settings,
 * language and USB state, creates the main form and opens the device-setting list. Exceptions from
 * these steps travel up to Main, which shows their text and ends the program through a replaceable
 * hook. The order in StartupPrepare matters: later steps read globals that the settings and
 * command-line switches have just set. Time marks gather in g_times along the way.
 */
#include "core/Main.h"

#include <winsock2.h>
#include <windows.h>

#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "command/PjInfoTblLink.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "core/Quorrane.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "command/PjInfo.h"
#include "core/StatusPanels.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/DevSetting.h"
#include "settings/GroupMembers.h"
#include "settings/frmDevSetting.h"
#include "ui/Form.h"

namespace core {
namespace {

// Held for the whole run: its existence tells a second start that we run.
constexpr const char* kInstanceName = "Halvane.Kestrune.SingleInstance";
// Not closed in this file; Windows drops the handle, and with it the name, when the process ends.
HANDLE g_instance = nullptr;

void EndNow(unsigned exitCode)
{
    // Ends the process without unwinding, so locals of the callers get no destructor run.
    ExitProcess(exitCode);
}
ProgramEndFn g_end = EndNow;

StartupTimes g_times;

// First window seen for each of four ranks; a slot once filled keeps its window.
struct Candidates {
    std::string title;
    HWND mainExact = nullptr, mainPrefix = nullptr, anyExact = nullptr, anyPrefix = nullptr;
};

// Ranks one top-level window by title and class. It returns TRUE even after a match, because a
// better rank may still come later in the enumeration.
BOOL CALLBACK Collect(HWND hwnd, LPARAM param)
{
    auto& c = *reinterpret_cast<Candidates*>(param);
    char text[512] = {};
    // For windows of other processes this reads the stored caption and sends no message, so a hung
    // program cannot stall the search.
    GetWindowTextA(hwnd, text, sizeof text);
    const std::string t = text;
    const bool exact = t == c.title;
    // Without the empty test, an empty title would count as a prefix of every caption.
    const bool prefix = !exact && !c.title.empty() && t.compare(0, c.title.size(), c.title) == 0;
    if (!exact && !prefix) return TRUE;
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    // A message box can carry the title too; the main window wins.
    const bool main = lstrcmpA(cls, frmPcViewerForm::kClassName) == 0;
    HWND& slot = main ? (exact ? c.mainExact : c.mainPrefix) : (exact ? c.anyExact : c.anyPrefix);
    if (!slot) slot = hwnd;
    return TRUE;
}

enum class SwitchKind { Detail, Language, Demo, Usb };
struct SwitchRule {
    const char* name;
    SwitchKind kind;
    int32_t value;
};
// Names are upper case and lack the leading sign, as SwitchApply compares them. Language values go
// into ResIdOffset unchanged; Demo and Usb set kTrue themselves and do not read the value.
const SwitchRule kSwitches[] = {
    {"D", SwitchKind::Detail, kTrue},    {"N", SwitchKind::Detail, kFalse},
    {"J", SwitchKind::Language, 0},      {"E", SwitchKind::Language, 4000},
    {"G", SwitchKind::Language, 8000},   {"F", SwitchKind::Language, 12000},
    {"I", SwitchKind::Language, 16000},  {"SP", SwitchKind::Language, 20000},
    {"SW", SwitchKind::Language, 24000}, {"DEMO", SwitchKind::Demo, kTrue},
    {"USB", SwitchKind::Usb, kTrue},
};

// Takes one word in either case with "-" or "/" in front: "-sp" becomes "SP" and sets ResIdOffset
// to 20000. The name must match whole; other words are ignored. Words are applied in order, so "-J
// -E" ends with 4000.
void SwitchApply(const std::string& word)
{
    std::string w = word;
    if (!w.empty()) CharUpperBuffA(w.data(), static_cast<DWORD>(w.size()));
    if (w.empty() || (w[0] != '-' && w[0] != '/')) return;
    const std::string name = w.substr(1);
    for (const SwitchRule& s : kSwitches) {
        if (name != s.name) continue;
        switch (s.kind) {
            case SwitchKind::Detail:
                DetailMsg = static_cast<VBool>(s.value);
                break;
            case SwitchKind::Language:
                ResIdOffset = s.value;
                break;
            case SwitchKind::Demo:
                DemoStart = kTrue;
                break;
            case SwitchKind::Usb:
                UsbEnable = kTrue;
                break;
        }
        return;
    }
}

// Step 18, only after a load that ran to its end.
void AfterMainLoad()
{
    int16_t mode = 1;
    frmPcViewer.PcViewerResize(mode);
    mainwindow::LinkCall(mainwindow::Links().toolbarStateSet);
    VBool off = kFalse;
    StatusBarEnableSet(off);
    frmPcViewer.tmrTbar.SetEnabled(true);
    if (UsbEnable) frmPcViewer.tmrUSB.SetEnabled(true);
    // A capture folder that does not exist now is replaced by the form's own path.
    if (!FolderExists(CaptureSavePath)) CaptureSavePath = frmPcViewer.path();
    frmPcViewer.Refresh();
}

void StartupSteps()
{
    // The links are filled before Create, so that code run by the form's load already finds them.
    mainwindow::Links().devSettingDlgShow = DevSettingDlgShow;
    mainwindow::Links().makePjManegerTree = MakePjManegerTreeMain;
    StartupPrepare(GetCommandArgs(10));
    g_times.prepared = StartupClockMs();
    frmPcViewer.Create();
    // Create can return without a finished load; the flag keeps the toolbar, timers and refresh
    // from running on a half-loaded form.
    if (MainFormLoaded) AfterMainLoad();
    g_times.shown = StartupClockMs();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    mainwindow::LinkCall(mainwindow::Links().devSettingDlgShow);
}

}  // namespace

ProgramEndFn& ProgramEndHook()
{
    return g_end;
}

void ProgramEnd(unsigned exitCode)
{
    g_end(exitCode);
}

StartupTimes& LastStartupTimes()
{
    return g_times;
}

// Counter ticks over ticks per second, times 1000: 30,000,000 ticks at 10,000,000 per second give
// 3000. The work is done in double so fractions of a millisecond survive.
double StartupClockMs()
{
    LARGE_INTEGER now{}, freq{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return freq.QuadPart ? 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(freq.QuadPart)
                         : 0;
}

ForegroundFn& ForegroundHook()
{
    static ForegroundFn fn = [](HWND w) { return SetForegroundWindow(w) != FALSE; };
    return fn;
}

bool OtherInstanceActivated()
{
    if (g_instance) return false;
    g_instance = CreateMutexA(nullptr, FALSE, kInstanceName);
    // CreateMutexA succeeds even when the name exists, and only the last error tells the two
    // apart, so nothing may come between the calls. If no mutex can be made, the start goes on.
    if (!g_instance || GetLastError() != ERROR_ALREADY_EXISTS) return false;
    return FirstWindowActivate();
}

bool FirstWindowActivate()
{
    Candidates c;
    c.title = GetResString(3);
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&c));
    HWND target = c.mainExact    ? c.mainExact
                  : c.mainPrefix ? c.mainPrefix
                  : c.anyExact   ? c.anyExact
                                 : c.anyPrefix;
    if (!target) return false;
    // SetForegroundWindow does not restore a minimized window, so that is done first.
    if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
    // The system may refuse to bring it forward (another program holds the
    // foreground): the first instance runs all the same, and a second copy
    // would write user.lst and the registry over its settings at the end.
    ForegroundHook()(target);
    return true;
}

void LanguageAndSwitches(int32_t userLangId, const std::vector<std::string>& words)
{
    LanguageChoose(userLangId);
    // Applied after LanguageChoose so that a language switch has the last word.
    for (const std::string& w : words) SwitchApply(w);
}

void UsbStartStep()
{
    if (DemoStart) OffLine = kTrue;
    UsbEnable = kTrue;
    int16_t count = static_cast<int16_t>(quorrane::USBStart());
    // Throws QuorraneError when the library or its entry is missing; Main's trap then ends the
    // start.
    if (count < 0) {
        ResMsgDsp(1524, MB_OK | MB_ICONEXCLAMATION);
        // A negative count cast to size_t would ask assign for an enormous list, so a failure
        // counts as no projectors.
        count = 0;
    }
    UsbPjCount = count;
    UsbPjList.assign(static_cast<std::size_t>(count), kTrue);
}

void StartupPrepare(const std::vector<std::string>& words)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(1, 1), &wsa);
    GlobalInit();
    IniSettingLoad();
    OptionSettingLoad();
    OtherSettingLoad();
    LanguageAndSwitches(GetUserDefaultLangID(), words);
    DllLanguageSet();
    // Must follow the switches, as it reads DemoStart.
    UsbStartStep();
    PjInfoTblLinks().clear();
    DevSettingClear();
    PjInfoDefaultSet();
    DevSettingTimeOutLoad();
    ResFontInit();
    GainItemTblInit();
    // A twip is 1/1440 inch, so a 96 dpi screen gives 15 per pixel.
    TwipsPerPixelX = ui::ScreenTwipsPerPixelX();
    TwipsPerPixelY = ui::ScreenTwipsPerPixelY();
}

void StartupFailed(const std::string& description)
{
    ShowMessageBox(description, GetResString(3), MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    ProgramEnd(1);
}

}  // namespace core

void Main()
{
    core::g_times = {};
    core::g_times.entered = core::StartupClockMs();
    if (core::OtherInstanceActivated()) {
        core::ProgramEnd(0);
        // A replaced end hook may return; without this the second instance would start up after
        // all.
        return;
    }
    try {
        core::StartupSteps();
    } catch (const std::exception& e) {
        core::StartupFailed(e.what());
    } catch (...) {
        core::StartupFailed("Unknown error");
    }
}
