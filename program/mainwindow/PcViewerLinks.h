#pragma once
// Places of the start-up and of the main window that later subsystems fill:
// the group tree's build, the manager view, the menu and toolbar state, the
// refresh and the device-setting list. An empty place is passed over.
#include <exception>

namespace mainwindow {

struct PcViewerLinks {
    void (*devSettingDlgShow)() = nullptr;    // start-up step 20, Option > Communication Settings
    void (*makePjManegerTree)() = nullptr;    // load: the group tree from the group table
    void (*groupMenuEnabledSet)() = nullptr;  // load: Group menu as for a focused tree
    void (*managerViewShow)() = nullptr;      // load: ManagerViewShow(1)
    void (*pjListBuild)() = nullptr;          // device settings accepted: PjListBuild
    void (*toolbarMultiVisible)() = nullptr;  // load
    void (*toolbarStateSet)() = nullptr;      // start-up, tmrTbar
    void (*refresh)() = nullptr;              // View > Refresh, F5: DevOpenAndExec(-1, 1, 1, 0, "")
    void (*pjOpenAndRefreshAll)() =
        nullptr;  // list build with unread records: PjOpenAndRefresh(-1, true, false)
};
PcViewerLinks& Links();

inline void LinkCall(void (*fn)())
{
    if (fn) fn();
}

}  // namespace mainwindow
