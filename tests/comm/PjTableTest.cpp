/*
 * Checks the projector table and single handshake steps without any open line. Rows are set up by
 * hand, or answers are passed straight to AnswerDispatch, and the exported queries then show what
 * a caller would see. A row is first found and then confirmed, and most queries answer only for
 * the confirmed state. The device must be registered before a row is put on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Frames.h"
#include "Handshake.h"
#include "PjTable.h"
#include "Sorrix.h"
#include "SorrixFixture.h"

using namespace sorrix;

// A confirmed projector row as the handshake would leave it.
static int AddConfirmed(int device, uint8_t id, uint8_t attr, const uint8_t (&info)[16])
{
    // For a pair not yet in the table this gives a free row, which becomes taken only through
    // PjRowSetup.
    int row = PjTableFind(id, device);
    EXPECT_TRUE(PjRowSetup(row, device, id, attr));
    std::memcpy(PjTbl[row].machineInfo, info, 16);
    PjStatusSet(row, kPjConfirmed);
    return row;
}

using ProjectorTable = SorrixTest;

TEST_F(ProjectorTable, OrdinalsFollowDeviceOrderNotRowOrder)
{
    for (int i = 0; i < 5; ++i) ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), i);
    const uint8_t info[16] = {};
    // Rows 0-2 on device 4, rows 3-4 on device 1.
    for (uint8_t id : {1, 2, 3}) AddConfirmed(4, id, 0, info);
    for (uint8_t id : {7, 8}) AddConfirmed(1, id, 0, info);
    // Pairs of row and device. Ordinal 0 is row 3, because device 1 comes before device 4 although
    // its rows were filled later.
    const int expected[][2] = {{3, 1}, {4, 1}, {0, 4}, {1, 4}, {2, 4}};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(PjInfoGet(n, 0), kPjIdBase + expected[n][0]) << n;
        EXPECT_EQ(PjInfoGet(n, 2), expected[n][1]) << n;
    }
    EXPECT_EQ(PjInfoGet(5, 0), -3);
    // Numbers from 10000 up are ids and not ordinals: 10003 is row 3, whose projector has id byte
    // 7. 12048 lies 2048 rows past the base, outside the table.
    EXPECT_EQ(PjInfoGet(10003, 1), 7);
    EXPECT_EQ(PjInfoGet(10003, 9), -3);
    EXPECT_EQ(PjInfoGet(12048, 0), -3);
}

// PjRowSetup without PjStatusSet leaves the row found only, as when a projector answered the query
// but never the confirm.
TEST_F(ProjectorTable, FoundButUnconfirmedIsListedOnly)
{
    ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), 0);
    int row = PjTableFind(3, 0);
    ASSERT_TRUE(PjRowSetup(row, 0, 3, 0));
    int ids[2048];
    BYTE info[16];
    EXPECT_EQ(ConnectPjIdListGet(0, ids), 1);
    EXPECT_EQ(ids[0], kPjIdBase + row);
    EXPECT_EQ(PjInfoGet(kPjIdBase + row, 0), -3);
    EXPECT_EQ(MachineTableGet(kPjIdBase + row, info), -3);
    EXPECT_EQ(DeviceIdGet(kPjIdBase + row), -3);
    EXPECT_EQ(ConnectPjIdListGet(2048, ids), -3);
    EXPECT_EQ(ConnectPjIdListGet(1, ids), -4);
}

TEST_F(ProjectorTable, ModelCodeAndConnectionStateOfAConfirmedProjector)
{
    ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), 0);
    uint8_t info[16] = {};
    info[0] = 0x12;   // bits 8-15
    info[10] = 0xA7;  // low nibble -> bits 24-27
    info[11] = 0x34;  // bits 0-7
    info[13] = 0xF5;  // low nibble -> bits 16-19
    int row = AddConfirmed(0, 9, 0xC3, info);
    const int id = kPjIdBase + row;
    // The C in bits 20-23 is the high half of the attribute 0xC3. The unused halves, such as the A
    // of 0xA7 and the F of 0xF5, are nonzero so that a missing mask would show.
    EXPECT_EQ(PjInfoGet(id, 4), 0x07C51234);
    EXPECT_EQ(PjInfoGet(id, 3), 2);  // found on a closed device
    BYTE out[16];
    EXPECT_EQ(MachineTableGet(id, out), 0);
    EXPECT_EQ(std::memcmp(out, info, 16), 0);
    EXPECT_EQ(DeviceIdGet(id), 0);
}

using HandshakeSteps = SorrixTest;

TEST_F(HandshakeSteps, ATerminatorLikeFrameMatchesNoRow)
{
    ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), 0);
    // Both frames have a right checksum (0xFF + 0xFF + 0x01 ends in 0xFF), so it is the command
    // bytes that get them refused.
    const uint8_t ff[6] = {0xFF, 0xFF, 0x01, 0x00, 0x00, 0xFF};
    EXPECT_EQ(AnswerDispatch(0, ff), -1);
    const uint8_t other[6] = {0x60, 0x02, 0x01, 0x00, 0x00, 0x63};
    EXPECT_EQ(AnswerDispatch(0, other), -1);
}

TEST_F(HandshakeSteps, AShortMachineAnswerIsZeroFilled)
{
    ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), 0);
    int row = PjTableFind(4, 0);
    ASSERT_TRUE(PjRowSetup(row, 0, 4, 0x20));
    // Stale bytes of an earlier, longer frame in the dispatch buffer.
    std::memset(ReceiveBuf, 0xEE, 64);
    const uint8_t answer[] = {0x60, 0x01, 0x04, 0x20, 0x03, 0xA1, 0xA2, 0xA3, 0x00};
    std::memcpy(ReceiveBuf, answer, sizeof answer);
    // The checksum covers the 8 bytes before it and replaces the 0 in the array.
    ReceiveBuf[8] = CheckSum(ReceiveBuf, 8);
    EXPECT_EQ(AnswerDispatch(0, ReceiveBuf), 0);
    const uint8_t expected[16] = {0xA1, 0xA2, 0xA3};
    EXPECT_EQ(std::memcmp(PjTbl[row].machineInfo, expected, 16), 0);
    // The confirm answer confirms only a row in use.
    const uint8_t confirm[] = {0x20, 0x02, 0x04, 0x00, 0x00, 0x26};
    EXPECT_EQ(AnswerDispatch(0, confirm), 1);
    EXPECT_EQ(PjTbl[row].state, kPjConfirmed);
    const uint8_t stranger[] = {0x20, 0x02, 0x05, 0x00, 0x00, 0x27};
    // The result names the kind of answer, 1 for a confirm, even when no row has that id. The
    // count below shows that no row was made for it.
    EXPECT_EQ(AnswerDispatch(0, stranger), 1);
    EXPECT_EQ(PjCount, 1);
}

TEST_F(HandshakeSteps, NothingOpenMeansNoSearch)
{
    ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), 0);
    // -2 differs from 0, the answer of a search that ran and found nobody.
    EXPECT_EQ(ConnectPj(10, 10), -2);
    EXPECT_EQ(PjSearchSend(-1), -3);
}
