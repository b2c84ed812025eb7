#pragma once
// Per-kind dispatch: the rest of the library reaches a device only through
// these operations. Serial is served here; LAN and USB branches come from
// LanTransport.h and UsbTransport.h.
#include <windows.h>

#include <cstdint>

#include "SorrixCore.h"

namespace sorrix {

// Last line-status poll: shared by all devices, read by the next read (input
// count) and by the send wait (output count).
struct LineStatus {
    DWORD errors;
    DWORD inQueue;
    DWORD outQueue;
};
extern LineStatus LineSts;
// Flagged line-status polls since bytes last arrived.
extern int ErrorPollCount;

// Opens the device's transport; returns the handle or kNoHandle (the
// transport has stored the code).
INT_PTR PjCreateFile(int device, bool wait);
bool PjCloseHandle(int device, INT_PTR handle);
// Polls errors and queue counts into LineSts; LAN and USB report none.
bool PjClearCommError(int device);
// Reads one chunk of at most maxBytes. Result: count (>= 0); -1 transport
// failure; -3 serial port empty while nothing is held yet.
int PjReadFile(int device, BYTE* chunk, int maxBytes, int bytesHeld);
// True only when every byte went out.
bool PjWriteFile(int device, const BYTE* data, int length, DWORD* written);
DWORD SystemErrorGet(int device);

// Own code for serial error flags (first flag present wins; 1000 when none).
int SerialFlagCode(DWORD flags);

// Opening and closing one device: 1 success, -1 / 0 failure.
int DeviceOpenSub(int device, bool wait);
int DeviceCloseSub(int device);

// Line setup at rate, 8N1. 1 success; -1 not open; -2 .. -8 failed step.
int CommPortSetup(int device, int32_t rate, int parity = NOPARITY, int dataBits = 8,
                  int stopBits = ONESTOPBIT);

}  // namespace sorrix
