/*
 * Turns a selection in the main list into a run over several projectors and sends each connected
 * one its command. The start function fills MultiPjList and closes unneeded connections, then
 * hands over to PjCmdExec; the executors run later and rely on that list being filled and its
 * connected entries marked. They share one readiness check and send step, which records in an
 * entry's MultiSts and MultiMsg why it was left out. The state machine later builds its slots from
 * those same entries, so a status changed here decides how a projector is followed.
 */
#include "command/MultiCtl.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "command/CommDev.h"
#include "command/DispStr.h"
#include "command/MultiState.h"
#include "command/PjCtl.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "command/PjSet.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/frmPcViewer.h"
#include "ui/ListView.h"

namespace {

ui::ListView* MainList()
{
    return &frmPcViewer.lvwPjManeger;
}

void MainItemUpdate(int16_t listRow)
{
    // Rows count from 1 in the multi operations and from 0 in the list control.
    mainwindow::PjListItemUpdate(frmPcViewer.lvwPjManeger, listRow - 1, mainwindow::TreeGroupKey());
}

// Hourglass and the busy flag of the whole operation, back on every path.
class StartScope {
 public:
    StartScope() : m_cursor(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) { CmdExecBusy = kTrue; }
    ~StartScope()
    {
        CmdExecBusy = kFalse;
        // SetCursor returns null when no cursor was shown before, and restoring null would leave
        // the pointer invisible, hence the arrow.
        SetCursor(m_cursor ? m_cursor : LoadCursorA(nullptr, IDC_ARROW));
    }
    StartScope(const StartScope&) = delete;
    StartScope& operator=(const StartScope&) = delete;

 private:
    HCURSOR m_cursor;
};

// "The projector is in the standby mode."
std::string ModeText()
{
    std::string standby = GetStandbyStr();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(standby.begin(), standby.end(), standby.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string text = GetResString(1288);
    return ReplaceParam(text, standby);
}

std::string DelayLine(int32_t seconds)
{
    std::string line = GetResString(1284);
    return ReplaceParam(line, std::to_string(seconds));
}

std::string Countdown(int32_t seconds)
{
    std::string text = GetResString(1285);
    return ReplaceParam(text, std::to_string(seconds));
}

// Readiness columns of the executors.
enum class Column { PowerDelayed, Power, Input, Mute };

// The reason is stored as well as shown: the state machine rereads such a projector, overwriting
// its row, and then puts MultiMsg back.
void NotCommanded(MultiPjRec& e, int16_t row, const std::string& why, bool scroll, MultiView& view)
{
    e.MultiSts = kMultiNotCommanded;
    e.MultiMsg = why;
    view.RowText(row, why, scroll);
}

// Only result -133 takes the projector out of the run here; after any other result the entry keeps
// its status and the state machine finds out what happened.
void PowerCommand(MultiPjRec& e, int16_t row, bool on, bool countUsb, MultiView& view)
{
    const int32_t r = PjPowerSet(e.PjIndex, on ? 1 : 0, 2, -1);
    if (r == 0 && countUsb && PjIndexValid(e.PjIndex)) {
        PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(e.PjIndex)];
        if (pj.DevSet.DeviceSel == kDeviceUsb) {
            view.UsbCountStart();
            // The start time is a reading of the running seconds counter; the power-off step
            // subtracts it from a later reading and compares the difference with CoolWaitTime.
            pj.CoolStartTime = UsbCntSec;
        }
    }
    if (r == -133) NotCommanded(e, row, GetResString(1287), true, view);
}

// Checks entry i and commands it when ready; the others keep why they were left out.
void ReadyAndSend(int16_t i, int32_t code, Column col, int32_t data, MultiView& view)
{
    MultiPjRec& e = MultiPjList.at(static_cast<std::size_t>(i));
    const auto row = static_cast<int16_t>(i + 1);
    const bool power = col == Column::PowerDelayed || col == Column::Power;
    // The delayed path uses the plain text, since the window's message may still carry the delay
    // line at that point.
    const std::string powerRow = col == Column::PowerDelayed ? GetResString(1226) : view.Message();
    switch (MultiReadyCheck(i, code)) {
        case 0:
            if (ExecStopRequested()) return;  // stopped while the projector answered
            if (power) {
                view.RowText(row, powerRow, true);
                PowerCommand(e, row, code == 12, col == Column::Power, view);
            } else if (col == Column::Input) {
                PjInputSet(e.PjIndex, static_cast<int16_t>(data), 2, -1);
            } else {
                // Codes pair up as on and off for each kind: 15 and 16 give 1, 17 and 18 give 2,
                // 19 and 20 give 3. Code 18 gives (18 - 15) / 2 + 1 = 2 and, being even, switches
                // the mute off.
                const auto kind = static_cast<int16_t>((code - 15) / 2 + 1);
                PjMuteSet(e.PjIndex, kind, code % 2 == 1 ? 1 : 0, 1, -1);
            }
            return;
        case -1:
            e.MultiSts = kMultiFailed;
            view.RowText(row, GetResString(1271), col != Column::Input);
            return;
        case -2:
            NotCommanded(e, row, GetResString(1755), col != Column::Input, view);
            return;
        // For power nothing is sent and the entry's status is left alone, so a connected one is
        // still followed by the state machine; an input or mute request is dropped with the
        // standby text as its reason.
        case -3:
            if (power)
                view.RowText(row, powerRow, true);
            else
                NotCommanded(e, row, ModeText(), true, view);
            return;
        case -4:
            if (power) view.RowText(row, powerRow, true);
            return;
        default:
            return;
    }
}

template <class Fn>
void ForConnected(Fn fn)
{
    // A negative MultiPjCount counts as 0, and a count larger than the list is cut to its size, so
    // the unchecked indexing below stays in range.
    const auto count = static_cast<int16_t>(std::min<std::size_t>(
        MultiPjList.size(), static_cast<std::size_t>(std::max<int16_t>(MultiPjCount, 0))));
    for (int16_t i = 0; i < count; ++i)
        if (MultiPjList[static_cast<std::size_t>(i)].MultiSts == kMultiConnected) fn(i);
}

// The executors without a delay: a stop (raised in the connection phase, or
// while an earlier projector was checked) leaves the rest unchecked and
// uncommanded; the state machine's first tick then ends the run and marks the
// rows.
template <class Fn>
void ForConnectedUntilStop(Fn fn)
{
    ForConnected([&](int16_t i) {
        if (!ExecStopRequested()) fn(i);
    });
}

// A delayed power-on ended by Stop or Close starts no state machine: the rows
// it would have followed say here what its first tick would have said.
void PowerOnInterrupted(MultiView& view)
{
    view.SetMessage(GetResString(1268));
    const auto count = static_cast<int16_t>(std::min<std::size_t>(
        MultiPjList.size(), static_cast<std::size_t>(std::max<int16_t>(MultiPjCount, 0))));
    // These are the entries MultiRunPrepare would make slots for, including those already marked
    // as not commanded.
    for (int16_t i = 0; i < count; ++i)
        if (MultiPjList[static_cast<std::size_t>(i)].MultiSts >= kMultiConnected)
            view.RowText(static_cast<int16_t>(i + 1), GetResString(1268), true);
}

// Variant A: every connected projector after the first waits the delay. A
// stop is honoured before each projector (its countdown included), between
// the seconds of a countdown, and between a readiness check and its command.
bool PowerOnDelayed(MultiView& view)
{
    const int32_t delay = MultiPowerOnDelay;
    int32_t n = 0;
    ForConnected([&](int16_t) { ++n; });
    const int32_t total = (n - 1) * delay;
    // Three projectors with a delay of 10 wait 20 seconds in all, so each second adds 30000 / 20 =
    // 1500. With one projector or none the total is not positive, and the fixed step avoids
    // dividing by zero.
    const int step = total <= 0 ? 1 : kMultiBarMax / total;
    view.BarSet(0, false);
    bool first = true;
    bool stopped = false;
    ForConnected([&](int16_t i) {
        // Returning from the lambda ends only this projector's turn, so the flag has to carry the
        // stop over to the remaining ones.
        if (!stopped) stopped = ExecStopRequested();
        if (stopped) return;
        const auto row = static_cast<int16_t>(i + 1);
        if (!first) {
            view.RowText(row, Countdown(delay), true);
            view.RowSelect(row, true);
            for (int32_t s = 1; s <= delay; ++s) {
                WaitSec(1);
                // The row is updated after each second, so a delay of 3 shows 3, 2, 1, 0 and the
                // command follows the 0.
                view.RowText(row, Countdown(delay - s), true);
                if (ExecStopRequested()) {
                    stopped = true;
                    return;
                }
                if (view.BarValue() + step <= kMultiBarMax)
                    view.BarSet(view.BarValue() + step, true);
                else
                    view.BarSet(kMultiBarMax, false);
            }
        }
        ReadyAndSend(i, 12, Column::PowerDelayed, 0, view);
        // Set even when the first projector was not ready, so the second waits the full delay
        // regardless.
        first = false;
    });
    if (stopped) {
        PowerOnInterrupted(view);
        return false;
    }
    if (MultiPjCount > 0) view.RowSelect(MultiPjCount, false);
    // The countdowns are over, so the message loses its delay line.
    view.SetMessage(GetResString(1226));
    return true;
}

}  // namespace

MultiMainList& MultiMainListLink()
{
    // Callers get a reference to this one object, so pointers replaced through it stay in force
    // for later runs.
    static MultiMainList link{MainList, MainItemUpdate};
    return link;
}

std::string MultiPowerMessage(bool turnOn)
{
    if (!turnOn) return GetResString(1227);
    if (MultiPowerOnDelay == 0) return GetResString(1226);
    return GetResString(1226) + "\r" + DelayLine(MultiPowerOnDelay);
}

bool MultiPowerExec(bool turnOn, MultiView& view)
{
    if (turnOn && MultiPowerOnDelay > 0) return PowerOnDelayed(view);
    const int32_t code = turnOn ? 12 : 13;
    ForConnectedUntilStop([&](int16_t i) {
        // Written before the readiness check, which may take a while; a projector that turns out
        // not ready gets its reason over this text.
        view.RowText(static_cast<int16_t>(i + 1), view.Message(), true);
        ReadyAndSend(i, code, Column::Power, 0, view);
    });
    return true;
}

bool MultiInputExec(int16_t inputCode, MultiView& view)
{
    ForConnectedUntilStop([&](int16_t i) { ReadyAndSend(i, 14, Column::Input, inputCode, view); });
    return true;
}

bool MultiMuteExec(int32_t code, MultiView& view)
{
    // The mute kind and direction are computed from the code, so a code outside the range must not
    // get that far.
    if (code < 15 || code > 20) return false;
    ForConnectedUntilStop([&](int16_t i) { ReadyAndSend(i, code, Column::Mute, 0, view); });
    return true;
}

int16_t MultiCtlStart(int32_t code, int16_t param)
{
    // Tested before the scope object exists, because its destructor would otherwise clear the busy
    // flag of the operation already running.
    if (CmdExecBusy) return 0;
    StartScope scope;
    ui::ListView* list = MultiMainListLink().list ? MultiMainListLink().list() : nullptr;
    std::vector<int16_t> rows;
    std::string keep;
    if (list) {
        for (int row = list->NextSelected(-1); row >= 0; row = list->NextSelected(row)) {
            rows.push_back(static_cast<int16_t>(row + 1));
            const auto pj = static_cast<int32_t>(list->Tag(row));
            // A row whose tag is no valid record index still joins the run's rows but adds no
            // handle to keep.
            if (PjIndexValid(pj))
                keep += std::to_string(PjInfoTbl[static_cast<std::size_t>(pj)].CommHandle) + ",";
        }
    }
    if (rows.empty()) {
        ResMsgDsp(1262, MB_ICONEXCLAMATION);
        return 0;
    }
    MultiPjListMake(rows);
    // Each handle ends in a comma, so -1 closes the text: handles 5 and 8 give "5,8,-1". This
    // happens before the question below, so cancelling does not bring closed connections back.
    CommDevCloseList(keep + "-1");
    bool asked = true;
    if (code == 12) {
        const std::string text = GetResString(1233) + "\r" + DelayLine(MultiPowerOnDelay);
        asked = core::ShowMessageBox(text, GetResString(3), MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
    } else if (code == 13) {
        asked = ResMsgDsp(1234, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
    }
    if (!asked) return -1;
    const int16_t r = PjCmdExec(-1, code, code == 14 ? param : 0);
    // The result is inverted: zero from PjCmdExec becomes -1, the same value a cancelled question
    // returns, and anything else becomes 0.
    return r != 0 ? 0 : -1;
}
