#pragma once
// Sorrix.dll and Dapplin.dll, loaded by full path from the folder of this DLL
// at their first use, and the message pump of every wait.
#include <windows.h>

#include <string>

namespace quorrane {

struct SorrixApi {
    int(WINAPI* AppendDeviceData)(int, const char*, const char*) = nullptr;
    int(WINAPI* DeleteDeviceData)(int) = nullptr;
    int(WINAPI* OpenDevice)(int, int) = nullptr;
    int(WINAPI* OpenDeviceStsCheck)(int) = nullptr;
    int(WINAPI* CloseDevice)(int) = nullptr;
    int(WINAPI* LastErrorGet)(int) = nullptr;
    int(WINAPI* TransferData)(int, const BYTE*, int) = nullptr;
    int(WINAPI* ReceiveData)(int, int, BYTE*) = nullptr;
    void(WINAPI* ExcuteCancel)() = nullptr;
    int(WINAPI* USBStart)() = nullptr;
    int(WINAPI* USBConnectPjGet)() = nullptr;
    int(WINAPI* USBConnectPjUpdate)() = nullptr;
    int(WINAPI* USBConnectPjChangeCheck)() = nullptr;
};

struct DapplinApi {
    int(WINAPI* OpenConnectDialog)(const char*, int) = nullptr;
    int(WINAPI* CheckConnectDialog)() = nullptr;
    int(WINAPI* CloseConnectDialog)() = nullptr;
    int(WINAPI* SetDllLanguage)(int) = nullptr;
};

// nullptr when the library or one of its functions is missing.
const SorrixApi* Sorrix();
const DapplinApi* Dapplin();

// Folder of this DLL, without the trailing backslash.
std::string ModuleFolder();
// Folder of the running program.
std::string ProgramFolder();

// Dispatches every waiting message of this thread. A WM_QUIT is put back for
// the caller's own loop and ends pumping for the rest of the wait.
void PumpMessages();
// Pumps for about ms milliseconds without spinning.
void WaitPumping(DWORD ms);

// Sorrix must not be entered again while one of its calls pumps (its receive
// buffer is library-wide); every call into it runs inside this guard.
class SorrixCall {
 public:
    SorrixCall();
    ~SorrixCall();
    SorrixCall(const SorrixCall&) = delete;
    SorrixCall& operator=(const SorrixCall&) = delete;
    static bool Active();
};

}  // namespace quorrane
