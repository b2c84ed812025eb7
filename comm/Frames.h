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
// Ends a read early: at a cancel, or once bound ms have passed since start
// (the connect search's pass). Bytes held by then are kept.
struct ReadStop {
    DWORD start;
    DWORD bound;
};
// Reads one device into ReceiveBuf: count held, 0, or -1.
int ReceiveBuffer(bool pump, int device, bool framed, const ReadStop* stop = nullptr);
// Framed read, then split and file into the projector queues.
int FrameReceiveParse(bool pump, int device, const ReadStop* stop = nullptr);
// Splits count bytes of ReceiveBuf read from device; -1 when a queue block fails.
int FrameSplit(int device, int count);

void FramesReset();

}  // namespace sorrix
