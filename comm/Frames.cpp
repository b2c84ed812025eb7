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
    for (int d = 0; d < kDeviceMax; ++d) FrameRestForget(d);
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

DWORD ReadBound(DWORD quiet)
{
    constexpr unsigned long long kSlowestFrameMs = (kFrameMax * 10ull * 1000 + 4799) / 4800;
    constexpr unsigned long long kSlackMs = 2000;
    const unsigned long long bound = quiet + kSlowestFrameMs + kSlackMs;
    return bound > 0x7FFFFFFFull ? 0x7FFFFFFFu : static_cast<DWORD>(bound);
}

namespace {

// Quiet time of a framed read.
constexpr DWORD kFrameQuietMs = 300;

// The rest of a frame that a stopped read left on the line: the next read of
// the device drops exactly those bytes before it keeps any. The stopped read
// itself waits only to see whether the rest still comes, so a cancel ends it
// within the quiet time however slowly the rest arrives.
struct FrameRest {
    bool pending;
    int have;         // bytes of the frame seen so far
    uint8_t head[5];  // its first bytes: the length is known once all five are in
    DWORD until;      // by then the rest has come, if it comes at all
};
FrameRest g_rest[kDeviceMax];

bool ReadStopped(const ReadStop& stop, DWORD start, DWORD bound)
{
    const DWORD now = TickCount();
    return stop.cancel.Asked() || now - stop.start >= stop.bound || now - start >= bound;
}

// Where the frame in progress begins in the held bytes; held when they end on
// a frame boundary. Walks frames as FrameSplit does.
int PartialFrameStart(int held)
{
    int pos = 0;
    while (pos < held) {
        if (held - pos < 5) return pos;
        const int total = FrameTotalLength(ReceiveBuf + pos);
        if (held - pos < total) return pos;
        pos += total;
    }
    return held;
}

// The frame began within the stopped read (a read starts on a frame
// boundary) or before it, so its rest comes within that read's bound.
void FrameRestNote(int device, int begin, int have, DWORD readStart)
{
    FrameRest& r = g_rest[device];
    r.pending = true;
    r.have = have;
    std::memcpy(r.head, ReceiveBuf + begin, static_cast<size_t>(std::min(have, 5)));
    r.until = readStart + ReadBound(kFrameQuietMs);
}

// How many bytes at the start of the chunk belong to the interrupted frame;
// they are counted off. Bytes after its end stay for the read.
int FrameRestTake(int device, const uint8_t* chunk, int got)
{
    FrameRest& r = g_rest[device];
    int used = 0;
    while (r.pending && used < got) {
        if (r.have < 5) {
            r.head[r.have++] = chunk[used++];
            continue;
        }
        const int left = FrameTotalLength(r.head) - r.have;
        const int n = std::min(left, got - used);
        used += n;
        r.have += n;
        if (r.have >= FrameTotalLength(r.head)) r.pending = false;
    }
    return used;
}

// Nothing to read: a rest that has not come within its bound is not coming
// (the peer gave that frame up), so the bytes of later frames are kept. Bytes
// that wait in the line are always read first, however late the read.
void FrameRestExpire(int device)
{
    FrameRest& r = g_rest[device];
    if (r.pending && static_cast<int32_t>(TickCount() - r.until) >= 0) r.pending = false;
}

// After a stop in the middle of a frame: watches the line until a byte of
// the rest comes (the frame is still arriving: its rest is left to the next
// read) or the quiet time passes (the peer gave the frame up, as a misread
// length promises; the next read keeps what comes). Never reads past the
// frame's end.
void FrameRestWatch(bool pump, int device, DWORD quiet, int chunkMax)
{
    FrameRest& r = g_rest[device];
    const DWORD start = TickCount();
    while (r.pending && DeviceOpen(device)) {
        if (TickCount() - start >= quiet) {
            r.pending = false;
            return;
        }
        PjClearCommError(device);
        const int want = r.have < 5 ? 5 - r.have : FrameTotalLength(r.head) - r.have;
        // Bytes held counts as 1: a serial port that is empty gives 0 here, not "silent".
        const int got = LineSts.errors ? 0 : PjReadFile(device, Chunk, std::min(want, chunkMax), 1);
        if (got < 0) return;
        if (got > 0) {
            FrameRestTake(device, Chunk, got);
            return;
        }
        if (pump)
            IdleWait(2);
        else
            Sleep(2);
    }
}

}  // namespace

void FrameRestForget(int device)
{
    if (DeviceIndexValid(device)) g_rest[device].pending = false;
}

int ReceiveBuffer(bool pump, int device, bool framed, const ReadStop& stop)
{
    if (!DeviceOpen(device)) return -1;
    const DWORD quiet = framed ? kFrameQuietMs : RawWait;
    const bool serial = IsSerialKind(DeviceTbl[device].data.kind);
    const int chunkMax = DeviceTbl[device].data.kind == KindUsb ? 1024 : kChunkMax;
    const DWORD start = TickCount();
    const DWORD bound = ReadBound(quiet);
    TimerSetSub(0, quiet);
    int held = 0;
    bool stopped = false;
    // Every chunk restarts the quiet time: a peer that keeps sending would
    // hold the read, without the bound, until the buffer is nearly full.
    while (!TimerPassedSub(0)) {
        if ((stopped = ReadStopped(stop, start, bound))) break;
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
        if (got == -3) {
            FrameRestExpire(device);
            return 0;
        }
        if (got < 0) return -1;
        if (got == 0) {
            FrameRestExpire(device);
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
        const int skip = FrameRestTake(device, Chunk, got);
        int take = std::min(got - skip, kRecvBufSize - held);
        std::memcpy(ReceiveBuf + held, Chunk + skip, static_cast<size_t>(take));
        held += take;
        if (held >= 7380) break;
        if (framed && held >= 6 && held == FrameTotalLength(ReceiveBuf)) break;
        if (pump) MessagePump();
        TimerSetSub(0, quiet);
    }
    if (stopped && framed) {
        const int begin = PartialFrameStart(held);
        if (begin < held) {
            FrameRestNote(device, begin, held - begin, start);
            FrameRestWatch(pump, device, quiet, chunkMax);
            if (!DeviceOpen(device)) return -1;
        }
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

int FrameReceiveParse(bool pump, int device, const ReadStop& stop)
{
    int count = ReceiveBuffer(pump, device, true, stop);
    if (count <= 0) return count;
    return FrameSplit(device, count);
}

static int RawReceive(bool pump, int device, BYTE* out, const ReadStop& stop)
{
    int count = ReceiveBuffer(pump, device, false, stop);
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
    // A cancel asked while the read runs ends it at its next poll step.
    const ReadStop stop{CancelMark{}, TickCount(), 0xFFFFFFFFu};
    if (!framed) {
        int n = RawReceive(pump, device, out, stop);
        return n < 0 ? -5 : n;
    }
    if (row >= 0) {
        int n = PjQueueGet(row, out);
        if (n > 0) return n;
    }
    return FrameReceiveParse(pump, device, stop) == -1 ? -5 : 0;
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
    // A negative wait counts as 0: taken as unsigned, one of -2^31 ran for 24.8 days.
    RawWait = waitMs <= 0 ? 1 : static_cast<DWORD>(waitMs);
    return ReceiveDispatch(true, target, out, false);
}

}  // extern "C"
