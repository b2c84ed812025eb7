#pragma once
// Places of the start-up and of the main window that later subsystems fill:
// the group tree's build, the manager view, the menu and toolbar state, the
// refresh and the device-setting list. An empty place is passed over.
#include <cstdint>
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
    void (*singleCtlUsbStop)() = nullptr;  // USB change: RunStsProc -1, then frmSingleCtl unloaded
    // Commands of the Projector and Help menus whose windows and operations
    // live elsewhere; an empty place makes the command do nothing.
    void (*singleCtlFormLoad)(int16_t pjIndex) = nullptr;    // Control: frmSingleCtl.FormLoad
    void (*imageSensorFormShow)(int16_t pjIndex) = nullptr;  // Image Sensor Display: frmImageSensor.FormShow
    int16_t (*multiCtlStart)(int32_t code, int16_t param) = nullptr;  // the multi commands: MultiCtlStart
    void (*verInfoShow)() = nullptr;               // About: frmVerInfo, modal, owned by the main window
    void (*treeLostFocus)() = nullptr;             // Help: the tree's focus-lost handling first
    void (*popupGroupEditMenuEnable)() = nullptr;  // list popup: Cut/Copy/Paste/Delete entries
    // The projector whose picture the image-sensor window fetches (window
    // open and sensor running), else -1: Disconnect leaves its connection.
    int16_t (*imageSensorBusyPj)() = nullptr;
};
PcViewerLinks& Links();

inline void LinkCall(void (*fn)())
{
    if (fn) fn();
}

}  // namespace mainwindow
