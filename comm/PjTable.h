#pragma once
// Projector rows with their receive queues.
#include <windows.h>

#include <cstdint>

#include "SorrixCore.h"

namespace sorrix {

struct ReceiveQueue {
    int32_t hasData;
    int32_t readIndex;
    int32_t writeIndex;
    int32_t lengths[kQueueDepth];
    uint8_t frames[kQueueDepth][kQueueSlot];
};
static_assert(sizeof(ReceiveQueue) == 12 + 4 * kQueueDepth + kQueueDepth * kQueueSlot);

constexpr uint8_t kPjFree = 255;
constexpr uint8_t kPjFound = 0;
constexpr uint8_t kPjConfirmed = 1;

struct ConnectPjData {
    uint8_t state;
    HGLOBAL queueBlock;
    ReceiveQueue* queue;  // the block's locked address
    int16_t device;       // -1 when free
    uint8_t machineInfo[16];
    uint8_t idByte;
    uint8_t attribute;  // high nibble of the creating frame's byte 3
};

extern ConnectPjData PjTbl[kPjMax];
extern int16_t PjCount;
extern int16_t PjNextFree;

inline bool PjRowValid(int r)
{
    return r >= 0 && r < kPjMax;
}
inline bool PjRowInUse(int r)
{
    return PjRowValid(r) && PjTbl[r].state != kPjFree;
}

void PjTableReset();
int PjTableFind(uint8_t idByte, int device);
// Sets up a free row found by PjTableFind; false when the queue block cannot
// be had (5001 stored).
bool PjRowSetup(int row, int device, uint8_t idByte, uint8_t attribute);
int PjQueuePut(int row, const BYTE* frame, int length);
int PjQueueGet(int row, BYTE* out);
int PjQueuePendingFind(int device);  // -1 when none
void PjStatusSet(int row, uint8_t state);
int PjConnectCount(int device);
void PjDataDelete(int device);  // -1: every row

}  // namespace sorrix
