// The image-sensor window over the whole road: the step machine opens the
// simulated projector, waits until its sensor is ready, sets the control value
// and fetches the picture block by block; the drawn picture is compared pixel
// by pixel with the simulator's own.
#include <functional>

#include "../command/CommRoadFixture.h"
#include "ImageSensorSupport.h"
#include "core/Fonts.h"
#include "core/RegSettings.h"

namespace {

constexpr int kSensorModel = 7;  // a sample model with an image sensor

// A thread timer that acts from inside the pumps of a running transfer.
class DuringTransfer {
 public:
    explicit DuringTransfer(std::function<bool()> act)
    {
        Act() = std::move(act);
        m_timer = SetTimer(nullptr, 0, 10, Proc);
    }
    ~DuringTransfer() { KillTimer(nullptr, m_timer); }

 private:
    static std::function<bool()>& Act()
    {
        static std::function<bool()> a;
        return a;
    }
    // Acts once: the action returns true when it has done its part.
    static void CALLBACK Proc(HWND, UINT, UINT_PTR, DWORD)
    {
        if (Act() && Act()()) Act() = nullptr;
    }
    UINT_PTR m_timer = 0;
};

// The block whose picture bytes ISensorBuf holds now.
int LastBlock()
{
    return ISensorBuf[0] | ISensorBuf[1] << 8;
}

class ImageSensorRoad : public CommRoad {
 protected:
    void SetUp() override
    {
        CommRoad::SetUp();
        LanguageChoose(GetUserDefaultLangID());
        ResFontInit();
        SensorStateReset();
        ISensorTop = ISensorLeft = 0;
    }
    void TearDown() override
    {
        frmImageSensor.Unload();
        SensorStateReset();
        CommRoad::TearDown();
    }
    // A serial line with a sensor projector (id 1) and its record.
    int16_t SerialSensor(int com, int seed = 0)
    {
        EXPECT_TRUE(sim.AddSerialLine(com, 38400, {{1, 0, kSensorModel, ""}})) << sim.LastError();
        sim.SetState(SimCom(com), 1, "sensor_seed", std::to_string(seed));
        return AddSerial(com, 38400);
    }
    int16_t TcpSensor(const std::string& addr, std::string& target, int seed = 0)
    {
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, kSensorModel, ""}});
        EXPECT_GT(port, 0) << sim.LastError();
        target = SimTcp(addr, port);
        sim.SetState(target, 1, "sensor_seed", std::to_string(seed));
        return AddLan(addr, port);
    }
    // The simulator's picture of projector 1 of target: 160 x 146 pixels.
    Pixels SimPicture(const std::string& target)
    {
        std::string hex;
        EXPECT_TRUE(sim.Request("SENSOR " + target + " id=1", &hex)) << sim.LastError();
        const std::vector<uint8_t> bytes = SimBytes(hex);
        Pixels out;
        for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
            out.push_back(static_cast<uint32_t>(bytes[i]) << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(kSensorPixels));
        return out;
    }
    int Frames(const std::string& target, int c1, int c2)
    {
        int n = 0;
        for (const SimFrame& f : sim.ReceivedFrames(target))
            if (f.heard && f.bytes.size() > 2 && f.bytes[0] == c1 && f.bytes[1] == c2) ++n;
        return n;
    }
    void Show(int16_t index, int sliderPos = 2)
    {
        frmImageSensor.FormShow(index);
        ASSERT_TRUE(frmImageSensor.IsLoaded());
        SendMessageA(SensorItem(frmImageSensorForm::kSdrImageCtl), TBM_SETPOS, TRUE, sliderPos);
    }
    // Start, the first picture drawn, then Stop and back to idle.
    bool OnePicture(DWORD ms = 60000)
    {
        SensorClick(frmImageSensorForm::kCmdStart);
        const bool drawn = ui::PumpUntil([] { return ISensorPicShown != 0; }, ms);
        SensorClick(frmImageSensorForm::kCmdStop);
        return drawn && Idle();
    }
    static bool Idle(DWORD ms = 30000)
    {
        return ui::PumpUntil([] { return ISensorState == 0 && SensorEnabled(frmImageSensorForm::kCmdStart); },
                             ms);
    }
};

// The picture the window drew, the screen shows and a save would write is the
// simulator's picture, row for row; the slider's value reached the projector.
TEST_F(ImageSensorRoad, FullPictureOverSerialAndTcp)
{
    struct Case {
        const char* what;
        int sliderPos;
        int control;
    };
    for (const Case c : {Case{"serial", 0, 4}, Case{"tcp", 4, 2}}) {
        SCOPED_TRACE(c.what);
        SensorStateReset();
        std::string target = SimCom(150);
        const int16_t index =
            std::string(c.what) == "serial" ? SerialSensor(150, 0) : TcpSensor("127.0.0.150", target, 77);
        Show(index, c.sliderPos);
        EXPECT_EQ(frmImageSensor.Caption(), PjInfoTbl[index].SetName);
        ASSERT_TRUE(OnePicture()) << "no picture";
        const Pixels expected = FirstRows(SimPicture(target), kSensorShownRows);
        EXPECT_SAME_PICTURE(DrawnPicture(), expected);
        EXPECT_SAME_PICTURE(ShownPicture(), expected) << "the screen shows the drawn picture";
        EXPECT_EQ(sim.GetState(target, 1)["sensor_control"], std::to_string(c.control));
        EXPECT_TRUE(SensorEnabled(frmImageSensorForm::kCmdSaveAs));
        EXPECT_FALSE(SensorEnabled(frmImageSensorForm::kCmdStop));
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(PjInfoTbl[index].OpenSts, kOpenOpen) << "the stop leaves the connection to the idle closer";
        frmImageSensor.Unload();
    }
}

// Blocks that come back otherwise: skipped ones (-110 and silence, -3) leave
// their own two rows black and every other row in its place; a short block is
// black after its last byte.
TEST_F(ImageSensorRoad, SkippedAndShortBlocksKeepEveryOtherRowInPlace)
{
    struct Case {
        const char* fault;
        int block;
        int goodBytes;  // picture bytes of the block that arrive
    };
    const int16_t index = SerialSensor(151);
    // Short enough for the silent block, long enough that a block the loaded
    // machine answers late is not taken for a silent one.
    SerialAckTimeout = 1000;
    const std::string target = SimCom(151);
    for (const Case c : {Case{"5:skip", 5, 0}, Case{"5:silent", 5, 0}, Case{"70:short:100", 70, 100}}) {
        SCOPED_TRACE(c.fault);
        SensorStateReset();
        ASSERT_TRUE(sim.SetState(target, 1, "sensor_fault", c.fault));
        Show(index);
        ASSERT_TRUE(OnePicture());
        Pixels expected = FirstRows(SimPicture(target), kSensorShownRows);
        for (int b = c.goodBytes; b < kSensorBlockBytes; ++b) {
            const int k = c.block * kSensorBlockBytes + b;
            uint32_t& px = expected[static_cast<std::size_t>(k / 3)];
            px &= ~(0xFFu << (8 * (2 - k % 3)));
        }
        EXPECT_SAME_PICTURE(DrawnPicture(), expected);
        EXPECT_TRUE(boxes.Boxes().empty()) << "a skipped block shows nothing";
        frmImageSensor.Unload();
    }
}

// A projector that is not ready yet: one-second waits, no message, then the picture.
TEST_F(ImageSensorRoad, NotReadyWaitsASecondAtATime)
{
    const int16_t index = SerialSensor(152);
    ASSERT_TRUE(sim.SetState(SimCom(152), 1, "sensor_not_ready", "3"));
    Show(index);
    ASSERT_TRUE(OnePicture());
    EXPECT_EQ(waits(), (std::vector<int16_t>{1, 1, 1}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Never ready: 61 checks, then "Projector can't be prepared."; a second Start
// waits the full minute again.
TEST_F(ImageSensorRoad, NeverReadyGivesUpAfterAMinuteAtEachStart)
{
    const int16_t index = SerialSensor(152);
    const std::string target = SimCom(152);
    ASSERT_TRUE(sim.SetState(target, 1, "sensor_not_ready", "-1"));
    Show(index);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        SensorClick(frmImageSensorForm::kCmdStart);
        ASSERT_TRUE(Idle(60000));
        EXPECT_EQ(Frames(target, 0x03, 0xB0), 61 * start);
        ASSERT_EQ(boxes.Boxes().size(), static_cast<std::size_t>(start));
        EXPECT_EQ(boxes.Boxes().back().text, GetResString(1634));
        EXPECT_EQ(waits().size(), static_cast<std::size_t>(61 * start));
    }
    EXPECT_FALSE(ISensorPicShown);
    EXPECT_FALSE(SensorEnabled(frmImageSensorForm::kCmdSaveAs));
}

// Stop while the projector is not ready yet: the wait ends after the current
// second and the buttons are idle again.
TEST_F(ImageSensorRoad, StopWhileNotReadyEndsTheWait)
{
    const int16_t index = SerialSensor(152);
    const std::string target = SimCom(152);
    ASSERT_TRUE(sim.SetState(target, 1, "sensor_not_ready", "-1"));
    core::Clock().waitSec = [](int16_t s) {
        waits().push_back(s);
        if (waits().size() == 3) SensorClick(frmImageSensorForm::kCmdStop);
    };
    Show(index);
    SensorClick(frmImageSensorForm::kCmdStart);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(waits().size(), 3u);
    EXPECT_EQ(Frames(target, 0x03, 0xB0), 3);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A readiness check without an answer: the connection-error message with its
// 10-second wait, then "Projector can't be prepared."
TEST_F(ImageSensorRoad, SilentReadinessShowsTheErrorThenGivesUp)
{
    const int16_t index = SerialSensor(152);
    SerialAckTimeout = 300;
    ASSERT_TRUE(sim.SetFault(SimCom(152), Fault("silent", 0x03B0)));
    Show(index);
    SensorClick(frmImageSensorForm::kCmdStart);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1405));
    EXPECT_EQ(boxes.Boxes()[1].text, GetResString(1634));
    EXPECT_EQ(waits(), (std::vector<int16_t>{10}));
}

// Stop in the middle of a transfer: it ends after the current block, nothing
// is drawn and the window is idle at the next tick.
TEST_F(ImageSensorRoad, StopDuringTheTransferEndsAfterTheBlock)
{
    const int16_t index = SerialSensor(153);
    const std::string target = SimCom(153);
    ASSERT_TRUE(sim.Request("FAULT " + target + " kind=delay cmd=030d ms=30"));
    Show(index);
    int stoppedAt = -1;
    {
        DuringTransfer stop([&] {
            if (ISensorState != 3 || LastBlock() < 10) return false;
            stoppedAt = LastBlock();
            SensorClick(frmImageSensorForm::kCmdStop);
            return true;
        });
        SensorClick(frmImageSensorForm::kCmdStart);
        ASSERT_TRUE(Idle(60000));
    }
    ASSERT_GE(stoppedAt, 10);
    // The timer acts inside the wait for the block after the one in the buffer.
    EXPECT_EQ(Frames(target, 0x03, 0x0D), stoppedAt + 2) << "no block after the one under way";
    EXPECT_FALSE(ISensorPicShown) << "nothing drawn";
    EXPECT_FALSE(SensorEnabled(frmImageSensorForm::kCmdStop));
    EXPECT_TRUE(SensorEnabled(frmImageSensorForm::kCmdStart));
    EXPECT_SAME_PICTURE(ShownPicture(), Pixels(ISensorPlaceholder().begin(), ISensorPlaceholder().end()))
        << "the placeholder stays";
}

// Closing the window during a transfer: the transfer ends after its block,
// the window goes at once and the stop step does not run.
TEST_F(ImageSensorRoad, ClosingDuringTheTransferEndsItAfterTheBlock)
{
    const int16_t index = SerialSensor(153);
    const std::string target = SimCom(153);
    ASSERT_TRUE(sim.Request("FAULT " + target + " kind=delay cmd=030d ms=30"));
    Show(index);
    int closedAt = -1;
    {
        DuringTransfer close([&] {
            if (ISensorState != 3 || LastBlock() < 3) return false;
            closedAt = LastBlock();
            PostMessageA(SensorItem(frmImageSensorForm::kSdrImageCtl), WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        });
        SensorClick(frmImageSensorForm::kCmdStart);
        ASSERT_TRUE(ui::PumpUntil([] { return !frmImageSensor.IsLoaded(); }, 30000));
        ui::PumpFor(300);
    }
    ASSERT_GE(closedAt, 3);
    EXPECT_LE(Frames(target, 0x03, 0x0D), closedAt + 3) << "the transfer did not run on";
    EXPECT_EQ(ISensorFormOpen, 0);
    EXPECT_EQ(ISensorState, 3) << "the stop step did not run";
    EXPECT_FALSE(ISensorPicShown);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A block the projector refuses starts the sequence over without a message;
// once it answers, the whole picture arrives.
TEST_F(ImageSensorRoad, RefusedBlockStartsTheSequenceOver)
{
    std::string target;
    const int16_t index = TcpSensor("127.0.0.151", target);
    ASSERT_TRUE(sim.SetState(target, 1, "sensor_fault", "9:error"));
    Show(index);
    DuringTransfer heal([&] {
        if (Frames(target, 0x00, 0x01) < 1 || Frames(target, 0x03, 0xB0) < 3) return false;
        sim.SetState(target, 1, "sensor_fault", "");
        return true;
    });
    ASSERT_TRUE(OnePicture());
    EXPECT_GE(Frames(target, 0x03, 0xB0), 3) << "readiness asked again after the restart";
    EXPECT_SAME_PICTURE(DrawnPicture(), FirstRows(SimPicture(target), kSensorShownRows));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Opening the sensor for another projector during a transfer: the caption
// changes at once and the sequence starts over for that projector.
TEST_F(ImageSensorRoad, AnotherProjectorDuringATransferStartsOver)
{
    // Serial lines: their waits pump messages all along, so the second
    // projector is chosen in the middle of the first one's transfer.
    const std::string first = SimCom(150), second = SimCom(151);
    const int16_t a = SerialSensor(150, 0);
    const int16_t b = SerialSensor(151, 99);
    ASSERT_TRUE(sim.Request("FAULT " + first + " kind=delay cmd=030d ms=20"));
    Show(a);
    std::string captionAfter;
    DuringTransfer other([&] {
        if (ISensorState != 3 || LastBlock() < 5) return false;
        frmImageSensor.FormShow(b);
        captionAfter = frmImageSensor.Caption();
        return true;
    });
    ASSERT_TRUE(OnePicture());
    EXPECT_EQ(captionAfter, PjInfoTbl[b].SetName);
    EXPECT_EQ(frmImageSensor.ISensDevNo, b);
    EXPECT_LT(Frames(first, 0x03, 0x0D), kSensorBlocks) << "the first transfer ended early";
    EXPECT_SAME_PICTURE(DrawnPicture(), FirstRows(SimPicture(second), kSensorShownRows));
}

// A model without a sensor refuses the control value: "not supported", then idle.
TEST_F(ImageSensorRoad, ModelWithoutSensorIsNotSupported)
{
    ASSERT_TRUE(sim.AddSerialLine(150, 38400, {{1, 0, 3, ""}})) << sim.LastError();
    const int16_t index = AddSerial(150, 38400);
    Show(index);
    SensorClick(frmImageSensorForm::kCmdStart);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1600));
    EXPECT_FALSE(ISensorPicShown);
}

}  // namespace
