/*
 * Asks a projector for its settings, status, adjustments, lamp times, signal, terminals and name,
 * and puts the answers into its PjInfo record. A query resolves its handle through Conn, calls the
 * device wrapper, stores what came back, reports an error as errMode asks and returns the result
 * code. PjSettingInfoGet has to run before the others on a new connection, because the stored
 * Family and SubType select the calls that later queries make. Queries with several round trips
 * test ExecStopRequested between them and then send nothing more, often returning 0 so that the
 * stop is not taken for an error.
 */
#include "command/PjQuery.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "command/CommDev.h"
#include "command/DevCall.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "command/PjSet.h"
#include "core/Globals.h"
#include "core/ResString.h"
#include "singlecontrol/SelSignal.h"

namespace {

constexpr int32_t kHourMeterWarn = 5400000;
constexpr int32_t kHourMeterLimit = 5760000;
constexpr int32_t kFilterLimit = 360000;
constexpr int32_t kRcLangUnsupported = -112;
constexpr int32_t kRcGainNotOffered = -141;
constexpr int32_t kRcNoName = -101;

// The wrapper gets CurCommHandle itself for -999, so a reopen lands there.
int32_t& Conn(int32_t& handle)
{
    return handle == kCurHandle ? CurCommHandle : handle;
}

PjInfo& Rec(int16_t pjIndex)
{
    // at() throws std::out_of_range for a bad index, which PjInfoGetAll turns into a failed read.
    return PjInfoTbl.at(static_cast<std::size_t>(pjIndex));
}

void ShowIf(int16_t errMode, int32_t r)
{
    if (r != 0 && errMode == kErrShow) PjErrorShow(r, kByHandle);
}

std::string TextOf(std::span<const uint8_t> buf)
{
    // Text ends at the first zero byte, or at the end of the span when there is none, so an
    // unterminated buffer is not overrun.
    const auto end = std::find(buf.begin(), buf.end(), uint8_t{0});
    return std::string(buf.begin(), end);
}

// These codes make the lamp read try percent instead of seconds; if they remain as the final
// result, PjLampInfoGet checks the running status before calling it an error.
bool LampNotInSeconds(int32_t r)
{
    return r == -100 || r == -101 || r == -110;
}

}  // namespace

int32_t PjTextLanguage()
{
    return DllLanguageNumber(ResIdOffset);
}

int16_t GainDefaultOf(int16_t reported, int16_t gainMax, int16_t gainMin)
{
    // A reported -32768 marks a missing default, and the middle of the range stands in: limits 100
    // and 0 give 50. The sum is made in int, so it cannot overflow int16_t.
    if (reported != static_cast<int16_t>(0x8000)) return reported;
    return static_cast<int16_t>((gainMax + gainMin) / 2);
}

int32_t HourMeterRemain(int32_t lampUsed)
{
    const int32_t d = kHourMeterWarn - lampUsed;
    // Hours left until the warning time, with a started hour counted as whole: 1 second left gives
    // 3600 / 3600 = 1. Past the warning time the result is negative and rounds toward zero, so
    // 7200 seconds over gives -2 and 3599 over gives 0.
    return d > 0 ? (d + 3599) / 3600 : d / 3600;
}

int32_t TermCountClamp(int32_t n)
{
    // The count is also used to copy from a buffer of kTermBuf codes, so a larger reported number
    // must not get through.
    return std::min<int32_t>(n, static_cast<int32_t>(kTermBuf));
}

int32_t PjSettingInfoGet(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    PjInfo& pj = Rec(pjIndex);
    PjSettingInfo info{};
    const int32_t r = DevGetSettingInfo(Conn(handle), info);
    if (r != 0) {
        if (errMode == kErrShow) PjErrorShow(r, pjIndex);
        return r;
    }
    pj.SetInfo = info;
    // The setting block is already stored at this point; a stop only skips the test pattern, which
    // keeps its old value.
    if (ExecStopRequested()) return r;
    int32_t value = 0;
    const int32_t rp = DevGetTestPatternInformation(Conn(handle), value);
    // A failure here may be shown but is not returned: the setting information itself was read,
    // and the full read can go on.
    if (rp == 0)
        pj.TestPattern = value == 1;
    else
        ShowIf(errMode, rp);
    return r;
}

int32_t PjStatusGet(int16_t pjIndex, int16_t errMode, int32_t& handle, bool stoppable)
{
    PjInfo& pj = Rec(pjIndex);
    int32_t power = 0, input = 0, picture = 0, sound = 0, osd = 0;
    int32_t r = DevGetStatus(Conn(handle), power, input, picture, sound, osd);
    if (r == 0) {
        pj.Sts.Power = static_cast<uint8_t>(power);
        // Splits the input code into kind and terminal, the reverse of PjInputCode: code 7 gives
        // kind 6 / 5 + 1 = 2 and terminal 6 % 5 + 1 = 2, and (2 - 1) * 5 + 2 is 7 again.
        pj.Sts.InputKind = static_cast<uint8_t>((input - 1) / 5 + 1);
        pj.Sts.InputNo = static_cast<uint8_t>((input - 1) % 5 + 1);
        pj.Sts.PictureMute = static_cast<uint8_t>(picture);
        pj.Sts.SoundMute = static_cast<uint8_t>(sound);
        // These models give their on-screen mute only in the basic information;
        // stopped before that call, the mute keeps the value it had.
        const bool basicOsd = pj.SetInfo.Family == 18 && (pj.SetInfo.SubType == 8 || pj.SetInfo.SubType == 9);
        if (!basicOsd) {
            pj.Sts.OsdMute = static_cast<uint8_t>(osd);
        } else if (!(stoppable && ExecStopRequested())) {
            uint8_t first = 0, second = 0;
            int32_t third = 0, fourth = 0;
            r = DevGetBasicInfo(Conn(handle), first, second, third, fourth);
            // If the basic information fails, the mute from the status call is used, yet the
            // failure is still reported and returned.
            pj.Sts.OsdMute = static_cast<uint8_t>(r == 0 ? fourth : osd);
        }
    }
    ShowIf(errMode, r);
    return r;
}

int32_t PjRunStsGet(int16_t pjIndex, int16_t errMode, int32_t& handle, bool stoppable)
{
    PjInfo& pj = Rec(pjIndex);
    int32_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    int32_t r = DevGetRunningStatus(Conn(handle), v1, v2, v3, v4);
    // The running status and the status flags tell one state together: a stop
    // between the two calls leaves both as they were.
    if (r == 0 && !(stoppable && ExecStopRequested())) {
        uint8_t b = 0;
        r = DevGetStatusByte(Conn(handle), b);
        // These three are stored even when the status byte fails; StsFlags then keeps its previous
        // value and the call returns the error.
        pj.RunInfo.RunSts = static_cast<uint8_t>(v1);
        pj.RunInfo.RunSts3 = static_cast<uint8_t>(v3);
        pj.RunInfo.RunSts2 = static_cast<int16_t>(v4);
        if (r == 0) pj.RunInfo.StsFlags = static_cast<uint8_t>(b & 0xFE);
    }
    if (r == 0) return 0;
    // The mode picks which errors are shown: 1 shows all, 2 leaves out no response and send
    // errors, and 22 leaves out receive errors as well. Mode 3 shows nothing but reopens the
    // connection when the handle has become invalid; the caller still gets the error and has to
    // ask again.
    switch (errMode) {
        case 1:
            PjErrorShow(r, kByHandle);
            break;
        case 2:
            if (r != kRcNoResponse && r != kRcSendError) PjErrorShow(r, kByHandle);
            break;
        case 3:
            if (r == kRcInvalidHandle) {
                IdleTimeReset(kByHandle, kCurHandle);
                CommDevOpen(pjIndex, 0, nullptr, kFalse, kFalse);
            }
            break;
        case 22:
            if (r != kRcNoResponse && r != kRcSendError && r != kRcReceiveError) PjErrorShow(r, kByHandle);
            break;
        default:
            break;
    }
    return r;
}

int32_t PjGainGet(int16_t pjIndex, int32_t gainNo, int16_t errMode, int32_t& handle)
{
    PjInfo& pj = Rec(pjIndex);
    // Number -1 asks for all six adjustments, 0 to 5 for a single one; anything else throws before
    // a call is made.
    const int first = gainNo == -1 ? 0 : gainNo;
    const int last = gainNo == -1 ? kGainCount - 1 : gainNo;
    if (first < 0 || last >= kGainCount) throw std::out_of_range("gain number");
    int32_t r = 0;
    for (int i = first; i <= last; ++i) {
        // Not tested before the first adjustment, so at least one query goes out and r holds a
        // real answer.
        if (i > first && ExecStopRequested()) break;
        int16_t value = 0, upper = 0, lower = 0, def = 0;
        int32_t step = 0, hasDefault = 0;
        const GainItem& item = GainItemTbl[static_cast<std::size_t>(i)];
        r = DevGetGain2(Conn(handle), item.GainId, item.GainSubId, value, upper, lower, step, hasDefault,
                        def);
        GainInfo& g = pj.Gain[static_cast<std::size_t>(i)];
        if (r == 0) {
            g.GainValue = value;
            g.GainMax = upper;
            g.GainMin = lower;
            g.GainStep = step;
            g.GainHasDefault = hasDefault != 0;
            g.GainDefault = GainDefaultOf(def, upper, lower);
        } else if (r == kRcGainNotOffered) {
            g.GainValue = value;
            g.GainMax = upper;
            g.GainMin = lower;
            g.GainStep = 0;
            g.GainHasDefault = false;
            g.GainDefault = 0;
        } else {
            ShowIf(errMode, r);
            break;
        }
    }
    return r;
}

namespace {

// Type 9: no lamp known. Each lamp's type is set by the answer about it, never
// ahead of it, so a stop between the calls leaves a lamp not yet asked as it was.
void LampsUnknown(PjTimeInfo& t)
{
    t.LampRemainType = 9;
    t.Lamp2RemainType = 9;
}

int32_t HourMeterRead(PjTimeInfo& t, int32_t& h)
{
    int32_t v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0;
    const int32_t r = DevGetHourMeter(h, v1, v2, v3, v4, v5);
    if (r != 0) {
        LampsUnknown(t);
        return r;
    }
    // This path knows one lamp only, in whole hours, while the used times remain in seconds. The
    // limits come from constants here, not from the projector's answer.
    t.LampRemainType = 2;
    t.Lamp2RemainType = 9;
    t.LampUsed = v1;
    t.FilterUsed = v2;
    t.PjUsage = v4;
    t.LampWarn = kHourMeterWarn;
    t.LampLimit = kHourMeterLimit;
    t.FilterLimit = kFilterLimit;
    t.LampRemain = HourMeterRemain(v1);
    return 0;
}

int32_t LampTimesRead(PjTimeInfo& t, int32_t& h)
{
    int32_t r = 0;
    int32_t seconds = 0;
    // Seconds are tried first, then percent if the projector refuses seconds; other errors leave
    // both lamps unknown. A second lamp that does not answer is marked as type 9 and is not an
    // error, since many projectors have a single lamp.
    const int32_t r0 = DevGetLampRemainTime(h, 0, seconds);
    if (r0 == 0) {
        t.LampRemainType = 0;
        t.LampRemain = seconds;
        if (ExecStopRequested()) return 0;
        int32_t s2 = 0;
        if (DevGetLampRemainTime(h, 1, s2) == 0) {
            t.Lamp2RemainType = 0;
            t.Lamp2Remain = s2;
        } else {
            t.Lamp2RemainType = 9;
            t.Lamp2Remain = 0;
        }
    } else if (LampNotInSeconds(r0)) {
        if (ExecStopRequested()) return 0;
        int32_t pct = 0;
        r = DevGetLampRemainPercent(h, 0, pct);
        if (r == 0) {
            t.LampRemainType = 1;
            t.LampRemainPct = pct;
            if (ExecStopRequested()) return 0;
            int32_t pct2 = 0;
            if (DevGetLampRemainPercent(h, 1, pct2) == 0) {
                t.Lamp2RemainType = 1;
                t.Lamp2RemainPct = pct2;
            } else {
                t.Lamp2RemainType = 9;
                t.Lamp2RemainPct = 0;
            }
        } else {
            LampsUnknown(t);
        }
    } else {
        r = r0;
        LampsUnknown(t);
    }
    // Usage times are read even if the remaining time failed. A usage error replaces the earlier
    // code, but a usage success does not clear it.
    if (ExecStopRequested()) return r;
    int32_t u[6] = {};
    const int32_t ru = DevGetUsageInformation(h, u[0], u[1], u[2], u[3], u[4], u[5]);
    if (ru == 0) {
        t.LampUsed = u[0];
        t.LampWarn = u[1];
        t.LampLimit = u[2];
        t.FilterUsed = u[3];
        t.FilterLimit = u[4];
        t.PjUsage = u[5];
    } else {
        r = ru;
    }
    // Asked only when a second lamp is known. A failure here leaves the old times in place and
    // does not change the result.
    if (t.Lamp2RemainType != 9 && !ExecStopRequested()) {
        int32_t used = 0, warn = 0, limit = 0;
        if (DevGetLampTimeInformation(h, 1, used, warn, limit) == 0) {
            t.Lamp2Used = used;
            t.Lamp2Warn = warn;
            t.Lamp2Limit = limit;
        }
    }
    return r;
}

}  // namespace

int32_t PjLampInfoGet(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    PjInfo& pj = Rec(pjIndex);
    PjTimeInfo& t = pj.TimeInfo;
    int32_t r = pj.SetInfo.SubType == 0 ? HourMeterRead(t, Conn(handle)) : LampTimesRead(t, Conn(handle));
    // With a stop pending, the running status that would explain the refusal is not asked, so the
    // refusal is not reported as an error either.
    if (LampNotInSeconds(r) && ExecStopRequested()) return 0;
    if (LampNotInSeconds(r)) {
        // Running status 5: the projector refuses lamp queries in that state.
        int32_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
        DevGetRunningStatus(Conn(handle), v1, v2, v3, v4);
        if (v1 == 5) r = 0;
    }
    ShowIf(errMode, r);
    return r;
}

int32_t PjSourceInfoGet(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    PjInfo& pj = Rec(pjIndex);
    std::array<std::array<uint8_t, kTextBuf>, 4> b{};
    int32_t r = DevGetSourceInformation2(Conn(handle), PjTextLanguage(), b[0], b[1], b[2], b[3]);
    if (r == kRcLangUnsupported && ExecStopRequested()) return 0;
    if (r == kRcLangUnsupported) {
        // Emptied before the second try in language 0, so that no bytes from the refused call can
        // end up in the texts.
        b = {};
        r = DevGetSourceInformation2(Conn(handle), 0, b[0], b[1], b[2], b[3]);
    }
    if (r == 0) {
        const auto text = [](const std::array<uint8_t, kTextBuf>& a) {
            // The last byte is left out of the span, which limits each text to kTextBuf - 1
            // characters even if the buffer came back full.
            return TextOf(std::span<const uint8_t>(a.data(), kTextBuf - 1));
        };
        pj.SrcInfo.SignalName = text(b[0]);
        pj.SrcInfo.HFreq = text(b[1]);
        pj.SrcInfo.VFreq = text(b[2]);
        pj.SrcInfo.SyncPolarity = text(b[3]);
    }
    ShowIf(errMode, r);
    return r;
}

int32_t PjErrStsGet(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    PjInfo& pj = Rec(pjIndex);
    // Read into a local array first, so a failed call leaves the error status in the record
    // unchanged.
    std::array<uint8_t, kErrStsSize> s{};
    const int32_t r = DevGetErrorStatus(Conn(handle), s);
    if (r == 0) pj.ErrSts = s;
    ShowIf(errMode, r);
    return r;
}

int32_t PjAnyCmdInfoGet(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    PjInfo& pj = Rec(pjIndex);
    int32_t seconds = 0;
    const int32_t r = DevGetInfo8D(Conn(handle), seconds);
    // On failure the earlier waiting time stays, which is kCoolWaitDefault in a new record.
    if (r == 0) pj.CoolWaitTime = seconds;
    ShowIf(errMode, r);
    return r;
}

int32_t PjRunFlagsGet(int32_t& powerOn, int32_t& cooling, int16_t, int32_t& handle)
{
    uint8_t b = 0;
    const int32_t r = DevGetStatusByte(Conn(handle), b);
    // On failure neither output is written and nothing is shown; the caller must test the result
    // before using the flags.
    if (r != 0) return r;
    powerOn = (b & kStsPowerOn) ? 1 : 0;
    cooling = (b & kStsCooling) ? 1 : 0;
    return 0;
}

int32_t PjInputTermGet(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    PjInfo& pj = Rec(pjIndex);
    // SubType 0 is not asked for its terminals at all; SelSignalListMake is called in place of the
    // query.
    if (pj.SetInfo.SubType == 0) {
        SelSignalListMake(pjIndex);
        return 0;
    }
    std::array<uint8_t, kTermBuf> codes{};
    const int32_t n = DevGetInputTerminalInformation(Conn(handle), codes);
    PjTermInfo& ti = pj.TermInfo;
    // Zero terminals and an error both empty the list by its count, but only an error is shown,
    // and a returned 0 lets a full read continue.
    if (n <= 0) {
        ShowIf(errMode, n);
        ti.TermCount = 0;
        return n;
    }
    // A list cut short by a stop would show terminals without names.
    const PjTermInfo before = ti;
    const int32_t count = TermCountClamp(n);
    ti.TermCount = static_cast<int16_t>(count);
    ti.TermCode.assign(codes.begin(), codes.begin() + count);
    ti.TermName.assign(static_cast<std::size_t>(count), std::string());
    ti.TermNameEng.assign(static_cast<std::size_t>(count), std::string());
    int32_t lang = PjTextLanguage();
    bool switched = false;
    int32_t r = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        if (ExecStopRequested()) {
            ti = before;
            return 0;
        }
        std::array<uint8_t, kTermBuf> name{};
        r = DevGetInputTerminalName(Conn(handle), ti.TermCode[k], lang, name);
        // The switch to language 0 happens once and holds for the remaining terminals: if the
        // first name is refused with -112, the second is asked in language 0 straight away.
        if (r == kRcLangUnsupported && !switched) {
            switched = true;
            lang = 0;
            name.fill(0);
            r = DevGetInputTerminalName(Conn(handle), ti.TermCode[k], lang, name);
        }
        if (r == 0) {
            ti.TermName[k] = TextOf(std::span<const uint8_t>(name.data(), kTermBuf - 1));
            if (pj.SetInfo.SubType >= 6) {
                std::array<uint8_t, kTermBuf> eng{};
                // This result replaces that of the first name call, so a failed English name on
                // the last terminal becomes the return value, while on an earlier one the next
                // terminal overwrites it.
                r = DevGetInputTerminalName(Conn(handle), ti.TermCode[k], 0, eng);
                ti.TermNameEng[k] = TextOf(std::span<const uint8_t>(eng.data(), kTermBuf - 1));
            }
        } else if (errMode == kErrShow) {
            PjErrorShow(r, kByHandle);
            ti.TermCount = 0;
            return kRcInvalidHandle;
        }
    }
    return r;
}

int32_t PjNameGet(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    PjInfo& pj = Rec(pjIndex);
    // No name is asked of SubType 0; the record's name is emptied and stored, and the call
    // succeeds.
    if (pj.SetInfo.SubType == 0) {
        pj.DevSet.PjName[0] = 0;
        pj.RunInfo.NameRead = false;
        PjInfoTblStore(pjIndex);
        return 0;
    }
    std::array<uint8_t, kNameBuf> name{};
    const int32_t r = DevGetProjectorName(Conn(handle), name);
    if (r == 0) {
        // The projector may fill all 49 bytes: the copy keeps its own terminator.
        name[kNameBuf - 1] = 0;
        std::copy(name.begin(), name.end(), pj.DevSet.PjName);
        pj.RunInfo.NameRead = true;
        PjInfoTblStore(pjIndex);
        return 0;
    }
    // A projector without a name is a valid answer: the old name is wiped and the empty one
    // stored.
    if (r == kRcNoName) {
        std::fill_n(pj.DevSet.PjName, kNameBuf, uint8_t{0});
        pj.RunInfo.NameRead = false;
        PjInfoTblStore(pjIndex);
        return 0;
    }
    ShowIf(errMode, r);
    // After any other failure the record keeps the name it had, but it no longer counts as read
    // from the projector, and nothing is stored.
    pj.RunInfo.NameRead = false;
    return r;
}
