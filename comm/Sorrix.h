#pragma once
// The flat exported functions of Sorrix.dll. Every result is a signed 32-bit
// integer; arguments naming a device, projector or slot count only by their
// low 16 bits read as a signed number (65535 is -1).
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Device kinds for AppendDeviceData.
enum { SORRIX_KIND_SERIAL = 0, SORRIX_KIND_LAN = 1, SORRIX_KIND_USB = 2 };

int WINAPI AppendDeviceData(int kind, const char* name, const char* param);
int WINAPI DeleteDeviceData(int index);
int WINAPI OpenDevice(int index, int wait);
int WINAPI OpenDeviceStsCheck(int index);
int WINAPI CloseDevice(int index);
int WINAPI OpenDeviceIdGet(int* out);  // room for 2048
int WINAPI LastErrorGet(int index);
int WINAPI LastErrorSet(int index);
int WINAPI TimerSetDll(int slot, int ms);
int WINAPI TimerCheckDll(int slot);

int WINAPI CheckSumCal(const BYTE* buffer, int length);
int WINAPI TransferData(int target, const BYTE* buffer, int length);
int WINAPI TransferProcStsGet(int target);
int WINAPI ReceiveData(int target, int ignored, BYTE* out);  // out: 4104 bytes
// Exported as "_ReceiveData2@16". out: 8208 bytes.
int WINAPI ReceiveData2(int target, int ignored, BYTE* out, int waitMs);

int WINAPI ConnectPj(int firstWait, int confirmWait);
void WINAPI ExcuteCancel(void);

int WINAPI CommSpeedGet(int device);
int WINAPI CommSpeedSet(int device, const char* rate);
int WINAPI EscapeCommFunc(int device, int function);

// Exported as "_USBStart", "_USBConnectPjGet", "_USBConnectPjUpdate",
// "_USBConnectPjChangeCheck".
int WINAPI USBStart(void);
int WINAPI USBConnectPjGet(void);
int WINAPI USBConnectPjUpdate(void);
int WINAPI USBConnectPjChangeCheck(void);

int WINAPI PjInfoGet(int n, int what);
int WINAPI MachineTableGet(int id, BYTE* out);  // out: 16 bytes
int WINAPI DeviceIdGet(int id);
int WINAPI ConnectPjIdListGet(int device, int* out);  // room for 2048

#ifdef __cplusplus
}
#endif
