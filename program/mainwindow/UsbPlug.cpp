// USB projectors plugged in or out while the program runs: the library's USB
// list is polled, running work is stopped, the program's USB count follows the
// library's, the user is told, and the device-setting list gets the new rows.
#include <algorithm>

#include "command/frmDevOpenWait.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PcViewerTimers.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/DevSetting.h"
#include "settings/frmDevSetting.h"
#include "settings/frmSetting.h"

namespace {

constexpr int32_t kWorkMax = 2000;
constexpr UINT kUsbCheckMs = 3000;
constexpr UINT kUsbRetryMs = 1000;

// Passes that found a change and were begun but not completed.
int16_t UsbChangePending = 0;
// The flags the USB handling raised itself: only those are cleared by it, so a
// stop request of the user or of the window's close survives a USB pass.
bool g_abortRaised = false;
bool g_changeReqRaised = false;

// One of the library's USB calls; a failing call leaves the value it would have given.
int32_t UsbCall(const char* name, int32_t unchanged)
{
    try {
        return core::QuorraneProc<int32_t(WINAPI*)()>(name)();
    } catch (const core::QuorraneError&) {
        return unchanged;
    }
}

// A step that fails is skipped; the pass goes on with the next.
template <class Fn>
void Step(Fn&& fn) noexcept
{
    try {
        fn();
    } catch (...) {
    }
}

void RaiseAbort()
{
    if (AbortRequest) return;  // someone else's request: not ours to clear
    AbortRequest = kTrue;
    g_abortRaised = true;
}

void ClearOwnAbort()
{
    if (g_abortRaised) AbortRequest = kFalse;
    g_abortRaised = false;
}

void ClearOwnChangeReq()
{
    if (g_changeReqRaised) UsbChangeReq = kFalse;
    g_changeReqRaised = false;
}

// The program's USB count is the library's, whatever the pass decides to tell.
void UsbCountFollow(int32_t count)
{
    const int16_t n = static_cast<int16_t>(count <= 0 ? 0 : std::min<int32_t>(count, kWorkMax));
    if (UsbPjList.size() < static_cast<std::size_t>(n)) UsbPjList.resize(static_cast<std::size_t>(n), kTrue);
    UsbPjCount = n;
}

// The ends of the count comparison: nothing to handle now.
void PassEnd(int32_t after)
{
    ClearOwnAbort();
    ClearOwnChangeReq();
    frmPcViewer.tmrProcUSB.SetEnabled(false);
    UsbCountFollow(after);
}

std::string FullListText()
{
    std::string text = GetResString(754);
    return ReplaceParam(text, "USB");
}

void Notice(const std::string& text, uint32_t icon)
{
    core::ShowMessageBox(text, GetResString(3), MB_OK | icon | MB_SETFOREGROUND);
}

// Stops what runs; false when the pass has to wait for a later tick.
bool StopRunningWork()
{
    if (CmdExecBusy) {
        RaiseAbort();
        WaitSec(1);
        if (CmdExecBusy) {
            frmPcViewer.tmrUSB.SetInterval(kUsbRetryMs);
            return false;
        }
    }
    if (frmDevOpenWait.GetExecWaitCount() > 0) {
        Step([] { frmDevOpenWait.AllExecTerminate(); });
        return false;
    }
    if (ExecBusy) Step([] { frmDevOpenWait.FormUnload(); });
    Step([] { mainwindow::LinkCall(mainwindow::Links().singleCtlUsbStop); });
    Step([] {
        if (frmSetting.IsLoaded()) frmSetting.Unload();
    });
    return true;
}

}  // namespace

void UsbPjChangeCheck()
{
    frmPcViewerForm& f = frmPcViewer;
    if (UsbCall("USBConnectPjChangeCheck", 0) == 0 && UsbChangePending <= 0) return;
    // A library whose USB side is not running answers -1: that is no USB
    // projector, not a count that differs from ours at every tick.
    const int32_t before = std::max(0, UsbCall("USBConnectPjGet", 0));
    UsbCall("USBConnectPjUpdate", 0);
    const int32_t after = std::max(0, UsbCall("USBConnectPjGet", 0));

    bool overLimit = false;
    if (after > before) {
        if (DevSetWorkCount >= kWorkMax) {
            Step([] { Notice(FullListText(), MB_ICONHAND); });
            PassEnd(after);
            return;
        }
        overLimit = DevSetWorkCount - before + after > kWorkMax;
    } else if (after == before ? before == UsbPjCount : before != UsbPjCount) {
        PassEnd(after);
        return;
    }

    ++UsbChangePending;
    if (!UsbChangeReq) g_changeReqRaised = true;
    UsbChangeReq = kTrue;
    if (!StopRunningWork()) return;

    UsbChangePending = 0;
    ClearOwnChangeReq();
    UsbChangeReq = kFalse;
    f.tmrUSB.SetInterval(kUsbCheckMs);
    UsbCall("USBConnectPjUpdate", 0);

    const int16_t oldCount = UsbPjCount;
    UsbPjList.assign(static_cast<std::size_t>(kWorkMax) + 1, kTrue);
    if (after <= 0) UsbPjList[0] = kFalse;
    UsbCountFollow(after);

    std::string notice;
    Step([&] {
        if (UsbPjCount > oldCount) {
            notice = overLimit ? FullListText() : GetResString(1521);
            if (overLimit) {
                ClearOwnAbort();
                f.tmrProcUSB.SetEnabled(false);
            }
        } else {
            notice = GetResString(1522);
        }
        if (!DevSettingOpen) notice += "\r" + GetResString(1523);
    });
    // A stop request still up goes to the operations, which clear it as they start.
    g_abortRaised = false;
    Step([&] { Notice(notice, MB_ICONASTERISK); });
    Step([&] {
        if (f.tmrProcUSB.Enabled()) {
            frmDevSetting.UsbDevChange();
            mainwindow::LinkCall(mainwindow::Links().toolbarStateSet);
        } else {
            f.tmrProcUSB.SetEnabled(true);
        }
    });
}

void UsbDevSettingRefresh()
{
    // A request that runs serves messages while it waits: the modal list would
    // open inside it, and its Connect start a request within the request. The
    // timer stays on, so a tick after the request's end opens the list.
    if (ExecBusy || CmdExecBusy || frmDevOpenWait.GetExecWaitCount() > 0) return;
    // One tick per switch-on: the list it opens is modal, and a tick while that
    // list closes would bring it back.
    frmPcViewer.tmrProcUSB.SetEnabled(false);
    Step([] { frmDevSetting.UsbDevChange(); });
}
