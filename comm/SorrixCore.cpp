// Library-wide services: error slots, deadlines, the message pump, decimal
// texts, and the library's load and unload.
#include "SorrixCore.h"

#include <cstring>

#include "Frames.h"
#include "LanTransport.h"
#include "PjTable.h"
#include "Sorrix.h"
#include "Transport.h"
#include "UsbTransport.h"

namespace sorrix {

DeviceEntry DeviceTbl[kDeviceMax];
int16_t DeviceCount = 0;
int16_t DeviceNextFree = 0;
bool Initialised = false;
std::atomic<uint32_t> CancelCount{0};
TickFn TickCount = [] { return GetTickCount(); };

static DWORD SubDeadline[2];

int CommonGuards()
{
    if (!Initialised) return -1;
    if (DeviceCount <= 0) return -2;
    return 0;
}

void ErrorSetWith(int device, int code, uint32_t systemError)
{
    if (!DeviceIndexValid(device)) return;
    DeviceTbl[device].errorCode = code;
    DeviceTbl[device].systemError = systemError;
}

void ErrorSet(int device, int code)
{
    if (!DeviceIndexValid(device)) return;
    ErrorSetWith(device, code, SystemErrorGet(device));
}

void TimerSetSub(int slot, DWORD ms)
{
    SubDeadline[slot & 1] = TickCount() + ms;
}

bool TimerPassedSub(int slot)
{
    return static_cast<int32_t>(TickCount() - SubDeadline[slot & 1]) > 0;
}

// A re-posted WM_QUIT stays in the queue: waits must then sleep, not wake on it.
static thread_local bool QuitPending = false;

void MessagePump()
{
    MSG msg;
    bool quit = false;
    WPARAM quitCode = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Swallowing it would keep the caller's loop running after the
            // application asked to end.
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    QuitPending = quit;
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void IdleWait(DWORD ms)
{
    if (QuitPending)
        Sleep(ms);
    else
        MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, 0);
    MessagePump();
}

int32_t DecimalRead(const char* text)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > 0x7FFFFFFFLL) value = 0x80000000LL;  // saturate, never overflow
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

void DeviceEntryClear(DeviceEntry& e)
{
    e.inUse = 0;
    std::memset(e.name, 0, sizeof e.name);
    std::memset(&e.data, 0, sizeof e.data);
    e.data.kind = KindSerial;
    e.data.openState = kStateClosed;
    e.data.pjFound = 0;
    e.data.handle = kNoHandle;
    e.data.configuredRate = kDefaultRate;
    e.data.port = 0;
    e.errorCode = 0;
    e.systemError = 0;
    e.transferStatus = 0;
}

void LibraryLoad()
{
    PjTableReset();
    for (auto& e : DeviceTbl) DeviceEntryClear(e);
    DeviceCount = 0;
    DeviceNextFree = 0;
    Initialised = false;
    ErrorPollCount = 0;
    SubDeadline[0] = SubDeadline[1] = 0;
    FramesReset();
    CallerTimersReset();
    UsbReset();
}

void DeviceCloseAll()
{
    for (int d = 0; d < kDeviceMax; ++d)
        if (DeviceTbl[d].inUse) DeviceCloseSub(d);
    UsbListFree();
}

void LibraryUnload(bool processExiting)
{
    // At process exit the other threads are gone and the system reclaims
    // handles and memory; anything more under the loader lock risks a hang.
    if (processExiting) return;
    LanUnload();
    DeviceCloseAll();
    DeleteDeviceData(-1);
}

}  // namespace sorrix
