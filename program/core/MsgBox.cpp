/*
 * Builds the texts of the program's message boxes from resource strings and sends them through one
 * replaceable function pointer, g_box. With DetailMsg on, the texts also carry a process or error
 * number. The projector variant works out which record is meant and names its address when it is a
 * LAN device.
 */
#include "core/MsgBox.h"

#include <windows.h>

#include "command/CommDev.h"
#include "command/PjInfo.h"
#include "command/PjInfoTblLink.h"
#include "core/Globals.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "ui/Modal.h"

namespace core {
namespace {

// Inside the program's one modal scheme, like its modal forms.
int SystemBox(const std::string& text, const std::string& title, uint32_t style)
{
    return ui::ModalMessageBox(text.c_str(), title.c_str(), style);
}

MessageBoxFn g_box = SystemBox;

const char* const kBreak = "\r\n";

std::string ErrorNumberLine()
{
    // Asks for the error of CurCommHandle, even where DetailMsgDsp was given another handle.
    return GetResString(1625) + std::to_string(PjInfoTblLinks().lastError(CurCommHandle));
}

}  // namespace

MessageBoxFn& MessageBoxHook()
{
    return g_box;
}

int ShowMessageBox(const std::string& text, const std::string& title, uint32_t style)
{
    return g_box(text, title, style);
}

}  // namespace core

int16_t ResMsgDsp(int32_t msgId, int32_t style)
{
    std::string text = GetResString(msgId);
    if (DetailMsg) text += std::string(core::kBreak) + "ProcessNo " + std::to_string(ProcessNo);
    // The foreground flag is added here, so callers pass just buttons and icon.
    return static_cast<int16_t>(
        core::ShowMessageBox(text, GetResString(3), static_cast<uint32_t>(style | kMsgForeground)));
}

int16_t CommErrMsgShow(int32_t msgId, int32_t style)
{
    // Without details this is the plain box; with them the error number takes the place of the
    // process number.
    if (!DetailMsg) return ResMsgDsp(msgId, style);
    const std::string text = GetResString(msgId) + core::kBreak + core::kBreak + core::ErrorNumberLine();
    return static_cast<int16_t>(
        core::ShowMessageBox(text, GetResString(3), static_cast<uint32_t>(style | kMsgForeground)));
}

int16_t DetailMsgDsp(int32_t msgId, int32_t pjIndex, int32_t handle)
{
    int32_t index = pjIndex;
    // -999 means "not given". Without an index the record is sought by handle, itself defaulting
    // to the current one; when no record holds it, CmdPjIndex is used.
    if (pjIndex == -999) {
        if (handle == -999) handle = CurCommHandle;
        // Closed records all hold -1: without a connection none of them is meant.
        const int16_t holder = PjIndexOfHandle(handle);
        index = holder >= 0 ? holder : CmdPjIndex;
    }
    int16_t result;
    // The index must be tested first, since the right side reads the table with it. CmdPjIndex may
    // be invalid too and then gets the general message.
    if (!PjIndexValid(index) || PjInfoTbl[index].DevSet.DeviceSel != kDeviceLan) {
        result = CommErrMsgShow(msgId, 0x30);
    } else {
        std::string text = GetResString(msgId) + "([@])";
        ReplaceParam(text, LanAddressText(PjInfoTbl[index].DevSet));
        text += core::kBreak + GetResString(1440) + core::kBreak + GetResString(1441);
        if (DetailMsg) text += std::string(core::kBreak) + core::kBreak + core::ErrorNumberLine();
        // 0x10030 is the 0x30 of the other branch with kMsgForeground already added, as this call
        // bypasses CommErrMsgShow.
        result = static_cast<int16_t>(core::ShowMessageBox(text, GetResString(3), 0x10030));
    }
    // Runs after the box is closed, on both branches, so the caller gets the answer only after the
    // wait.
    WaitSec(10);
    return result;
}

void PjErrorMsgShow(int32_t code)
{
    std::string text;
    switch (code) {
        case -121:
            text = GetResString(1607);
            break;
        case -125:
            text = GetResString(1611);
            break;
        case -137:
            text = GetResString(1635);
            break;
        case -138:
            text = GetResString(1636);
            break;
        default:
            // Codes without a text of their own show the number itself, so -130 ends the message
            // with "-130".
            text = GetResString(1633) + core::kBreak + GetResString(1625) + std::to_string(code);
            break;
    }
    core::ShowMessageBox(text, GetResString(3), 0x10030);
}
