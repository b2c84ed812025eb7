#pragma once
// The program's start-up: one instance, settings, language, switches, the
// libraries' start, the main window and the device-setting list.
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;  // a window handle, as <windows.h> declares it

// The program's only entry; returns when the program runs from the message loop.
void Main();

namespace core {

// Step 1: true when an instance runs already and its main window was found
// and asked to come to the front; this process then ends. False lets the
// start-up go on.
bool OtherInstanceActivated();
// The window titled string 3 (the main window first) asked to come to the
// front; true when there was one, whether or not the system brought it forward.
bool FirstWindowActivate();
// How a window is brought to the front (SetForegroundWindow); tests make the
// system refuse it.
using ForegroundFn = bool (*)(HWND__* window);
ForegroundFn& ForegroundHook();

// Steps 7 and 8: the language of the user's default language identifier, then
// the switches among the words (element 0 is the program's, as GetCommandArgs gives).
void LanguageAndSwitches(int32_t userLangId, const std::vector<std::string>& words);

// Steps 2 to 16, the part before any window, with the command line's words;
// throws what the trap shows.
void StartupPrepare(const std::vector<std::string>& words);

// Steps 10 and 11: offline under DEMO, the USB projectors of the library.
void UsbStartStep();

// How the process ends: after the trap's message, after the main window's
// unload. Tests replace it; by default the process ends at once.
using ProgramEndFn = void (*)(unsigned exitCode);
ProgramEndFn& ProgramEndHook();
void ProgramEnd(unsigned exitCode);

// The trap of steps 2 to 20: the description in a box, then the end.
void StartupFailed(const std::string& description);

// Time marks of the last start-up in milliseconds of the performance counter,
// for the benchmark's split.
struct StartupTimes {
    double entered = 0;    // Main entered
    double prepared = 0;   // steps 2-16 done
    double readStart = 0;  // the main window made, user.lst about to be read
    double userListRead = 0;
    double treeBuilt = 0;
    double shown = 0;  // step 18 done
};
StartupTimes& LastStartupTimes();
double StartupClockMs();

}  // namespace core
