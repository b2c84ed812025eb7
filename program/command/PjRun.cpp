#include "command/PjRun.h"

#include "command/CommDev.h"
#include "command/PjInfo.h"
#include "command/PjQuery.h"
#include "command/PjSet.h"
#include "core/ResString.h"

namespace {

void Say(const AcqView& view, int32_t id)
{
    if (view.message) view.message(GetResString(id));
}

void BarFull(const AcqView& view)
{
    if (view.bar) view.bar->Set(kBarMax);
}

int16_t ReRead(int16_t pjNo, const AcqView& view)
{
    int32_t h = kCurHandle;
    return PjInfoGetAll(pjNo, true, h, -1, 0, view);
}

// The projector could not take the command now: show its real state.
int32_t NotNow(int16_t pjNo, const AcqView& view)
{
    Say(view, 1235);
    ReRead(pjNo, view);
    BarFull(view);
    return -1;
}

int16_t Poll(const SingleCtlCalls& single, int16_t cmd)
{
    return single.RunStsCheckStart ? single.RunStsCheckStart(cmd) : 0;
}

void ClearAllGains(const SingleCtlCalls& single)
{
    if (!single.ClearGainOutReq) return;
    for (int32_t i = 0; i < kGainCount; ++i) single.ClearGainOutReq(i);
}

}  // namespace

// The steps test the stop between their calls: nothing that was still unsent
// when the user stopped goes out (the re-read after the poll then reads
// nothing either: PjInfoGetAll tests it before its first read and after each).
int32_t ExecPowerRun(int16_t pjNo, bool on, const SingleCtlCalls& single, const AcqView& view)
{
    if (ExecStopRequested()) return -1;
    const int16_t r = PjPowerCtl(pjNo, on ? 1 : 0);
    if (r == -2) return NotNow(pjNo, view);
    if (r != 0 || ExecStopRequested()) return -1;
    int32_t result = -1;
    const int16_t rs = Poll(single, on ? 0 : 1);
    if (rs == 10 || rs == 11) {
        Say(view, 1235);
        // A USB projector switched off leaves the bus: nothing to read.
        const bool usbOff = !on && PjIndexValid(pjNo) && PjInfoTbl[pjNo].DevSet.DeviceSel == kDeviceUsb;
        if (!usbOff) ReRead(pjNo, view);
        result = 0;
    } else if (rs == 99) {
        result = 99;
    }
    BarFull(view);
    return result;
}

int32_t ExecInputRun(int16_t pjNo, int16_t inputIndex, const SingleCtlCalls& single, const AcqView& view)
{
    const PjTermInfo& terms = PjInfoTbl.at(static_cast<std::size_t>(pjNo)).TermInfo;
    if (inputIndex < 0 || static_cast<std::size_t>(inputIndex) >= terms.TermCode.size()) return -1;
    if (ExecStopRequested()) return -1;
    const int16_t r = PjInputCtl(pjNo, terms.TermCode[static_cast<std::size_t>(inputIndex)]);
    if (r == -2) return NotNow(pjNo, view);
    if (r != 0 || ExecStopRequested()) return -1;
    int32_t result = -1;
    if (Poll(single, 2) == 10) {
        Say(view, 1235);
        ReRead(pjNo, view);
        result = 0;
    }
    BarFull(view);
    return result;
}

int32_t ExecMuteRun(int16_t pjNo, int16_t muteCode, const SingleCtlCalls& single, const AcqView& view)
{
    if (muteCode < 3 || muteCode > 8) return -1;
    const int16_t kind = static_cast<int16_t>((muteCode - 3) / 2 + 1);
    const bool on = (muteCode - 3) % 2 == 0;
    if (ExecStopRequested()) return -1;
    const int16_t r = PjMuteCtl(pjNo, kind, on ? 1 : 0);
    if (r == -2) return NotNow(pjNo, view);
    if (r != 0 || ExecStopRequested()) return -1;
    int32_t result = -1;
    const int16_t rs = Poll(single, muteCode);
    if (rs == 10 || rs == 11) {
        // The poll saw the answer; a stop during its read only spares this one.
        int32_t h = kCurHandle;
        if (!ExecStopRequested()) PjStatusGet(pjNo, kErrShow, h);
        result = 0;
    }
    BarFull(view);
    return result;
}

int32_t ExecGainRun(int16_t pjNo, const SingleCtlCalls& single, const AcqView& view)
{
    Say(view, 1261);
    if (view.bar) view.bar->Set(12000);
    // A stopped run drops what waits: left marked, the slider timer would send it
    // again at once.
    if (ExecStopRequested()) {
        ClearAllGains(single);
        return -1;
    }
    const int16_t r = PjCtlReadyCheck(pjNo);
    if (r == -2) {
        ClearAllGains(single);
        return NotNow(pjNo, view);
    }
    if (r != 0) {
        ClearAllGains(single);
        return -1;
    }
    for (int32_t i = 0; i < kGainCount; ++i) {
        if (view.bar) view.bar->Set(view.bar->Value() + 1000);
        if (!single.isDoGainOut || !single.isDoGainOut(i)) continue;
        if (ExecStopRequested()) {
            ClearAllGains(single);
            return -1;
        }
        if (single.ClearGainOutReq) single.ClearGainOutReq(i);
        const int16_t v = single.GainSliderValue ? single.GainSliderValue(i) : 0;
        if (single.ShowGainValue) single.ShowGainValue(i, v);
        if (PjGainSet(pjNo, i, v, 1) != 0) {
            ClearAllGains(single);
            return -1;
        }
    }
    Say(view, 1235);
    const int32_t result = ReRead(pjNo, view) != 0 ? -1 : 0;
    BarFull(view);
    return result;
}
