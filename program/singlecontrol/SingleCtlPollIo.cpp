/*
 * Connects the completion poll to one projector record, kept by its number alone. Each read looks
 * the record up again and asks for its handle anew, so a connection closed or reopened in between
 * is noticed. Progress, messages and display refresh go to windows that may not be loaded, and are
 * then dropped.
 */
#include "singlecontrol/SingleCtlPollIo.h"

#include <windows.h>

#include "command/CommDev.h"
#include "command/DevCall.h"
#include "command/PjInfo.h"
#include "command/PjQuery.h"
#include "command/PjSet.h"
#include "command/frmDevOpenWait.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "singlecontrol/frmSingleCtl.h"

// core/ModelTables.h names a struct as PjInfo.h names a function: the one
// call is declared here.
namespace core {
bool IsPowerOffModel(uint8_t family, uint8_t variant, uint8_t subType);
}

namespace {

bool Valid(int16_t pjNo)
{
    return PjIndexValid(pjNo);
}

PjInfo& Rec(int16_t pjNo)
{
    return PjInfoTbl.at(static_cast<std::size_t>(pjNo));
}

}  // namespace

// The projector's own connection: the shared current one may belong to
// another record by now. Offline opens give no record a handle.
int32_t SingleCtlPollIo::Handle() const
{
    if (!Valid(m_pjNo)) return kNoHandle;
    if (OffLine) return CurCommHandle;
    // A handle counts just while the record is marked open; a number left in a record that is not
    // open is ignored.
    return Rec(m_pjNo).OpenSts == kOpenOpen ? Rec(m_pjNo).CommHandle : kNoHandle;
}

bool SingleCtlPollIo::Connected()
{
    return Handle() >= 0;
}

int32_t SingleCtlPollIo::ReadRunSts(int16_t errMode)
{
    if (!Valid(m_pjNo)) return kRcInvalidHandle;
    int32_t h = Handle();
    return PjRunStsGet(m_pjNo, errMode, h);
}

int32_t SingleCtlPollIo::ReadStatus(int16_t errMode)
{
    if (!Valid(m_pjNo)) return kRcInvalidHandle;
    int32_t h = Handle();
    return PjStatusGet(m_pjNo, errMode, h);
}

PollRecord SingleCtlPollIo::Record()
{
    PollRecord r;
    // An invalid number gives a record of default values rather than an error.
    if (!Valid(m_pjNo)) return r;
    const PjInfo& pj = Rec(m_pjNo);
    r.flags = pj.RunInfo.StsFlags;
    r.power = pj.Sts.Power;
    r.mute[0] = pj.Sts.PictureMute;
    r.mute[1] = pj.Sts.SoundMute;
    r.mute[2] = pj.Sts.OsdMute;
    r.family = pj.SetInfo.Family;
    r.powerOffModel = core::IsPowerOffModel(pj.SetInfo.Family, pj.SetInfo.Variant, pj.SetInfo.SubType);
    return r;
}

void SingleCtlPollIo::ReportError(int32_t code)
{
    // -99 (no connection) is told as a failed command.
    PjErrorShow(code, m_pjNo);
}

void SingleCtlPollIo::IdleReset()
{
    IdleTimeReset(m_pjNo, Handle());
}

void SingleCtlPollIo::CloseConnection()
{
    if (!Valid(m_pjNo)) return;
    // Taken before the record is marked closed: online, Handle() would afterwards give kNoHandle
    // and the device would stay open.
    const int32_t h = Handle();
    if (h >= 0) CommDevClose(kFalse, h);
    // Rec throws for an index outside the table, so the number is tested again after the close.
    if (!Valid(m_pjNo)) return;
    PjInfo& pj = Rec(m_pjNo);
    pj.CommHandle = kNoHandle;
    pj.OpenSts = kOpenClosed;
    pj.IdleTime = 0;
    pj.CoolStartTime = 0;
    pj.CoolWaitTime = kCoolWaitDefault;
}

int32_t SingleCtlPollIo::Reopen()
{
    if (!Valid(m_pjNo)) return -1;
    const int32_t r = CommDevOpen(m_pjNo, 0, nullptr, kFalse, kTrue);
    // A failed open passes its own negative code on; otherwise the caller gets the handle now in
    // force, not the open's return value.
    return r < 0 ? r : Handle();
}

void SingleCtlPollIo::WaitOneSecond()
{
    WaitSec(1);
}

int SingleCtlPollIo::BarValue()
{
    return frmDevOpenWait.IsLoaded() ? frmDevOpenWait.PollBar().Value() : 0;
}

void SingleCtlPollIo::SetBar(int value, bool withTip)
{
    if (!frmDevOpenWait.IsLoaded()) return;
    if (withTip)
        frmDevOpenWait.PollBar().Set(value);
    else
        ui::ProgressBar(frmDevOpenWait.Item(frmDevOpenWaitForm::kPbrPrgBar)).SetValue(value);
}

void SingleCtlPollIo::Message(int32_t stringId)
{
    if (frmDevOpenWait.IsLoaded())
        SetWindowTextA(frmDevOpenWait.Item(frmDevOpenWaitForm::kLblMsg), GetResString(stringId).c_str());
}

void SingleCtlPollIo::DispUpdate()
{
    // Refreshes only when the window shows this very record; mode 0 covers both pages.
    if (frmSingleCtl.IsLoaded() && frmSingleCtl.PjNo() == m_pjNo) SingleCtlDispUpdate(m_pjNo, 0);
}

bool SingleCtlPollIo::StopRequested()
{
    return ExecStopReq != 0 || AbortRequest != 0;
}

void SingleCtlPollIo::ClearStop()
{
    // StopRequested answers to either flag, so both have to be cleared.
    ExecStopReq = kFalse;
    AbortRequest = kFalse;
}
