#include "core/MsgBox.h"

#include <windows.h>

#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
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

int32_t NoRecords()
{
    return 0;
}
bool NoRecord(int32_t, PjConnRecord&)
{
    return false;
}
int32_t DirectLastError(int32_t& handle)
{
    if (OffLine) return 0;
    return quorrane::PJCommDevGetLastError(handle);
}

ProjectorLink g_link{NoRecords, NoRecord, DirectLastError};

const char* const kBreak = "\r\n";

std::string ErrorNumberLine()
{
    return GetResString(1625) + std::to_string(g_link.lastError(CurCommHandle));
}

// A record's text buffer up to its first zero byte, never past the buffer.
std::string BufferText(const std::vector<uint8_t>& buf, size_t size)
{
    return ByteArrayToStr(std::span<const uint8_t>(buf.data(), std::min(buf.size(), size)),
                          static_cast<int16_t>(size));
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

ProjectorLink& Projectors()
{
    return g_link;
}
void ResetProjectorLink()
{
    g_link = {NoRecords, NoRecord, DirectLastError};
}

}  // namespace core

int16_t ResMsgDsp(int32_t msgId, int32_t style)
{
    std::string text = GetResString(msgId);
    if (DetailMsg) text += std::string(core::kBreak) + "ProcessNo " + std::to_string(ProcessNo);
    return static_cast<int16_t>(
        core::ShowMessageBox(text, GetResString(3), static_cast<uint32_t>(style | kMsgForeground)));
}

int16_t CommErrMsgShow(int32_t msgId, int32_t style)
{
    if (!DetailMsg) return ResMsgDsp(msgId, style);
    const std::string text = GetResString(msgId) + core::kBreak + core::kBreak + core::ErrorNumberLine();
    return static_cast<int16_t>(
        core::ShowMessageBox(text, GetResString(3), static_cast<uint32_t>(style | kMsgForeground)));
}

int16_t DetailMsgDsp(int32_t msgId, int32_t pjIndex, int32_t handle)
{
    core::ProjectorLink& link = core::Projectors();
    int32_t index = pjIndex;
    if (pjIndex == -999) {
        index = CmdPjIndex;
        if (handle == -999) handle = CurCommHandle;
        // Closed records all hold -1: without a connection none of them is meant.
        core::PjConnRecord rec;
        for (int32_t i = 0, n = link.count(); handle != -1 && i < n; ++i) {
            if (link.record(i, rec) && rec.commHandle == handle) {
                index = i;
                break;
            }
        }
    }
    core::PjConnRecord rec;
    int16_t result;
    if (!link.record(index, rec) || rec.deviceSel != 1) {
        result = CommErrMsgShow(msgId, 0x30);
    } else {
        const std::string name =
            rec.lanType != 0 ? core::BufferText(rec.hostName, 257) : core::BufferText(rec.ipAddress, 31);
        std::string text = GetResString(msgId) + "([@])";
        ReplaceParam(text, name);
        text += core::kBreak + GetResString(1440) + core::kBreak + GetResString(1441);
        if (DetailMsg) text += std::string(core::kBreak) + core::kBreak + core::ErrorNumberLine();
        result = static_cast<int16_t>(core::ShowMessageBox(text, GetResString(3), 0x10030));
    }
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
            text = GetResString(1633) + core::kBreak + GetResString(1625) + std::to_string(code);
            break;
    }
    core::ShowMessageBox(text, GetResString(3), 0x10030);
}
