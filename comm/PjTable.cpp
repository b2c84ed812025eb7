// Projector rows, their ten-frame receive queues, and the query exports.
#include "PjTable.h"

#include <cstring>

#include "Sorrix.h"

namespace sorrix {

// Keeps one row for each projector found on a device, with a ring of received frames behind it,
// and answers the exported queries about them. PjTableFind picks a row, PjRowSetup claims it and
// allocates its queue, and PjDataDelete frees both. Between those, PjQueuePut and PjQueueGet pass
// frames through the ring, and PjStatusSet moves the row on to confirmed. Callers outside know a
// row as kPjIdBase plus its number.
ConnectPjData PjTbl[kPjMax];
int16_t PjCount = 0;
int16_t PjNextFree = 0;

// The zeroing alone would leave state 0, which is kPjFound, so the free mark and device -1 must
// follow it. The block is unlocked and freed first because the zeroing wipes its handle.
static void RowRelease(ConnectPjData& r)
{
    if (r.queueBlock) {
        GlobalUnlock(r.queueBlock);
        GlobalFree(r.queueBlock);
    }
    std::memset(&r, 0, sizeof r);
    r.state = kPjFree;
    r.device = -1;
}

void PjTableReset()
{
    for (auto& r : PjTbl) {
        // Before the first reset the static table is all zero and so reads as found. RowRelease
        // copes with that because it skips a null queueBlock.
        if (r.state != kPjFree)
            RowRelease(r);
        else {
            std::memset(&r, 0, sizeof r);
            r.state = kPjFree;
            r.device = -1;
        }
    }
    PjCount = 0;
    PjNextFree = 0;
}

static int FreeRowFrom(int start)
{
    for (int i = 0; i < kPjMax; ++i) {
        int r = (start + i) % kPjMax;
        if (PjTbl[r].state == kPjFree) return r;
    }
    return -1;
}

// Returns the row already holding this id and device, or else a free one that the caller must
// still set up; the row's state tells which. The search for a match comes first, so known
// projectors are found even when the table is full.
int PjTableFind(uint8_t idByte, int device)
{
    for (int r = 0; r < kPjMax; ++r)
        if (PjTbl[r].state != kPjFree && PjTbl[r].device == device && PjTbl[r].idByte == idByte) return r;
    if (PjCount >= kPjMax) return -1;
    int candidate = PjNextFree;
    if (!PjRowValid(candidate) || PjTbl[candidate].state != kPjFree) {
        // Deleting rows does not move PjNextFree, so it may point at a used row. The scan starts
        // there and wraps round the whole table.
        candidate = FreeRowFrom(PjRowValid(candidate) ? candidate : 0);
        if (candidate < 0) return -1;
    }
    // The candidate is still free here, so the scan comes back to it when no other row is. With
    // rows 5 and 9 free and 5 chosen, the hint becomes 9.
    int next = FreeRowFrom((candidate + 1) % kPjMax);
    PjNextFree = static_cast<int16_t>(next >= 0 ? next : candidate);
    return candidate;
}

// The queue is allocated before the row is touched, so a failure leaves the row free and the
// counts unchanged.
bool PjRowSetup(int row, int device, uint8_t idByte, uint8_t attribute)
{
    ConnectPjData& r = PjTbl[row];
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ReceiveQueue));
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        ErrorSet(device, 5001);
        return false;
    }
    r.queueBlock = block;
    r.queue = static_cast<ReceiveQueue*>(p);
    r.state = kPjFound;
    r.device = static_cast<int16_t>(device);
    r.idByte = idByte;
    r.attribute = attribute & 0xF0;
    std::memset(r.machineInfo, 0, sizeof r.machineInfo);
    ++PjCount;
    // 256 id bytes fit one device; the 8-bit count must not wrap to "none found".
    if (DeviceTbl[device].data.pjFound < 255) ++DeviceTbl[device].data.pjFound;
    return true;
}

int PjQueuePut(int row, const BYTE* frame, int length)
{
    if (!PjRowInUse(row) || !PjTbl[row].queue) return -1;
    ReceiveQueue& q = *PjTbl[row].queue;
    // Equal indexes mean either empty or full, and hasData tells them apart. After ten puts
    // without a get, writeIndex is back at 0 beside readIndex 0 with hasData set, so the eleventh
    // frame is refused with -2 and the older ones stay.
    if (q.hasData && q.readIndex == q.writeIndex) return -2;
    if (length < 0) length = 0;
    if (length > kQueueSlot) length = kQueueSlot;
    std::memcpy(q.frames[q.writeIndex], frame, static_cast<size_t>(length));
    q.lengths[q.writeIndex] = length;
    q.writeIndex = (q.writeIndex + 1) % kQueueDepth;
    q.hasData = 1;
    return 1;
}

// Copies out the oldest frame and returns its length. There is no size argument, so out must have
// room for a full slot of kQueueSlot bytes.
int PjQueueGet(int row, BYTE* out)
{
    if (!PjRowInUse(row) || !PjTbl[row].queue) return 0;
    ReceiveQueue& q = *PjTbl[row].queue;
    if (!q.hasData) return 0;
    int length = q.lengths[q.readIndex];
    std::memcpy(out, q.frames[q.readIndex], static_cast<size_t>(length));
    q.readIndex = (q.readIndex + 1) % kQueueDepth;
    // The reader has caught up with the writer, so the equal indexes now mean empty.
    if (q.readIndex == q.writeIndex) q.hasData = 0;
    return length;
}

// Looks at found rows only; a confirmed row with waiting frames is passed over.
int PjQueuePendingFind(int device)
{
    for (int r = 0; r < kPjMax; ++r) {
        const ConnectPjData& p = PjTbl[r];
        if (p.state == kPjFound && p.device == device && p.queue && p.queue->hasData) return r;
    }
    return -1;
}

void PjStatusSet(int row, uint8_t state)
{
    if (PjRowInUse(row)) PjTbl[row].state = state;
}

int PjConnectCount(int device)
{
    int n = 0;
    for (const auto& p : PjTbl)
        if (p.state == kPjConfirmed && p.device == device) ++n;
    return n;
}

void PjDataDelete(int device)
{
    for (auto& p : PjTbl) {
        if (p.state == kPjFree || (device != -1 && p.device != device)) continue;
        RowRelease(p);
        if (PjCount > 0) --PjCount;
    }
}

// A confirmed row of a registered device, or -1.
static int ConfirmedRow(int id)
{
    int r = id - kPjIdBase;
    if (!PjRowValid(r) || PjTbl[r].state != kPjConfirmed) return -1;
    if (!DeviceRegistered(PjTbl[r].device)) return -1;
    return r;
}

// The n-th confirmed row ordered by device index, then row number.
static int OrdinalRow(int n)
{
    // Static to keep 8 KB off the stack, hence cleared on every call.
    static int perDevice[kDeviceMax];
    std::memset(perDevice, 0, sizeof perDevice);
    for (const auto& p : PjTbl)
        if (p.state == kPjConfirmed && DeviceRegistered(p.device)) ++perDevice[p.device];
    for (int d = 0; d < kDeviceMax; ++d) {
        // Whole devices are skipped by their counts. If device 0 has two confirmed rows and device
        // 3 has four, n = 3 becomes 1 after device 0 and picks the second row of device 3.
        if (n >= perDevice[d]) {
            n -= perDevice[d];
            continue;
        }
        for (int r = 0; r < kPjMax; ++r)
            if (PjTbl[r].state == kPjConfirmed && PjTbl[r].device == d && n-- == 0) return r;
    }
    return -1;
}

// Packs 28 bits, so the result is never negative and cannot be taken for an error code. With
// m[11]=0x34, m[0]=0x12, m[13]=0x05, attribute 0x30 and m[10]=0x01 it gives 0x1351234.
static int ModelCode(const ConnectPjData& p)
{
    const uint8_t* m = p.machineInfo;
    uint32_t code = m[11] | (uint32_t{m[0]} << 8) | (uint32_t{m[13] & 0x0Fu} << 16) |
                    (uint32_t{(p.attribute >> 4) & 0x0Fu} << 20) | (uint32_t{m[10] & 0x0Fu} << 24);
    return static_cast<int>(code);
}

}  // namespace sorrix

using namespace sorrix;

extern "C" {

int WINAPI PjInfoGet(int n, int what)
{
    if (int g = CommonGuards()) return g;
    n = Arg16(n);
    int row = -1;
    // The two ranges cannot overlap: 0 to 2047 is an ordinal among the confirmed rows, 10000 to
    // 12047 a projector id.
    if (n >= 0 && n < kPjMax)
        row = OrdinalRow(n);
    else if (n >= kPjIdBase && n < kPjIdBase + kPjMax)
        row = ConfirmedRow(n);
    if (row < 0) return -3;
    const ConnectPjData& p = PjTbl[row];
    switch (what) {
        case 0:
            return kPjIdBase + row;
        case 1:
            return p.idByte;
        case 2:
            return p.device;
        case 3: {
            const DeviceData& d = DeviceTbl[p.device].data;
            return (d.openState == kStateOpen ? 1 : 0) + (d.pjFound > 0 ? 2 : 0);
        }
        case 4:
            return ModelCode(p);
        default:
            return -3;
    }
}

int WINAPI MachineTableGet(int id, BYTE* out)
{
    if (int g = CommonGuards()) return g;
    int row = ConfirmedRow(Arg16(id));
    if (row < 0 || !out) return -3;
    std::memcpy(out, PjTbl[row].machineInfo, 16);
    return 0;
}

int WINAPI DeviceIdGet(int id)
{
    if (int g = CommonGuards()) return g;
    int row = ConfirmedRow(Arg16(id));
    return row < 0 ? -3 : PjTbl[row].device;
}

int WINAPI ConnectPjIdListGet(int device, int* out)
{
    if (int g = CommonGuards()) return g;
    device = Arg16(device);
    if (!DeviceIndexValid(device)) return -3;
    if (!DeviceTbl[device].inUse) return -4;
    int n = 0;
    // Rows that are found but not yet confirmed are listed too, though the other queries refuse
    // their ids. A null out only counts.
    for (int r = 0; r < kPjMax; ++r)
        if (PjTbl[r].state != kPjFree && PjTbl[r].device == device) {
            if (out) out[n] = kPjIdBase + r;
            ++n;
        }
    return n;
}

}  // extern "C"
