// The call wrappers over the whole road: the reopen-and-retry rule, error
// replies, the broadcast handle, and the raw frames with their reply checks.
#include <cstring>

#include "CommRoadFixture.h"

namespace {

int Cmd(int c1, int c2)
{
    return c1 << 8 | c2;
}

class Wrappers : public CommRoad {
 protected:
    void SetUp() override
    {
        CommRoad::SetUp();
        index = LanProjector("127.0.0.66", &target);
        ASSERT_EQ(Open(index), 0);
    }
    // Quorrane forgets the connection behind the program's back: the next call
    // meets an invalid handle.
    void DropBehindTheBack() { ASSERT_EQ(quorrane::PJCommDevClose(PjInfoTbl[index].CommHandle), 0); }
    int32_t Status(int32_t& h)
    {
        int32_t v[5] = {};
        return DevGetStatus(h, v[0], v[1], v[2], v[3], v[4]);
    }
    std::string target;
    int16_t index = -1;
};

TEST_F(Wrappers, InvalidHandleReopensAndRepeatsOnce)
{
    DropBehindTheBack();
    int32_t h = PjInfoTbl[index].CommHandle;
    EXPECT_EQ(Status(h), 0);
    EXPECT_EQ(PjInfoTbl[index].OpenSts, kOpenOpen);
    EXPECT_EQ(PjInfoTbl[index].CommHandle, h) << "the new handle is written back";
    EXPECT_EQ(CurCommHandle, h) << "and made current";
    EXPECT_EQ(Status(h), 0);
}

// The repeat after a reopen is returned as it is: a send or receive error of
// the repeat closes nothing (a first call's would).
TEST_F(Wrappers, BrokenRepeatIsReturnedWithoutAClose)
{
    DropBehindTheBack();
    ASSERT_TRUE(sim.SetFault(target, Fault("close", Cmd(0x03, 0x00), 1)));
    const int32_t r = Status(CurCommHandle);
    EXPECT_TRUE(r == kRcSendError || r == kRcReceiveError) << r;
    EXPECT_EQ(PjInfoTbl[index].OpenSts, kOpenOpen);
    EXPECT_NE(CurCommHandle, -1);
    EXPECT_EQ(PjInfoTbl[index].CommHandle, CurCommHandle);
    EXPECT_EQ(quorrane::PJCommDevClose(CurCommHandle), 0) << "the reopened handle is still Quorrane's";
}

TEST_F(Wrappers, FailedReopenIsReturnedWithoutARepeat)
{
    DropBehindTheBack();
    ASSERT_TRUE(sim.SetFault(target, Fault("refuse", -1)));
    LanAckTimeout = 500;
    FakeClock::Install(1000);
    int32_t h = PjInfoTbl[index].CommHandle;
    EXPECT_EQ(DevSetPower(h, 0), -8);
    EXPECT_TRUE(Closed(PjInfoTbl[index]));
    EXPECT_TRUE(boxes.Boxes().empty()) << "the rule shows nothing";
}

TEST_F(Wrappers, ErrorRepliesAndSilenceKeepTheConnection)
{
    ASSERT_TRUE(sim.SetFault(target, Fault("reply", Cmd(0x02, 0x00), 1, ErrorReplyHex(0x02, 0x00, 1, 33))));
    EXPECT_EQ(DevSetPower(CurCommHandle, 0), -133);
    EXPECT_EQ(PjInfoTbl[index].OpenSts, kOpenOpen);
    LanAckTimeout = 300;
    ASSERT_TRUE(CommDevParamSet(index, kFalse));
    ASSERT_TRUE(sim.SetFault(target, Fault("silent", Cmd(0x03, 0x00), 1)));
    EXPECT_EQ(Status(CurCommHandle), kRcNoResponse);
    EXPECT_EQ(PjInfoTbl[index].OpenSts, kOpenOpen);
    EXPECT_EQ(DevSetPower(CurCommHandle, 0), 0);
    EXPECT_EQ(sim.GetState(target, 1)["power"], "0");
}

// A record without a connection holds -1: a command for it must not reach
// every open projector. Only the explicit broadcast handle does.
TEST_F(Wrappers, NoConnectionIsNeverEveryConnection)
{
    std::string other;
    const int16_t second = LanProjector("127.0.0.67", &other);
    ASSERT_EQ(Open(second), 0);
    const int16_t closed = AddLan("127.0.0.68", 7142);
    int32_t h = PjInfoTbl[closed].CommHandle;
    ASSERT_EQ(h, -1);
    EXPECT_EQ(DevSetPower(h, 0), kRcInvalidHandle);
    EXPECT_EQ(DevSetPictureMute(h, 1), kRcInvalidHandle);
    EXPECT_EQ(sim.GetState(target, 1)["power"], "1");
    EXPECT_EQ(sim.GetState(other, 1)["power"], "1");
    EXPECT_EQ(sim.GetState(other, 1)["picture_mute"], "0");

    int32_t all = kAllConnections;
    EXPECT_EQ(DevSetPictureMute(all, 1), 0);
    EXPECT_EQ(all, kAllConnections);
    EXPECT_EQ(sim.GetState(target, 1)["picture_mute"], "1");
    EXPECT_EQ(sim.GetState(other, 1)["picture_mute"], "1");
    EXPECT_EQ(
        core::QuorraneProc<int32_t(WINAPI*)(int32_t)>("PJGetFunctionResult")(PjInfoTbl[second].CommHandle),
        0);
}

TEST_F(Wrappers, QueriesFillTheirOutputs)
{
    int32_t h = CurCommHandle;
    PjSettingInfo info{};
    ASSERT_EQ(DevGetSettingInfo(h, info), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(info.ModelName), "SIM-PJ04");
    uint8_t name[kNameBuf] = {};
    ASSERT_TRUE(sim.SetState(target, 1, "name", "Hall"));
    ASSERT_EQ(DevGetProjectorName(h, name), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(name), "Hall");
    uint8_t newName[kNameBuf] = "Room 2";
    ASSERT_EQ(DevSetProjectorName(h, newName), 0);
    EXPECT_EQ(sim.GetState(target, 1)["name"], "Room 2");
    const uint8_t shortName[] = {'B', '7'};  // no terminator, shorter than the call's buffer
    ASSERT_EQ(DevSetProjectorName(h, shortName), 0);
    EXPECT_EQ(sim.GetState(target, 1)["name"], "B7");
    uint8_t codes[kTermBuf] = {};
    EXPECT_GT(DevGetInputTerminalInformation(h, codes), 0);
    int16_t value = 99, upper = 0, lower = 0, def = 0;
    int32_t step = 0, hasDef = 0;
    ASSERT_EQ(DevSetGain(h, 5, 0, 0, 20), 0);
    ASSERT_EQ(DevGetGain2(h, 5, 0, value, upper, lower, step, hasDef, def), 0);
    EXPECT_EQ(value, 20);
    uint8_t small[4] = {};
    EXPECT_EQ(DevGetErrorStatus(h, small), 0) << "a buffer too small is a skipped step, not an overrun";
    EXPECT_EQ(small[0], 0);
}

TEST_F(Wrappers, RawFramesAndTheirReplies)
{
    int32_t h = CurCommHandle;
    uint8_t status = 0;
    ASSERT_EQ(DevGetStatusByte(h, status), 0);
    EXPECT_EQ(status, 0x02);
    ASSERT_TRUE(sim.SetState(target, 1, "lamp_remain", "3600"));
    ASSERT_TRUE(sim.SetState(target, 1, "lamp_pct", "0xF6"));
    ASSERT_TRUE(sim.SetState(target, 1, "busy_seconds", "60"));
    int32_t seconds = 0, pct = 0, busy = 0;
    ASSERT_EQ(DevGetLampRemainTime(h, 0, seconds), 0);
    EXPECT_EQ(seconds, 3600);
    ASSERT_EQ(DevGetLampRemainPercent(h, 0, pct), 0);
    EXPECT_EQ(pct, -10);
    ASSERT_EQ(DevGetInfo8D(h, busy), 0);
    EXPECT_EQ(busy, 60);
    EXPECT_EQ(DevImageSensorExec(h), 0);
    uint8_t first = 0, second = 0;
    int32_t third = 0, fourth = -1;
    ASSERT_EQ(DevGetBasicInfo(h, first, second, third, fourth), 0);
    EXPECT_EQ(fourth, 0);

    const auto frames = sim.ReceivedFrames(target, true);
    std::vector<std::string> sent;
    for (const SimFrame& f : frames) sent.push_back(SimHex(f.bytes));
    // The second lamp's frame, with the projector's id byte put in by Quorrane.
    int32_t lamp2 = 0;
    ASSERT_TRUE(sim.SetState(target, 1, "lamps", "2"));
    DevGetLampRemainTime(h, 1, lamp2);
    const auto lampFrames = sim.ReceivedFrames(target, true);
    ASSERT_FALSE(lampFrames.empty());
    const auto& f = lampFrames.back().bytes;
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 4, f.end() - 1), (std::vector<uint8_t>{0x02, 0x01, 0x08}));
}

// A status reply of the wrong length is a receive error: the output stays
// untouched and the connection is closed like any broken one. A lamp or
// busy-time reply of the wrong length leaves its output untouched and fails
// nothing. (Quorrane itself only hands over replies whose first two bytes
// match the command.)
TEST_F(Wrappers, RepliesOfTheWrongLength)
{
    struct Case {
        uint8_t c1, c2;
        size_t dataBytes;
    } cases[] = {{0x00, 0x81, 2}, {0x00, 0xC0, 100}, {0x03, 0x96, 5}, {0x03, 0x94, 4}, {0x03, 0x8D, 3}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.c2) + "/" + std::to_string(c.dataBytes);
        ASSERT_EQ(Open(index), 0);
        const auto reply = quorrane::MakeFrame(static_cast<uint8_t>(0x20 + c.c1), c.c2, 1, 0,
                                               std::vector<uint8_t>(c.dataBytes, 0x11));
        ASSERT_TRUE(sim.SetFault(target, Fault("reply", Cmd(c.c1, c.c2), 1, SimHex(reply))));
        int32_t h = CurCommHandle, out = 1234, third = 1234, fourth = 1234;
        uint8_t status = 77, second = 77;
        int32_t r = 0;
        switch (c.c2) {
            case 0x81:
                r = DevGetStatusByte(h, status);
                break;
            case 0xC0:
                r = DevGetBasicInfo(h, status, second, third, fourth);
                break;
            case 0x96:
                r = DevGetLampRemainTime(h, 0, out);
                break;
            case 0x94:
                r = DevGetLampRemainPercent(h, 0, out);
                break;
            default:
                r = DevGetInfo8D(h, out);
                break;
        }
        const bool status00 = c.c1 == 0x00;
        EXPECT_EQ(r, status00 ? kRcReceiveError : 0) << what;
        EXPECT_EQ(out + third + fourth, 3 * 1234) << what;
        EXPECT_EQ(status + second, 2 * 77) << what;
        EXPECT_EQ(Closed(PjInfoTbl[index]), status00) << what;
        ASSERT_TRUE(sim.ClearFaults(target));
    }
}

}  // namespace
