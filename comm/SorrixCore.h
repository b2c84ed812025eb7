#pragma once
// Library-wide state of Sorrix and the services every transport uses. The
// tables are plain arrays touched from the caller's thread only (the LAN
// worker writes one device's handle, state and error slot when it ends).
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace sorrix {

constexpr int kDeviceMax = 2048;
constexpr int kPjMax = 2048;
constexpr int kPjIdBase = 10000;
constexpr int kTimerSlots = 256;
constexpr int kNameField = 257;
constexpr int kFrameMax = 4101;  // 4095 data bytes + 6
constexpr int kQueueSlot = 4104;
constexpr int kQueueDepth = 10;
constexpr int kRecvBufSize = 8208;
constexpr int kChunkMax = 4104;
constexpr int kDefaultRate = 38400;
constexpr INT_PTR kNoHandle = -1;

constexpr uint8_t kStateClosed = 255;
constexpr uint8_t kStateOpen = 1;

// Kinds other than LAN and USB are served as serial.
enum DeviceKind : uint8_t { KindSerial = 0, KindLan = 1, KindUsb = 2 };
inline bool IsSerialKind(uint8_t kind)
{
    return kind != KindLan && kind != KindUsb;
}

struct DeviceData {
    uint8_t kind;
    uint8_t openState;  // kStateClosed / kStateOpen
    uint8_t pjFound;    // projector rows created since the last search cleared them
    INT_PTR handle;     // port handle, socket or HID context; kNoHandle when none
    DCB lineSettings;   // last applied; BaudRate is the rate in use
    int32_t configuredRate;
    uint16_t port;  // LAN: TCP port; USB: USB number; serial: 0
};

struct DeviceEntry {
    uint8_t inUse;
    char name[kNameField];
    DeviceData data;
    int32_t errorCode;  // own code (1000-1017, 2001-2011, 3001-3003, 5001)
    uint32_t systemError;
    uint8_t transferStatus;  // 0 sent, 1 not registered, 2 not open, 3 failed
};

extern DeviceEntry DeviceTbl[kDeviceMax];
extern int16_t DeviceCount;
extern int16_t DeviceNextFree;
extern bool Initialised;
// Cancels asked by ExcuteCancel (from a message handler during a wait, or
// from another thread), counted. A wait notes the count when it begins and
// ends once the count has moved: every wait sees each cancel asked while it
// runs, and no wait can clear a cancel meant for another (one shared flag,
// cleared by whichever consumer saw it first, let a LAN open swallow the
// cancel of a running search).
extern std::atomic<uint32_t> CancelCount;
struct CancelMark {
    uint32_t at = CancelCount.load();
    bool Asked() const { return CancelCount.load() != at; }
};

// Low 16 bits of an exported argument, read as signed.
inline int Arg16(int v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}
inline bool DeviceIndexValid(int d)
{
    return d >= 0 && d < kDeviceMax;
}
inline bool DeviceRegistered(int d)
{
    return DeviceIndexValid(d) && DeviceTbl[d].inUse;
}
inline bool DeviceOpen(int d)
{
    return DeviceRegistered(d) && DeviceTbl[d].data.openState == kStateOpen;
}
// Common guards of the exports: -1 not initialised, -2 no device; 0 passes.
int CommonGuards();

// Stores an own code with the system error of the device's kind.
void ErrorSet(int device, int code);
// Stores an own code with an explicit system error.
void ErrorSetWith(int device, int code, uint32_t systemError);

// Tick source, replaceable by tests that drive the clock.
using TickFn = DWORD (*)();
extern TickFn TickCount;

// Internal deadlines: slot 0 sends and receives, slot 1 handshake waits.
// Compared by signed difference so they survive the tick counter's wrap.
void TimerSetSub(int slot, DWORD ms);
bool TimerPassedSub(int slot);

// Dispatches every waiting message of the calling thread. A WM_QUIT met here
// is posted again so the caller's own loop still ends.
void MessagePump();
// Waits up to ms for a message or the time to pass, then pumps: the idle step
// of every polling wait, so a wait does not burn a core.
void IdleWait(DWORD ms);

// Trace hook of the LAN and worker steps; has no effect.
inline void Trace(int, const char*, long) {}

// Reads a decimal text: leading blanks, optional sign, digits; no digit gives 0.
// A null text gives 0.
int32_t DecimalRead(const char* text);

// Whole-library load and unload (DllMain, and tests between cases).
void LibraryLoad();
void LibraryUnload(bool processExiting);
void DeviceCloseAll();
void CallerTimersReset();

}  // namespace sorrix
