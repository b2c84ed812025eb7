// Sending frames, reading devices, splitting and filing frames, and the
// transfer and receive exports.
#include "Frames.h"

#include <algorithm>
#include <cstring>

#include "PjTable.h"
#include "Sorrix.h"
#include "Transport.h"

namespace sorrix {

uint8_t ReceiveBuf[kRecvBufSize];
DWORD RawWait = 0;
static uint8_t Chunk[kChunkMax];

void FramesReset()
{
    std::memset(ReceiveBuf, 0, sizeof ReceiveBuf);
    RawWait = 0;
    ErrorPollCount = 0;
}

uint8_t CheckSum(const uint8_t* p, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) sum += p[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

int FrameSend(const BYTE* buffer, int length, int device)
{
    if (!DeviceOpen(device)) return -1;
    // Never hand a transport an empty or over-long frame.
    if (!buffer || length < 1 || length > kFrameMax) return -3;
    TimerSetSub(0, 10);
    for (;;) {
        PjClearCommError(device);
        if (LineSts.outQueue == 0 || TimerPassedSub(0)) break;
        Sleep(1);
    }
    if (IsSerialKind(DeviceTbl[device].data.kind) && LineSts.outQueue != 0) {
        ErrorSet(device, SerialFlagCode(LineSts.errors));
        return -2;
    }
    DWORD written = 0;
    if (!PjWriteFile(device, buffer, length, &written)) return -3;
    return static_cast<int>(written);
}

static bool ReadStopped(const ReadStop* stop)
{
    return stop && (CancelFlag || TickCount() - stop->start >= stop->bound);
}

int ReceiveBuffer(bool pump, int device, bool framed, const ReadStop* stop)
{
    if (!DeviceOpen(device)) return -1;
    const DWORD quiet = framed ? 300 : RawWait;
    const bool serial = IsSerialKind(DeviceTbl[device].data.kind);
    const int chunkMax = DeviceTbl[device].data.kind == KindUsb ? 1024 : kChunkMax;
    TimerSetSub(0, quiet);
    int held = 0;
    // Every chunk restarts the quiet time: a peer that keeps sending would
    // hold the read, without a stop, until the buffer is nearly full.
    while (!TimerPassedSub(0) && !ReadStopped(stop)) {
        // A handler run by any pump below may have closed or deleted the device.
        if (!DeviceOpen(device)) return -1;
        PjClearCommError(device);
        if (LineSts.errors) {
            if (ErrorPollCount++ > 10) {
                ErrorSet(device, SerialFlagCode(LineSts.errors));
                PjClearCommError(device);
                return -1;
            }
            Sleep(1);
            continue;
        }
        int got = PjReadFile(device, Chunk, chunkMax, held);
        if (!DeviceOpen(device)) return -1;  // a USB read pumps
        if (got == -3) return 0;
        if (got < 0) return -1;
        if (got == 0) {
            // Serial reads never block; wait a little instead of spinning.
            if (serial) {
                if (pump)
                    IdleWait(2);
                else
                    Sleep(2);
            }
            continue;
        }
        ErrorPollCount = 0;
        int take = std::min(got, kRecvBufSize - held);
        std::memcpy(ReceiveBuf + held, Chunk, static_cast<size_t>(take));
        held += take;
        if (held >= 7380) break;
        if (framed && held >= 6 && held == FrameTotalLength(ReceiveBuf)) break;
        if (pump) MessagePump();
        TimerSetSub(0, quiet);
    }
    return held;
}

int FrameSplit(int device, int count)
{
    int pos = 0;
    while (pos < count) {
        const int left = count - pos;
        if (left < 5) break;  // the length field itself is not all there
        const uint8_t* f = ReceiveBuf + pos;
        const int total = FrameTotalLength(f);
        if (left < total) break;
        if (CheckSum(f, total - 1) != f[total - 1]) {
            pos += total;
            continue;
        }
        int row = PjTableFind(f[2], device);
        if (row >= 0) {
            if (PjTbl[row].state == kPjFree && !PjRowSetup(row, device, f[2], f[3])) return -1;
            PjQueuePut(row, f, total);
        }
        pos += total;
    }
    return count;
}

int FrameReceiveParse(bool pump, int device, const ReadStop* stop)
{
    int count = ReceiveBuffer(pump, device, true, stop);
    if (count <= 0) return count;
    return FrameSplit(device, count);
}

static int RawReceive(bool pump, int device, BYTE* out)
{
    int count = ReceiveBuffer(pump, device, false);
    if (count > 0 && out) std::memcpy(out, ReceiveBuf, static_cast<size_t>(count));
    return count;
}

// The device owning a projector row, -1 when none.
static int RowDevice(int id)
{
    int r = id - kPjIdBase;
    if (!PjRowInUse(r)) return -1;
    return PjTbl[r].device;
}

static int ReceiveDispatch(bool pump, int target, BYTE* out, bool framed)
{
    if (int g = CommonGuards()) return g;
    if (!out) return -3;
    target = Arg16(target);
    int device;
    int row = -1;
    if (DeviceIndexValid(target)) {
        device = target;
        if (!DeviceOpen(device)) return -4;
        if (framed) {
            for (int r = 0; r < kPjMax && row < 0; ++r)
                if (PjTbl[r].state != kPjFree && PjTbl[r].device == device && PjTbl[r].queue &&
                    PjTbl[r].queue->hasData)
                    row = r;
        }
    } else if (target >= kPjIdBase && target < kPjIdBase + kPjMax) {
        device = RowDevice(target);
        if (device < 0) return -3;
        if (!DeviceOpen(device)) return -4;
        row = target - kPjIdBase;
    } else {
        return -3;
    }
    if (!framed) {
        int n = RawReceive(pump, device, out);
        return n < 0 ? -5 : n;
    }
    if (row >= 0) {
        int n = PjQueueGet(row, out);
        if (n > 0) return n;
    }
    return FrameReceiveParse(pump, device) == -1 ? -5 : 0;
}

}  // namespace sorrix

using namespace sorrix;

extern "C" {

int WINAPI CheckSumCal(const BYTE* buffer, int length)
{
    int n = static_cast<int16_t>(length & 0xFFFF);
    if (n <= 0 || !buffer) return 0;
    return CheckSum(buffer, n);
}

int WINAPI TransferData(int target, const BYTE* buffer, int length)
{
    if (int g = CommonGuards()) return g;
    target = Arg16(target);
    int first, last;
    if (target == -1) {
        first = 0;
        last = kDeviceMax - 1;
    } else if (DeviceIndexValid(target)) {
        first = last = target;
    } else if (target >= kPjIdBase && target < kPjIdBase + kPjMax) {
        int d = RowDevice(target);
        if (d < 0) return -3;
        first = last = d;
    } else {
        return -3;
    }
    int n = static_cast<int16_t>(length & 0xFFFF);
    if (!buffer || n < 1 || n > kFrameMax) return -3;
    int tried = 0, failed = 0;
    for (int d = first; d <= last; ++d) {
        DeviceEntry& e = DeviceTbl[d];
        if (!e.inUse) {
            e.transferStatus = 1;
        } else if (e.data.openState != kStateOpen) {
            e.transferStatus = 2;
        } else {
            ++tried;
            bool ok = FrameSend(buffer, n, d) >= 0;
            e.transferStatus = ok ? 0 : 3;
            if (!ok) ++failed;
        }
    }
    if (tried == 0) return -4;
    if (failed == tried) return -6;
    return failed ? -5 : 0;
}

int WINAPI TransferProcStsGet(int target)
{
    if (int g = CommonGuards()) return g;
    target = Arg16(target);
    if (DeviceIndexValid(target)) return DeviceTbl[target].transferStatus;
    if (target >= kPjIdBase && target < kPjIdBase + kPjMax) {
        int d = RowDevice(target);
        return d < 0 ? -3 : DeviceTbl[d].transferStatus;
    }
    return -3;
}

int WINAPI ReceiveData(int target, int, BYTE* out)
{
    return ReceiveDispatch(true, target, out, true);
}

int WINAPI ReceiveData2(int target, int, BYTE* out, int waitMs)
{
    RawWait = waitMs == 0 ? 1 : static_cast<DWORD>(waitMs);
    return ReceiveDispatch(true, target, out, false);
}

}  // extern "C"
