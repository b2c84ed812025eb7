/*
 * Drives one projector command to its end, one timer tick at a time. Start stores the command, and
 * Tick then runs the handler of the current RunStsProc, which talks to the projector through
 * PollIo and picks the next state. Power and switching commands pass a settle phase or a final
 * status read before they count as reached. A failed read that is not forgiven leads through lost
 * and reconnect back to the poll, with the error counters kept. Start must come before Tick, which
 * does nothing in an idle or finished state.
 */
#include "singlecontrol/RunStsPoll.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarStart = 12000;
constexpr int kBarStop = 29950;
constexpr int kBarStep = 50;
constexpr int16_t kNoProgressLimit = 40;
constexpr int32_t kNoConnection = -99;
constexpr int32_t kMaxWaitSeconds = 32767;

constexpr uint8_t kOn = 0x02;
constexpr uint8_t kCooling = 0x20;
constexpr uint8_t kSwitching = 0x40;
constexpr uint8_t kBusy = 0x80;

}  // namespace

int32_t PowerOffWaitClamp(int32_t t)
{
    return std::clamp<int32_t>(t, 0, kMaxWaitSeconds * 1000);
}

int32_t PowerOffWaitCount(int32_t t)
{
    // In the default rounding mode 2500 ms gives 2 waits and 3500 ms gives 4.
    return static_cast<int32_t>(std::nearbyint(PowerOffWaitClamp(t) / 1000.0));
}

void RunStsPoll::Start(int16_t cmd, int32_t powerOffWaitTime)
{
    RunStsCmd = cmd;
    NoProgressCount = 0;
    ReconnectCount = 0;
    RunStsProc = kPollStart;
    powerOffWaitMs = PowerOffWaitClamp(powerOffWaitTime);
}

void RunStsPoll::Progress(PollIo& io)
{
    const int v = io.BarValue();
    if (v < kBarStop) io.SetBar(v + kBarStep, true);
}

// A Stop counts in the settle state as well: a family-18 power-on that stays
// there could never be stopped otherwise.
void RunStsPoll::EndOfTick(PollIo& io)
{
    StopCheck(io);
    // A handler that sees activity zeroes this count, so the command is given up at the 40th ended
    // tick since the last reset.
    if (++NoProgressCount >= kNoProgressLimit) RunStsProc = kPollNoProgress;
}

void RunStsPoll::StopCheck(PollIo& io)
{
    if (!io.StopRequested()) return;
    io.ClearStop();
    RunStsProc = kPollCancelled;
}

bool RunStsPoll::Tick(PollIo& io)
{
    switch (RunStsProc) {
        case kPollStart: {
            io.SetBar(kBarStart, true);
            if (RunStsCmd == 0) io.Message(1226);
            if (RunStsCmd == 1) io.Message(1227);
            if (RunStsCmd == 2) io.Message(1228);
            if (RunStsCmd >= 3 && RunStsCmd <= 8) io.Message(1229);
            // A reconnection returns to the poll state and not here, so the error history of the
            // command survives it.
            FirstErrCode = 0;
            ErrCount = 0;
            CoolingShown = false;
            SettleCount = 0;
            RunStsProc = kPollPoll;
            return true;
        }
        case kPollPoll:
            Progress(io);
            Poll(io);
            if (RunStsProc == kPollPoll)
                EndOfTick(io);
            else if (RunStsProc == kPollSettle)
                // A family-18 power-on while the lamp cools goes from poll to
                // settle and back at every tick, past both ends of tick.
                StopCheck(io);
            return true;
        case kPollSettle:
            Progress(io);
            Settle(io);
            if (RunStsProc == kPollSettle) EndOfTick(io);
            return true;
        case kPollLost:
            io.CloseConnection();
            // ReconnectCount goes back to zero in Start alone, so a second loss within the same
            // command ends it as failed.
            RunStsProc = ReconnectCount > 0 ? kPollCommFailed : kPollReconnect;
            return true;
        case kPollReconnect:
            // The first tick here just raises the count to 1; the connection is reopened on the
            // second.
            if (++ReconnectCount < 2) return true;
            RunStsProc = io.Reopen() >= 0 ? kPollPoll : kPollCommFailed;
            return true;
        default:
            return false;
    }
}

void RunStsPoll::Poll(PollIo& io)
{
    switch (RunStsCmd) {
        case 0:
            PowerOn(io);
            return;
        case 1:
            PowerOff(io);
            return;
        case 2: {
            if (io.ReadRunSts(1) != 0) {
                RunStsProc = kPollLost;
                return;
            }
            // A good reply counts as progress by itself, so a long switch is not given up while
            // the projector answers.
            NoProgressCount = 0;
            if (io.Record().flags & kSwitching) return;
            SettleCount = 0;
            RunStsProc = kPollSettle;
            return;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8: {
            if (io.ReadStatus(1) != 0) {
                RunStsProc = kPollLost;
                return;
            }
            // Commands 3 to 8 are on/off pairs: 6 gives kind 1 with wantOn false, so sound must
            // read 0. A value other than 0 or 1 misses either way.
            const int kind = (RunStsCmd - 3) / 2;
            const bool wantOn = (RunStsCmd - 3) % 2 == 0;
            const bool on = io.Record().mute[kind] == 1;
            const bool off = io.Record().mute[kind] == 0;
            RunStsProc = (wantOn ? on : off) ? kPollReached : kPollMissed;
            return;
        }
        case 11:
            RunStsProc = kPollReached;
            return;
        default:
            return;
    }
}

void RunStsPoll::PowerOn(PollIo& io)
{
    int32_t r = io.Connected() ? io.ReadRunSts(3) : kNoConnection;
    if (r != 0) {
        // Two failures are forgiven, and the flags below then come from the record as it stands.
        // The third goes to lost without a report and leaves ErrCount at 3, so a failure straight
        // after the reconnection reports the first code of the run.
        if (ErrCount == 0) FirstErrCode = r;
        if (ErrCount <= 1) {
            r = 0;
        } else if (ErrCount >= 3) {
            io.ReportError(FirstErrCode);
            io.IdleReset();
        }
        ++ErrCount;
    } else {
        ErrCount = 0;
    }
    if (r != 0) {
        RunStsProc = kPollLost;
        return;
    }
    const PollRecord rec = io.Record();
    const uint8_t f = rec.flags;
    // 0xC2 joins kBusy, kSwitching and kOn, so kCooling has no say in this test: 0xE0 lands here,
    // 0xA0 in the cooling branch and 0x82 in the busy one.
    if ((f & 0xC2) == (kBusy | kSwitching)) {
        io.Message(1230);
    } else if (f & kCooling) {
        io.Message(1231);
        if (io.ReadStatus(1) != 0)
            RunStsProc = kPollLost;
        else
            RunStsProc = io.Record().family == 18 ? kPollSettle : kPollMissed;
    } else if (f & kBusy) {
        NoProgressCount = 0;
    } else if ((f & 0xC2) == kOn) {
        SettleCount = 0;
        NoProgressCount = 0;
        RunStsProc = kPollSettle;
    }
}

void RunStsPoll::PowerOff(PollIo& io)
{
    int32_t r = io.Connected() ? io.ReadRunSts(0) : kNoConnection;
    if (r != 0) {
        if (ErrCount == 0) FirstErrCode = r;
        // Three failures in a row are forgiven; the fourth is reported, and later ones in the same
        // run are not reported again.
        if (ErrCount <= 2) {
            r = 0;
        } else if (ErrCount == 3) {
            io.ReportError(FirstErrCode);
            io.IdleReset();
        }
        ++ErrCount;
    } else {
        ErrCount = 0;
    }
    const PollRecord rec = io.Record();
    if (r != 0) {
        // A power-off model is not taken for lost: polling goes on until a good reply, a stop or
        // the no-progress limit.
        if (!rec.powerOffModel) RunStsProc = kPollLost;
        return;
    }
    PowerOffWait(io, rec);
    const uint8_t f = io.Record().flags;
    if ((f & (kBusy | kCooling)) == (kBusy | kCooling)) {
        if (!CoolingShown) {
            io.Message(1231);
            CoolingShown = true;
            // A failed read lowers CoolingShown again, so the next cooling tick repeats both the
            // message and the read.
            if (io.ReadStatus(rec.powerOffModel ? 0 : 1) == 0)
                io.DispUpdate();
            else
                CoolingShown = false;
        }
        NoProgressCount = 0;
    } else if (f & kBusy) {
        NoProgressCount = 0;
        if (CoolingShown) PowerOffFinal(io);
    } else if (f == kOn) {
        // With kOn alone from the start, the 21st reading asks for the status, ahead of the
        // 40-tick limit.
        if (++SettleCount > 20) PowerOffFinal(io);
    } else if (f == 0) {
        PowerOffFinal(io);
    }
}

void RunStsPoll::PowerOffWait(PollIo& io, const PollRecord& rec)
{
    if (!rec.powerOffModel || rec.flags == 0) return;
    // The bar itself records that the wait has run. For 80000 ms the limit is 14050: the first
    // poll finds the bar at 12050, 80 waits of 50 carry it to 16050, and the next tick skips the
    // wait.
    const float limit = static_cast<float>(powerOffWaitMs / 40.0 + 12050.0);
    if (!(static_cast<float>(io.BarValue()) < limit)) return;
    const int32_t n = PowerOffWaitCount(powerOffWaitMs);
    // Stop or Close ends the wait; the end of the tick then honours it.
    for (int32_t i = 0; i < n && !io.StopRequested(); ++i) {
        io.WaitOneSecond();
        const int v = io.BarValue();
        if (v < kBarStop) io.SetBar(v + kBarStep, false);
    }
}

void RunStsPoll::PowerOffFinal(PollIo& io)
{
    if (io.ReadStatus(1) != 0) {
        RunStsProc = kPollLost;
        return;
    }
    RunStsProc = io.Record().power == 0 ? kPollReached : kPollMissed;
}

void RunStsPoll::Settle(PollIo& io)
{
    if (RunStsCmd != 0 && RunStsCmd != 2) return;
    if (io.ReadRunSts(1) != 0) {
        RunStsProc = kPollLost;
        return;
    }
    const uint8_t f = io.Record().flags;
    // Power-on needs kOn with neither kBusy nor kSwitching; command 2 needs just kSwitching clear.
    // Otherwise the poll state takes over again.
    if (RunStsCmd == 0 ? (f & 0xC2) != kOn : (f & kSwitching) != 0) {
        RunStsProc = kPollPoll;
        return;
    }
    if (++SettleCount < 3) return;
    if (io.ReadStatus(1) != 0) {
        RunStsProc = kPollLost;
        return;
    }
    // A family-18 power-on whose status does not show power 1 keeps the settle state and is read
    // again at the next tick.
    if (RunStsCmd == 2 || io.Record().power == 1)
        RunStsProc = kPollReached;
    else if (io.Record().family != 18)
        RunStsProc = kPollMissed;
}
