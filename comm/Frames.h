#pragma once
// Frame layout: cmd1 cmd2 id (attr<<4 | n>>8) (n & 0xFF) data[n] checksum.
#include <windows.h>

#include <cstdint>

#include "SorrixCore.h"

namespace sorrix {

// Bytes of the read in progress; also where the handshake dispatches a frame from.
extern uint8_t ReceiveBuf[kRecvBufSize];
extern DWORD RawWait;

inline int FrameDataLength(const uint8_t* f)
{
    return ((f[3] & 0x0F) << 8) | f[4];
}
inline int FrameTotalLength(const uint8_t* f)
{
    return FrameDataLength(f) + 6;
}
uint8_t CheckSum(const uint8_t* p, int length);

// -1 closed; -2 serial output queue not drained; -3 write failed; else count.
int FrameSend(const BYTE* buffer, int length, int device);
// Ends a read early: at a cancel asked since the mark, or once bound ms have
// passed since start (the connect search's pass). Bytes held by then are kept.
struct ReadStop {
    CancelMark cancel;
    DWORD start;
    DWORD bound;
};
// The longest a read lasts, from its start, whatever the peer sends: its quiet
// time, plus the longest frame at the slowest line speed (4101 bytes of 10 bits
// at 4800 baud: 8544 ms), plus 2 s for the scheduling of a loaded machine.
DWORD ReadBound(DWORD quiet);
// Reads one device into ReceiveBuf: count held, 0, or -1. A framed read that
// stops (bound, cancel) in the middle of a frame notes how much of that frame
// is still to come and, once it has seen the rest still coming, ends; the
// next read of the device drops exactly that much first, so it starts on a
// frame boundary.
int ReceiveBuffer(bool pump, int device, bool framed, const ReadStop& stop);
// Forgets the rest of an interrupted frame: the device's line was opened,
// closed or purged, so those bytes will not come.
void FrameRestForget(int device);
// Framed read, then split and file into the projector queues.
int FrameReceiveParse(bool pump, int device, const ReadStop& stop);
// Splits count bytes of ReceiveBuf read from device; -1 when a queue block fails.
int FrameSplit(int device, int count);

void FramesReset();

}  // namespace sorrix
