#pragma once
// The main window's status bar in its two states: the list state (one panel
// spanning the bar with the projector count or selection) and the start state
// (four other panels).
#include <cstdint>
#include <string>

#include "core/Globals.h"

namespace ui {
class StatusBar;
class ListView;
}  // namespace ui

// Panel keys of staStatus.
inline constexpr const char* KeyManager = "KeyManager";
inline constexpr const char* KeyFile = "KeyFile";
inline constexpr const char* KeyFileSize = "KeyFileSize";
inline constexpr const char* KeyImageSize = "KeyImageSize";
inline constexpr const char* KeyCapture = "KeyCapture";

// The main window hands over its status bar and projector list when it loads
// (and nullptrs when it unloads); until then the procedures do nothing.
void StatusPanelsAttach(ui::StatusBar* staStatus, ui::ListView* lvwPjManeger);

void StatusBarEnableSet(VBool& flag);
// Only mode 5 is used: the list state with text in KeyManager.
void StatusBarModeSet(int16_t& mode, std::string& text);
void ListCountStatusSet();
