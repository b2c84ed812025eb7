#include "command/MultiState.h"

#include <algorithm>

// Before PjInfo.h, whose PjModelCode() hides the table's type of that name.
#include "core/ModelTables.h"
// clang-format off
#include "command/PjInfo.h"
// clang-format on
#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/ResString.h"

int16_t UsbCntSec = 0;

namespace {

// What one tick works on.
struct Turn {
    MultiRunState& run;
    MultiIo& io;
    MultiSlot& slot;
    MultiPjRec& entry;
    PjInfo& pj;
    int16_t p;
    int32_t h = 0;
    int32_t rc = 0;
    bool listed = false;
    bool stopSeen = false;

    // Offline the answer comes from entry CmdPjIndex: set it right before each call.
    int32_t RunSts(int16_t errMode)
    {
        CmdPjIndex = p;
        return io.RunStsGet(p, errMode, h);
    }
    int32_t Status(int16_t errMode)
    {
        CmdPjIndex = p;
        return io.StatusGet(p, errMode, h);
    }
    void Row(int32_t id) { io.RowText(slot.MultiListNo, GetResString(id)); }
    void To(int16_t state) { slot.MultiState = state; }
    void To(int16_t state, int32_t id)
    {
        slot.MultiState = state;
        Row(id);
    }
    uint8_t Flags() const { return pj.RunInfo.StsFlags; }
};

bool Final(int16_t state)
{
    return state >= kSlotFinished;
}

// Elapsed milliseconds between two readings of the wrapping tick count.
uint32_t Since(uint32_t now, uint32_t then)
{
    return now - then;
}

// Spacing and progress of states 2 and 3: false when the slot's turn is too early.
bool Spaced(Turn& t)
{
    MultiRunState& run = t.run;
    if (Since(run.MultiNowTick, t.slot.MultiLastTick) < kSlotSpacingMs) return false;
    t.slot.MultiLastTick = run.MultiNowTick;
    t.slot.MultiProg = static_cast<int16_t>(t.slot.MultiProg + 20);
    if (t.slot.MultiProg > run.MultiShare) {
        t.slot.MultiProg = run.MultiShare;
    } else {
        t.io.BarSet(std::min(t.io.BarValue() + 20, kMultiBarMax), true);
    }
    t.h = t.entry.CommHandle;
    return true;
}

void PowerOnSent(Turn& t)
{
    t.rc = t.RunSts(22);
    if (t.rc != 0) return t.To(kSlotCommError);
    const uint8_t f = t.Flags();
    if ((f & 0xC2) == 0xC0) {
        t.Row(1230);
    } else if (f & kStsCooling) {
        t.Row(1231);
        t.rc = t.Status(1);
        if (t.rc == -3) return;
        if (t.rc != 0) return t.To(kSlotCommError);
        if (t.pj.SetInfo.Family == 18)
            t.To(kSlotReached);
        else
            t.To(kSlotOver11, 1269);
    } else if ((f & 0xC2) == 0) {
        if (++t.slot.MultiRetry > 4) t.To(kSlotOver11, 1275);
    } else if (f & kStsBusy) {
        t.slot.MultiPoll = 0;
    } else if ((f & 0xC2) == kStsPowerOn) {
        t.slot.MultiRetry = 0;
        t.slot.MultiPoll = 0;
        t.To(kSlotReached);
    }
}

// The one power-off wait of a run for listed models. True: the step ends here.
bool PowerOffWait(Turn& t, uint32_t t0)
{
    if (!t.listed || t.run.PowerOffWaitDone != 0) return false;
    t.run.PowerOffWaitDone = 1;
    const double ms = static_cast<double>(PowerOffWaitTime) - Since(t.io.TickCount(), t0);
    const double n = std::clamp(core::RoundHalfEven(ms / 1000.0), 0.0, 32767.0);
    for (int i = 0; i < static_cast<int>(n); ++i) {
        // Stop or Close ends the wait; the next tick honours it.
        if (ExecStopReq || AbortRequest || t.io.WindowClosing()) break;
        t.io.WaitSec(1);
        t.io.BarSet(std::min(t.io.BarValue() + 50, kMultiBarMax), false);
    }
    t.slot.MultiPoll = 0;
    return true;
}

// False when the step ended early (the power-off wait).
bool PowerOffSent(Turn& t)
{
    const uint32_t t0 = t.io.TickCount();
    if (t.pj.DevSet.DeviceSel == kDeviceUsb && t.slot.MultiCoolSeen) {
        if (static_cast<int32_t>(UsbCntSec) - t.pj.CoolStartTime >= t.pj.CoolWaitTime) {
            t.pj.RunInfo.StsFlags = 0;
            t.pj.CoolStartTime = 0;
        } else {
            t.pj.RunInfo.StsFlags = kStsBusy | kStsCooling;
        }
    } else {
        t.rc = t.RunSts(22);
    }
    if (t.rc == 0 && t.Flags() == 0) t.listed = false;
    if (PowerOffWait(t, t0)) return false;
    if (t.rc != 0) {
        t.To(kSlotCommError);
        return true;
    }
    const uint8_t f = t.Flags();
    if ((f & 0xA0) == 0xA0) {
        if (!t.slot.MultiCoolSeen) {
            t.Row(1231);
            t.slot.MultiCoolSeen = true;
            t.rc = t.Status(1);
        }
        t.slot.MultiPoll = 0;
    } else if (f & kStsBusy) {
        t.slot.MultiPoll = 0;
        if (t.slot.MultiCoolSeen) {
            t.slot.MultiRetry = 0;
            t.To(kSlotReached);
        }
    } else if (f == kStsPowerOn) {
        if (++t.slot.MultiRetry > 20) t.To(kSlotOver10, 1275);
    } else if (f == 0) {
        t.slot.MultiRetry = 0;
        t.slot.MultiPoll = 0;
        t.To(kSlotReached, 1269);
    }
    return true;
}

// The mute a code 15 to 20 sets: odd codes on, even codes off.
uint8_t MuteOf(const PjStatusInfo& s, int32_t cmd)
{
    return cmd <= 16 ? s.PictureMute : cmd <= 18 ? s.SoundMute : s.OsdMute;
}

bool MuteReached(const PjStatusInfo& s, int32_t cmd)
{
    return MuteOf(s, cmd) == (cmd % 2 == 1 ? 1 : 0);
}

// A query of states 2 and 3 whose -3 leaves the state; false when it failed.
bool Asked(Turn& t, int32_t rc)
{
    t.rc = rc;
    if (rc == 0) return true;
    if (rc != -3) t.To(kSlotCommError);
    return false;
}

// False when the step ended early.
bool SentStep(Turn& t)
{
    const int32_t cmd = t.run.MultiCmd;
    if (cmd == 12) {
        PowerOnSent(t);
    } else if (cmd == 13) {
        if (!PowerOffSent(t)) return false;
    } else if (cmd == 14) {
        if (!Asked(t, t.RunSts(2))) return true;
        if (t.Flags() & kStsSwitching) {
            t.slot.MultiPoll = 0;
        } else {
            t.slot.MultiRetry = 0;
            t.slot.MultiPoll = 0;
            t.To(kSlotReached);
        }
    } else if (cmd >= 15 && cmd <= 20) {
        if (!Asked(t, t.Status(2))) return true;
        if (MuteReached(t.pj.Sts, cmd))
            t.To(kSlotOver10, 1269);
        else
            t.To(kSlotOver11);
    } else {
        t.To(kSlotCommError);
    }
    return true;
}

void ReachedStep(Turn& t)
{
    const int32_t cmd = t.run.MultiCmd;
    if (cmd == 14) {
        if (!Asked(t, t.RunSts(2))) return;
        if (t.Flags() & kStsSwitching)
            t.To(kSlotSent);
        else if (++t.slot.MultiRetry > 2)
            t.To(kSlotOver10, 1269);
        return;
    }
    if (cmd != 12 && cmd != 13) return;
    if (!Asked(t, t.RunSts(22))) return;
    const bool on = cmd == 12;
    const uint8_t target = on ? kStsPowerOn : 0;
    if ((t.Flags() & 0xC2) == target) {
        if (++t.slot.MultiRetry > (on ? 6 : 1)) t.To(on ? kSlotOver10 : kSlotOver11, 1269);
    } else if (!on && t.listed) {
        if (++t.slot.MultiRetry > 20) t.To(kSlotOver10, 1275);
    } else {
        t.slot.MultiRetry = 0;
    }
}

// A projector that stops answering in state 3 is given up after as many silent
// polls as state 2 allows, rather than waited for until someone presses Stop.
void Silence(Turn& t)
{
    if (t.rc == 0) t.slot.MultiSilent = 0;
    if (t.rc != -3 || t.slot.MultiState != kSlotReached) return;
    if (++t.slot.MultiSilent >= kSlotPollLimit) t.To(kSlotOutOfPolls);
}

// The end of states 2 and 3.
void Tail(Turn& t)
{
    t.entry.CommHandle = t.h;
    if (t.slot.MultiState != kSlotSent) return;
    if (ExecStopReq || AbortRequest) {
        ExecStopReq = AbortRequest = kFalse;
        t.To(kSlotStopped);
        t.stopSeen = true;
    }
    if (++t.slot.MultiPoll >= kSlotPollLimit) t.To(kSlotOutOfPolls);
}

// A read consumes a stop raised meanwhile; the run must still see it. Only a
// read made here counts: the flag of an earlier read (an interrupted refresh)
// is no stop of this run.
void ReadAll(Turn& t, int16_t row, int16_t step)
{
    t.rc = t.io.InfoGetAll(t.p, t.h, row, step);
    if (t.pj.AcqFlg.AcqStop) t.stopSeen = true;
}

bool ReadComplete(const PjInfo& pj)
{
    return pj.AcqFlg.AcqDone && pj.AcqFlg.AcqOk;
}

void FinalRead(Turn& t)
{
    const int32_t cmd = t.run.MultiCmd;
    t.h = t.entry.CommHandle;
    const int16_t row = t.slot.MultiListNo;
    if (cmd >= 12 && cmd <= 20) {
        // A USB projector switched off has left the bus: nothing to read.
        const bool usbOff = t.pj.DevSet.DeviceSel == kDeviceUsb && cmd == 13;
        const int16_t rest = static_cast<int16_t>(t.run.MultiShare - t.slot.MultiProg);
        if (!usbOff) ReadAll(t, row, 0);
        if (ReadComplete(t.pj)) {
            // After a stop nothing more is asked, not even the status.
            if (!usbOff && !t.stopSeen) t.rc = t.Status(1);
            if (rest >= 0 && t.io.BarValue() + rest <= kMultiBarMax)
                t.io.BarSet(t.io.BarValue() + rest, true);
        } else if (!t.stopSeen) {
            const auto step = static_cast<int16_t>(std::max(rest / 10, 1));
            if (!usbOff) ReadAll(t, row, step);
        }
    }
    t.entry.CommHandle = t.h;
    t.io.ListItemUpdate(t.entry.ListRow);
    // A read that Stop cut short leaves the slot unfinished: the run ends
    // with this tick and its row says it was interrupted.
    if (t.stopSeen && !ReadComplete(t.pj)) return;
    if (t.rc == 0) {
        t.To(kSlotFinished);
        t.io.RowText(row, GetMultiResultStr(t.p, cmd, t.run.ExecInput));
    } else {
        t.To(kSlotReadFailed, 1271);
    }
    if (!t.entry.MultiMsg.empty() && t.entry.MultiSts == kMultiNotCommanded)
        t.io.RowText(row, t.entry.MultiMsg);
}

void CommError(Turn& t)
{
    t.entry.MultiSts = kMultiNotConnected;
    // Only a handle the record still holds is ours to close: a stale one may
    // since have been given to another connection.
    const bool held = t.entry.CommHandle != kNoHandle && t.pj.CommHandle == t.entry.CommHandle;
    if (held) {
        t.io.Close(t.entry.CommHandle);
        t.pj.CommHandle = kNoHandle;
        t.pj.OpenSts = kOpenClosed;
        t.pj.IdleTime = 0;
    }
    t.pj.CoolStartTime = 0;
    t.pj.CoolWaitTime = kCoolWaitDefault;
    if (t.slot.MultiReadCount > 0)
        t.To(kSlotFailed, 1271);
    else
        t.To(kSlotReopen);
}

void Reopen(Turn& t)
{
    if (++t.slot.MultiReadCount < 2) return;
    t.rc = t.io.Open(t.p);
    if (t.rc < 0) return t.To(kSlotFailed, 1271);
    t.entry.CommHandle = CurCommHandle;
    t.entry.MultiSts = kMultiConnected;
    t.To(kSlotSent);
}

// False when the step ended early.
bool Step(Turn& t)
{
    switch (t.slot.MultiState) {
        case kSlotNew:
            t.To(kSlotSent);
            return true;
        case kSlotSent:
            if (!Spaced(t)) return false;
            if (!SentStep(t)) return false;
            Tail(t);
            return true;
        case kSlotReached:
            if (!Spaced(t)) return false;
            ReachedStep(t);
            Silence(t);
            Tail(t);
            return true;
        case kSlotOver10:
        case kSlotOver11:
        case kSlotNotCommanded:
            FinalRead(t);
            return true;
        case kSlotCommError:
            CommError(t);
            return true;
        case kSlotReopen:
            Reopen(t);
            return true;
        case kSlotOutOfPolls:
            t.To(kSlotFailed, 1271);
            return true;
        default:
            return true;
    }
}

// Stop or abort: every unfinished row says so and the run ends.
void Interrupt(MultiRunState& run, MultiIo& io)
{
    for (const MultiSlot& s : run.slots)
        if (!Final(s.MultiState)) io.RowText(s.MultiListNo, GetResString(1268));
    io.StopTimers(true);
    run.MultiDone = true;
    run.MultiStopped = true;
}

void Advance(MultiRunState& run, MultiIo& io)
{
    const auto n = static_cast<int16_t>(run.slots.size());
    for (int16_t i = 0; i < n; ++i) {
        run.MultiCurSlot = static_cast<int16_t>((run.MultiCurSlot + 1) % n);
        if (!Final(run.slots[static_cast<std::size_t>(run.MultiCurSlot)].MultiState)) return;
    }
    run.MultiDone = true;
    run.MultiCompleted = true;
    io.StopTimers(false);
    io.RunEnded();
}

}  // namespace

void MultiRunPrepare(MultiRunState& run, int32_t code, int16_t execInput, uint32_t now)
{
    run = MultiRunState{};
    run.MultiCmd = code;
    run.ExecInput = execInput;
    run.MultiNowTick = now;
    const std::size_t count = std::min<std::size_t>(MultiPjList.size(), std::max<int16_t>(MultiPjCount, 0));
    for (std::size_t i = 0; i < count; ++i) {
        const int16_t sts = MultiPjList[i].MultiSts;
        if (sts < kMultiConnected) continue;
        MultiSlot s;
        s.MultiListNo = static_cast<int16_t>(i + 1);
        s.MultiState = sts == kMultiConnected ? kSlotNew : kSlotNotCommanded;
        s.MultiLastTick = now;
        run.slots.push_back(s);
    }
    if (!run.slots.empty()) run.MultiShare = static_cast<int16_t>(20000 / static_cast<int>(run.slots.size()));
}

void MultiTick(MultiRunState& run, MultiIo& io)
{
    if (io.WindowClosing()) {
        io.StopTimers(true);
        run.MultiDone = true;
        return;
    }
    if (ExecStopReq || AbortRequest) {
        ExecStopReq = AbortRequest = kFalse;
        return Interrupt(run, io);
    }
    if (run.slots.empty() || run.MultiDone) return;
    MultiSlot& slot = run.slots.at(static_cast<std::size_t>(run.MultiCurSlot));
    MultiPjRec& entry = MultiPjList.at(static_cast<std::size_t>(slot.MultiListNo - 1));
    Turn t{run, io, slot, entry, PjInfoTbl.at(static_cast<std::size_t>(entry.PjIndex)), entry.PjIndex};
    t.listed = core::IsPowerOffModel(t.pj.SetInfo.Family, t.pj.SetInfo.Variant, t.pj.SetInfo.SubType);
    run.MultiNowTick = io.TickCount();
    if (Step(t) && t.rc == -3 && slot.MultiPoll > 2) t.To(kSlotCommError);
    // A stop raised during the step was taken off the flags: it ends the run here.
    if (t.stopSeen) return Interrupt(run, io);
    Advance(run, io);
}

std::string GetMultiResultStr(int16_t pjIndex, int32_t cmd, int16_t execInput)
{
    bool ok = false;
    if (PjIndexValid(pjIndex)) {
        const PjStatusInfo& s = PjInfoTbl[static_cast<std::size_t>(pjIndex)].Sts;
        const bool on = s.Power != 0;
        if (cmd == 12)
            ok = on;
        else if (cmd == 13)
            ok = !on;
        else if (cmd == 14)
            ok = on && PjInputCode(s) == execInput;
        else if (cmd >= 15 && cmd <= 20)
            ok = on && (MuteOf(s, cmd) != 0) == (cmd % 2 == 1);
    }
    return GetResString(ok ? 1270 : 1275);
}
