#pragma once
// The program's standard message boxes. Every box of the program goes through
// core::ShowMessageBox, which tests answer through core::MessageBoxHook().
#include <cstdint>
#include <string>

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

}  // namespace core
