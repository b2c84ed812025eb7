#pragma once
// Late binding of the projector-control library Quorrane: the library is loaded
// by full path from the program's folder at the first call of a function, and
// each entry point is looked up by name once and kept.
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace core {

// A missing library or entry point; what() is the system's description.
class QuorraneError : public std::runtime_error {
 public:
    using std::runtime_error::runtime_error;
};

// The entry point `name`, bound on first use; throws QuorraneError.
FARPROC QuorraneEntry(const char* name);

template <class Fn>
Fn QuorraneProc(const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(QuorraneEntry(name)));
}

// Full path of the library; by default Quorrane.dll in the program's folder.
// Setting it drops every binding made so far (tests load a scripted library).
void SetQuorranePath(const std::string& fullPath);
std::string QuorranePath();

}  // namespace core

// The calls whose arguments the program itself fixes. Each throws
// core::QuorraneError when the library or the entry is missing.
namespace quorrane {
int32_t USBStart();
int32_t PJSetDllLanguage(int32_t language);
int32_t PJSetImageQuality(int32_t quality);
int32_t PJSetLanRecoveryParameter(int32_t repeatCount, int32_t leastOpenWait);
int32_t PJCommDevSetAckTimeoutAndReSendCount(int32_t kind, int32_t ackTimeoutMs, int32_t reSendCount);
int32_t PJCommDevOpen(int32_t kind, char* port, char* param, int32_t option);
int32_t PJCommDevClose(int32_t handle);
int32_t PJGetProjectorName(int32_t handle, char* name);
int32_t PJCommDevGetLastError(int32_t handle);
}  // namespace quorrane
