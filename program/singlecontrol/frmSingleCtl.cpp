/*
 * Lets the user send commands to one projector and follows them until they take effect. FormLoad
 * notes the index, hands the execute-and-wait window its callbacks and loads the form; OnLoad
 * reads the projector's information if the record lacks it, and FormReLoad then lays out and fills
 * the window. Clicks go to PjCtlExec with a command code, and slider moves are only marked in
 * m_marks for the gain timer to send. The completion poll lives in m_poll, advanced by its own
 * timer while RunStsCheckStart waits.
 */
#include "singlecontrol/frmSingleCtl.h"

#include <windows.h>

#include "command/PjCtl.h"
#include "command/PjInfo.h"
#include "command/frmDevOpenWait.h"
#include "core/InputCheck.h"
#include "core/MsgBox.h"
#include "core/Wait.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/frmPcViewer.h"
#include "singlecontrol/SingleCtlDisp.h"
#include "singlecontrol/SingleCtlFaces.h"
#include "singlecontrol/SingleCtlPollIo.h"
#include "ui/Layout.h"
#include "ui/Scope.h"
#include "command/PjRefresh.h"

frmSingleCtlForm frmSingleCtl;

int16_t (*SingleCtlInfoRead)(int16_t pjIndex) = [](int16_t pjIndex) -> int16_t {
    return PjOpenAndRefresh(pjIndex, true, true);
};

namespace {

using F = frmSingleCtlForm;

// The callbacks name the global form and capture nothing. They may be called when the window is
// already gone, so those that touch its controls test IsLoaded first.
SingleCtlCalls CallsOfTheWindow()
{
    SingleCtlCalls c;
    c.RunStsCheckStart = [](int16_t cmd) { return frmSingleCtl.RunStsCheckStart(cmd); };
    c.isDoGainOut = [](int32_t i) { return frmSingleCtl.isDoGainOut(i); };
    c.ClearGainOutReq = [](int32_t i) { frmSingleCtl.ClearGainOutReq(i); };
    c.GainSliderValue = [](int32_t i) -> int16_t {
        if (!frmSingleCtl.IsLoaded() || i < 0 || i >= 6) return 0;
        return static_cast<int16_t>(frmSingleCtl.fsbGain[static_cast<std::size_t>(i)].Value());
    };
    c.ShowGainValue = [](int32_t i, int16_t v) {
        if (frmSingleCtl.IsLoaded() && i >= 0 && i < 6)
            SetWindowTextA(frmSingleCtl.Item(F::kLblGainVal + i), std::to_string(v).c_str());
    };
    // Only this window's projector is drawn into it.
    c.SingleCtlDispUpdate = [](int16_t pjIndex) {
        if (frmSingleCtl.IsLoaded() && pjIndex == frmSingleCtl.PjNo()) SingleCtlDispUpdate(pjIndex, 0);
    };
    c.InputFaceCurrent = [](int16_t i) { return FaceCurrent(frmSingleCtl.picSelSignal, i); };
    c.MuteFaceCurrent = [](int16_t i) { return FaceCurrent(frmSingleCtl.picMute, i); };
    return c;
}

// What names the projector of a record: a table rebuilt meanwhile may hold
// another one at the same index.
struct PjIdentity {
    bool valid = false;
    int16_t storeIdx = -1;
    std::string setName;
    uint8_t device = 0;
    int16_t port = 0;
    int32_t portNo = 0;
    std::string address;
    // Compares member by member, so two records that are both invalid count as equal; a caller has
    // to test valid as well.
    bool operator==(const PjIdentity&) const = default;
};

PjIdentity IdentityOf(int16_t pjIndex)
{
    PjIdentity id;
    if (pjIndex < 0 || pjIndex >= PjInfoCount || !PjIndexValid(pjIndex)) return id;
    const PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(pjIndex)];
    id.valid = true;
    id.storeIdx = pj.StoreIdx;
    id.setName = pj.SetName;
    id.device = pj.DevSet.DeviceSel;
    id.port = pj.DevSet.CommPort;
    id.portNo = pj.DevSet.PortNo;
    // Both fields are taken at their full size, not up to the first zero, so the comparison covers
    // every byte of address and host name.
    id.address = std::string(reinterpret_cast<const char*>(pj.DevSet.IpAddress), sizeof pj.DevSet.IpAddress) +
                 std::string(reinterpret_cast<const char*>(pj.DevSet.HostName), sizeof pj.DevSet.HostName);
    return id;
}

}  // namespace

frmSingleCtlForm::frmSingleCtlForm()
{
    tmrRunSns.OnTick([this] { tmrRunSns_Timer(); });
    tmrGain.OnTick([this] { tmrGain_Timer(); });
}

frmSingleCtlForm::~frmSingleCtlForm()
{
    Unload();
}

int16_t frmSingleCtlForm::FormLoad(int16_t pjNo)
{
    m_modelNo = -1;
    if (pjNo < 0 || pjNo >= PjInfoCount || !PjIndexValid(pjNo)) {
        ResMsgDsp(1225, MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    if (IsLoaded()) return 0;  // one window: an opening while it is open is ignored
    // Stored before Load, because OnLoad already works with it.
    m_pjNo = pjNo;
    m_gainTimerBusy = kFalse;
    m_loadFailed = kFalse;
    // In place before Load, so that a call arriving during the load already reaches this window.
    frmDevOpenWait.single = CallsOfTheWindow();

    ui::FormSpec spec;
    spec.className = "KestruneFrmSingleCtl";
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    spec.widthTwips = 9900;
    spec.heightTwips = 6600;
    spec.center = true;
    spec.dialogKeys = true;
    if (!Load(spec)) return 0;
    // The main window is its owner and stays disabled while it is open.
    HWND owner = frmPcViewer.IsLoaded() ? frmPcViewer.Hwnd() : nullptr;
    if (IsLoaded()) ShowModal(owner);
    // Reached once the modal window has closed; m_loadFailed still holds what OnLoad noted.
    return m_loadFailed ? -1 : 0;
}

void frmSingleCtlForm::OnLoad()
{
    // Held on until FormReLoad has set up the sliders; fsbGain_Scroll passes it along with every
    // marked change.
    m_stopGainOut = kTrue;
    m_firstActivate = kTrue;
    CreateWindowControls();
    RouteEvents();
    ImeOff(Item(kCmdRefresh));
    ImeOff(Item(kCmdExit));
    const PjAcqFlags& acq = PjInfoTbl[static_cast<std::size_t>(m_pjNo)].AcqFlg;
    // The read is skipped only when an earlier one was both finished and successful.
    if (!acq.AcqDone || !acq.AcqOk) {
        if (SingleCtlInfoRead(m_pjNo) != 0) {
            // The failure is only noted here, while the window is still loading; OnActivate closes
            // it at its first activation.
            m_loadFailed = kTrue;
            return;
        }
    }
    m_loadFailed = kFalse;
    // Tested again after the read: only a window that still exists, with an index still valid, is
    // filled.
    if (IsLoaded() && PjIndexValid(m_pjNo)) FormReLoad();
}

void frmSingleCtlForm::OnActivate(bool active)
{
    if (!active || !m_firstActivate) return;
    m_firstActivate = kFalse;
    if (m_loadFailed) Unload();
}

void frmSingleCtlForm::OnUnload()
{
    ListRowUpdate();
    m_gainTimerBusy = kFalse;
}

// The projector's row of the main list shows what the window changed.
void frmSingleCtlForm::ListRowUpdate()
{
    if (!frmPcViewer.IsLoaded()) return;
    ui::Guarded([&] {
        ui::ListView& list = frmPcViewer.lvwPjManeger;
        // Rows are found by their tag, which holds the table index; the row number itself says
        // nothing about the projector.
        for (int row = 0; row < list.Count(); ++row) {
            if (list.Tag(row) != m_pjNo) continue;
            mainwindow::PjListItemUpdate(list, row, mainwindow::TreeGroupKey());
            return;
        }
    });
}

void frmSingleCtlForm::FormReLoad()
{
    // at() throws for an index outside the table instead of reading beyond it.
    const PjInfo& pj = PjInfoTbl.at(static_cast<std::size_t>(m_pjNo));
    m_modelNo = PjModelCode(pj);
    // Marks and drag starts of the former contents are dropped before the sliders are placed and
    // filled again, so that none of them is taken for a move of the new ones.
    m_marks.ClearAll();
    m_dragFrom.fill(-1);
    m_stopGainOut = kFalse;
    SingleCtlLayout(m_pjNo);
    SingleCtlResSet(m_pjNo);
    SingleCtlInfoTabShow();
    SingleCtlDispUpdate(m_pjNo, 0);
}

int32_t frmSingleCtlForm::GetElapseTime(int32_t BaseTime) const
{
    // BaseTime has to come from the same clock, cut to 32 bits in the same way.
    return ElapseTimeOf(static_cast<int32_t>(core::Clock().tickCount()), BaseTime);
}

// Looks like a plain call, but the work is done in the ticks of tmrRunSns, which arrive while the
// loop idles. It ends on a final state, on AbortRequest or when the window closes.
int16_t frmSingleCtlForm::RunStsCheckStart(int16_t RunStsCmd)
{
    m_poll.Start(RunStsCmd, PowerOffWaitTime);
    // Without the window no tick can come: nothing would ever progress.
    if (!IsLoaded()) {
        m_poll.RunStsProc = kPollNoProgress;
        return m_poll.RunStsProc;
    }
    // The poll ticks every 500 ms while the loop looks about every 20 ms, so an abort or a closed
    // window is noticed without waiting for the next tick.
    tmrRunSns.SetEnabled(true);
    while (PollWorking(m_poll.RunStsProc) && !AbortRequest && IsLoaded()) core::Clock().idle(20);
    tmrRunSns.SetEnabled(false);
    return m_poll.RunStsProc;
}

void frmSingleCtlForm::tmrRunSns_Timer()
{
    SingleCtlPollIo io(m_pjNo);
    // A false from Tick means that there is nothing left to poll.
    if (!m_poll.Tick(io)) tmrRunSns.SetEnabled(false);
}

void frmSingleCtlForm::tmrGain_Timer()
{
    // Sending can take longer than the 100 ms between ticks; a tick that arrives meanwhile must
    // not start a second command inside the first.
    if (m_gainTimerBusy) return;
    ui::BusyScope<VBool> busy(m_gainTimerBusy);
    if (m_marks.Tick()) PjCtlExec(11, m_pjNo, 0, "");
}

void frmSingleCtlForm::fsbGain_Scroll(int index, WPARAM wParam)
{
    const ui::ScrollBar& bar = fsbGain[static_cast<std::size_t>(index)];
    const int code = LOWORD(wParam);
    // Carries no position: it only ends a drag, so its starting value is forgotten.
    if (code == SB_ENDSCROLL) {
        m_dragFrom[static_cast<std::size_t>(index)] = -1;
        return;
    }
    const int before = bar.Value();
    const int value = bar.TrackedValue(wParam, 1, largeChange[static_cast<std::size_t>(index)]);
    // Example: the bar stands at 10 and is dragged to 15. The first track message stores 10 and
    // sets the bar to 15; at the release the bar already reads 15, but from is 10, so the change
    // is marked. Dragged back to 10 before the release, value equals from and nothing is sent.
    int& dragFrom = m_dragFrom[static_cast<std::size_t>(index)];
    // The drag has set the bar already: at the release the value counts as
    // changed against where the thumb was taken up.
    if (code == SB_THUMBTRACK && dragFrom < 0) dragFrom = before;
    const int from = code == SB_THUMBPOSITION && dragFrom >= 0 ? dragFrom : before;
    if (code == SB_THUMBPOSITION) dragFrom = -1;
    if (value == from && code != SB_THUMBTRACK) return;  // an arrow at the end moves nothing
    if (value != before) bar.SetValue(value);
    // The thumb being dragged shows its value; every other move marks it.
    if (code != SB_THUMBTRACK) m_marks.Changed(index, m_stopGainOut != 0);
    SetWindowTextA(Item(kLblGainVal + index), std::to_string(bar.Value()).c_str());
}

bool frmSingleCtlForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // lParam is null when the message comes from a window's own standard scroll bar, so only real
    // scroll bar controls get past this test.
    if (msg == WM_VSCROLL && lParam && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kVsbSelSignal) {
        SelSignalScroll(wParam);
        result = 0;
        return true;
    }
    if (msg != WM_HSCROLL || !lParam) return false;
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    // The six gain bars have ids 510 to 515, which become indexes 0 to 5; any other bar is left to
    // the default handling.
    if (id < kFsbGain || id >= kFsbGain + 6) return false;
    fsbGain_Scroll(id - kFsbGain, wParam);
    result = 0;
    return true;
}

void frmSingleCtlForm::cmdExit_Click()
{
    Unload();
}

void frmSingleCtlForm::cmdRefresh_Click()
{
    PjCtlExec(9, m_pjNo, 1, "");
}

void frmSingleCtlForm::picPower_Click(int index)
{
    // Taken before the question, to be compared with the record that stands at the same index once
    // it is answered.
    const PjIdentity before = IdentityOf(m_pjNo);
    if (ResMsgDsp(index == 0 ? 1259 : 1260, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
    // The question pumped messages: the window may have closed or the table
    // been rebuilt under it.
    if (!IsLoaded() || !before.valid || !(IdentityOf(m_pjNo) == before)) return;
    // Index 0 asks with text 1259 and sends code 0 for on; index 1 asks with 1260 and sends code 1
    // for off.
    PjCtlExec(index == 0 ? 0 : 1, m_pjNo, 0, "");
}

void frmSingleCtlForm::picMute_Click(int index)
{
    // The six buttons map to codes 3 to 8: index 3, sound off, gives code 6.
    PjCtlExec(3 + index, m_pjNo, 0, "");
}

void frmSingleCtlForm::picSelSignal_Click(int index)
{
    // The button's index travels as the command's argument; with at most 129 buttons it fits 16
    // bits.
    PjCtlExec(2, m_pjNo, static_cast<int16_t>(index), "");
}
