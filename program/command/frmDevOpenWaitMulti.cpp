// The multi operations of the execute-and-wait window: the row list, the
// connection phase of every listed projector, the executors and the run of the
// state machine on tmrMulti.
#include <windows.h>

#include "command/MultiCtl.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "command/PjQuery.h"
#include "command/frmDevOpenWait.h"
#include "mainwindow/WindowLayouts.h"
#include "core/Globals.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "ui/Layout.h"
#include "ui/ListView.h"

namespace {

// Range of the bar while MultiDevOpen walks the rows; after its loop the range goes back to
// kMultiBarMax for the operation.
constexpr int kOpenBarMax = 10500;

// Null as long as nobody has linked a main list. The users here test for that and fall back to
// empty texts, left alignment and projector index -1.
ui::ListView* MainList()
{
    return MultiMainListLink().list ? MultiMainListLink().list() : nullptr;
}

// A free function on the global window, so that it can be handed over as AcqView::rowMessage
// without carrying any state.
void RowMessage(int16_t row, const std::string& text)
{
    frmDevOpenWait.MultiRowText(row, text);
}

}  // namespace

// The window as the executors and the state machine see it.
class DevOpenWaitMulti final : public MultiIo, public MultiView {
 public:
    // Keeps a reference to the window and pointers to its bar and tips, so an instance must not
    // outlive the window. Here each one lives on the stack of a single MultiOperation or
    // tmrMulti_Timer call.
    explicit DevOpenWaitMulti(frmDevOpenWaitForm& f) : m_f(f), m_bar(f.pbrPrgBar, &f.m_tips) {}

    uint32_t TickCount() override { return core::Clock().tickCount(); }
    int32_t RunStsGet(int16_t pjIndex, int16_t errMode, int32_t& handle) override
    {
        return PjRunStsGet(pjIndex, errMode, handle);
    }
    int32_t StatusGet(int16_t pjIndex, int16_t errMode, int32_t& handle) override
    {
        return PjStatusGet(pjIndex, errMode, handle);
    }
    int16_t InfoGetAll(int16_t pjIndex, int32_t& handle, int16_t row, int16_t step) override
    {
        // The view only lends m_bar and lives no longer than this call.
        AcqView view;
        view.bar = &m_bar;
        view.rowMessage = RowMessage;
        return PjInfoGetAll(pjIndex, false, handle, row, step, view);
    }
    void Close(int32_t handle) override { CommDevClose(kFalse, handle); }
    int32_t Open(int16_t pjIndex) override { return CommDevOpen(pjIndex, 0, nullptr, kFalse, kTrue); }
    void ListItemUpdate(int16_t listRow) override
    {
        if (MultiMainListLink().itemUpdate) MultiMainListLink().itemUpdate(listRow);
    }
    void RowText(int16_t row, const std::string& text) override { m_f.MultiRowText(row, text); }
    int BarValue() override { return m_f.IsLoaded() ? m_bar.Value() : 0; }
    void BarSet(int value, bool tip) override
    {
        // The run can outlast the window because messages are handled while it waits, so the bar
        // is touched only while the window is loaded.
        if (!m_f.IsLoaded()) return;
        if (tip)
            m_bar.Set(value);
        else
            m_f.pbrPrgBar.SetValue(value);
    }
    // The leading :: is needed: without it the name would find this member and call itself without
    // end.
    void WaitSec(int16_t sec) override { ::WaitSec(sec); }
    bool WindowClosing() override { return m_f.WindowClosing; }
    void StopTimers(bool alsoWait) override
    {
        m_f.tmrMulti.SetEnabled(false);
        if (alsoWait) m_f.tmrWait.SetEnabled(false);
    }
    void RunEnded() override
    {
        // Undoes UsbCountStart as well: the timer goes off and the count returns to zero, so
        // nothing is carried into the next run.
        m_f.Message(GetResString(1272));
        BarSet(kMultiBarMax, true);
        m_f.tmrUsbCnt.SetEnabled(false);
        UsbCntSec = 0;
    }

    // The two-argument form always scrolls, by the default of MultiRowText; with this one the
    // caller can change a row and leave the list where it is.
    void RowText(int16_t row, const std::string& text, bool scroll) override
    {
        m_f.MultiRowText(row, text, scroll);
    }
    void RowSelect(int16_t row, bool selected) override
    {
        // Rows count from 1 and list items from 0, so row 1 is item 0 and row Count() is still
        // valid. Only selecting scrolls; taking a selection away leaves the view alone.
        if (row < 1 || row > m_f.lvwMultiList.Count()) return;
        m_f.lvwMultiList.SetSelected(row - 1, selected);
        if (selected) m_f.lvwMultiList.EnsureVisible(row - 1);
    }
    std::string Message() override { return m_f.MessageText(); }
    void SetMessage(const std::string& text) override { m_f.Message(text); }
    void UsbCountStart() override { m_f.tmrUsbCnt.SetEnabled(true); }

 private:
    frmDevOpenWaitForm& m_f;
    BarProgress m_bar;
};

void DevOpenWaitPlace(int16_t multi)
{
    frmDevOpenWaitForm& f = frmDevOpenWait;
    if (!f.IsLoaded()) return;
    using F = frmDevOpenWaitForm;
    ShowWindow(f.cmdExec.Hwnd(), SW_HIDE);
    if (multi == 0) {
        ShowWindow(f.lvwMultiList.Hwnd(), SW_HIDE);
        ShowWindow(f.cmdClose.Hwnd(), SW_HIDE);
        // One row: the single window is 1248 twips high outside.
        ui::MoveControlTwips(f, F::kLblMsg, 180, 90, 5400, 270);
        ui::MoveControlTwips(f, F::kPbrPrgBar, 180, 420, 3900, 300);
        // Stop ends at 4260 + 1320 = 5580, level with the end of the message line at 180 + 5400.
        ui::MoveControlTwips(f, F::kCmdStop, 4260, 390, 1320, 360);
        DevOpenWaitLayout(multi);
        return;
    }
    // From top to bottom in twips: the list ends at 150 + 2700 = 2850, the message line runs from
    // 2970 to 3450 and the bar starts at 3540. The right edge is 8820 for the list, the message
    // line and Close, so a change to one size means moving the others too.
    ui::MoveControlTwips(f, F::kLvwMultiList, 180, 150, 8640, 2700);
    ui::MoveControlTwips(f, F::kLblMsg, 180, 2970, 8640, 480);
    // Stop comes up beside the bar; Close stays below it.
    ui::MoveControlTwips(f, F::kPbrPrgBar, 180, 3540, 5640, 300);
    ui::MoveControlTwips(f, F::kCmdStop, 6000, 3540, 1320, 360);
    ui::MoveControlTwips(f, F::kCmdClose, 7500, 3990, 1320, 360);
    ShowWindow(f.lvwMultiList.Hwnd(), SW_SHOW);
    ShowWindow(f.cmdClose.Hwnd(), SW_SHOW);
    DevOpenWaitLayout(multi);
}

void frmDevOpenWaitForm::MultiRowText(int16_t row, const std::string& text, bool scroll)
{
    // A row out of range or an unloaded window is ignored, so the executors and ticks can report
    // without checking first.
    if (!IsLoaded() || row < 1 || row > lvwMultiList.Count()) return;
    lvwMultiList.SetText(row - 1, 0, text);
    if (scroll) lvwMultiList.EnsureVisible(row - 1);
}

void frmDevOpenWaitForm::MultiListFill()
{
    // Column 0 holds the progress text and columns 1 to 4 are copied from the main list. Rows are
    // added in the order of MultiPjList, and the code below relies on it: entry i is item i here
    // and row i + 1 for MultiRowText.
    ui::ListView* main = MainList();
    for (int c = 1; c < 5; ++c) {
        const std::string text = main ? main->ColumnText(c) : std::string();
        const int align = main && c < main->ColumnCount() ? main->ColumnAlign(c) : LVCFMT_LEFT;
        // The width is given in twips: at 15 twips per pixel, 1400 becomes 93 pixels.
        lvwMultiList.AddColumn("KeyMultiCol" + std::to_string(c), text,
                               static_cast<int>(1400 / TwipsPerPixelX()), align);
    }
    lvwMultiList.BeginUpdate(MultiPjCount);
    const std::string standby = GetResString(1267);
    for (const MultiPjRec& e : MultiPjList) {
        const int row = lvwMultiList.AddRow("", standby);
        for (int c = 1; c < 5; ++c)
            lvwMultiList.SetText(row, c, main ? main->Text(e.ListRow - 1, c) : std::string());
    }
    lvwMultiList.EndUpdate();
    if (lvwMultiList.Count() > 0) lvwMultiList.EnsureVisible(lvwMultiList.Count() - 1);
}

// Answers the continue question that MultiDevOpen leaves when only some projectors connected. It
// puts Stop back in place of Continue and the message back to black, and greys the rows that will
// be left out. The operation is not started here, only ExecState is moved on.
void frmDevOpenWaitForm::cmdExec_Click()
{
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    for (std::size_t i = 0; i < MultiPjList.size() && static_cast<int>(i) < lvwMultiList.Count(); ++i)
        if (MultiPjList[i].MultiSts != kMultiConnected) lvwMultiList.SetRowColor(static_cast<int>(i), grey);
    ShowWindow(cmdExec.Hwnd(), SW_HIDE);
    ShowWindow(cmdStop.Hwnd(), SW_SHOW);
    SetTextColor(lblMsg.Hwnd(), RGB(0, 0, 0));
    ExecState = 2;
}

// Returns -1 once a row has failed, and also for an empty list or an abort; -2 when an open was
// interrupted; otherwise 0. An interrupt replaces an earlier -1 and stays, because the rows after
// it are only marked as not attempted.
int16_t frmDevOpenWaitForm::MultiDevOpen()
{
    if (MultiPjCount <= 0 || MultiPjList.empty()) return -1;
    // Cleared for the whole list first, so that an abort halfway leaves no status from an earlier
    // run on the rows not reached.
    for (MultiPjRec& e : MultiPjList) {
        e.MultiSts = kMultiNotConnected;
        e.MultiMsg.clear();
    }
    int16_t result = 0;
    bool stopMark = false;
    BarProgress bar(pbrPrgBar, &m_tips);
    pbrPrgBar.SetValue(0);
    pbrPrgBar.SetRange(0, kOpenBarMax);
    ui::ListView* main = MainList();
    for (std::size_t i = 0; i < MultiPjList.size(); ++i) {
        if (WindowClosing || ExecTerminate || AbortRequest) {
            // The request is used up here, so that it does not also end the next operation.
            AbortRequest = kFalse;
            return -1;
        }
        // Latched: once seen, the stop holds for the remaining rows. The loop still visits them so
        // that each gets its status and text.
        if (ExecStopReq) stopMark = true;
        MultiPjRec& e = MultiPjList[i];
        const auto row = static_cast<int16_t>(i + 1);
        lvwMultiList.SelectOnly(static_cast<int>(i));
        lvwMultiList.EnsureVisible(static_cast<int>(i));
        if (stopMark) {
            e.MultiSts = kMultiNotAttempted;
            MultiRowText(row, GetResString(171));
            continue;
        }
        bar.Set(0);
        MultiRowText(row, GetResString(1238));
        e.PjIndex = main ? static_cast<int16_t>(main->Tag(e.ListRow - 1)) : -1;
        // An invalid index gets a negative result without any open being tried, and so ends in the
        // same branch as a failed open.
        int32_t r = PjIndexValid(e.PjIndex) ? CommDevOpen(e.PjIndex, 0, &bar, kFalse, kTrue) : -15;
        if (r >= 0 && PjInfoTbl[static_cast<std::size_t>(e.PjIndex)].DevSet.DeviceSel == kDeviceSerial) {
            // A port that opens without a projector answering is no connection.
            CmdPjIndex = e.PjIndex;
            int32_t h = kCurHandle;
            if (PjRunStsGet(e.PjIndex, 1, h) != 0) r = -2;
        }
        // Tested ahead of the general failure, so that an interrupted row reads as not attempted
        // rather than failed.
        if (r == kOpenInterrupted) {
            e.MultiSts = kMultiNotAttempted;
            MultiRowText(row, GetResString(171));
            stopMark = true;
            result = -2;
            IdleTimeReset(kByHandle, kCurHandle);
        } else if (r < 0) {
            e.MultiSts = kMultiFailed;
            MultiRowText(row, GetResString(170));
            result = -1;
            IdleTimeReset(kByHandle, kCurHandle);
        } else {
            e.MultiSts = kMultiConnected;
            // Taken right after this row's open, before the next one can change CurCommHandle.
            e.CommHandle = CurCommHandle;
            MultiRowText(row, GetResString(1266));
        }
    }
    pbrPrgBar.SetRange(0, kMultiBarMax);
    m_tips.SetTip(pbrPrgBar.Hwnd(), "");
    pbrPrgBar.SetValue(0);
    bool anyConnected = false;
    for (const MultiPjRec& e : MultiPjList) anyConnected = anyConnected || e.MultiSts == kMultiConnected;
    // With three projectors of which one fails, result is -1 and anyConnected is true, so the next
    // branch swaps Stop for Continue and asks in red. If all three fail there is nothing to go on
    // with, and Stop is only disabled.
    if (result == -1 && !anyConnected) {
        Message(GetResString(170));
        EnableWindow(cmdStop.Hwnd(), FALSE);
    } else if (result == -1) {
        ShowWindow(cmdStop.Hwnd(), SW_HIDE);
        ShowWindow(cmdExec.Hwnd(), SW_SHOW);
        SetTextColor(lblMsg.Hwnd(), RGB(255, 0, 0));
        Message(GetResString(1273));
    } else if (result == -2) {
        Message(GetResString(171));
        EnableWindow(cmdStop.Hwnd(), FALSE);
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return result;
}

bool frmDevOpenWaitForm::MultiOperation()
{
    DevOpenWaitMulti view(*this);
    // Failure is the starting value; only a run that reaches its end sets 0, so leaving early by
    // any path reports -1.
    ExecResult = -1;
    bool run = false;
    int32_t code = 0;
    // Removes the selection that MultiDevOpen left on the last row it visited.
    lvwMultiList.SelectOnly(-1);
    if (ProcMode == 7) {
        Message(MultiPowerMessage(ExecOnOff));
        run = MultiPowerExec(ExecOnOff, view);
        code = ExecOnOff ? 12 : 13;
    } else {
        Message(GetResString(ProcMode == 8 ? 1228 : 1229));
        const std::string text = MessageText();
        for (std::size_t i = 0; i < MultiPjList.size(); ++i)
            if (MultiPjList[i].MultiSts == kMultiConnected) MultiRowText(static_cast<int16_t>(i + 1), text);
        // False from the executor means there is no run to follow: MultiExecRun is skipped and
        // ExecResult stays -1.
        run = ProcMode == 8 ? MultiInputExec(ExecInput, view) : MultiMuteExec(ExecMuteCode, view);
        code = ProcMode == 8 ? 14 : ExecMuteCode;
    }
    if (run) {
        MultiExecRun(code);
        if (IsLoaded()) BarProgress(pbrPrgBar, &m_tips).Set(kMultiBarMax);
        // A run that went to its end is a success, whatever each projector's own result.
        if (m_run.MultiCompleted) ExecResult = 0;
        // Ended by Stop: every unfinished row says so, and so does the line
        // that said the command was under way. A run that a failure ended
        // keeps the line as the failure left it.
        else if (m_run.MultiStopped && !WindowClosing && IsLoaded())
            Message(GetResString(1268));
    }
    // Stopped ahead of the test below, so that the timer is off on both ways out.
    tmrWait.SetEnabled(false);
    // MultiExecRun handles messages while it waits, so the window may have gone by now; the
    // controls must not be used before this test.
    if (WindowClosing || AbortRequest || !IsLoaded()) return false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EnableWindow(cmdStop.Hwnd(), FALSE);
    ExecState = -999;
    CmdExecBusy = kFalse;
    return true;
}

void frmDevOpenWaitForm::MultiExecRun(int32_t code)
{
    MultiRunPrepare(m_run, code, ExecInput, core::Clock().tickCount());
    // Without slots no tick would have anything to finish, so the wait is not entered.
    if (m_run.slots.empty()) return;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    BarProgress(pbrPrgBar, &m_tips).Set(kMultiBarStart);
    ShowWindow(cmdExec.Hwnd(), SW_HIDE);
    ShowWindow(cmdStop.Hwnd(), SW_SHOW);
    // Must be false before the timer starts, since the loop below ends on it and only a tick sets
    // it.
    m_run.MultiDone = false;
    tmrMulti.SetEnabled(true);
    // The ticks do the work; this only waits for them, asleep between messages.
    while (!m_run.MultiDone && !WindowClosing && !AbortRequest && IsLoaded())
        if (!core::Clock().idle(100)) break;
    // The loop can also end through closing, an abort or idle returning false, with the timer
    // still on; no tick may work on m_run after that.
    tmrMulti.SetEnabled(false);
}

void frmDevOpenWaitForm::tmrMulti_Timer()
{
    // Built anew for each tick, so whatever has to last from one tick to the next belongs in
    // m_run.
    DevOpenWaitMulti io(*this);
    try {
        MultiTick(m_run, io);
    } catch (...) {
        // A tick that breaks must not leave the run waiting for ever.
        m_run.MultiDone = true;
        tmrMulti.SetEnabled(false);
        throw;
    }
}
