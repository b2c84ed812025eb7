/*
 * Checks how frames are summed, built and cut out of the bytes of a read, and how they are filed
 * in a queue for each projector. Most splitting tests register a device, put bytes into ReceiveBuf
 * through Split, and take the filed frames back with PjQueueGet. The device has to be registered
 * first, because projector rows belong to a device. The tests also read PjTbl, PjCount and
 * DeviceTbl to see that dropped bytes left no trace there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Frames.h"
#include "Handshake.h"
#include "PjTable.h"
#include "Sorrix.h"
#include "SorrixFixture.h"

using namespace sorrix;
static Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Files bytes as if one read of the device had returned them.
static int Split(int device, const Bytes& bytes)
{
    // FrameSplit reads the shared ReceiveBuf and is given only a length, so bytes must not be
    // longer than that buffer.
    std::memcpy(ReceiveBuf, bytes.data(), bytes.size());
    return FrameSplit(device, static_cast<int>(bytes.size()));
}

// Takes frames oldest first until PjQueueGet answers 0, which leaves the queue empty. PjQueueGet
// is told no size, so out must hold a full slot.
static std::vector<Bytes> Drain(int row)
{
    std::vector<Bytes> frames;
    static BYTE out[kQueueSlot];
    for (int n; (n = PjQueueGet(row, out)) > 0;) frames.emplace_back(out, out + n);
    return frames;
}

TEST(SorrixChecksum, SumsSignedSixteenBitLengths)
{
    const BYTE query[] = {0x00, 0x01, 0xFF, 0xF0, 0x00};
    // 0x01 + 0xFF + 0xF0 is 0x1F0, and only the low byte 0xF0 = 240 is kept.
    EXPECT_EQ(CheckSumCal(query, 5), 240);
    EXPECT_EQ(CheckSumCal(query, 0x10005), 240);  // only the low 16 bits count
    EXPECT_EQ(CheckSumCal(query, 0), 0);
    EXPECT_EQ(CheckSumCal(query, 0xFFFF), 0);  // -1
    const BYTE wrap[] = {0xFF, 0xFF, 0x03};
    EXPECT_EQ(CheckSumCal(wrap, 3), 1);
}

TEST(SorrixFrameMake, BuildsQueryAndConfirm)
{
    uint8_t out[32];
    ASSERT_EQ(FrameMake(0, 0xFF, 0xF0, out, nullptr), 6);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0x00, 0x01, 0xFF, 0xF0, 0x00, 0xF0}));
    Bytes info(16);
    for (int i = 0; i < 16; ++i) info[i] = static_cast<uint8_t>(i + 1);
    // 22 is 5 header bytes, 16 data bytes and the checksum. The attribute 0x3A goes out as 0x30,
    // because the low four bits of that byte belong to the length.
    ASSERT_EQ(FrameMake(1, 0x05, 0x3A, out, info.data()), 22);
    EXPECT_EQ(Bytes(out, out + 22), MakeFrame(0x40, 0x02, 0x05, 0x30, info));
}

using FrameSplitting = SorrixTest;

TEST_F(FrameSplitting, FilesFramesPerProjectorAndDropsBrokenOnes)
{
    ASSERT_EQ(AppendDeviceData(0, "COMa", "9600"), 0);
    const Bytes a1 = MakeFrame(0x60, 0x01, 1, 0x20, {1, 2, 3});
    const Bytes a2 = MakeFrame(0x20, 0x02, 1, 0x20, {});
    // 300 is 0x12C, too much for the length byte alone: the 1 goes into the low half of the
    // attribute byte and 0x2C into the next. The row must still show attribute 0x50 without it.
    const Bytes b1 = MakeFrame(0x60, 0x01, 2, 0x50, Bytes(300, 0x11));
    Bytes badSum = MakeFrame(0x60, 0x01, 3, 0x00, {9});
    // Only the checksum is spoiled. The length stays right, so the splitter can step over this
    // frame to the next one.
    badSum.back() ^= 1;
    Bytes truncated = MakeFrame(0x60, 0x01, 4, 0x00, {1, 2, 3, 4});
    // The header still promises 10 bytes while 8 are left.
    truncated.resize(truncated.size() - 2);

    // Good frames around a broken one whose own length leads to the next frame.
    EXPECT_EQ(Split(0, Cat({a1, badSum, b1, a2})), static_cast<int>(Cat({a1, badSum, b1, a2}).size()));
    // A frame promising more than arrived is dropped with what follows it.
    Split(0, Cat({truncated}));
    // Fewer than five bytes left: the length field is not read.
    Split(0, Cat({a2, Bytes{0x60, 0x01, 0x07, 0x0F}}));

    int ids[2048];
    // The broken frames carried ids 3 and 4, so a row made before the checks were done would show
    // up in this count.
    ASSERT_EQ(ConnectPjIdListGet(0, ids), 2);  // ids 1 and 2 only
    const int row1 = ids[0] - kPjIdBase, row2 = ids[1] - kPjIdBase;
    EXPECT_EQ(PjTbl[row1].idByte, 1);
    EXPECT_EQ(PjTbl[row1].attribute, 0x20);
    EXPECT_EQ(PjTbl[row2].attribute, 0x50);
    EXPECT_EQ(DeviceTbl[0].data.pjFound, 2);
    EXPECT_EQ(PjCount, 2);
    // a2 is there twice because it was sent again ahead of the four stray bytes.
    EXPECT_EQ(Drain(row1), (std::vector<Bytes>{a1, a2, a2}));
    EXPECT_EQ(Drain(row2), (std::vector<Bytes>{b1}));
}

TEST_F(FrameSplitting, AQueueHoldsTenFramesAndDropsTheNewest)
{
    ASSERT_EQ(AppendDeviceData(0, "COMa", "9600"), 0);
    // Eleven frames for ten places: the one carrying 10 finds the queue full and is the one lost.
    for (uint8_t i = 0; i < 11; ++i) Split(0, MakeFrame(0x60, 0x01, 9, 0, {i}));
    const int row = PjTableFind(9, 0);
    BYTE out[kQueueSlot];
    ASSERT_EQ(PjQueueGet(row, out), 7);
    EXPECT_EQ(out[5], 0);
    Split(0, MakeFrame(0x60, 0x01, 9, 0, {42}));  // room for one more
    Split(0, MakeFrame(0x60, 0x01, 9, 0, {43}));  // full again: dropped
    std::vector<int> seen;
    for (const Bytes& f : Drain(row)) seen.push_back(f[5]);
    // 10 is missing although 42 came later: a dropped frame is not kept for the moment a place
    // comes free.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 42}));
    EXPECT_EQ(PjQueueGet(row, out), 0);
}

// A row is found by id and device together, because projectors on different lines may have the
// same id. Deleting a device frees its rows and leaves those of the other devices alone.
TEST_F(FrameSplitting, TheSameIdOnTwoDevicesGetsTwoRowsAndRowsRotate)
{
    ASSERT_EQ(AppendDeviceData(0, "COMa", "9600"), 0);
    ASSERT_EQ(AppendDeviceData(0, "COMb", "9600"), 1);
    Split(0, MakeFrame(0x60, 0x01, 5, 0, {}));
    Split(1, MakeFrame(0x60, 0x01, 5, 0, {}));
    EXPECT_EQ(PjTableFind(5, 0), 0);
    EXPECT_EQ(PjTableFind(5, 1), 1);
    DeleteDeviceData(0);
    EXPECT_EQ(PjCount, 1);
    EXPECT_EQ(PjTbl[0].state, kPjFree);
    ASSERT_EQ(AppendDeviceData(0, "COMc", "9600"), 2);
    Split(2, MakeFrame(0x60, 0x01, 5, 0, {}));
    EXPECT_EQ(PjTableFind(5, 2), 2);  // the next free row, not the lowest
}

TEST_F(FrameSplitting, ReceiveAndTransferRefuseWhatCannotReachATransport)
{
    ASSERT_EQ(AppendDeviceData(0, "COMa", "9600"), 0);
    BYTE buf[8208] = {};
    EXPECT_EQ(ReceiveData(0, 0, buf), -4);  // closed
    // 5000 lies between the device indexes and the projector ids, which start at 10000, so it
    // names neither.
    EXPECT_EQ(ReceiveData(5000, 0, buf), -3);
    EXPECT_EQ(ReceiveData(10000, 0, buf), -3);  // no such row
    EXPECT_EQ(ReceiveData(0, 0, nullptr), -3);
    EXPECT_EQ(TransferData(0, buf, 6), -4);  // nothing tried
    // The statuses differ by cause: 2 for a registered device that was not open, 1 for an index
    // without a device.
    EXPECT_EQ(TransferProcStsGet(0), 2);
    EXPECT_EQ(TransferData(-1, buf, 6), -4);
    EXPECT_EQ(TransferProcStsGet(1), 1);
    EXPECT_EQ(TransferProcStsGet(10000), -3);
    // The 12-bit length allows 4095 data bytes, so the longest frame has 4095 + 6 = 4101 bytes and
    // 4102 is one too many. 0x10000 would be 0 if only its low 16 bits were looked at.
    for (int length : {0, -1, 4102, 0x7FFF, 0x10000}) EXPECT_EQ(TransferData(0, buf, length), -3) << length;
    EXPECT_EQ(TransferData(0, nullptr, 6), -3);
    EXPECT_EQ(TransferData(20000, buf, 6), -3);
}

// Arbitrary bytes as one read: nothing may be filed that was not a
// whole, well-formed frame of the input, and the tables must stay consistent.
TEST_F(FrameSplitting, RandomInputNeverFilesBytesFromOutsideTheRead)
{
    ASSERT_EQ(AppendDeviceData(0, "COMa", "9600"), 0);
    ASSERT_EQ(AppendDeviceData(0, "COMb", "9600"), 1);
    // A fixed seed repeats the same input on each run, so a failing round can be run again.
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> byte(0, 255);
    BYTE out[kQueueSlot];
    for (int round = 0; round < 3000; ++round) {
        const int device = round & 1;
        Bytes input(static_cast<size_t>(std::uniform_int_distribution<int>(0, 600)(rng)));
        for (auto& b : input) b = static_cast<uint8_t>(byte(rng));
        // Splice in frames, some whole and some cut, so the filing paths run.
        if (round % 3 == 0) {
            Bytes f = MakeFrame(0x60, 0x01, static_cast<uint8_t>(byte(rng)), 0x40,
                                Bytes(static_cast<size_t>(byte(rng)), 0x5A));
            // The remainder is always less than the frame's size, so at least the checksum is cut
            // off.
            if (round % 2) f.resize(static_cast<size_t>(byte(rng)) % f.size());
            // The frame goes to the front, where splitting begins; behind random bytes it could be
            // swallowed by a length read from them.
            input.insert(input.begin(), f.begin(), f.end());
        }
        // Poison behind the read: a frame header promising a valid tail.
        std::memset(ReceiveBuf, 0xC3, sizeof ReceiveBuf);
        std::memcpy(ReceiveBuf, input.data(), input.size());
        // The whole read counts as used, whatever was dropped from it.
        ASSERT_EQ(FrameSplit(device, static_cast<int>(input.size())), static_cast<int>(input.size()));
        // Every queue is emptied in each round. A frame left over would be looked for in the next
        // round's input and not be found there.
        for (int r = 0; r < kPjMax; ++r) {
            if (PjTbl[r].state == kPjFree) continue;
            for (int n; (n = PjQueueGet(r, out)) > 0;) {
                ASSERT_GE(n, 6);
                ASSERT_EQ(n, FrameTotalLength(out));
                ASSERT_EQ(CheckSum(out, n - 1), out[n - 1]);
                // The search runs over input and not ReceiveBuf, so a frame that reached into the
                // poison cannot match.
                ASSERT_NE(std::search(input.begin(), input.end(), out, out + n), input.end())
                    << "round " << round;
            }
        }
        int inUse = 0;
        for (const auto& p : PjTbl) inUse += p.state != kPjFree;
        ASSERT_EQ(inUse, PjCount);
        // Frees the rows of all devices now and then, so the filing also starts again from an
        // empty table.
        if (round % 500 == 499) PjDataDelete(-1);
    }
}
