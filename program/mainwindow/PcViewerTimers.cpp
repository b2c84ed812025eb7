#include "mainwindow/PcViewerTimers.h"

#include "command/CommDev.h"
#include "core/Globals.h"
#include "mainwindow/PcViewerLinks.h"
#include "singlecontrol/frmSingleCtl.h"
#include "mainwindow/frmPcViewer.h"

namespace {

void tmrConnection_Timer()
{
    frmPcViewerForm& f = frmPcViewer;
    if (OffLine) f.tmrConnection.SetEnabled(false);
    // False: nothing is open any more (or the program is offline).
    if (!ConnectionIdleTick()) f.tmrConnection.SetEnabled(false);
    mainwindow::LinkCall(mainwindow::Links().toolbarStateSet);
}

void tmrDevOpnChk_Timer()
{
    ++DevOpenWaitSec;
}

void tmrUSB_Timer()
{
    // An operation of the execute-and-wait window runs: the next tick looks again.
    if (ExecBusy) return;
    UsbPjChangeCheck();
}

}  // namespace

namespace mainwindow {

void PcViewerTimersRoute(frmPcViewerForm& f)
{
    f.tmrConnection.OnTick(tmrConnection_Timer);
    f.tmrDevOpnChk.OnTick(tmrDevOpnChk_Timer);
    f.tmrUSB.OnTick(tmrUSB_Timer);
    f.tmrProcUSB.OnTick(UsbDevSettingRefresh);
    PcViewerLinks& l = Links();
    if (!l.singleCtlUsbStop)
        l.singleCtlUsbStop = [] {
            frmSingleCtl.RunStsProc(-1);
            frmSingleCtl.Unload();
        };
    // Only while the window is up: set without it, the switch would become the timer's design state.
    ConnectionTimerEnable = [] {
        if (frmPcViewer.IsLoaded()) frmPcViewer.tmrConnection.SetEnabled(true);
    };
    DevOpenWaitTimerSet = [](bool on) {
        if (frmPcViewer.IsLoaded()) frmPcViewer.tmrDevOpnChk.SetEnabled(on);
    };
}

}  // namespace mainwindow
