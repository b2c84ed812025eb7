#pragma once
// USB-HID branches of the transport dispatch. The four _USB* exports are
// declared in Sorrix.h and implemented with this transport.
#include <windows.h>

#include "SorrixCore.h"

namespace sorrix {

// USB start, number checks (3001/3002/3003 stored), HID open of the device's
// USB number (data.port). The context or kNoHandle.
INT_PTR UsbCreateFile(int device);
// HID close and the USB number's in-use mark cleared; always succeeds.
bool UsbCloseHandle(int device, INT_PTR context);
// Ring read of up to max bytes: the count (0 when the read fails).
int UsbReadFile(int device, INT_PTR context, BYTE* chunk, int max);
// Feature-report write: true only when every report went out.
bool UsbWriteFile(int device, INT_PTR context, const BYTE* data, int length, DWORD* written);
// DeviceCloseAll: frees the USB device list when USB was started.
void UsbListFree();
// Load: USB not started, empty list.
void UsbReset();

}  // namespace sorrix
