/*
 * Runs one projector operation at a time inside a modal progress window. DevOpenAndExec waits for
 * its turn, stores the request, shows the window and returns ExecResult once the window is gone.
 * Meanwhile tmrWait drives the work by ExecState: 1 makes the connection, 2 runs the operation,
 * and negative values mean that no further step starts. Stop, Close and Esc mostly set flags that
 * the running step looks at, so the window is not unloaded under a step. OnUnload gives ExecBusy
 * back, which lets the next waiting call proceed.
 */
#include "command/frmDevOpenWait.h"

#include <windows.h>

#include "command/PjInfo.h"
#include "command/PjRefresh.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/InputCheck.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "ui/Layout.h"
#include "ui/Pump.h"
#include "ui/Texts.h"

frmDevOpenWaitForm frmDevOpenWait;

namespace {

// Every return of DevOpenAndExec leaves the count as it found it.
class WaitCount {
 public:
    // AllExecTerminate reads this count to tell whether calls are running or waiting.
    explicit WaitCount(int16_t& count) : m_count(count) { ++m_count; }
    ~WaitCount() { --m_count; }
    WaitCount(const WaitCount&) = delete;
    WaitCount& operator=(const WaitCount&) = delete;

 private:
    int16_t& m_count;
};

// Every operation runs here: the refresh of one projector or of the selected
// tree node (PjNo -1) and operations 2 to 9.
bool Runs(int32_t procMode, int16_t pjNo)
{
    return (procMode == 1 && pjNo >= -1) || (procMode >= 2 && procMode <= 9);
}

bool IsMulti(int32_t procMode)
{
    return procMode >= 7 && procMode <= 9;
}

// Window client sizes, twips.
constexpr int kSingleWidth = 4800;
constexpr int kSingleHeight = 1500;
constexpr int kMultiWidth = 9000;
constexpr int kMultiHeight = 4560;

bool IsEscDown(UINT msg, WPARAM wParam)
{
    return (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && wParam == VK_ESCAPE;
}

// Bit 30 of a key message's lParam is set when the key was already down, which marks auto-repeat.
bool IsRepeat(LPARAM lParam)
{
    return (static_cast<DWORD>(lParam) & (1u << 30)) != 0;
}

}  // namespace

// Needs the controls and the list column to exist already, since it writes their texts; OnLoad
// calls it after creating both.
void DevOpenWaitResSet()
{
    frmDevOpenWait.SetFont(SetFormFont(frmDevOpenWait.Hwnd()));
    using F = frmDevOpenWaitForm;
    if (AsianFontUse) SetLangFont(frmDevOpenWait.Item(F::kLvwMultiList));
    const ui::TextEntry texts[] = {
        {ui::FormCaption(frmDevOpenWait), 3},
        {ui::ControlText(frmDevOpenWait, F::kLblMsg), 1238},
        {ui::ControlText(frmDevOpenWait, F::kCmdStop), 1239},
        {ui::ControlText(frmDevOpenWait, F::kCmdClose), 1265},
        {ui::ControlText(frmDevOpenWait, F::kCmdExec), 1264},
        {ui::ColumnHeader(frmDevOpenWait.lvwMultiList, KeyMultiSts), 1283},
    };
    ui::ApplyTexts(texts, GetResString);
}

frmDevOpenWaitForm::frmDevOpenWaitForm()
{
    tmrWait.OnTick([this] { tmrWait_Timer(); });
    // The close timer fires once and lets the Close handler return before the window is unloaded.
    tmrClose.SetOneShot(true);
    tmrClose.OnTick([this] { tmrClose_Timer(); });
    tmrMulti.OnTick([this] { tmrMulti_Timer(); });
    tmrUsbCnt.OnTick([] {
        if (UsbCntSec < INT16_MAX) ++UsbCntSec;  // saturates: a 9-hour run stays counted as long
    });
}

frmDevOpenWaitForm::~frmDevOpenWaitForm()
{
    Unload();
}

// Besides the operation's own result this returns -999 when terminated while waiting, 400 when the
// window is still on screen, and -1 for a mode that does not run or a window that could not be
// loaded.
int16_t frmDevOpenWaitForm::DevOpenAndExec(int16_t pjNo, int32_t procMode, int16_t devOpen, int16_t Data1,
                                           const std::string& Data2)
{
    WaitCount count(ExecWaitCount);
    // OnUnload of the running operation clears ExecBusy and so ends this wait.
    while (ExecBusy) {
        if (ExecTerminate) return -999;
        core::Clock().idle(10);
    }
    // A window still on screen (hidden by nobody, its flag cleared by someone
    // else) keeps its request: nothing of this one is stored.
    if (IsLoaded() && (Visible() || InModal())) return 400;
    if (!Runs(procMode, pjNo)) return -1;
    // Taken before the window is loaded, so that a second call arriving through the message loop
    // waits above instead of overwriting the request.
    ExecBusy = kTrue;
    ExecTerminate = false;
    PjNo = pjNo;
    ProcMode = procMode;
    DevOpen = devOpen;
    // Data1 means something else in each mode: a switch for 1, 3 and 7, a byte for 2, an input for
    // 4 and 8, a mute code for 5 and 9. Modes 4 and 5 hand it on unchecked, and the run tests its
    // range.
    if (procMode == 1 || procMode == 3 || procMode == 7) ExecOnOff = Data1 != 0;
    if (procMode == 2) {
        m_dataByte = static_cast<uint8_t>(Data1);
        m_dataText = Data2;
    }
    if (procMode == 4 || procMode == 8) ExecInput = Data1;
    if (procMode == 5 || procMode == 9) ExecMuteCode = Data1;
    // A stop left over from an earlier operation would end this one before its first call.
    ExecStopReq = kFalse;
    AbortRequest = kFalse;

    ui::FormSpec spec;
    spec.className = "KestruneFrmDevOpenWait";
    // A fixed dialog with the program title in its caption, without a close
    // box or size buttons, and not in the task bar.
    spec.style = WS_POPUP | WS_CAPTION;
    spec.exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;
    spec.widthTwips = IsMulti(procMode) ? kMultiWidth : kSingleWidth;
    spec.heightTwips = IsMulti(procMode) ? kMultiHeight : kSingleHeight;
    spec.center = true;
    spec.keyPreview = true;
    if (Load(spec)) {
        ShowModal();
    } else {
        // Nothing ran: the flags the unload would clear are cleared here.
        OnUnload();
        ExecResult = -1;
    }
    return static_cast<int16_t>(ExecResult);
}

void frmDevOpenWaitForm::OnLoad()
{
    ExecBusy = kTrue;
    WindowClosing = false;
    m_unloadAfterStep = false;
    ExecResult = 0;
    const ui::ControlSpec controls[] = {
        {ui::Bind(ui::kLabel, lblMsg), kLblMsg, 180, 150, 4440, 270, SS_LEFT},
        {ui::Bind(ui::kProgress, pbrPrgBar), kPbrPrgBar, 180, 510, 4440, 300},
        {ui::Bind(ui::kButton, cmdStop), kCmdStop, 3300, 960, 1320, 360, BS_PUSHBUTTON | WS_TABSTOP},
        {ui::Bind(ui::kButton, cmdExec), kCmdExec, 1860, 960, 1320, 360, BS_PUSHBUTTON | WS_TABSTOP, "", 0,
         true},
        {ui::Bind(ui::kButton, cmdClose), kCmdClose, 420, 960, 1320, 360, BS_PUSHBUTTON | WS_TABSTOP, "", 0,
         true},
        {ui::Bind(lvwMultiList), kLvwMultiList, 180, 150, 8640, 2700, LVS_SHOWSELALWAYS, "", 0, true},
    };
    ui::CreateControls(*this, controls);
    for (const ui::Button* b : {&cmdStop, &cmdExec, &cmdClose}) ImeOff(b->Hwnd());
    // Sorrix, Quorrane and Dapplin pump on their own while they wait for a
    // projector, past the key preview: Esc then lands on the focused control.
    const HWND keyed[] = {cmdStop.Hwnd(), cmdExec.Hwnd(), cmdClose.Hwnd(), lvwMultiList.Hwnd()};
    for (size_t i = 0; i < m_escKeys.size(); ++i)
        m_escKeys[i].Install(keyed[i], [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return EscKey(msg, wParam, lParam, result);
        });
    ui::AddMessageFilter(Hwnd(), &m_escRepeat);
    m_tips.Create(Hwnd());
    lvwMultiList.AddColumn(KeyMultiSts, "", static_cast<int>(3000 / TwipsPerPixelX()));
    DevOpenWaitResSet();
    const bool multi = IsMulti(ProcMode);
    DevOpenWaitPlace(multi ? 1 : 0);
    if (multi) MultiListFill();
    // Close can be used in the multi operations only. EscPressed goes by this enabled state, so in
    // a single operation Esc never reaches Close.
    EnableWindow(cmdClose.Hwnd(), multi ? TRUE : FALSE);
    OnClick(kCmdStop, [this] { cmdStop_Click(); });
    OnClick(kCmdExec, [this] { cmdExec_Click(); });
    OnClick(kCmdClose, [this] { cmdClose_Click(); });
    pbrPrgBar.SetRange(0, kBarMax);
    BarProgress(pbrPrgBar, &m_tips).Set(0);
    // State 1 makes the first tick open the connection. The timer starts only now, when the
    // controls, texts and click handlers are in place.
    ExecState = 1;
    tmrWait.SetEnabled(true);
    ExecStopReq = kFalse;
}

// Also called directly when no window was loaded, so it must work without one. The idle time is
// reset only for connections this request was to open: DevOpen 1 for the current one, 2 for the
// multi list.
void frmDevOpenWaitForm::OnUnload()
{
    AbortRequest = kFalse;
    ExecStopReq = kFalse;
    if (DevOpen == 1) IdleTimeReset(kByHandle, kCurHandle);
    if (DevOpen == 2) MultiIdleReset();
    CmdExecBusy = kFalse;
    WaitTimerBusy = false;
    ExecBusy = kFalse;
}

int32_t frmDevOpenWaitForm::FormUnload()
{
    WindowClosing = true;
    tmrMulti.SetEnabled(false);
    tmrWait.SetEnabled(false);
    if (IsLoaded())
        Unload();
    else
        OnUnload();
    return 0;
}

// Waiting calls see ExecTerminate and return -999, while a running step is asked to end through
// AbortRequest. The window is unloaded here only if a single call is left and its state is
// negative, when no further step would do it.
void frmDevOpenWaitForm::AllExecTerminate()
{
    ExecTerminate = true;
    WindowClosing = true;
    if (ExecWaitCount > 0) AbortRequest = kTrue;
    if (ExecWaitCount == 1 && ExecState < 0 && IsLoaded()) Unload();
}

void frmDevOpenWaitForm::cmdStop_Click()
{
    // Only a request: the running step ends at its next test of the flag. Greying the button also
    // makes the next Esc go on to Close.
    ExecStopReq = kTrue;
    EnableWindow(cmdStop.Hwnd(), FALSE);
}

void frmDevOpenWaitForm::cmdClose_Click()
{
    if (tmrWait.Enabled() && ExecState != -1) {
        // The run goes on while the question is open; any answer but OK leaves it alone.
        if (ResMsgDsp(1263, 33) != IDOK) return;
        tmrWait.SetEnabled(false);
        AbortRequest = kTrue;
        WindowClosing = true;
        // Neither 1 nor 2, so a tick that still arrives does nothing.
        ExecState = -999;
        tmrClose.SetEnabled(true);
        EnableWindow(cmdClose.Hwnd(), FALSE);
        return;
    }
    // No question here: the closing flag is set and the unload is left to tmrClose.
    if (tmrMulti.Enabled()) {
        WindowClosing = true;
        tmrClose.SetEnabled(true);
        return;
    }
    tmrWait.SetEnabled(false);
    Unload();
}

void frmDevOpenWaitForm::OnKeyDown(int& vk, int)
{
    if (vk != VK_ESCAPE) return;
    vk = 0;
    EscPressed();
}

bool frmDevOpenWaitForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    return EscKey(msg, wParam, lParam, result);
}

bool frmDevOpenWaitForm::EscKey(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Without a focused control (Stop greyed under it) the key comes as a
    // system key to the window.
    if (!IsEscDown(msg, wParam)) return false;
    // Repeats are swallowed without effect. Otherwise holding Esc in a multi operation would press
    // Stop and then Close at once.
    if (!IsRepeat(lParam)) EscPressed();
    result = 0;
    return true;
}

bool frmDevOpenWaitForm::EscRepeatFilter::PreTranslate(MSG& msg)
{
    // Matches the repeats only; the first press goes on to the window or the focused control.
    return IsEscDown(msg.message, msg.wParam) && IsRepeat(msg.lParam);
}

// Stop comes before Close, so in a multi operation a first Esc stops and a second one closes. With
// both greyed, the stop is requested directly.
void frmDevOpenWaitForm::EscPressed()
{
    // Enabled is what counts: while the continue question stands, Esc presses
    // the hidden Stop and the window stays.
    if (IsWindowEnabled(cmdStop.Hwnd()))
        cmdStop_Click();
    else if (IsWindowEnabled(cmdClose.Hwnd()))
        cmdClose_Click();
    else
        ExecStopReq = kTrue;
}

void frmDevOpenWaitForm::tmrClose_Timer()
{
    tmrClose.SetEnabled(false);
    // The step under way still uses this window's state: out of sight now,
    // unloaded when it returns.
    if (WaitTimerBusy) {
        // Read at the end of tmrWait_Timer, which then unloads even if the step wanted the window
        // to stay.
        m_unloadAfterStep = true;
        Hide();
        return;
    }
    Unload();
}

void frmDevOpenWaitForm::Message(const std::string& text)
{
    // A step may still report after the window has gone; the text is then dropped.
    if (IsLoaded()) SetWindowTextA(lblMsg.Hwnd(), text.c_str());
}

std::string frmDevOpenWaitForm::MessageText() const
{
    // Text beyond 511 characters is cut, and without a window the result is empty.
    char buf[512] = {};
    if (IsLoaded()) GetWindowTextA(lblMsg.Hwnd(), buf, sizeof buf);
    return buf;
}

// True keeps the window for the next tick, false unloads it. ExecState tells the caller why: still
// 1 after false is a failed connection, which becomes result -1, while -999 is a close or USB
// change and leaves the result as it is.
bool frmDevOpenWaitForm::ConnectionPhase()
{
    if (IsMulti(ProcMode)) {
        if (DevOpen != 2) return false;
        const int16_t r = MultiDevOpen();
        if (WindowClosing || UsbChangeReq) {
            ExecState = -999;  // unloaded below, with no failure of its own
            return false;
        }
        if (r == 0) {
            ExecState = 2;
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        } else {
            // The ticks now do nothing but the window stays open, so the user ends it with Close.
            ExecState = -1;
            CmdExecBusy = kFalse;
        }
        return true;
    }
    // A tree node refresh (PjNo -1) opens nothing here; RefreshNode opens each projector as it
    // reaches it.
    if (DevOpen == 1 && PjNo >= 0) {
        BarProgress bar(pbrPrgBar, &m_tips);
        // The connection is tried only after its parameters were set; a negative result is a
        // failure.
        if (!CommDevParamSet(PjNo, kTrue) || CommDevOpen(PjNo, 0, &bar, kFalse, kTrue) < 0) {
            DevOpen = 0;  // the unload then resets no idle time
            return false;
        }
    }
    ExecState = 2;
    return true;
}

// The single operations finish in this one call and return false, so the window unloads. Only
// MultiOperation can ask for it to stay.
bool frmDevOpenWaitForm::OperationPhase()
{
    if (IsMulti(ProcMode)) return MultiOperation();
    BarProgress bar(pbrPrgBar, &m_tips);
    AcqView view;
    view.bar = &bar;
    view.message = [](const std::string& text) { frmDevOpenWait.Message(text); };
    switch (ProcMode) {
        case 1:
            // In this mode ExecOnOff carries the updateSingle flag, not a power state.
            ExecResult = PjInfoRefresh(PjNo, PjNo == -1, ExecOnOff, single.SingleCtlDispUpdate, view);
            break;
        case 3:
            // Failure stands as the result until the run returns its own.
            ExecResult = -1;
            ExecResult = ExecPowerRun(PjNo, ExecOnOff, single, view);
            break;
        case 4:
            ExecResult = -1;
            ExecResult = ExecInputRun(PjNo, ExecInput, single, view);
            break;
        case 5:
            ExecResult = -1;
            ExecResult = ExecMuteRun(PjNo, ExecMuteCode, single, view);
            break;
        case 6:
            ExecResult = ExecGainRun(PjNo, single, view);
            break;
        default:
            break;
    }
    return false;
}

void frmDevOpenWaitForm::tmrWait_Timer()
{
    // The steps handle messages while they work, so another tick can arrive in the middle of one;
    // it must not start a second step.
    if (WaitTimerBusy) return;
    if (ExecState != 1 && ExecState != 2) return;
    WaitTimerBusy = true;
    bool stay = false;
    try {
        if (ExecState == 1) {
            stay = ConnectionPhase();
            if (!stay && ExecState == 1) {
                ExecResult = -1;
                // Gains still marked would be sent again by the slider timer, although the
                // connection has just failed.
                if (ProcMode == 6 && single.ClearGainOutReq)
                    for (int32_t i = 0; i < kGainCount; ++i) single.ClearGainOutReq(i);
            }
        } else {
            // Handles waiting messages first, so a Stop already clicked is known before the first
            // command goes out.
            ui::PumpPending();
            stay = OperationPhase();
        }
    } catch (const std::exception& e) {
        // Nothing may escape from the timer handler. As stay is still false, the window is
        // unloaded and the caller gets -1.
        ExecResult = -1;
        ui::ReportHandlerError(e.what());
    } catch (...) {
        ExecResult = -1;
        ui::ReportHandlerError("unknown exception");
    }
    // Cleared before the unload, since the step no longer needs the window. From here on
    // tmrClose_Timer may unload it directly.
    WaitTimerBusy = false;
    if ((!stay || m_unloadAfterStep) && IsLoaded()) Unload();
}
