// Offline, every wrapper answers from the simulation and never reaches the
// projector-control library: here it is missing, so a call would fail.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "TestPaths.h"
#include "TextsFixture.h"
#include "command/DevCall.h"
#include "command/Offline.h"
#include "core/Quorrane.h"
#include "core/Wait.h"

namespace {

// Time of day for the clock hook, at namespace scope because the lambda captures nothing.
double g_clock = 0;

// Fixture that switches the program offline and points the library path at a file that does not
// exist. The path, the flag, the table and the current handle are global, so each is saved first
// and put back afterwards.
class OfflineWrappers : public RecordTableTest {
 protected:
    void SetUp() override
    {
        RecordTableTest::SetUp();
        GainItemTblInit();
        m_savedDemo = DemoPjInfoTbl;
        m_savedOffLine = OffLine;
        m_savedPath = core::QuorranePath();
        m_savedCur = CurCommHandle;
        core::SetQuorranePath(BinFile("NoSuchQuorrane.dll"));
        DemoPjInfoTbl.assign(16, DemoPjInfo{});
        OffLine = kTrue;
        core::Clock().secondsOfDay = [] { return g_clock; };
        // A round, non-zero time, so that answers derived from the clock can be told from outputs
        // left at 0.
        g_clock = 4000;
    }
    void TearDown() override
    {
        core::ResetClock();
        // The real path returns before the base class tears down, so later tests can load the
        // library again.
        core::SetQuorranePath(m_savedPath);
        OffLine = m_savedOffLine;
        CurCommHandle = m_savedCur;
        DemoPjInfoTbl = m_savedDemo;
        RecordTableTest::TearDown();
    }

 private:
    std::vector<DemoPjInfo> m_savedDemo;
    VBool m_savedOffLine = kFalse;
    std::string m_savedPath;
    int32_t m_savedCur = -1;
};

TEST_F(OfflineWrappers, ConnectionCallsAnswerZero)
{
    std::array<uint8_t, 257> name{};
    std::array<uint8_t, 31> param{};
    // The nine characters are copied without a terminator, which the zeroed array supplies.
    // Nothing is opened: offline the call just answers 0.
    std::memcpy(name.data(), "\\\\.\\COM77", 9);
    int32_t h = 5;
    EXPECT_EQ(DevCommOpen(0, name, param, 0), 0);
    EXPECT_EQ(DevCommCheckOpenStatus(h), 0);
    EXPECT_EQ(DevCommClose(h), 0);
    EXPECT_EQ(DevCommGetLastError(h), 0);
    EXPECT_EQ(DevSetImageSensorControl(h, 1), 0);
    std::array<uint8_t, 971> picture;
    // The pattern shows that a picture query answers 0 without touching the start of the buffer. A
    // caller must not take 0 as a sign that picture data arrived.
    picture.fill(0x3C);
    EXPECT_EQ(DevGetImageSensorPicture(h, 2, 7, 8, picture), 0);
    EXPECT_EQ(picture[0], 0x3C);
    // Even closing leaves the caller's handle variable as it was.
    EXPECT_EQ(h, 5);
}

TEST_F(OfflineWrappers, SetAndQueryWrappersUseTheSimulation)
{
    CmdPjIndex = 13;
    int32_t h = 5;
    EXPECT_EQ(DevSetPower(h, 1), 0);
    EXPECT_EQ(DevSetInput(h, 26), 0);
    EXPECT_EQ(DevSetPictureMute(h, 1), 0);
    EXPECT_EQ(DevSetSoundMute(h, 0), 0);
    EXPECT_EQ(DevSetOsdMute(h, 1), 0);
    // A negative gain also checks that the sign survives the way through the wrapper and back.
    EXPECT_EQ(DevSetGain(h, 3, 0, 0, -9), 0);
    std::array<uint8_t, 49> name{};
    std::memcpy(name.data(), "Lobby", 5);
    EXPECT_EQ(DevSetProjectorName(h, name), 0);

    int32_t power = -1, input = -1, m0 = -1, m1 = -1, m2 = -1;
    EXPECT_EQ(DevGetStatus(h, power, input, m0, m1, m2), 0);
    // Sound differs from the two mutes around it, so a wrapper that passed it on in a neighbour's
    // place would fail here.
    EXPECT_EQ((std::vector<int32_t>{power, input, m0, m1, m2}), (std::vector<int32_t>{1, 26, 1, 0, 1}));
    uint8_t status = 0, first = 0, second = 0;
    int32_t third = 0, fourth = 0;
    EXPECT_EQ(DevGetStatusByte(h, status), 0);
    EXPECT_EQ(status, 0x02);
    EXPECT_EQ(DevGetBasicInfo(h, first, second, third, fourth), 0);
    EXPECT_EQ(fourth, 1);
    int32_t run[4] = {};
    EXPECT_EQ(DevGetRunningStatus(h, run[0], run[1], run[2], run[3]), 0);
    EXPECT_EQ(run[0], 4);
    int16_t value = 0, upper = 0, lower = 0, def = 0;
    int32_t step = 0, hasDefault = 0;
    EXPECT_EQ(DevGetGain2(h, 3, 0, value, upper, lower, step, hasDefault, def), 0);
    EXPECT_EQ(value, -9);
    EXPECT_EQ(upper, 31);
    // Cleared so that "Lobby" can only come from the simulation, not from the buffer it was sent
    // in.
    name = {};
    EXPECT_EQ(DevGetProjectorName(h, name), 0);
    EXPECT_EQ(BufText(name), "Lobby");
    std::array<uint8_t, 257> sig{}, hf{}, vf{}, sync{};
    EXPECT_EQ(DevGetSourceInformation2(h, 1, sig, hf, vf, sync), 0);
    // The signal follows from input 26 set at the top of the test, so the order of the calls
    // matters.
    EXPECT_EQ(BufText(sig), "Digital");
    EXPECT_EQ(h, 5);
}

TEST_F(OfflineWrappers, SampleAndClockWrappers)
{
    // Sample 13 is the one with two lamps, which the queries for lamp 1 below need in order to
    // answer 0.
    CmdPjIndex = 13;
    int32_t h = 5;
    PjSettingInfo info{};
    EXPECT_EQ(DevGetSettingInfo(h, info), 0);
    EXPECT_EQ(info.Family, 4);
    EXPECT_EQ(info.SubType, 3);
    std::array<uint8_t, 129> codes{}, term{};
    EXPECT_EQ(DevGetInputTerminalInformation(h, codes), 13);
    EXPECT_EQ(DevGetInputTerminalName(h, 26, 0, term), 0);
    EXPECT_EQ(BufText(term), "DVI( DIGITAL )");
    int32_t v[6] = {};
    EXPECT_EQ(DevGetHourMeter(h, v[0], v[1], v[2], v[3], v[4]), 0);
    // The meter is the time of day times index + 1, here 4000 * 14 = 56000. The array is used
    // again for the next queries, so each value has to be checked before the following call.
    EXPECT_EQ(v[0], 4000 * 14);
    EXPECT_EQ(DevGetUsageInformation(h, v[0], v[1], v[2], v[3], v[4], v[5]), 0);
    EXPECT_EQ(v[5], 4000);
    EXPECT_EQ(DevGetLampTimeInformation(h, 0, v[0], v[1], v[2]), 0);
    EXPECT_EQ(v[0], 4000);
    EXPECT_EQ(v[2], 5760000);
    int32_t pattern = 0, seconds = 0, percent = 0, busy = 0;
    EXPECT_EQ(DevGetTestPatternInformation(h, pattern), 0);
    EXPECT_EQ(pattern, 1);
    EXPECT_EQ(DevGetLampRemainTime(h, 1, seconds), 0);
    EXPECT_EQ(DevGetLampRemainPercent(h, 1, percent), 0);
    EXPECT_EQ(DevImageSensorExec(h), -101);
    EXPECT_EQ(DevGetInfo8D(h, busy), 0);
    EXPECT_EQ(busy, 60);
    // The error status comes from the record's lamp times: a negative remainder for lamp 1 sets
    // 0x80 in byte 0.
    Pj(13).TimeInfo.LampRemain = -1;
    std::array<uint8_t, 12> err{};
    EXPECT_EQ(DevGetErrorStatus(h, err), 0);
    EXPECT_EQ(err[0], 0x80);
    // Sample 7 has an image sensor, so the call that gave -101 for sample 13 now answers 0.
    CmdPjIndex = 7;
    EXPECT_EQ(DevImageSensorExec(h), 0);
    EXPECT_EQ(h, 5);
}

TEST_F(OfflineWrappers, EveryConnectionOrNoneChangesOnlyTheCurrentEntry)
{
    for (int32_t handle : {kAllConnections, kNoHandle}) {
        SCOPED_TRACE(handle);
        // A new table for each handle, so the second pass cannot succeed on what the first one
        // wrote.
        DemoPjInfoTbl.assign(16, DemoPjInfo{});
        CmdPjIndex = 4;
        int32_t h = handle;
        EXPECT_EQ(DevSetPower(h, 1), 0);
        EXPECT_EQ(DevSetOsdMute(h, 1), 0);
        for (size_t i = 0; i < DemoPjInfoTbl.size(); ++i) {
            EXPECT_EQ(DemoPjInfoTbl[i].Power, i == 4 ? kTrue : kFalse) << i;
            EXPECT_EQ(DemoPjInfoTbl[i].Mute[2], i == 4 ? kTrue : kFalse) << i;
        }
    }
}

TEST_F(OfflineWrappers, ARecordWithoutAnEntry)
{
    // Beyond the sixteen entries. The set command still answers 0 and the status byte keeps its
    // 0x77, so neither result tells the caller that the entry is absent.
    CmdPjIndex = 40;
    int32_t h = 5;
    EXPECT_EQ(DevSetPower(h, 1), 0);
    uint8_t status = 0x77;
    EXPECT_EQ(DevGetStatusByte(h, status), 0);
    EXPECT_EQ(status, 0x77);
    // The status wrapper has no trap of its own: its caller's trap gets the failure.
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
    EXPECT_THROW(DevGetStatus(h, a, b, c, d, e), std::out_of_range);
}

}  // namespace
