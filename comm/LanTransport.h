#pragma once
// LAN branches of the transport dispatch.
#include <windows.h>

#include "SorrixCore.h"

namespace sorrix {

// Open request for DeviceTbl[device] (host = name, port = data.port). With
// wait: the connected socket or kNoHandle (code stored). Without wait: stores
// 2009 and returns kNoHandle; the worker fills the device record (handle, open
// state, error slot) when it ends, so after that kNoHandle the caller must not
// write the record's handle or state itself.
// While busy: stores 2011 (system error 0x20000000), kNoHandle.
INT_PTR LanCreateFile(int device, bool wait);
// Close request; false leaves the device open (2011 while busy, 1009 on failure).
bool LanCloseHandle(int device, INT_PTR socket);
// Receive request of up to size bytes: the count, 0 when nothing came within
// 10 ms, -1 on failure (code stored).
int LanReadFile(int device, INT_PTR socket, BYTE* chunk, int size);
// Send request: true only when every byte went out.
bool LanWriteFile(int device, INT_PTR socket, const BYTE* data, int length, DWORD* written);
// The socket library's last error.
DWORD LanSystemError();
// Called on the caller's thread right after a worker was started; tests use
// it to let the worker finish first. nullptr: nothing.
extern void (*LanWorkerStarted)();
// True when the last LanCreateFile started a worker opening this device.
bool LanOpenQueued(int device);
// True while an open without wait runs on the worker.
bool LanWorkerRunning();
// ExcuteCancel's LAN part (the cancel is already counted): shut the
// connecting socket down and wait 200 ms when the worker runs.
void LanCancel();
// Before a device is closed or its entry cleared (CloseDevice,
// DeleteDeviceData): forgets it as the last open handed to a worker, and when
// the worker is opening it, cancels that open and waits for the worker to end,
// so it never writes into a cleared or reused entry.
void LanDeviceRelease(int device);
// The close of a LAN device being deleted: never leaves its socket open. A
// close refused because the worker runs hands the socket to the worker, which
// closes it when its open ends. False only when closing the socket failed.
bool LanCloseForDelete(int device, INT_PTR socket);
// Unload: end a still running worker before any device is closed.
void LanUnload();
// How the unload ends a worker that does not finish; tests replace it with one
// that ends the thread later, as the system may.
extern BOOL(WINAPI* LanTerminateThread)(HANDLE thread, DWORD exitCode);

}  // namespace sorrix
