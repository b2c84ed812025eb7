#include "command/PjCtl.h"

#include <windows.h>

#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "command/PjRefresh.h"
#include "command/frmDevOpenWait.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/ResString.h"

namespace {

// Hourglass for the command, and the busy flag, back on every path.
class CommandScope {
 public:
    CommandScope() : m_cursor(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) { CmdExecBusy = kTrue; }
    ~CommandScope()
    {
        SetCursor(m_cursor ? m_cursor : LoadCursorA(nullptr, IDC_ARROW));
        CmdExecBusy = kFalse;
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

 private:
    HCURSOR m_cursor;
};

// "Process was not ended normally.": the command did not do what was asked.
int16_t NotEndedNormally()
{
    core::ShowMessageBox(GetResString(1275), GetResString(3), MB_ICONINFORMATION);
    return -1;
}

void DispUpdate(int16_t pjIndex)
{
    if (frmDevOpenWait.single.SingleCtlDispUpdate) frmDevOpenWait.single.SingleCtlDispUpdate(pjIndex);
}

int16_t PowerCommand(int32_t code, int16_t pjIndex)
{
    const int16_t r = PjCmdExec(pjIndex, code, 0);
    if (r != 0) {
        NotEndedNormally();
        if (r != 99) PjCtlExec(9, pjIndex, 1, "");
        return -1;
    }
    DispUpdate(pjIndex);
    const bool on = PjIndexValid(pjIndex) && PjInfoTbl[static_cast<std::size_t>(pjIndex)].Sts.Power != 0;
    if ((code == 0) != on) return NotEndedNormally();
    return 0;
}

// Input and mutes: the window's button shows whether the state was reached.
// A failed one adds no message (power does): what the steps reported stands,
// and a failed serial speed search or readiness read reports nothing.
int16_t FacedCommand(int32_t code, int16_t pjIndex, int16_t param, int (*face)(int16_t), int16_t button)
{
    const int16_t r = PjCmdExec(pjIndex, code, param);
    DispUpdate(pjIndex);
    if (r != 0) return -1;
    if (face && face(button) == 0) return NotEndedNormally();
    return 0;
}

}  // namespace

int16_t PjCmdExec(int16_t pjIndex, int32_t code, int16_t param)
{
    const auto req = PjCmdRequest(pjIndex, code, param);
    if (!req) return 0;
    return frmDevOpenWait.DevOpenAndExec(req->PjNo, req->ProcMode, req->DevOpen,
                                         static_cast<int16_t>(req->Data1), "");
}

int16_t PjCtlExec(int32_t code, int16_t pjIndex, int16_t param, const std::string& text)
{
    if (CmdExecBusy) return 0;
    CommandScope scope;
    const SingleCtlCalls& single = frmDevOpenWait.single;
    switch (code) {
        case 0:
        case 1:
            return PowerCommand(code, pjIndex);
        case 2:
            return FacedCommand(code, pjIndex, param, single.InputFaceCurrent, param);
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            return FacedCommand(code, pjIndex, 0, single.MuteFaceCurrent, static_cast<int16_t>(code - 3));
        case 9:
            return PjOpenAndRefresh(pjIndex, true, param != 0);
        case 10:
            return PjNameEditExec(pjIndex, text);
        case 11: {
            const int16_t r = PjCmdExec(pjIndex, 11, 0);
            DispUpdate(pjIndex);
            return r != 0 ? -1 : 0;
        }
        default:
            return 0;
    }
}
