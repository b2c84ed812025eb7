#pragma once
// The program's standard message boxes. Every box of the program goes through
// core::ShowMessageBox, which tests answer through core::MessageBoxHook().
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kMsgForeground = 0x10000;

int16_t ResMsgDsp(int32_t msgId, int32_t style);
int16_t CommErrMsgShow(int32_t msgId, int32_t style);
int16_t DetailMsgDsp(int32_t msgId, int32_t pjIndex, int32_t handle);
void PjErrorMsgShow(int32_t code);

namespace core {

using MessageBoxFn = int (*)(const std::string& text, const std::string& title, uint32_t style);
// The box the program shows; by default the system's, in the modal scheme of
// ui/Modal.h (owned by the innermost modal window, else the active one).
MessageBoxFn& MessageBoxHook();
int ShowMessageBox(const std::string& text, const std::string& title, uint32_t style);

// What the message boxes need of the projector table and connection layer,
// which fill this in when they are built. Until then the table is empty and
// the last error is asked of Quorrane directly (0 offline).
struct PjConnRecord {
    uint8_t deviceSel = 0;           // 0 serial, 1 LAN, 2 USB
    uint8_t lanType = 0;             // 0 IP address, else host name
    std::vector<uint8_t> hostName;   // 257-byte buffer of the record
    std::vector<uint8_t> ipAddress;  // 31-byte buffer of the record
    int32_t commHandle = -1;
};
struct ProjectorLink {
    int32_t (*count)();                                // records of PjInfoTbl, index 0..count-1
    bool (*record)(int32_t index, PjConnRecord& out);  // false: no such record
    int32_t (*lastError)(int32_t& handle);             // DevCommGetLastError
};
ProjectorLink& Projectors();
void ResetProjectorLink();

}  // namespace core
