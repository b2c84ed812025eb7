/*
 * Sends power, mute, gain, input and name changes to projectors and copies an accepted value into
 * the record. Power, mute and input pick their connection with Choose, then store through Record
 * after a success or RecordPerConnection after a failure. Gain and name go out on the current
 * connection only. Failures are shown according to errMode, mostly through PjErrorShow, and the
 * code goes back to the caller, except that gain reduces it to -1.
 */
#include "command/PjSet.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <functional>

#include "command/DevCall.h"
#include "command/PjInfo.h"
#include "command/PjQuery.h"
#include "core/MsgBox.h"
#include "core/ResString.h"

namespace {

using Apply = std::function<void(PjInfo&)>;

// The connection a call goes out on; nullptr when a multi entry has none.
struct Target {
    // Points at the place where the handle is kept, not at a copy, so that a handle changed by the
    // call is changed there too.
    int32_t* handle = nullptr;
    bool broadcast = false;
    int32_t all = kAllConnections;
};

// Mode 0 takes the current connection whatever pjIndex is. In the other modes -1 means broadcast,
// and an index looks for its connected entry in the multi list. CmdPjIndex is set for all but the
// broadcast, before the call goes out.
Target Choose(int16_t pjIndex, int16_t mode)
{
    Target t;
    if (mode == 0) {
        CmdPjIndex = pjIndex;
        t.handle = &CurCommHandle;
        return t;
    }
    if (pjIndex == -1) {
        t.broadcast = true;
        t.handle = &t.all;
        return t;
    }
    CmdPjIndex = pjIndex;
    for (MultiPjRec& m : MultiPjList) {
        if (m.MultiSts != kMultiConnected || m.PjIndex != pjIndex) continue;
        if (m.CommHandle != kNoHandle) t.handle = &m.CommHandle;
        // The first connected entry of the projector decides: if it has no handle, the pointer
        // stays null and the setter returns -1 with nothing sent.
        break;
    }
    return t;
}

// For a single projector, an index outside the table throws; a broadcast passes over entries whose
// index is not valid.
void Record(int16_t pjIndex, const Target& t, const Apply& apply)
{
    if (!t.broadcast) {
        apply(PjInfoTbl.at(static_cast<std::size_t>(pjIndex)));
        return;
    }
    for (const MultiPjRec& m : MultiPjList)
        if (m.MultiSts == kMultiConnected && PjIndexValid(m.PjIndex))
            apply(PjInfoTbl[static_cast<std::size_t>(m.PjIndex)]);
}

// A broadcast that failed somewhere: each connection says whether it took the command.
void RecordPerConnection(const Target& t, const Apply& apply)
{
    // With a single target the failure is already known, so no record changes.
    if (!t.broadcast) return;
    for (MultiPjRec& m : MultiPjList)
        if (m.MultiSts == kMultiConnected && DevGetFunctionResult(m.CommHandle) == 0 &&
            PjIndexValid(m.PjIndex))
            apply(PjInfoTbl[static_cast<std::size_t>(m.PjIndex)]);
}

void Exclaim(int32_t msgId)
{
    ResMsgDsp(msgId, MB_ICONEXCLAMATION);
}

}  // namespace

int32_t PjPowerSet(int16_t pjIndex, int16_t value, int16_t errMode, int16_t mode)
{
    Target t = Choose(pjIndex, mode);
    if (!t.handle) return -1;
    int32_t r = DevSetPower(*t.handle, value);
    // Only when switching off does -100 count as success; the record then gets Power 0 and the
    // caller sees 0.
    if (value == 0 && r == -100) r = 0;
    const Apply apply = [value](PjInfo& pj) { pj.Sts.Power = static_cast<uint8_t>(value); };
    if (r == 0) {
        Record(pjIndex, t, apply);
        return 0;
    }
    RecordPerConnection(t, apply);
    // Code -133 has its own message, shown for errMode 1 only; other failures are shown for every
    // nonzero errMode.
    if (errMode != 0) {
        if (r == -133) {
            if (errMode == 1) core::ShowMessageBox(GetResString(1287), GetResString(3), MB_ICONEXCLAMATION);
        } else {
            PjErrorShow(r, kByHandle);
        }
    }
    return r;
}

int32_t PjMuteSet(int16_t pjIndex, int16_t kind, int16_t value, int16_t errMode, int16_t mode)
{
    Target t = Choose(pjIndex, mode);
    if (!t.handle) return -1;
    struct Step {
        int16_t kind;
        int32_t (*call)(int32_t&, int32_t);
        uint8_t PjStatusInfo::*field;
    };
    static constexpr std::array<Step, 3> kSteps{{{1, DevSetPictureMute, &PjStatusInfo::PictureMute},
                                                 {2, DevSetSoundMute, &PjStatusInfo::SoundMute},
                                                 {3, DevSetOsdMute, &PjStatusInfo::OsdMute}}};
    // Kind 0 goes through all three in order and the first failure ends the loop. If sound fails,
    // picture mute stays set and recorded, and on-screen mute is never sent.
    for (const Step& s : kSteps) {
        if (kind != 0 && kind != s.kind) continue;
        const int32_t r = s.call(*t.handle, value);
        const Apply apply = [&s, value](PjInfo& pj) { pj.Sts.*s.field = static_cast<uint8_t>(value); };
        if (r == 0) {
            Record(pjIndex, t, apply);
            continue;
        }
        RecordPerConnection(t, apply);
        if (errMode == 1) {
            if (s.kind == 3 && r == -124)
                Exclaim(1610);
            else
                PjErrorShow(r, kByHandle);
        }
        return r;
    }
    return 0;
}

int32_t PjGainSet(int16_t pjIndex, int32_t gainNo, int16_t value, int16_t errMode)
{
    // A gain number outside the table throws here, before anything is sent.
    const GainItem& item = GainItemTbl.at(static_cast<std::size_t>(gainNo));
    const int32_t r = DevSetGain(CurCommHandle, item.GainId, item.GainSubId, 0, value);
    if (r == 0) {
        PjInfoTbl.at(static_cast<std::size_t>(pjIndex)).Gain[static_cast<std::size_t>(gainNo)].GainValue =
            value;
        return 0;
    }
    if (errMode == 1) {
        if (r == -141)
            ResMsgDsp(1290, 0);
        else if (r <= -140 && r >= -149)
            ResMsgDsp(1289, 0);
        else
            PjErrorShow(r, kByHandle);
    }
    return -1;
}

int32_t PjInputSet(int16_t pjIndex, int16_t code, int16_t errMode, int16_t mode)
{
    Target t = Choose(pjIndex, mode);
    if (!t.handle) return -1;
    const int32_t r = DevSetInput(*t.handle, code);
    const Apply apply = [code](PjInfo& pj) {
        // Codes run in blocks of five, counted from 1: code 5 gives kind 1 number 5, code 6 gives
        // kind 2 number 1, code 13 gives kind 3 number 3.
        pj.Sts.InputKind = static_cast<uint8_t>((code - 1) / 5 + 1);
        pj.Sts.InputNo = static_cast<uint8_t>((code - 1) % 5 + 1);
    };
    if (r == 0) {
        Record(pjIndex, t, apply);
        return 0;
    }
    RecordPerConnection(t, apply);
    // Other modes show nothing. In these two, -123 and -111 stay quiet as well, known to the
    // caller only by the result.
    if (errMode != 1 && errMode != 2) return r;
    if (r == -113)
        Exclaim(1604);
    else if (r == -110) {
        if (errMode == 1) PjErrorShow(r, kByHandle);
    } else if (r != -123 && r != -111)
        PjErrorShow(r, kByHandle);
    return r;
}

int32_t PjNameSet(int16_t pjIndex, const uint8_t* name, std::size_t nameLen, int16_t errMode)
{
    std::array<uint8_t, kNameBuf> buf{};
    // The buffer starts as zeros and the copy stops one byte short, so even a name that is too
    // long ends in a zero.
    std::copy_n(name, std::min(nameLen, kNameBuf - 1), buf.begin());
    CmdPjIndex = pjIndex;
    const int32_t r = DevSetProjectorName(CurCommHandle, buf);
    if (r == 0) {
        // A record that is gone only skips the copy.
        if (PjIndexValid(pjIndex))
            std::copy(buf.begin(), buf.end(), PjInfoTbl[static_cast<std::size_t>(pjIndex)].DevSet.PjName);
    } else if (errMode == 1 && r != -101 && r != -10) {
        // Codes -101 and -10 get no message; the caller sees them in the result.
        PjErrorShow(r, kByHandle);
    }
    return r;
}

void PjErrorShow(int32_t code, int32_t pjIndex)
{
    // Four transport codes have their own messages. The rest of -100 to -199 goes to
    // PjErrorMsgShow, and any other code ends in one general message.
    switch (code) {
        case kRcReceiveError:
            DetailMsgDsp(1407, pjIndex, kCurHandle);
            return;
        case kRcSendError:
            DetailMsgDsp(1406, pjIndex, kCurHandle);
            return;
        case kRcNoResponse:
            DetailMsgDsp(1405, pjIndex, kCurHandle);
            return;
        case kRcNotInitialised:
            Exclaim(1508);
            return;
        default:
            break;
    }
    if (code <= -100 && code >= -199)
        PjErrorMsgShow(code);
    else
        Exclaim(1444);
}

// Command 12 wants the projector off, higher ones want it on: with power on, 12 gives -4 and 13
// gives 0; with power off, 12 gives 0 and 13 gives -3. Cooling is tested first and gives -2 for
// both.
int16_t MultiReadyCheck(int16_t listPos, int32_t cmdCode)
{
    if (cmdCode < 12) return -99;
    MultiPjRec& m = MultiPjList.at(static_cast<std::size_t>(listPos));
    int32_t powerOn = 0, cooling = 0;
    CmdPjIndex = m.PjIndex;
    if (PjRunFlagsGet(powerOn, cooling, 1, m.CommHandle) != 0) return -1;
    if (cooling) return -2;
    if (cmdCode == 12) return powerOn ? -4 : 0;
    return powerOn ? 0 : -3;
}
