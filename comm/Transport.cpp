// Per-kind dispatch and the serial transport.
#include "Transport.h"

#include <algorithm>

#include "Frames.h"
#include "LanTransport.h"
#include "Sorrix.h"
#include "UsbTransport.h"

namespace sorrix {

// Sends each open, close, read and write to the LAN or USB functions by the device's kind, and
// serves the other kinds itself through the Windows serial calls. DeviceOpenSub and DeviceCloseSub
// keep the record's handle and open state in step around those calls. LineSts is shared by all
// devices: PjClearCommError fills it and PjReadFile takes the number of waiting serial bytes from
// it, so the status must be refreshed for the same device before a serial read. CommPortSetup
// needs an open device.
LineStatus LineSts{};
int ErrorPollCount = 0;

static HANDLE Port(int device)
{
    return reinterpret_cast<HANDLE>(DeviceTbl[device].data.handle);
}

// Reads the calling thread's last error, so it has to run before another system call replaces that
// value.
DWORD SystemErrorGet(int device)
{
    if (DeviceIndexValid(device) && DeviceTbl[device].data.kind == KindLan) return LanSystemError();
    return GetLastError();
}

// The first match in table order wins: CE_RXOVER together with CE_FRAME gives 1011. Flags outside
// the table, or none, give 1000.
int SerialFlagCode(DWORD flags)
{
    static const struct {
        DWORD flag;
        int code;
    } table[] = {
        {CE_MODE, 1010},  {CE_RXOVER, 1011}, {CE_OVERRUN, 1012}, {CE_RXPARITY, 1013},
        {CE_FRAME, 1014}, {CE_BREAK, 1015},  {CE_TXFULL, 1016},
    };
    for (const auto& row : table)
        if (flags & row.flag) return row.code;
    return 1000;
}

// Returns the handle without storing it; that is left to DeviceOpenSub. Only the LAN branch uses
// wait.
INT_PTR PjCreateFile(int device, bool wait)
{
    DeviceEntry& e = DeviceTbl[device];
    switch (e.data.kind) {
        case KindLan:
            return LanCreateFile(device, wait);
        case KindUsb:
            return UsbCreateFile(device);
        default:
            break;
    }
    // Share mode 0 keeps the port exclusive, and without the overlapped flag later reads and
    // writes block until done or timed out.
    HANDLE h = CreateFileA(e.name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        int code = err == ERROR_FILE_NOT_FOUND ? 1001 : err == ERROR_ACCESS_DENIED ? 1002 : 1000;
        ErrorSetWith(device, code, err);
        return kNoHandle;
    }
    return reinterpret_cast<INT_PTR>(h);
}

bool PjCloseHandle(int device, INT_PTR handle)
{
    switch (DeviceTbl[device].data.kind) {
        case KindLan:
            return LanCloseHandle(device, handle);
        case KindUsb:
            return UsbCloseHandle(device, handle);
        default:
            return CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0;
    }
}

// LAN and USB have no line status, so theirs is cleared to zero. On a serial port the call also
// resets the port's error flag, which lets transfers go on after an error.
bool PjClearCommError(int device)
{
    if (!IsSerialKind(DeviceTbl[device].data.kind)) {
        LineSts = {};
        return true;
    }
    DWORD errors = 0;
    COMSTAT st{};
    BOOL ok = ClearCommError(Port(device), &errors, &st);
    LineSts = {ok ? errors : 0, ok ? st.cbInQue : 0, ok ? st.cbOutQue : 0};
    return ok != 0;
}

int PjReadFile(int device, BYTE* chunk, int maxBytes, int bytesHeld)
{
    DeviceData& d = DeviceTbl[device].data;
    if (d.kind == KindLan) return LanReadFile(device, d.handle, chunk, maxBytes);
    if (d.kind == KindUsb) return UsbReadFile(device, d.handle, chunk, maxBytes);
    // 0 tells a caller already holding bytes that no more came; -3 means there is nothing at all.
    if (LineSts.inQueue == 0) return bytesHeld > 0 ? 0 : -3;
    // Asking for no more than is queued lets the read return without sitting out its timeout.
    DWORD want = std::min<DWORD>(LineSts.inQueue, static_cast<DWORD>(maxBytes));
    DWORD got = 0;
    if (ReadFile(Port(device), chunk, want, &got, nullptr)) return static_cast<int>(got);
    PjClearCommError(device);
    if (LineSts.errors) {
        // The first eleven counted failures store nothing; from the twelfth on the code is stored.
        // The counter is shared by all devices.
        if (ErrorPollCount++ > 10) ErrorSet(device, SerialFlagCode(LineSts.errors));
    }
    return 0;
}

bool PjWriteFile(int device, const BYTE* data, int length, DWORD* written)
{
    DeviceData& d = DeviceTbl[device].data;
    *written = 0;
    if (d.kind == KindLan) return LanWriteFile(device, d.handle, data, length, written);
    if (d.kind == KindUsb) return UsbWriteFile(device, d.handle, data, length, written);
    BOOL ok = WriteFile(Port(device), data, static_cast<DWORD>(length), written, nullptr);
    // A write that timed out returns success with fewer bytes: that frame did
    // not go out, so it is a failed send.
    if (ok && *written == static_cast<DWORD>(length)) return true;
    PjClearCommError(device);
    // With no line error flagged, as after a plain timeout, this stores 1000.
    ErrorSet(device, SerialFlagCode(LineSts.errors));
    return false;
}

// 1 means open, including open already. -1 is not always a failure: a LAN open without wait also
// ends here while its worker goes on.
int DeviceOpenSub(int device, bool wait)
{
    DeviceData& d = DeviceTbl[device].data;
    if (d.openState == kStateOpen) return 1;
    FrameRestForget(device);
    INT_PTR h = PjCreateFile(device, wait);
    // No handle here: a closed device has none, and after an open without
    // wait the worker stores the socket itself (overwriting it would race).
    if (h == kNoHandle) return -1;
    d.handle = h;
    d.openState = kStateOpen;
    return 1;
}

// 1 also covers a device that was not open. 0 means the close failed or was refused.
int DeviceCloseSub(int device)
{
    DeviceData& d = DeviceTbl[device].data;
    if (d.openState != kStateOpen) return 1;
    if (d.kind == KindUsb) {
        // The HID close never fails but pumps while its reader stops: closed
        // from the start, so a close, receive or delete arriving through that
        // pump finds nothing left to use or free.
        const INT_PTR context = d.handle;
        d.handle = kNoHandle;
        d.openState = kStateClosed;
        FrameRestForget(device);
        UsbCloseHandle(device, context);
        return 1;
    }
    // The record changes only after the close succeeded, so a refused LAN close keeps its handle
    // and can be tried again.
    if (!PjCloseHandle(device, d.handle)) return 0;
    FrameRestForget(device);
    d.handle = kNoHandle;
    d.openState = kStateClosed;
    return 1;
}

// Milliseconds allowed for one write, enough for a full frame at that rate. At 9600 and ten bits a
// byte, 4101 bytes take about 4.3 s, within the 5000. Other rates keep the port's present value.
static DWORD WriteConstantFor(DWORD rate, DWORD current)
{
    switch (rate) {
        case 4800:
            return 9500;
        case 9600:
            return 5000;
        case 19200:
            return 2500;
        case 38400:
            return 1500;
        default:
            return current;
    }
}

// The negative result names the step that failed, and earlier steps are not undone: after -7 or -8
// the new rate is already in force and recorded.
int CommPortSetup(int device, int32_t rate, int parity, int dataBits, int stopBits)
{
    if (!DeviceOpen(device)) return -1;
    DeviceData& d = DeviceTbl[device].data;
    if (!IsSerialKind(d.kind)) {
        d.lineSettings.BaudRate = static_cast<DWORD>(rate);
        return 1;
    }
    HANDLE h = Port(device);
    if (!SetupComm(h, kChunkMax, kChunkMax)) return ErrorSet(device, 1003), -2;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // The current settings are read first so that the fields not set below keep their values.
    if (!GetCommState(h, &dcb)) return ErrorSet(device, 1004), -3;
    if (!PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR)) return ErrorSet(device, 1005), -4;
    if (!PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR)) return ErrorSet(device, 1005), -5;
    FrameRestForget(device);
    dcb.BaudRate = static_cast<DWORD>(rate);
    dcb.Parity = static_cast<BYTE>(parity);
    dcb.ByteSize = static_cast<BYTE>(dataBits);
    dcb.StopBits = static_cast<BYTE>(stopBits);
    if (!SetCommState(h, &dcb)) return ErrorSet(device, 1006), -6;
    d.lineSettings = dcb;
    COMMTIMEOUTS to{};
    if (!GetCommTimeouts(h, &to)) return ErrorSet(device, 1007), -7;
    // With the interval and multiplier at 0, the constant alone limits a read to 1000 ms, whatever
    // its size.
    to.ReadIntervalTimeout = 0;
    to.ReadTotalTimeoutMultiplier = 0;
    to.ReadTotalTimeoutConstant = 1000;
    to.WriteTotalTimeoutMultiplier = 0;
    to.WriteTotalTimeoutConstant = WriteConstantFor(dcb.BaudRate, to.WriteTotalTimeoutConstant);
    if (!SetCommTimeouts(h, &to)) return ErrorSet(device, 1008), -8;
    return 1;
}

}  // namespace sorrix

using namespace sorrix;

extern "C" {

int WINAPI CommSpeedGet(int device)
{
    if (int g = CommonGuards()) return g;
    device = Arg16(device);
    if (!DeviceIndexValid(device)) return -3;
    const DeviceData& d = DeviceTbl[device].data;
    if (!IsSerialKind(d.kind)) return -4;
    // Once projectors are found the rate in use counts; before that, the configured one.
    return d.pjFound > 0 ? static_cast<int>(d.lineSettings.BaudRate) : d.configuredRate;
}

int WINAPI CommSpeedSet(int device, const char* rate)
{
    if (int g = CommonGuards()) return g;
    device = Arg16(device);
    if (!DeviceIndexValid(device)) return -3;
    DeviceData& d = DeviceTbl[device].data;
    if (!IsSerialKind(d.kind)) return -4;
    if (!rate) return -5;
    int32_t value = DecimalRead(rate);
    // Three cases: with no projector found only the configured rate changes; with the device
    // closed the new rate is just recorded; with it open the port is set at once.
    if (d.pjFound == 0) {
        d.configuredRate = value;
    } else if (d.openState != kStateOpen) {
        d.lineSettings.BaudRate = static_cast<DWORD>(value);
    } else if (CommPortSetup(device, value) != 1) {
        // A null text gives the same -5, but a failed serial setup also leaves a code from 1003 to
        // 1008 in the device's error slot.
        return -5;
    }
    return 0;
}

int WINAPI EscapeCommFunc(int device, int function)
{
    device = Arg16(device);
    // The serial escape reaches only the first 256 device indexes.
    if (device < 0 || device > 255) return -3;
    if (int g = CommonGuards()) return g;
    if (!DeviceOpen(device)) return -4;
    if (!IsSerialKind(DeviceTbl[device].data.kind)) return -5;
    if (!EscapeCommFunction(Port(device), static_cast<DWORD>(function))) {
        ErrorSet(device, 1017);
        return -6;
    }
    return 0;
}

}  // extern "C"
