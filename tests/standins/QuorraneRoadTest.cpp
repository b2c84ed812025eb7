// The whole road, once over a serial line (a pty as COM30 of the test prefix)
// and once over loopback TCP: Quorrane over Sorrix to the simulated projector.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "QuorraneSim.h"

namespace {

using quorrane::Bytes;

enum class Road { Serial, Tcp };

// Runs each test once per road. SetUp hides the difference: whichever line it opens, the tests see
// only handle, for calls into Quorrane, and target, for the simulator's control channel. Both
// roads get the same projector with id 4, so expected values hold for both.
class QuorraneRoad : public QuorraneSim, public ::testing::WithParamInterface<Road> {
 protected:
    void SetUp() override
    {
        QuorraneSim::SetUp();
        // Model 7: image sensor, family 1, sub-type 3.
        const std::vector<SimProjector> pj{{4, 0, 7, ""}};
        if (GetParam() == Road::Serial) {
            ASSERT_TRUE(sim.AddSerialLine(30, 9600, pj)) << sim.LastError();
            target = SimCom(30);
            QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_SERIAL, kAnswerMs, 0);
            // A serial open is complete when it returns, so unlike the LAN branch this one needs
            // no wait.
            handle = QR(PJCommDevOpen)(QR_KIND_SERIAL, "\\\\.\\COM30", "9600", QR_OPEN_CONNECT_OPTION);
            ASSERT_GE(handle, 0);
        } else {
            // Port 0 leaves the choice to the simulator. The returned port has to go into both the
            // target and the open.
            const int port = sim.AddTcpProjector("127.0.0.31", 0, pj);
            ASSERT_GT(port, 0) << sim.LastError();
            target = SimTcp("127.0.0.31", port);
            QR(PJCommDevSetAckTimeoutAndReSendCount)(QR_KIND_LAN, kAnswerMs, 0);
            handle = QR(PJCommDevOpen)(QR_KIND_LAN, "127.0.0.31", std::to_string(port).c_str(),
                                       QR_OPEN_CONNECT_OPTION);
            ASSERT_GE(handle, 0);
            // The LAN open returns a handle while the connection is still being made; commands
            // have to wait until the status is 0.
            ASSERT_EQ(WaitOpen(handle), 0);
        }
        // No warming time unless a test asks for one, as the power cycle test does.
        ASSERT_TRUE(sim.SetState(target, 4, "warm_ms", "0"));
    }
    int handle = -1;
    std::string target;
};

TEST_P(QuorraneRoad, ReadsTheProjectorsInformation)
{
    EXPECT_EQ(QR(PJCommDevCheckOpenStatus)(handle), 0);
    PjSettingInfo info;
    // Filled with a pattern, so that a field the call leaves unwritten does not pass for a
    // plausible 0.
    memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(QR(PJGetPjSettingInformation)(handle, &info), 0);
    EXPECT_EQ(info.Family, 1);
    EXPECT_EQ(info.Variant, 2);
    EXPECT_EQ(info.SubType, 3);
    EXPECT_EQ(info.TerminalCaps[0], 0x3CFF);
    EXPECT_EQ(info.TerminalCaps[1], 0x30C3);
    EXPECT_STREQ(info.ModelName, "SIM-PJ07");

    // Eight bytes longer than the call may use. The name of 60 letters has to be cut to 48 and a
    // terminator, 49 bytes in all, and the x behind them has to survive.
    char name[QR_NAME_BUF + 8];
    memset(name, 'x', sizeof name);
    ASSERT_TRUE(sim.SetState(target, 4, "name", std::string(60, 'N')));
    ASSERT_EQ(QR(PJGetProjectorName)(handle, name), 0);
    EXPECT_EQ(std::string(name), std::string(48, 'N'));
    EXPECT_EQ(name[QR_NAME_BUF], 'x') << "wrote past the 49-byte buffer";

    BYTE codes[QR_TERMINAL_BUF] = {};
    // Success is the number of codes here, not 0 as in most calls of this test.
    ASSERT_EQ(QR(PJGetInputTerminalInformation)(handle, codes), 7);
    EXPECT_EQ(Bytes(codes, codes + 7), (Bytes{1, 2, 6, 11, 26, 31, 32}));
    char term[QR_TERMINAL_BUF];
    ASSERT_EQ(QR(PJGetInputTerminalName)(handle, 6, 0, term), 0);
    EXPECT_STREQ(term, "Video");
    ASSERT_EQ(QR(PJGetInputTerminalName)(handle, 6, 1, term), 0);
    EXPECT_STREQ(term, "\x83\x72\x83\x66\x83\x49");  // the Japanese name in code page 932
    EXPECT_EQ(QR(PJGetInputTerminalName)(handle, 6, 4, term), -112) << "language not offered";
    EXPECT_EQ(QR(PJGetInputTerminalName)(handle, 18, 0, term), -101) << "no such terminal";

    // Starting at -1 exposes outputs that were not written: three untouched mutes would add up to
    // -3.
    int power = -1, input = -1, pm = -1, sm = -1, om = -1;
    ASSERT_EQ(QR(PJGetStatus)(handle, &power, &input, &pm, &sm, &om), 0);
    EXPECT_EQ(power, 1);
    EXPECT_EQ(input, 1);
    EXPECT_EQ(pm + sm + om, 0);
    int run[4] = {-1, -1, -1, -1};
    ASSERT_EQ(QR(PJGetRunningStatus)(handle, &run[0], &run[1], &run[2], &run[3]), 0);
    EXPECT_EQ(run[0], 4);

    struct GainCase {
        int id;
        short lower, upper, def;
    } gains[] = {{0, -31, 31, 0}, {5, 0, 64, 32}};
    for (const auto& g : gains) {
        // 99 lies outside both ranges below, so the value has to come from the projector. On a
        // freshly added one it equals the default.
        short value = 99, upper = 0, lower = 0, def = 0;
        int step = 0, hasDef = 0;
        // The call takes the upper limit before the lower one, while GainCase lists the lower one
        // first.
        ASSERT_EQ(QR(PJGetGain2)(handle, g.id, 0, &value, &upper, &lower, &step, &hasDef, &def), 0);
        EXPECT_EQ(value, g.def);
        EXPECT_EQ(upper, g.upper);
        EXPECT_EQ(lower, g.lower);
        EXPECT_EQ(step, 1);
        EXPECT_EQ(hasDef, 1);
        EXPECT_EQ(def, g.def);
    }
    short v = 0;
    int i32 = 0;
    // Only the result code counts here, so several outputs may share one variable.
    EXPECT_EQ(QR(PJGetGain2)(handle, 9, 0, &v, &v, &v, &i32, &i32, &v), -141);

    ASSERT_TRUE(sim.SetState(target, 4, "lamp_used", "7200"));
    int t[6] = {};
    ASSERT_EQ(QR(PJGetUsageInformation)(handle, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]), 0);
    EXPECT_EQ(t[0], 7200);
    EXPECT_EQ(t[1], 5400000);
    EXPECT_EQ(t[2], 5760000);
    EXPECT_EQ(t[4], 360000);
    ASSERT_EQ(QR(PJGetLampTimeInformation)(handle, 0, &t[0], &t[1], &t[2]), 0);
    EXPECT_EQ(t[0], 7200);
    EXPECT_EQ(QR(PJGetLampTimeInformation)(handle, 1, &t[0], &t[1], &t[2]), -101) << "one lamp only";
    ASSERT_EQ(QR(PJGetHourMeter)(handle, &t[0], &t[1], &t[2], &t[3], &t[4]), 0);
    EXPECT_EQ(t[0], 7200);

    char src[4][QR_TEXT_BUF];
    ASSERT_EQ(QR(PJGetSourceInformation2)(handle, 0, src[0], src[1], src[2], src[3]), 0);
    EXPECT_STREQ(src[0], "XGA 60[Hz]");
    EXPECT_STREQ(src[3], "H:(+) V:(+)");
    EXPECT_EQ(QR(PJGetSourceInformation2)(handle, 3, src[0], src[1], src[2], src[3]), -112);

    // Twenty-four hex digits are twelve bytes, and the call has to pass them on in the same order:
    // 80 first, 40 last.
    ASSERT_TRUE(sim.SetState(target, 4, "error_status", "800001000000000000000040"));
    BYTE err[QR_ERROR_STATUS_SIZE + 4];
    // The pattern behind the twelve bytes shows whether the call writes past them.
    memset(err, 0xEE, sizeof err);
    ASSERT_EQ(QR(PJGetErrorStatus)(handle, err), 0);
    EXPECT_EQ(Bytes(err, err + 12), (Bytes{0x80, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}));
    EXPECT_EQ(err[12], 0xEE);
    int pattern = -1;
    ASSERT_EQ(QR(PJGetTestPatternInformation)(handle, &pattern), 0);
    EXPECT_EQ(pattern, 0);
}

TEST_P(QuorraneRoad, SetCommandsChangeTheProjector)
{
    ASSERT_EQ(QR(PJSetInput)(handle, 6), 0);
    // The refused input must not disturb the one set before; the state read below still has to
    // show 6.
    EXPECT_EQ(QR(PJSetInput)(handle, 18), -113) << "a connector the model lacks";
    ASSERT_EQ(QR(PJSetPictureMute)(handle, 1), 0);
    ASSERT_EQ(QR(PJSetOsdMute)(handle, 1), 0);
    ASSERT_EQ(QR(PJSetGain)(handle, 1, 0, 0, -7), 0);
    // PJGetGain2 gives 64 as the upper limit of gain 5, so 65 is the first value too high.
    EXPECT_EQ(QR(PJSetGain)(handle, 5, 0, 0, 65), -142) << "beyond the volume's range";
    char newName[QR_NAME_BUF] = "Room 101";
    ASSERT_EQ(QR(PJSetProjectorName)(handle, newName), 0);
    // Read over the control channel and not through Quorrane, so a success code without any effect
    // on the projector would be noticed. The sound mute was not touched and has to stay 0, which
    // shows that the three mutes are not mixed up.
    auto st = sim.GetState(target, 4);
    EXPECT_EQ(st["input"], "6");
    EXPECT_EQ(st["picture_mute"], "1");
    EXPECT_EQ(st["sound_mute"], "0");
    EXPECT_EQ(st["osd_mute"], "1");
    EXPECT_EQ(st["gain1"], "-7");
    EXPECT_EQ(st["name"], "Room 101");
    short value = 0, s = 0;
    int i = 0;
    // The way back through Quorrane checks that a negative value keeps its sign.
    ASSERT_EQ(QR(PJGetGain2)(handle, 1, 0, &value, &s, &s, &i, &i, &s), 0);
    EXPECT_EQ(value, -7);
    ASSERT_EQ(QR(PJSetImageSensorControl)(handle, 3), 0);
    EXPECT_EQ(sim.GetState(target, 4)["sensor_control"], "3");
}

// The status byte through the program's own frame, as the program reads it.
int StatusByte(int handle)
{
    // The last byte is the low byte of the sum of those before it, here just 0x81.
    const BYTE frame[] = {0x00, 0x81, 0x00, 0x00, 0x00, 0x81};
    BYTE reply[QR_ANY_REPLY_BUF] = {};
    int length = 0;
    int rc = QR(PJAnyCommand)(handle, frame, 6, reply, &length);
    // Keeps failures apart from status bytes, which end at 255: a result of -3 becomes 997, one of
    // -133 becomes 867.
    if (rc != 0) return 1000 + rc;
    // Five header bytes, one data byte and the checksum make 7, so the status is at index 5.
    // Another length gives -1, which no byte can equal.
    return length == 7 ? reply[5] : -1;
}

// Polls until the status byte reads want; the last value read when it does
// not within 10 s. A phase ends by the simulator's clock, so the test waits for
// what it shows instead of sleeping for a guessed time.
int StatusBecomes(int handle, int want)
{
    const DWORD start = GetTickCount();
    // Read once before the loop, so a status that is already right costs no sleep.
    int got = StatusByte(handle);
    while (got != want && GetTickCount() - start < 10000) {
        Sleep(20);
        got = StatusByte(handle);
    }
    return got;
}

// Each phase lasts long enough that the check made right after it starts still
// falls inside it on a loaded machine.
TEST_P(QuorraneRoad, PowerCycleShowsInTheStatusByte)
{
    // The two halves of the cooling last 1 s each, and both the first status check and the refused
    // power-on have to fall into the first half.
    ASSERT_TRUE(sim.SetState(target, 4, "cool_ms", "2000"));
    EXPECT_EQ(StatusByte(handle), 0x02);
    ASSERT_EQ(QR(PJSetPower)(handle, 0), 0);
    EXPECT_EQ(StatusByte(handle), 0xA0) << "cooling, first half";
    EXPECT_EQ(QR(PJSetPower)(handle, 1), -133) << "power refused while cooling";
    // 0xA0 is 0x80 and 0x20 together. In the second half 0x80 goes out and 0x20 stays until the
    // cooling ends.
    EXPECT_EQ(StatusBecomes(handle, 0x20), 0x20) << "cooling, second half";
    EXPECT_EQ(StatusBecomes(handle, 0x00), 0x00);
    // Set only now, since the value of 0 from SetUp would let the projector skip the warming
    // phase.
    ASSERT_TRUE(sim.SetState(target, 4, "warm_ms", "1000"));
    ASSERT_EQ(QR(PJSetPower)(handle, 1), 0);
    EXPECT_EQ(StatusByte(handle), 0x80) << "warming";
    EXPECT_EQ(QR(PJSetInput)(handle, 2), -110) << "not on yet";
    EXPECT_EQ(StatusBecomes(handle, 0x02), 0x02);
    ASSERT_TRUE(sim.SetState(target, 4, "switch_ms", "1000"));
    ASSERT_EQ(QR(PJSetInput)(handle, 2), 0);
    // 0x40 joins the 0x02 of a projector that is on.
    EXPECT_EQ(StatusByte(handle), 0x42) << "input switching";
    ASSERT_TRUE(sim.SetState(target, 4, "status", "0x80"));
    // The switching may still run when the status is forced, so this polls until 0x40 is gone and
    // only 0x80 and 0x02 remain.
    EXPECT_EQ(StatusBecomes(handle, 0x82), 0x82) << "a projector that stays busy";
}

TEST_P(QuorraneRoad, RawCommandsPassThroughWithTheProjectorsId)
{
    // The lamp-time frame of the program: 03 96 00 00 02 01 08 A4.
    const BYTE frame[] = {0x03, 0x96, 0x00, 0x00, 0x02, 0x01, 0x08, 0xA4};
    ASSERT_TRUE(sim.SetState(target, 4, "lamp2_remain", "3600"));
    BYTE reply[QR_ANY_REPLY_BUF];
    int length = 0;
    ASSERT_EQ(QR(PJAnyCommand)(handle, frame, 8, reply, &length), 0);
    ASSERT_EQ(length, 12);
    // The reply repeats the command with 0x20 added to its first byte, then has the id 4 and six
    // data bytes. The last four of these are 3600 with the low byte first: 0x0E10 becomes 10 0E 00
    // 00. The checksum E2 is the low byte of the sum.
    EXPECT_EQ(Bytes(reply, reply + 12),
              (Bytes{0x23, 0x96, 0x04, 0x00, 0x06, 0x01, 0x00, 0x10, 0x0E, 0x00, 0x00, 0xE2}));
    auto heard = sim.ReceivedFrames(target);
    ASSERT_FALSE(heard.empty());
    // The id in the third byte turns from 0 to 4, so the checksum has to be made anew: A4 + 4 =
    // A8.
    EXPECT_EQ(heard.back().bytes, (std::vector<uint8_t>{0x03, 0x96, 0x04, 0x00, 0x02, 0x01, 0x08, 0xA8}))
        << "the frame goes out addressed to the projector that was confirmed";

    // The image-sensor readiness frame: "not ready yet" is 1, then ready.
    const BYTE ready[] = {0x03, 0xB0, 0x00, 0x00, 0x02, 0x28, 0x00, 0xDD};
    // The fault holds for one answer, so the second call gets the simulator's own reply. Error
    // 0xFF on this frame comes back as 1 and not by the usual rule of -(100 + number).
    ASSERT_TRUE(
        sim.SetFault(target, Fault("reply", Cmd(0x03, 0xB0), 1, 0, ErrorReplyHex(0x03, 0xB0, 4, 0xFF))));
    EXPECT_EQ(QR(PJAnyCommand)(handle, ready, 8, reply, &length), 1);
    EXPECT_EQ(QR(PJAnyCommand)(handle, ready, 8, reply, &length), 0);
}

TEST_P(QuorraneRoad, ImageSensorBlocksCarryThePicture)
{
    BYTE block[QR_SENSOR_BLOCK_SIZE + 4];
    memset(block, 0xEE, sizeof block);
    int blockOut = -1, length = -1;
    ASSERT_EQ(QR(PJGetImageSensorPicture)(handle, 5, &blockOut, &length, block), 0);
    EXPECT_EQ(blockOut, 5);
    EXPECT_EQ(length, 960);
    EXPECT_EQ(block[QR_SENSOR_BLOCK_SIZE], 0xEE) << "wrote past the 971-byte block";
    // Block 5 holds rows 10 and 11; pixel (x, 10) sits at 11 + 3x.
    const BYTE* px = block + QR_SENSOR_HEADER + 3 * 40;
    // Integer division, as in the simulator's gradient: 10200 / 159 is 64, and 2550 / 145 in the
    // next line is 17.
    EXPECT_EQ(px[0], 40 * 255 / 159);
    EXPECT_EQ(px[1], 10 * 255 / 145);
    EXPECT_EQ(px[2], 50);
    // With two rows to a block, block 73 would begin at row 146, past the last row, 145, to which
    // the gradient is scaled.
    EXPECT_EQ(QR(PJGetImageSensorPicture)(handle, 73, &blockOut, &length, block), -110);

    // A short block leaves no bytes of the one before in the picture.
    const std::string shortBlock = SimHex(quorrane::MakeFrame(0x23, 0x0D, 4, 0, {7, 8, 9}));
    ASSERT_TRUE(sim.SetFault(target, Fault("reply", Cmd(0x03, 0x0D), 1, 0, shortBlock)));
    ASSERT_EQ(QR(PJGetImageSensorPicture)(handle, 6, &blockOut, &length, block), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Bytes(block + QR_SENSOR_HEADER, block + QR_SENSOR_HEADER + 4), (Bytes{7, 8, 9, 0}));
    // The other 957 of the 960 data bytes have to be zero, not only the one right behind the data.
    EXPECT_EQ(std::count(block + QR_SENSOR_HEADER + 3, block + QR_SENSOR_BLOCK_SIZE, 0), QR_SENSOR_DATA - 3);
    EXPECT_EQ(block[QR_SENSOR_BLOCK_SIZE], 0xEE);
}

TEST_P(QuorraneRoad, FaultsMapToResultCodes)
{
    // An error number n in the reply gives -(100 + n), so 33 becomes -133. A broken checksum and a
    // reply from id 9 instead of 4 both count as no answer and give -3, just like silence.
    struct Case {
        const char* what;
        SimFault fault;
        int expected;
    } cases[] = {
        {"no answer", Fault("silent", Cmd(0x03, 0x00)), -3},
        {"broken checksum", Fault("badsum", Cmd(0x03, 0x00)), -3},
        {"power refused", Fault("reply", Cmd(0x03, 0x00), 0, 0, ErrorReplyHex(0x03, 0x00, 4, 33)), -133},
        {"forced mute", Fault("reply", Cmd(0x03, 0x00), 0, 0, ErrorReplyHex(0x03, 0x00, 4, 24)), -124},
        {"not now", Fault("reply", Cmd(0x03, 0x00), 0, 0, ErrorReplyHex(0x03, 0x00, 4, 10)), -110},
        {"another projector's answer",
         Fault("reply", Cmd(0x03, 0x00), 0, 0,
               SimHex(quorrane::MakeFrame(0x23, 0x00, 9, 0, {1, 1, 0, 0, 0}))),
         -3},
    };
    const int kind = GetParam() == Road::Serial ? QR_KIND_SERIAL : QR_KIND_LAN;
    for (auto& c : cases) {
        // The cases of -3 wait out the whole time-out and get the short one. The others end with
        // the reply and get the long one, so that a slow machine does not turn them into -3.
        QR(PJCommDevSetAckTimeoutAndReSendCount)(kind, c.expected == -3 ? kSilenceMs : kAnswerMs, 0);
        // Removes the fault of the case before, which would otherwise still apply to the same
        // command.
        ASSERT_TRUE(sim.ClearFaults(target));
        ASSERT_TRUE(sim.SetFault(target, c.fault)) << sim.LastError();
        int v[5];
        EXPECT_EQ(QR(PJGetStatus)(handle, &v[0], &v[1], &v[2], &v[3], &v[4]), c.expected) << c.what;
        // The handle keeps the result of its last command, and it has to agree with what the call
        // returned.
        EXPECT_EQ(QR(PJGetFunctionResult)(handle), c.expected) << c.what;
    }
    ASSERT_TRUE(sim.ClearFaults(target));
    // A resend after silence: one lost answer is made good.
    QR(PJCommDevSetAckTimeoutAndReSendCount)(kind, 1000, 1);
    // Swallows the first name request only. The one resend allowed above then gets its answer,
    // after about a second.
    ASSERT_TRUE(sim.SetFault(target, Fault("silent", Cmd(0x03, 0x0B), 1)));
    char name[QR_NAME_BUF];
    EXPECT_EQ(QR(PJGetProjectorName)(handle, name), 0);
    EXPECT_STREQ(name, "SIM4");
}

// The generator puts readable names in place of index numbers, as in
// Lines/QuorraneRoad.SetCommandsChangeTheProjector/Tcp. They have to differ from each other and
// may hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Lines, QuorraneRoad, ::testing::Values(Road::Serial, Road::Tcp),
                         [](const auto& info) { return info.param == Road::Serial ? "Serial" : "Tcp"; });

}  // namespace
