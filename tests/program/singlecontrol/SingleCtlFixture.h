#pragma once
// Drives frmSingleCtl as a user does: picture buttons pressed with the mouse
// or the keys, sliders moved, and waits until a command has run through the
// execute-and-wait window.
#include <windows.h>

#include <string>

#include "UserDriver.h"
#include "command/PjInfo.h"
#include "command/frmDevOpenWait.h"
#include "core/Globals.h"
#include "singlecontrol/frmSingleCtl.h"

using SC = frmSingleCtlForm;

inline HWND SingleCtlHwnd()
{
    return frmSingleCtl.Hwnd();
}

// A left click of a picture button, as the mouse gives it.
inline void MouseClick(HWND button)
{
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

inline bool CommandDone()
{
    return !CmdExecBusy && !ExecBusy && !frmDevOpenWait.IsLoaded();
}

inline std::string Label(int id)
{
    return testui::TextOf(frmSingleCtl.Hwnd(), id);
}

// Client position of a control, in pixels.
inline POINT At(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top};
}
