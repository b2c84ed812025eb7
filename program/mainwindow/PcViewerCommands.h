#pragma once
// The main window's own commands (File, View, Projector, Option and Help),
// the list's popup menu, the toolbar's two drop-down menus and the multi input
// items built from MultiSignalTbl. Windows and operations of other subsystems
// are reached through Links().
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class frmPcViewerForm;

namespace mainwindow {

struct SelectionFacts;

// Command ids of the multi input items after the first (the menu tables give
// item 0 of each menu its design id).
inline constexpr int kSignalBarFirst = 2000;  // mnuPjMultiCtlSelSignal(i)
inline constexpr int kSignalPopFirst = 2300;  // mnuPopManegerMultiSignal(i)
inline constexpr int kSignalItemsMax = 256;

// Routes every command of this file; called once by the window's load.
void PcViewerCommandRoutes(frmPcViewerForm& f);

// Rebuilds the input items of Projector > Multi Control and of the list's
// popup from MultiSignalTbl; items beyond the table are hidden.
void MultiSignalMenuMake();

// The input code of multi input item `index`; none when the table has no such
// entry (the command then sends nothing).
std::optional<uint8_t> MultiSignalCode(int index);

// The records Disconnect marks: every selected row that is not on a serial
// port, whose connection is open or being opened, and that is not the
// projector the image-sensor window is fetching from.
std::vector<int16_t> CutConnectTargets(const SelectionFacts& f);
// The idle count Disconnect gives them, so that the connection timer's next
// tick closes them.
int32_t CutConnectMark();
// The connection timer counts only idle times up to this.
inline constexpr int32_t kIdleCountCeiling = 180;

// The list's popup: entries as their main-menu entries, shown at the mouse.
void MenuStateSet();
void PopupMenuShowA();  // toolbar Multi Mute: mnuPopMultiMute
void PopupMenuShowB();  // toolbar Multi Signal Select: the input items

// The help file of a language offset, in the program's folder.
std::string HelpFilePath(int32_t resIdOffset);

// The shell's open of the help file; tests replace it. Returns the shell's
// result (above 32 success).
using ShellOpenFn = INT_PTR (*)(HWND owner, const std::string& file);
ShellOpenFn& HelpShellOpen();

}  // namespace mainwindow
