#pragma once
// Finds and reads the library's windows the way a user sees them, and resets
// the library between tests.
#include <windows.h>

#include <string>
#include <vector>

namespace probe {

constexpr int kIndicProbe = 1004;    // the indicator's path field
constexpr int kConnectProbe = 1012;  // the connecting dialog's host label

// A visible dialog of this thread holding a child with the given id.
HWND FindDialog(int probeId);
std::string Text(HWND hwnd);
std::string ItemText(HWND dialog, int id);
int BarPos(HWND indicator);
// MF_GRAYED or 0 for a system-menu command.
UINT SysMenuGrayed(HWND dialog, UINT command);
LOGFONTA FontOf(HWND control);
// Dispatches the thread's messages, real timers included, for a while.
void PumpFor(DWORD ms);
// The pixels a window shows on the screen now.
std::vector<DWORD> Snapshot(HWND hwnd);

// Closes open dialogs and resets the library; English unless told otherwise.
void ResetLibrary(int langOffset);

// Controlled clock for the estimate and the close wait.
extern DWORD g_now;
void InstallClock();

}  // namespace probe
