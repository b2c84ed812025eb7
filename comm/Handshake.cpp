// The connect search: query every open device, confirm each projector that
// answers, and retry silent serial devices at the other rates.
#include <cstring>

#include "Frames.h"
#include "Handshake.h"
#include "LanTransport.h"
#include "PjTable.h"
#include "Sorrix.h"
#include "Transport.h"

namespace sorrix {

using AnswerHandler = void (*)(int device, const uint8_t* frame);
static void OnMachineInfoAnswer(int device, const uint8_t* frame);
static void OnConfirmAnswer(int device, const uint8_t* frame);

struct PjCommand {
    uint8_t cmd1, cmd2, lengthHigh, lengthLow;
    DWORD waitMs;
    uint8_t answer1, answer2;
    AnswerHandler handler;
};

static const PjCommand PjCommandTable[] = {
    {0x00, 0x01, 0xF0, 0x00, 1000, 0x60, 0x01, OnMachineInfoAnswer},
    {0x40, 0x02, 0x00, 0x10, 1000, 0x20, 0x02, OnConfirmAnswer},
    {0x00, 0x00, 0x00, 0x00, 0, 0xFF, 0xFF, nullptr},
};
static constexpr int kCommandRows = 2;  // rows before the end row

int FrameMake(int row, uint8_t id, uint8_t attribute, uint8_t* out, const uint8_t* data)
{
    const PjCommand& c = PjCommandTable[row];
    out[0] = c.cmd1;
    out[1] = c.cmd2;
    out[2] = id;
    out[3] = static_cast<uint8_t>((attribute & 0xF0) | (c.lengthHigh & 0x0F));
    out[4] = c.lengthLow;
    const int n = FrameDataLength(out);
    if (n > 0) std::memcpy(out + 5, data, static_cast<size_t>(n));
    out[5 + n] = CheckSum(out, 5 + n);
    return n + 6;
}

int PjSearchSend(int device)
{
    if (int g = CommonGuards()) return g;
    uint8_t query[6];
    const int length = FrameMake(0, 0xFF, 0xF0, query, nullptr);
    int tried = 0, failed = 0;
    for (int d = device == -1 ? 0 : device; d < kDeviceMax; ++d) {
        if (DeviceOpen(d)) {
            ++tried;
            if (FrameSend(query, length, d) < 0) ++failed;
        }
        if (device != -1) break;
    }
    if (tried == 0) return -3;
    if (failed == tried) return -5;
    return failed ? -4 : 1;
}

int AnswerDispatch(int device, const uint8_t* frame)
{
    // Only real rows: the end row's FF FF must not match a frame and has no handler.
    for (int row = 0; row < kCommandRows; ++row) {
        const PjCommand& c = PjCommandTable[row];
        if (c.answer1 == frame[0] && c.answer2 == frame[1]) {
            c.handler(device, frame);
            return row;
        }
    }
    return -1;
}

static void OnMachineInfoAnswer(int device, const uint8_t* frame)
{
    int row = PjTableFind(frame[2], device);
    if (!PjRowInUse(row)) return;
    // A short answer leaves the rest zero rather than echoing stale bytes.
    uint8_t info[16] = {};
    const int n = FrameDataLength(frame);
    std::memcpy(info, frame + 5, static_cast<size_t>(n < 16 ? n : 16));
    std::memcpy(PjTbl[row].machineInfo, info, sizeof info);
    uint8_t confirm[22];
    const int length = FrameMake(1, frame[2], frame[3], confirm, info);
    FrameSend(confirm, length, device);
}

static void OnConfirmAnswer(int device, const uint8_t* frame)
{
    int row = PjTableFind(frame[2], device);
    if (PjRowInUse(row)) PjStatusSet(row, kPjConfirmed);
}

// A negative wait counts as 0: cast to unsigned it put the deadline in the
// past (the pass ended at once) and the pass bound 24.8 days ahead.
static DWORD WaitOr1000(int ms)
{
    return ms <= 0 ? 1000 : static_cast<DWORD>(ms);
}

// However often answers come, a pass ends this many of its longer wait after
// it began: an answer restarts the wait, so anything that keeps answering at a
// device's address would otherwise hold the search, and the caller, for as
// long as it likes. A normal pass restarts once or twice per projector.
static constexpr DWORD kPassBoundFactor = 10;

static DWORD PassBound(DWORD w1, DWORD w2)
{
    const unsigned long long bound = kPassBoundFactor * static_cast<unsigned long long>(w1 > w2 ? w1 : w2);
    return bound > 0x7FFFFFFFull ? 0x7FFFFFFFu : static_cast<DWORD>(bound);
}

// Takes and answers the frames waiting from unconfirmed projectors; an answer
// restarts the pass's deadline. Stops at a cancel.
static void PendingAnswersDispatch(int device, DWORD w1, DWORD w2, const CancelMark& cancel)
{
    for (int row; !cancel.Asked() && (row = PjQueuePendingFind(device)) >= 0;) {
        if (PjQueueGet(row, ReceiveBuf) <= 0) break;
        const int answered = AnswerDispatch(device, ReceiveBuf);
        if (answered == 0)
            TimerSetSub(1, w1);
        else if (answered == 1)
            TimerSetSub(1, w2);
        MessagePump();
    }
}

int PjSearchWait(int device, int t1, int t2, const CancelMark& cancel)
{
    if (!DeviceOpen(device)) return 0;
    const DWORD w1 = WaitOr1000(t1);
    const DWORD w2 = WaitOr1000(t2);
    const DWORD bound = PassBound(w1, w2);
    // A cancel (from a handler run by the pumps below, or from another thread)
    // ends the wait at the next poll step; ConnectPj then answers -3.
    for (int pass = 0; pass < 2 && !cancel.Asked(); ++pass) {
        const ReadStop stop{cancel, TickCount(), bound};
        TimerSetSub(1, w1);
        while (!TimerPassedSub(1) && !cancel.Asked() && TickCount() - stop.start < bound) {
            const int got = FrameReceiveParse(true, device, stop);
            if (got != 0) PendingAnswersDispatch(device, w1, w2, cancel);
            // A silent line returns at once: wait for input instead of spinning.
            if (got <= 0)
                IdleWait(15);
            else
                MessagePump();
        }
        const int confirmed = PjConnectCount(device);
        // Nothing found is not "all found confirmed": a silent device gets its second pass.
        if (confirmed > 0 && confirmed == DeviceTbl[device].data.pjFound) return confirmed;
    }
    return PjConnectCount(device);
}

static int RatePlace(DWORD rate)
{
    switch (rate) {
        case 4800:
            return 0;
        case 9600:
            return 1;
        case 19200:
            return 2;
        case 38400:
            return 3;
        default:
            return -1;
    }
}

static void RateTries(int device, int t1, int t2, const CancelMark& cancel)
{
    static const int32_t rates[4] = {4800, 9600, 19200, 38400};
    DeviceData& d = DeviceTbl[device].data;
    const int current = RatePlace(d.lineSettings.BaudRate);
    int32_t lastTried = 0;
    bool confirmed = false;
    for (int place = 3; place >= 0 && !confirmed; --place) {
        if (place == current) continue;
        if (cancel.Asked()) break;
        lastTried = rates[place];
        if (CommPortSetup(device, rates[place]) != 1) break;
        if (PjSearchSend(device) != 1) break;
        confirmed = PjSearchWait(device, t1, t2, cancel) >= 1;
    }
    if (!confirmed && lastTried != 0 && lastTried != d.configuredRate)
        CommPortSetup(device, d.configuredRate);
}

}  // namespace sorrix

using namespace sorrix;

extern "C" {

int WINAPI ConnectPj(int firstWait, int confirmWait)
{
    if (int g = CommonGuards()) return g;
    for (int d = 0; d < kDeviceMax; ++d) {
        if (DeviceOpen(d) && DeviceTbl[d].data.pjFound > 0) {
            PjDataDelete(d);
            DeviceTbl[d].data.pjFound = 0;
        }
    }
    // The search sees the cancels asked from here on.
    const CancelMark cancel;
    switch (PjSearchSend(-1)) {
        case -3:
            return -2;
        case -4:
        case -5:
            return 0;
        default:
            break;
    }
    bool cancelled = false;
    for (int d = 0; d < kDeviceMax && !cancelled; ++d) {
        if (cancel.Asked()) {
            cancelled = true;
            break;
        }
        if (!DeviceOpen(d)) continue;
        if (PjSearchWait(d, firstWait, confirmWait, cancel) >= 1) continue;
        if (IsSerialKind(DeviceTbl[d].data.kind)) RateTries(d, firstWait, confirmWait, cancel);
    }
    if (cancel.Asked()) cancelled = true;
    int total = 0;
    for (int d = 0; d < kDeviceMax; ++d)
        if (DeviceTbl[d].inUse) total += PjConnectCount(d);
    return cancelled ? -3 : total;
}

void WINAPI ExcuteCancel(void)
{
    CancelCount.fetch_add(1);
    LanCancel();
}

}  // extern "C"
