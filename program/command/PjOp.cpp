/*
 * Runs operations on one projector: power, input, mute and name commands, the mapping of operation
 * codes to requests, and the full read that fills a PjInfo record. The power, input and mute steps
 * first ask the projector for its state, then look at the stop flags again, and only then send.
 * The full read runs the kReads queries in order on one connection and ends early on a failure or
 * a stop. Stops arrive through ExecStopReq and AbortRequest, which the full read clears when it
 * finishes, leaving the outcome in the record's AcqFlg.
 */
#include "command/PjOp.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "command/CommDev.h"
#include "command/DevCall.h"
#include "command/PjInfo.h"
#include "command/PjQuery.h"
#include "command/PjSet.h"
#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/ResString.h"

std::vector<uint8_t> MultiSignalTbl;
void (*MultiSignalMenuShow)() = nullptr;

namespace {

void Exclaim(const std::string& text)
{
    core::ShowMessageBox(text, GetResString(3), MB_ICONEXCLAMATION);
}

void ShowStandby()
{
    std::string standby = GetResString(154);
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // bytes above 127 would give as plain char.
    std::transform(standby.begin(), standby.end(), standby.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string text = GetResString(1288);
    ReplaceParam(text, standby);
    Exclaim(text);
}

// The shared readiness step: -1 no answer, -2 cooling (told), else 1 on / 0 not on.
int16_t Readiness()
{
    int32_t powerOn = 0, cooling = 0;
    int32_t h = kCurHandle;
    // A failed query goes up as -1 with no message from here, whereas cooling is told at once, so
    // callers just return a negative value.
    if (PjRunFlagsGet(powerOn, cooling, 1, h) != 0) return -1;
    if (cooling) {
        Exclaim(GetResString(1755));
        return -2;
    }
    return powerOn ? 1 : 0;
}

// Turns a Readiness result into a step result: negatives pass through, standby is told and becomes
// -2, and when the projector is on the optional send decides between 0 and -1. A null send makes
// it a pure check.
int16_t WhenOn(int16_t ready, int32_t (*send)())
{
    if (ready < 0) return ready;
    if (ready == 0) {
        ShowStandby();
        return -2;
    }
    return send ? (send() != 0 ? -1 : 0) : 0;
}

}  // namespace

bool ExecStopRequested()
{
    return ExecStopReq || AbortRequest;
}

// The readiness answer may come long after the user stopped: the command
// then stays unsent.
int16_t PjPowerCtl(int16_t pjIndex, int16_t value)
{
    const int16_t ready = Readiness();
    if (ready < 0) return ready;
    // Already as wanted: value 1 with the projector on, or another value with it not on, sends
    // nothing and counts as done.
    if ((value == 1) == (ready == 1)) return 0;
    if (ExecStopRequested()) return -1;
    return PjPowerSet(pjIndex, value, 1, 0) != 0 ? -1 : 0;
}

int16_t PjInputCtl(int16_t pjIndex, int16_t code)
{
    const int16_t ready = Readiness();
    if (ready < 0) return ready;
    if (ready == 0) return WhenOn(ready, nullptr);
    if (ExecStopRequested()) return -1;
    return PjInputSet(pjIndex, code, 2, 0) != 0 ? -1 : 0;
}

int16_t PjMuteCtl(int16_t pjIndex, int16_t kind, int16_t value)
{
    const int16_t ready = Readiness();
    if (ready < 0) return ready;
    if (ready == 0) return WhenOn(ready, nullptr);
    if (ExecStopRequested()) return -1;
    return PjMuteSet(pjIndex, kind, value, 1, 0) != 0 ? -1 : 0;
}

int16_t PjCtlReadyCheck(int16_t)
{
    return WhenOn(Readiness(), nullptr);
}

int16_t PjNameSetCtl(int16_t pjIndex, const uint8_t* name, std::size_t nameLen)
{
    const int32_t r = PjNameSet(pjIndex, name, nameLen, 1);
    // Success is 1 here, not 0, because PjNameEditExec uses 0 for a name refused for its length.
    if (r == 0) return 1;
    return r == -10 ? -10 : -1;
}

int16_t PjNameEditExec(int16_t pjIndex, const std::string& text)
{
    if (!CommDevParamSet(pjIndex, kTrue)) return -1;
    // The limit is checked in bytes and before the open, so a name that is too long causes no
    // traffic to the projector.
    if (GetAnsiByteLen(text) > 16) {
        std::string msg = GetResString(1286);
        ReplaceParam(msg, "16");
        core::ShowMessageBox(msg, GetResString(3), MB_ICONEXCLAMATION | kMsgForeground);
        return 0;
    }
    if (CommDevOpen(pjIndex, 0, nullptr, kTrue, kTrue) < 0) return -1;
    std::array<uint8_t, kNameBuf> buf{};
    StrToByteArray(buf, text);
    int16_t result = PjNameSetCtl(pjIndex, buf.data(), buf.size());
    // The read-back puts the name the projector now holds into the record and the store; if it
    // fails, the edit counts as failed although the name was sent.
    if (result == 1) {
        int32_t h = kCurHandle;
        if (PjNameGet(pjIndex, kErrShow, h) != 0) result = -1;
    }
    IdleTimeReset(kByHandle, kCurHandle);
    return result;
}

std::optional<PjRequest> PjCmdRequest(int16_t pjIndex, int32_t code, int16_t param)
{
    // Codes 0 and 1 share one mode and differ in Data1: code 0 gives 1 and code 1 gives 0. Codes
    // 12 and 13 do the same for the multi list, where PjNo is -1.
    if (code == 0 || code == 1) return PjRequest{pjIndex, 3, 1, code == 0 ? 1 : 0};
    if (code == 2) return PjRequest{pjIndex, 4, 1, param};
    if (code >= 3 && code <= 8) return PjRequest{pjIndex, 5, 1, code};
    if (code == 11) return PjRequest{pjIndex, 6, 1, 0};
    if (code == 12 || code == 13) return PjRequest{-1, 7, 2, code == 12 ? 1 : 0};
    if (code == 14) return PjRequest{-1, 8, 2, param};
    if (code >= 15 && code <= 20) return PjRequest{-1, 9, 2, code};
    return std::nullopt;
}

std::vector<uint8_t> MultiSignalCodes()
{
    // Indexing by code removes duplicates and sorts in one go: terminals {6, 1} and {11, 6} give
    // {1, 6, 11}. Code 0 is never listed.
    std::array<bool, 256> seen{};
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max<int16_t>(PjInfoCount, 0)), PjInfoTbl.size());
    for (std::size_t i = 0; i < count; ++i) {
        const PjTermInfo& t = PjInfoTbl[i].TermInfo;
        const std::size_t n = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<int16_t>(t.TermCount, 0)), t.TermCode.size());
        for (std::size_t j = 0; j < n; ++j) seen[t.TermCode[j]] = t.TermCode[j] != 0;
    }
    std::vector<uint8_t> codes;
    for (int c = 1; c < 256; ++c)
        if (seen[static_cast<std::size_t>(c)]) codes.push_back(static_cast<uint8_t>(c));
    // With no terminal read from any record yet, a fixed list keeps the menus from being empty.
    if (codes.empty()) codes = {1, 2, 6, 7, 11, 12, 16, 26, 31, 32, 33};
    return codes;
}

namespace {

void Say(const AcqView& view, int32_t id)
{
    if (view.message) view.message(GetResString(id));
}

void Advance(const AcqView& view, int32_t step)
{
    // A step that would pass kBarMax is dropped, not shortened: at 29000 a step of 2000 leaves the
    // bar at 29000.
    if (view.bar && view.bar->Value() + step <= kBarMax) view.bar->Set(view.bar->Value() + step);
}

using Query = int32_t (*)(int16_t, int16_t, int32_t&);
int32_t AllGains(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    const int32_t r = PjGainGet(pjIndex, -1, errMode, handle);
    // PjGainGet returns the result of the last adjustment asked, so a projector that merely lacks
    // that one would otherwise fail the whole read.
    return r == -141 ? 0 : r;
}
int32_t Status(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    return PjStatusGet(pjIndex, errMode, handle, true);
}
int32_t RunSts(int16_t pjIndex, int16_t errMode, int32_t& handle)
{
    return PjRunStsGet(pjIndex, errMode, handle, true);
}
// The setting information must stay first: the terminal, status, lamp and name reads choose their
// calls by the Family or SubType it stores.
constexpr std::array<Query, 10> kReads{PjSettingInfoGet, PjInputTermGet, Status,          RunSts,
                                       AllGains,         PjLampInfoGet,  PjSourceInfoGet, PjErrStsGet,
                                       PjNameGet,        PjAnyCmdInfoGet};

int16_t GetAll(int16_t pjIndex, bool open, int32_t& handle, int16_t row, int16_t step, const AcqView& view)
{
    int16_t r = 0;
    bool openFailed = false;
    int32_t progressStep = kAcqStep;
    PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(pjIndex)];
    if (open) {
        if (view.bar) view.bar->Set(0);
        Say(view, 1238);
    }
    pj.AcqFlg = {};
    CmdPjIndex = pjIndex;
    if (open) {
        if (!CommDevParamSet(pjIndex, kTrue) || CommDevOpen(pjIndex, 0, view.bar, kFalse, kTrue) < 0) {
            openFailed = true;
            r = -1;
        } else {
            handle = CurCommHandle;
            Say(view, 1232);
            pj.AcqFlg.AcqDone = true;
        }
    } else if (handle == kCurHandle) {
        Say(view, 1232);
        handle = CurCommHandle;
        pj.AcqFlg.AcqDone = true;
    } else {
        // A real handle from the caller means a row of the multi list: progress goes to that row,
        // and the bar moves by the caller's step.
        if (view.rowMessage) view.rowMessage(row, GetResString(1232));
        progressStep = step;
        pj.AcqFlg.AcqDone = true;
    }
    // A stop raised during the open (or the step before) lets no read go out.
    if (!openFailed && ExecStopRequested()) r = 1;
    for (Query read : kReads) {
        // After a failure or a stop the loop still runs to its end without querying, so that the
        // bar keeps advancing.
        const bool made = !openFailed && r == 0;
        if (made && read(pjIndex, kErrShow, handle) != 0) r = -1;
        Advance(view, progressStep);
        // Tested after each read made, the last one too: a stop that came
        // during the last round trip is no complete read.
        if (made && r == 0 && ExecStopRequested()) r = 1;
    }
    if (!openFailed) IdleTimeReset(kByHandle, kCurHandle);
    Advance(view, progressStep);
    if (!ExecStopRequested())
        pj.AcqFlg.AcqDone = true;
    else
        pj.AcqFlg.AcqStop = true;
    // Cleared so that the next operation does not stop at once; from here on only AcqStop tells
    // that this read was interrupted.
    ExecStopReq = AbortRequest = kFalse;
    if (r == 0) pj.AcqFlg.AcqOk = !(DemoStart && (pjIndex == 2 || pjIndex == 4));
    return r;
}

}  // namespace

int16_t PjInfoGetAll(int16_t pjIndex, bool open, int32_t& handle, int16_t row, int16_t step,
                     const AcqView& view)
{
    if (!PjIndexValid(pjIndex)) return -1;
    // The queries throw std::out_of_range for a bad index or gain number; it is reported here and
    // becomes an ordinary failure.
    try {
        return GetAll(pjIndex, open, handle, row, step, view);
    } catch (const std::exception&) {
        ResMsgDsp(1444, MB_ICONHAND);
        return -1;
    }
}

int16_t PjInfoRefreshOne(int16_t pjIndex, bool updateSingle, void (*dispUpdate)(int16_t), const AcqView& view)
{
    int32_t h = kCurHandle;
    const int16_t r = PjInfoGetAll(pjIndex, false, h, -1, 0, view);
    // Taken from the record, since the full read has already cleared the global stop flags. The
    // index test covers a call refused for a bad index.
    const bool stopped = PjIndexValid(pjIndex) && PjInfoTbl[static_cast<std::size_t>(pjIndex)].AcqFlg.AcqStop;
    if ((r == 0 || stopped) && updateSingle && dispUpdate) dispUpdate(pjIndex);
    MultiSignalTbl = MultiSignalCodes();
    if (MultiSignalMenuShow) MultiSignalMenuShow();
    return r;
}
