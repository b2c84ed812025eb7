// Offline, every wrapper answers from the simulation and none reaches
// Quorrane: the binding points at a library that does not exist, so a call
// that got through would fail (the wrappers without a trap would throw).
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "OfflineTable.h"
#include "command/CommDev.h"
#include "command/DevCall.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "core/Globals.h"
#include "core/Quorrane.h"

namespace {

// Exercises the device call wrappers while offline, when the simulation table answers in place of
// the library. The fixture loads two simulated projectors and points CmdPjIndex at the second,
// since that index, not the handle, selects the entry a wrapper works on. Set calls change the
// entry and later queries read it back, so the order of calls inside a test matters. TearDown
// undoes the global settings because they outlive the fixture.
class DevCallOffline : public ::testing::Test {
 protected:
    void SetUp() override
    {
        OfflineTableSet(2);
        CmdPjIndex = 1;
    }
    void TearDown() override
    {
        OffLine = kFalse;
        core::SetQuorranePath("");
        PjInfoTblClear();
    }
    int32_t h = kNoHandle;  // offline the handle does not matter
};

TEST_F(DevCallOffline, ConnectionsOpenWithoutTheLibrary)
{
    std::array<uint8_t, 257> name{};
    std::array<uint8_t, 31> param{};
    EXPECT_EQ(DevCommOpen(1, name, param, 0), 0);
    EXPECT_EQ(DevCommCheckOpenStatus(5), 0);
    EXPECT_EQ(DevCommClose(5), 0);
    EXPECT_EQ(DevCommGetLastError(h), 0);
    EXPECT_EQ(DevSetImageSensorControl(h, 1), 0);
    std::array<uint8_t, kSensorBuf> picture;
    // The fill shows that the picture call reports success yet leaves the buffer as it was.
    picture.fill(0xEE);
    EXPECT_EQ(DevGetImageSensorPicture(h, 3, 0, 0, picture), 0);
    EXPECT_EQ(picture[0], 0xEE);

    // Starting from -1 makes it visible that the offline open itself sets the current handle to 0.
    CurCommHandle = -1;
    EXPECT_EQ(CommDevOpen(1, 0, nullptr, kFalse, kTrue), 0);
    EXPECT_EQ(CurCommHandle, 0);
    EXPECT_EQ(PjInfoTbl[1].OpenSts, kOpenClosed) << "offline the record is not changed";
    EXPECT_TRUE(CommDevParamSet(1, kTrue));
    EXPECT_EQ(CmdPjIndex, 1);
    EXPECT_FALSE(ConnectionIdleTick());
}

TEST_F(DevCallOffline, SetCommandsShowInTheQueries)
{
    ASSERT_EQ(DevSetPower(h, 1), 0);
    ASSERT_EQ(DevSetInput(h, 11), 0);
    ASSERT_EQ(DevSetPictureMute(h, 1), 0);
    ASSERT_EQ(DevSetSoundMute(h, 0), 0);
    ASSERT_EQ(DevSetOsdMute(h, 1), 0);
    // No expected answer is -7, so an output the query failed to write would show up in the checks
    // below.
    int32_t power = -7, input = -7, pm = -7, sm = -7, om = -7;
    ASSERT_EQ(DevGetStatus(h, power, input, pm, sm, om), 0);
    EXPECT_EQ(power, 1);
    EXPECT_EQ(input, 11);
    EXPECT_EQ(pm, 1);
    EXPECT_EQ(sm, 0);
    EXPECT_EQ(om, 1);
    uint8_t status = 0;
    ASSERT_EQ(DevGetStatusByte(h, status), 0);
    // Only bit 1 is tested; it has to be set after the power-on above.
    EXPECT_EQ(status & 0x02, 0x02);

    // The value 7 written here must come back from the gain query for the same id.
    ASSERT_EQ(DevSetGain(h, GainItemTbl[2].GainId, 0, 0, 7), 0);
    int16_t value = 0, upper = 0, lower = 0, def = 0;
    int32_t step = 0, hasDef = 0;
    ASSERT_EQ(DevGetGain2(h, GainItemTbl[2].GainId, 0, value, upper, lower, step, hasDef, def), 0);
    EXPECT_EQ(value, 7);

    std::array<uint8_t, kNameBuf> name{};
    // Only the five letters are copied; the zeroed array behind them supplies the terminator.
    std::memcpy(name.data(), "Lobby", 5);
    ASSERT_EQ(DevSetProjectorName(h, name), 0);
    // Clearing the buffer ensures that the name found afterwards comes from the query and is not
    // left over from the set call.
    name.fill(0);
    ASSERT_EQ(DevGetProjectorName(h, name), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(name.data()), "Lobby");
    EXPECT_EQ(DemoPjInfoTbl[0].Name, "") << "only the entry of CmdPjIndex";
}

// The queries give what the simulation gives for the same arguments.
TEST_F(DevCallOffline, QueriesAnswerFromTheSimulation)
{
    // Array a receives the wrappers' outputs and b those of the simulation. Both start at zero and
    // are filled in step, so comparing the whole arrays also covers slots left from earlier calls.
    int32_t a[6] = {}, b[6] = {};
    EXPECT_EQ(DevGetRunningStatus(h, a[0], a[1], a[2], a[3]),
              OfflineGetRunningStatus(b[0], b[1], b[2], b[3]));
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(DevGetHourMeter(h, a[0], a[1], a[2], a[3], a[4]),
              OfflineGetHourMeter(b[0], b[1], b[2], b[3], b[4]));
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(DevGetUsageInformation(h, a[0], a[1], a[2], a[3], a[4], a[5]),
              OfflineGetUsageInformation(b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    // The four lamp and test pattern calls write to separate slots, 0 to 2, then 3, 4 and 5, so
    // the single memcmp after them checks all of their outputs.
    EXPECT_EQ(DevGetLampTimeInformation(h, 0, a[0], a[1], a[2]),
              OfflineGetLampTimeInformation(0, b[0], b[1], b[2]));
    EXPECT_EQ(DevGetLampRemainTime(h, 0, a[3]), OfflineGetLampRemainTime(0, b[3]));
    EXPECT_EQ(DevGetLampRemainPercent(h, 1, a[4]), OfflineGetLampRemainPercent(1, b[4]));
    EXPECT_EQ(DevGetTestPatternInformation(h, a[5]), OfflineGetTestPatternInformation(b[5]));
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(DevGetInfo8D(h, a[0]), OfflineGetInfo8D(b[0]));
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(DevImageSensorExec(h), OfflineImageSensorExec());

    uint8_t f1 = 1, f2 = 2, g1 = 1, g2 = 2;
    EXPECT_EQ(DevGetBasicInfo(h, f1, f2, a[0], a[1]), OfflineGetBasicInfo(g1, g2, b[0], b[1]));
    EXPECT_EQ(a[1], b[1]);

    PjSettingInfo x{}, y{};
    EXPECT_EQ(DevGetSettingInfo(h, x), OfflineGetSettingInfo(y));
    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
    std::array<uint8_t, kTermBuf> c1{}, c2{};
    // The return value is the number of terminals, not a status, hence the check for more than 0.
    const int32_t count = DevGetInputTerminalInformation(h, c1);
    EXPECT_GT(count, 0);
    EXPECT_EQ(count, OfflineGetInputTerminalInformation(c2));
    EXPECT_EQ(c1, c2);
    // The first listed code is the input and the same array then takes the name. This relies on c1
    // and c2 having just been found equal, so both sides ask for the same terminal.
    EXPECT_EQ(DevGetInputTerminalName(h, c1[0], 0, c1), OfflineGetInputTerminalName(c2[0], 0, c2));
    EXPECT_EQ(c1, c2);
    // The first four buffers belong to the wrapper and the last four to the simulation; the loop
    // compares buffer i with i + 4.
    std::array<std::array<uint8_t, kTextBuf>, 8> s{};
    EXPECT_EQ(DevGetSourceInformation2(h, 0, s[0], s[1], s[2], s[3]),
              OfflineGetSourceInformation2(0, s[4], s[5], s[6], s[7]));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s[i], s[i + 4]);
    std::array<uint8_t, kErrStsSize> e1{}, e2{};
    EXPECT_EQ(DevGetErrorStatus(h, e1), OfflineGetErrorStatus(e2));
    EXPECT_EQ(e1, e2);
}

// DevGetStatus has no trap of its own: an index outside the simulation
// reaches the caller; the trapped wrappers answer 0 with their outputs kept.
TEST_F(DevCallOffline, IndexOutsideTheSimulation)
{
    // The table holds two entries, so index 9 lies outside it.
    CmdPjIndex = 9;
    int32_t v[5] = {-7, -7, -7, -7, -7};
    EXPECT_THROW(DevGetStatus(h, v[0], v[1], v[2], v[3], v[4]), std::exception);
    EXPECT_EQ(DevSetPower(h, 1), 0);
    int16_t value = -7, s = 0;
    int32_t i = 0;
    // The variables i and s may each stand in for several outputs because only value is checked:
    // it must keep its -7 although the call answers 0.
    EXPECT_EQ(DevGetGain2(h, 0, 0, value, s, s, i, i, s), 0);
    EXPECT_EQ(value, -7);
}

}  // namespace
