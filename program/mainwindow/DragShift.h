#pragma once
// The Shift key as the keyboard messages of the user-interface thread tell it,
// for the drag of projector rows onto the group tree. Wine's X11 driver warps
// the X pointer at every mouse move sent through SendInput; the warp's
// crossing event brings a KeymapNotify, at which the driver sets the key state
// of the modifiers anew from the X server's keymap. A Shift that the X server
// never saw (sent through SendInput, as by automation and test tools) then
// reads as up in GetKeyState, GetAsyncKeyState and the mouse messages' MK_SHIFT
// alike, though no key went up and no key-up message came. The key messages
// stay true.

namespace mainwindow {

// A keyboard hook on the calling thread, for the main window's life.
void ShiftWatchStart();
void ShiftWatchStop();
// The main window lost the activation: a release in another program is not
// seen, so Shift counts as up until it is pressed again.
void ShiftWatchForget();
// The last Shift message the thread took was a press.
bool ShiftKeyHeld();

}  // namespace mainwindow
