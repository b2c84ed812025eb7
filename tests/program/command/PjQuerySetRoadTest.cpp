// Queries and set operations over the whole road, on loopback TCP and on a
// pseudo-terminal: what the record holds, the result codes and the boxes.
#include <cstring>

#include "CommRoadFixture.h"
#include "UserDriver.h"
#include "command/PjCtl.h"
#include "command/frmDevOpenWait.h"
#include "command/PjOp.h"
#include "command/PjQuery.h"
#include "command/PjSet.h"

namespace {

// Packs the two command bytes into the number a fault is matched by: 0x03 and 0x96 give 0x0396.
int Cmd(int c1, int c2)
{
    return c1 << 8 | c2;
}

enum class Line { Tcp, Serial };

// Runs each of its tests twice, once over TCP and once over a serial line, against a simulated
// projector with an open connection. A test sets the device's state or plants a fault through sim
// and target, calls the program's function, then compares the result code, the record at index,
// the device's state and the message boxes.
class PjRoad : public CommRoad, public ::testing::WithParamInterface<Line> {
 protected:
    void SetUp() override
    {
        CommRoad::SetUp();
        GainItemTblInit();
        core::Clock().waitSec = [](int16_t) {};
        if (GetParam() == Line::Tcp) {
            index = LanProjector("127.0.0.90", &target);
        } else {
            ASSERT_TRUE(sim.AddSerialLine(90, 38400, {{1, 0, 4, ""}})) << sim.LastError();
            target = SimCom(90);
            sim.SetState(target, 1, "warm_ms", "0");
            index = AddSerial(90, 38400);
        }
        ASSERT_EQ(Open(index), 0);
        // The tests pass kCurHandle, so the current connection has to be the one just opened for
        // this projector.
        ASSERT_EQ(CurCommHandle, PjInfoTbl[index].CommHandle);
        // The sub-type has to be known before any test runs because other queries branch on it;
        // with 0 the name query, for example, would clear the name and ask for nothing.
        ASSERT_EQ(PjSettingInfoGet(index, 0, h), 0);
        ASSERT_NE(pj().SetInfo.SubType, 0);
    }
    // Makes the device refuse the next count requests of this command with an error number. The
    // program returns it as -100 minus that number: 33 arrives as -133, and 0 as -100.
    void Fail(int c1, int c2, int err, int count = 1)
    {
        ASSERT_TRUE(sim.SetFault(target, Fault("reply", Cmd(c1, c2), count, ErrorReplyHex(c1, c2, 1, err))));
    }
    // Answers the command with a well-formed frame holding the given data. The fault is matched by
    // the request's bytes, while the answer's first byte is 0x20 higher, so 0x03 is answered with
    // 0x23. A failed ASSERT here leaves only this helper, not the calling test.
    void Reply(int c1, int c2, std::vector<uint8_t> data, int count = 1)
    {
        const std::string hex = SimHex(quorrane::MakeFrame(static_cast<uint8_t>(0x20 + c1),
                                                           static_cast<uint8_t>(c2), 1, 0, std::move(data)));
        ASSERT_TRUE(sim.SetFault(target, Fault("reply", Cmd(c1, c2), count, hex)));
    }
    PjInfo& pj() { return PjInfoTbl[index]; }
    std::string target;
    int16_t index = -1;
    int32_t h = kCurHandle;
};

TEST_P(PjRoad, QueriesFillTheRecord)
{
    sim.SetState(target, 1, "input", "7");
    sim.SetState(target, 1, "gain2", "-5");
    sim.SetState(target, 1, "name", "Aula");
    sim.SetState(target, 1, "lamp_remain", "7200");
    EXPECT_EQ(PjSettingInfoGet(index, 1, h), 0);
    EXPECT_EQ(PjStatusGet(index, 1, h), 0);
    EXPECT_EQ(pj().Sts.Power, 1);
    EXPECT_EQ(pj().Sts.InputKind, 2);
    EXPECT_EQ(pj().Sts.InputNo, 2);
    EXPECT_EQ(PjRunStsGet(index, 1, h), 0);
    // Only the power bit is compared, as other status flags may be set beside it.
    EXPECT_EQ(pj().RunInfo.StsFlags & kStsPowerOn, kStsPowerOn);
    EXPECT_EQ(PjGainGet(index, -1, 1, h), 0);
    EXPECT_EQ(pj().Gain[2].GainValue, -5);
    EXPECT_EQ(pj().Gain[2].GainMin, -31);
    EXPECT_EQ(pj().Gain[5].GainMax, 64);
    EXPECT_EQ(pj().Gain[5].GainDefault, 32);
    EXPECT_EQ(PjLampInfoGet(index, 1, h), 0);
    EXPECT_EQ(pj().TimeInfo.LampRemainType, 0);
    EXPECT_EQ(pj().TimeInfo.LampRemain, 7200);
    EXPECT_EQ(pj().TimeInfo.PjUsage, 720000);
    EXPECT_EQ(PjInputTermGet(index, 1, h), 0);
    EXPECT_EQ(pj().TermInfo.TermCount, 8);
    // Index 7 is the last of the eight terminals, so its name shows that the list was read to the
    // end.
    EXPECT_FALSE(pj().TermInfo.TermName[7].empty());
    EXPECT_EQ(PjNameGet(index, 1, h), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(pj().DevSet.PjName), "Aula");
    EXPECT_EQ(PjErrStsGet(index, 1, h), 0);
    EXPECT_EQ(PjAnyCmdInfoGet(index, 1, h), 0);
    EXPECT_EQ(pj().CoolWaitTime, 60);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Percentages in place of seconds; no second lamp; a -141 in the middle of
// the adjustments and a missing default.
TEST_P(PjRoad, AnswersThatAreNotFailures)
{
    // The refusal of the first lamp query (-101) makes the read fall back to percentages, marked
    // by remain type 1 for both lamps. It is not passed on as a failure.
    Fail(0x03, 0x96, 1);
    EXPECT_EQ(PjLampInfoGet(index, 1, h), 0);
    EXPECT_EQ(pj().TimeInfo.LampRemainType, 1);
    EXPECT_EQ(pj().TimeInfo.LampRemainPct, 80);
    EXPECT_EQ(pj().TimeInfo.Lamp2RemainType, 1);
    EXPECT_EQ(pj().TimeInfo.LampUsed, 360000) << "the usage query is still made";

    // When all adjustments are read (-1), a -141 zeroes that one's values and the loop goes on.
    // When a single adjustment is asked for, the same answer is the result. The fault works once,
    // so it is planted again for the second call.
    Fail(0x03, 0x02, 41);
    EXPECT_EQ(PjGainGet(index, -1, 1, h), 0);
    EXPECT_EQ(pj().Gain[0].GainDefault, 0);
    EXPECT_EQ(pj().Gain[0].GainStep, 0);
    EXPECT_EQ(pj().Gain[1].GainStep, 1) << "the next adjustment is read";
    Fail(0x03, 0x02, 41);
    EXPECT_EQ(PjGainGet(index, 5, 1, h), -141);

    // value 10, upper 63, lower 0, step 1, no default (0x8000)
    Reply(0x03, 0x02, {10, 0, 63, 0, 0, 0, 1, 0, 0, 0, 0, 0x00, 0x80});
    EXPECT_EQ(PjGainGet(index, 0, 1, h), 0);
    EXPECT_EQ(pj().Gain[0].GainValue, 10);
    EXPECT_EQ(pj().Gain[0].GainDefault, 31);
    // Values are 16 bits, low byte first: 0xE1, 0xFF is 0xFFE1, or -31, as the lower limit, and
    // 0x00, 0x80 is the missing default.
    Reply(0x03, 0x02, {0, 0, 31, 0, 0xE1, 0xFF, 1, 0, 0, 0, 0, 0x00, 0x80});
    EXPECT_EQ(PjGainGet(index, 1, 1, h), 0);
    EXPECT_EQ(pj().Gain[1].GainDefault, 0) << "midpoint of -31 and 31";
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_P(PjRoad, PowerRefusalsAndTheirMessages)
{
    Fail(0x02, 0x00, 33);
    EXPECT_EQ(PjPowerSet(index, 0, 1, 0), -133);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1287));
    EXPECT_EQ(pj().Sts.Power, 0) << "record unchanged";
    // The refused command is a power off, which on success would write 0. With 1 in the record, an
    // unwanted update would show.
    pj().Sts.Power = 1;
    Fail(0x02, 0x00, 33);
    EXPECT_EQ(PjPowerSet(index, 0, 2, 0), -133);
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "errMode 2 shows nothing for -133";
    EXPECT_EQ(pj().Sts.Power, 1);

    Fail(0x02, 0x00, 0);
    EXPECT_EQ(PjPowerSet(index, 0, 1, 0), 0) << "power off answered -100 is done";
    EXPECT_EQ(pj().Sts.Power, 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(CmdPjIndex, index);
}

TEST_P(PjRoad, MuteStopsAtTheFirstFailure)
{
    // Kind 0 sends the mutes one after another. The sound command fails here, so the picture mute
    // already recorded stays, and neither the on-screen command nor its record update may follow.
    Fail(0x02, 0x03, 5);
    sim.ReceivedFrames(target, true);
    EXPECT_EQ(PjMuteSet(index, 0, 1, 1, 0), -105);
    EXPECT_EQ(pj().Sts.PictureMute, 1);
    EXPECT_EQ(pj().Sts.SoundMute, 0);
    EXPECT_EQ(pj().Sts.OsdMute, 0);
    for (const SimFrame& f : sim.ReceivedFrames(target))
        EXPECT_FALSE(f.bytes.size() > 1 && f.bytes[0] == 0x02 && f.bytes[1] == 0x04) << "on-screen mute sent";
    EXPECT_EQ(boxes.Boxes().size(), 1u);

    boxes.Boxes().clear();
    // Message 1610 belongs to -124; it is compared as a prefix because details may follow.
    Fail(0x02, 0x04, 24);
    EXPECT_EQ(PjMuteSet(index, 3, 1, 1, 0), -124);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(GetResString(1610), 0), 0u);
}

TEST_P(PjRoad, InputGainAndNameCommands)
{
    EXPECT_EQ(PjInputSet(index, 11, 1, 0), 0);
    EXPECT_EQ(sim.GetState(target, 1)["input"], "11");
    EXPECT_EQ(pj().Sts.InputKind, 3);
    EXPECT_EQ(pj().Sts.InputNo, 1);
    // With errMode 2 some refusals are still shown: -113 brings a box, while -110 below is only
    // returned.
    Fail(0x02, 0x01, 13);
    EXPECT_EQ(PjInputSet(index, 6, 2, 0), -113);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(GetResString(1604), 0), 0u);
    EXPECT_EQ(pj().Sts.InputNo, 1);
    Fail(0x02, 0x01, 10);
    EXPECT_EQ(PjInputSet(index, 6, 2, 0), -110);
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "-110 quiet with errMode 2";

    boxes.Boxes().clear();
    EXPECT_EQ(PjGainSet(index, 1, 7, 1), 0);
    EXPECT_EQ(pj().Gain[1].GainValue, 7);
    EXPECT_EQ(sim.GetState(target, 1)["gain1"], "7");
    // The device's -142 does not reach the caller: it is shown as message 1289 and the result
    // becomes -1. The record keeps 7, the last value that was accepted.
    EXPECT_EQ(PjGainSet(index, 1, 99, 1), -1) << "out of range: -142";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(GetResString(1289), 0), 0u);
    EXPECT_EQ(pj().Gain[1].GainValue, 7);

    const std::string name = "Room 12 ceiling left, projector of the west wall";  // 49 bytes
    EXPECT_EQ(PjNameSet(index, reinterpret_cast<const uint8_t*>(name.data()), name.size(), 1), 0);
    EXPECT_EQ(sim.GetState(target, 1)["name"], name.substr(0, 48));
    EXPECT_EQ(pj().DevSet.PjName[48], 0);
}

TEST_P(PjRoad, LostConnectionIsReported)
{
    if (GetParam() == Line::Tcp) {
        // A TCP peer can close the connection, but a serial line has nothing to close, so there
        // the device stops answering altogether. The acknowledge timeouts are shortened to keep
        // that wait brief.
        ASSERT_TRUE(sim.SetFault(target, Fault("close", Cmd(0x03, 0x00), 2)));
    } else {
        LanAckTimeout = SerialAckTimeout = 300;
        ASSERT_TRUE(sim.SetFault(target, Fault("silent", -1)));
    }
    const int32_t r = PjStatusGet(index, 1, h);
    // Where the break is noticed decides the code, so each of the three is accepted, but the box
    // must carry the message that belongs to the code returned.
    EXPECT_TRUE(r == kRcNoResponse || r == kRcSendError || r == kRcReceiveError) << r;
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const int id = r == kRcNoResponse ? 1405 : r == kRcSendError ? 1406 : 1407;
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(GetResString(id), 0), 0u) << boxes.Boxes()[0].text;
}

TEST_P(PjRoad, StepsRefuseWhileCooling)
{
    // Status 32 reports cooling. The step asks for the status first and gives -2 without sending
    // the power command.
    sim.SetState(target, 1, "status", "32");
    EXPECT_EQ(PjPowerCtl(index, 0), -2);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1755));
    EXPECT_EQ(sim.GetState(target, 1)["power"], "1") << "nothing sent";
    sim.SetState(target, 1, "status", "0");
    EXPECT_EQ(PjPowerCtl(index, 1), 0) << "already on";
    Fail(0x02, 0x01, 13);
    // The step turns a failed set into -1, where PjInputSet itself returned -113 for the same
    // refusal.
    EXPECT_EQ(PjInputCtl(index, 6), -1);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

// A full read whose error-status query fails: the name is not read, the
// connection's idle time starts again, the record says failed.
TEST_P(PjRoad, FullReadStopsAtAFailedQuery)
{
    sim.SetState(target, 1, "name", "Aula");
    // The refusal is used up by the first full read, so the second one, over the same connection,
    // can complete.
    Fail(0x03, 0x07, 1);
    // The handle is passed by reference: the read replaces kCurHandle with the real handle of the
    // connection.
    int32_t hv = kCurHandle;
    // 99 is only a marker; a different value afterwards shows that the idle time was started
    // again.
    PjInfoTbl[index].IdleTime = 99;
    EXPECT_EQ(PjInfoGetAll(index, true, hv, -1, 0), -1);
    EXPECT_EQ(hv, PjInfoTbl[index].CommHandle);
    EXPECT_EQ(pj().DevSet.PjName[0], 0);
    EXPECT_TRUE(pj().AcqFlg.AcqDone);
    EXPECT_FALSE(pj().AcqFlg.AcqOk);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(PjInfoTbl[index].IdleTime, 99);
    EXPECT_EQ(PjInfoGetAll(index, true, hv, -1, 0), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(pj().DevSet.PjName), "Aula");
    EXPECT_TRUE(pj().AcqFlg.AcqOk);
}

TEST_P(PjRoad, NameEditChecksLengthSetsAndReadsBack)
{
    // The limit is 16 and counts bytes. A longer name gives 0 with a box naming the limit, and
    // nothing is sent. A name that was set and read back gives 1.
    EXPECT_EQ(PjNameEditExec(index, std::string(17, 'a')), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("16"), std::string::npos);
    EXPECT_EQ(sim.GetState(target, 1)["name"], "");
    EXPECT_EQ(PjNameEditExec(index, std::string(9, '\x82') + std::string(9, '\xA0')), 0) << "18 bytes";
    EXPECT_EQ(PjNameEditExec(index, "Foyer 16 chars!!"), 1);
    EXPECT_EQ(sim.GetState(target, 1)["name"], "Foyer 16 chars!!");
    EXPECT_STREQ(reinterpret_cast<const char*>(pj().DevSet.PjName), "Foyer 16 chars!!");
    EXPECT_TRUE(pj().RunInfo.NameRead);
    // Two boxes, one for each refused length; the accepted name adds none.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    // Only the query that follows the set is refused. The device therefore already holds the new
    // name although the result is -1, so a failure here does not mean that the name is unchanged.
    ASSERT_TRUE(sim.SetFault(target, Fault("reply", Cmd(0x03, 0x0B), 1, ErrorReplyHex(0x03, 0x0B, 1, 40))));
    EXPECT_EQ(PjNameEditExec(index, "Foyer"), -1) << "the read-back failed";
    EXPECT_EQ(sim.GetState(target, 1)["name"], "Foyer");
}

// Which failures of the running-status read each errMode shows.
TEST_P(PjRoad, RunningStatusFailureModes)
{
    // The silent rows wait for the whole acknowledge timeout, so it is shortened.
    LanAckTimeout = SerialAckTimeout = 300;
    ASSERT_TRUE(CommDevParamSet(index, kFalse));
    // Mode 0 shows nothing and mode 1 shows both kinds of failure. Modes 2 and 22 show an error
    // reply but keep a missing answer quiet.
    const struct {
        int16_t mode;
        bool silent;  // else an error reply (-101)
        bool shown;
    } cases[] = {{0, true, false}, {0, false, false}, {1, true, true},   {1, false, true},
                 {2, true, false}, {2, false, true},  {22, true, false}, {22, false, true}};
    for (const auto& c : cases) {
        boxes.Boxes().clear();
        if (c.silent)
            ASSERT_TRUE(sim.SetFault(target, Fault("silent", Cmd(0x03, 0x01), 1)));
        else
            Fail(0x03, 0x01, 1);
        const int32_t r = PjRunStsGet(index, c.mode, h);
        EXPECT_EQ(r, c.silent ? kRcNoResponse : -101) << c.mode;
        EXPECT_EQ(boxes.Boxes().size(), c.shown ? 1u : 0u) << c.mode << " " << c.silent;
    }
    // Each fault worked once, so a plain read must succeed again and no earlier failure may
    // linger.
    EXPECT_EQ(PjRunStsGet(index, 1, h), 0);
}

// Power, input and mute through the execute-and-wait window, which opens the
// closed connection itself; the completion poll answers "reached".
TEST_P(PjRoad, CommandsThroughTheWaitWindow)
{
    sim.SetState(target, 1, "cool_ms", "0");
    sim.SetState(target, 1, "switch_ms", "0");
    CommDevCloseAll();
    frmDevOpenWait.single = {};
    // The hook stands in for the poll that waits until the device has reached the wanted state, so
    // the commands finish without it.
    frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t { return 10; };
    CmdExecBusy = kFalse;
    const auto run = [](int32_t code, int16_t i, int16_t param) {
        // The start value -5 cannot be mistaken for success if the call never sets a result. The
        // driver attends to the window while PjCtlExec runs, and what it reports as a problem
        // fails the test.
        int16_t r = -5;
        testui::UserDriver driver([] { return frmDevOpenWait.Hwnd(); });
        const auto problems = driver.Run([&] { r = PjCtlExec(code, i, param, ""); }, 20000);
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
        return r;
    };
    EXPECT_EQ(run(1, index, 0), 0);
    EXPECT_EQ(sim.GetState(target, 1)["power"], "0");
    EXPECT_EQ(pj().Sts.Power, 0);
    EXPECT_TRUE(pj().AcqFlg.AcqOk);
    EXPECT_EQ(run(0, index, 0), 0);
    EXPECT_EQ(sim.GetState(target, 1)["power"], "1");
    // SetUp reads only the settings, so the terminal list comes from the full read made during the
    // runs above. Position 3 needs at least four terminals.
    ASSERT_GT(pj().TermInfo.TermCount, 3);
    // For code 2 the parameter is a position in the terminal list, not an input code: the device
    // receives TermCode[3].
    EXPECT_EQ(run(2, index, 3), 0);
    EXPECT_EQ(sim.GetState(target, 1)["input"], std::to_string(pj().TermInfo.TermCode[3]));
    EXPECT_EQ(run(7, index, 0), 0);
    EXPECT_EQ(sim.GetState(target, 1)["osd_mute"], "1");
    EXPECT_EQ(pj().Sts.OsdMute, 1);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
    EXPECT_FALSE(ExecBusy);
    EXPECT_FALSE(CmdExecBusy);
    // The window object is global, so the hook is removed before another test uses it.
    frmDevOpenWait.single = {};
}

// The function names each variant, so a failing test shows which line it ran on.
INSTANTIATE_TEST_SUITE_P(Lines, PjRoad, ::testing::Values(Line::Tcp, Line::Serial),
                         [](const auto& info) { return info.param == Line::Tcp ? "Tcp" : "Serial"; });

// Three projectors, one power on to all: the one that refused keeps its state.
TEST_F(CommRoad, BroadcastAsksEachConnection)
{
    GainItemTblInit();
    core::Clock().waitSec = [](int16_t) {};
    std::string t[3];
    int16_t i[3];
    for (int k = 0; k < 3; ++k) {
        i[k] = LanProjector("127.0.0." + std::to_string(91 + k), &t[k]);
        ASSERT_EQ(Open(i[k]), 0);
        // The devices start switched off, so a power of 1 in a record can only come from the
        // broadcast.
        sim.SetState(t[k], 1, "power", "0");
    }
    MultiPjListMake({1, 2, 3});
    for (int k = 0; k < 3; ++k) {
        MultiPjList[k].PjIndex = i[k];
        MultiPjList[k].MultiSts = kMultiConnected;
        MultiPjList[k].CommHandle = PjInfoTbl[i[k]].CommHandle;
    }
    ASSERT_TRUE(sim.SetFault(t[1], Fault("reply", Cmd(0x02, 0x00), 1, ErrorReplyHex(0x02, 0x00, 1, 33))));
    // One refusal makes the overall result non-zero but does not end the round: the third
    // projector, asked after the refusing one, is still switched on.
    EXPECT_NE(PjPowerSet(-1, 1, 2, 1), 0);
    EXPECT_EQ(PjInfoTbl[i[0]].Sts.Power, 1);
    EXPECT_EQ(PjInfoTbl[i[1]].Sts.Power, 0);
    EXPECT_EQ(PjInfoTbl[i[2]].Sts.Power, 1);
    EXPECT_LE(boxes.Boxes().size(), 1u) << "the overall error once at most";

    for (int k = 0; k < 3; ++k) sim.SetState(t[k], 1, "status", "32");
    EXPECT_EQ(MultiReadyCheck(0, 12), -2) << "cooling wins over power on";
    for (int k = 0; k < 3; ++k) sim.SetState(t[k], 1, "status", "0");
    // The status has to be reset first because cooling takes precedence. Entry 0 is now on, so
    // power on (12) gives -4; entry 1 refused and is still off, so power off (13) gives -3. Code
    // 15 meets no such conflict and gives 0.
    EXPECT_EQ(MultiReadyCheck(0, 12), -4);
    EXPECT_EQ(MultiReadyCheck(1, 13), -3);
    EXPECT_EQ(MultiReadyCheck(0, 15), 0);
    // The list is global and holds handles of this test's connections, so it must not outlive
    // them.
    MultiPjList.clear();
}

}  // namespace
