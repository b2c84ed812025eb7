// The standard message boxes (texts, titles, styles, detail lines) and the
// wait that follows a connection failure; time is driven by the test.
#include <gtest/gtest.h>
#include <windows.h>

#include "BoxRecorder.h"
#include "command/PjInfo.h"
#include "command/PjInfoTblLink.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/Wait.h"

namespace {

// Checks the message functions by the boxes they leave in BoxRecorder, and WaitSec by the sleeps
// it asks for. MsgBoxTest replaces two process-wide hooks: the wait, whose seconds are collected
// in this list, and the last-error query, which notes the handle and answers -7. The records in
// PjInfoTbl together with CurCommHandle and CmdPjIndex decide which projector a box names.
// WaitTest replaces the tick count and the idle step instead, and the last test runs on the real
// clock.
std::vector<int16_t> g_waits;
std::vector<int32_t> g_errorHandles;

// Copies the texts without a terminator, so it relies on a new record being zero-filled and on
// texts shorter than the buffers. LanType 0 makes the box show the address, 1 the host name.
PjInfo Lan(const char* ip, const char* host, uint8_t lanType, int32_t handle)
{
    PjInfo r;
    r.DevSet.DeviceSel = kDeviceLan;
    r.DevSet.LanType = lanType;
    std::copy(ip, ip + strlen(ip), r.DevSet.IpAddress);
    std::copy(host, host + strlen(host), r.DevSet.HostName);
    r.CommHandle = handle;
    return r;
}

PjInfo Serial(int32_t handle)
{
    PjInfo r;
    r.DevSet.DeviceSel = kDeviceSerial;
    r.CommHandle = handle;
    return r;
}

const std::string kNoResponse = "There is no response from the projector.";
// Compared byte for byte, so the mix of \n and \r\n is part of the expected text.
const std::string kHints =
    "The connection environment might be experiencing technical difficulties, or\n"
    "you may need to adjust IP address settings.\r\nPlease make sure that IP Adress is spelled correctly.";

class MsgBoxTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        GlobalInit();
        ResIdOffset = 4000;
        DetailMsg = kFalse;
        ProcessNo = 0;
        CmdPjIndex = 0;
        g_waits.clear();
        PjInfoTblClear();
        g_errorHandles.clear();
        // DetailMsgDsp asks for a wait of 10 seconds after its box; recording the request keeps
        // the tests from really waiting.
        core::Clock().waitSec = [](int16_t s) { g_waits.push_back(s); };
        PjInfoTblLinks().lastError = [](int32_t& handle) {
            g_errorHandles.push_back(handle);
            return -7;
        };
    }
    // The hooks and the table outlive the fixture, so later tests would still run on these
    // replacements without the reset.
    void TearDown() override
    {
        core::ResetClock();
        PjInfoTblLinkReset();
        PjInfoTblClear();
    }
    // Returns the single box of the last call. A wrong number is reported but does not stop the
    // test, so an empty list yields a blank record, static because a reference to it is returned;
    // back() on an empty vector would be undefined.
    const RecordedBox& Only()
    {
        EXPECT_EQ(m_boxes.size(), 1u);
        static const RecordedBox none{};
        return m_boxes.empty() ? none : m_boxes.back();
    }
    BoxRecorder recorder;
    std::vector<RecordedBox>& m_boxes = BoxRecorder::Boxes();
};

// The foreground flag 0x10000 is joined by OR, not added: 0x30 becomes 0x10030, and 0x10030 stays
// as it is. The ProcessNo line appears in detail mode only.
TEST_F(MsgBoxTest, ResMsgDspTextTitleStyleAndDetailLine)
{
    // Differs from the recorder's own IDOK, so the check below shows that the answer is passed
    // through.
    BoxRecorder::DefaultAnswer() = IDCANCEL;
    EXPECT_EQ(ResMsgDsp(1524, 0x30), IDCANCEL);
    EXPECT_EQ(Only().text, "Controlling the USB device failed.");
    EXPECT_EQ(Only().title, "Orvantix");
    EXPECT_EQ(Only().style, 0x10030u);

    m_boxes.clear();
    ResMsgDsp(1524, 0x10030);
    EXPECT_EQ(Only().style, 0x10030u);

    m_boxes.clear();
    DetailMsg = kTrue;
    ResMsgDsp(1524, 0x40121);
    EXPECT_EQ(Only().text, "Controlling the USB device failed.\r\nProcessNo 0");
    EXPECT_EQ(Only().style, 0x50121u);
    ProcessNo = 4510;
    ResMsgDsp(99999, 0x10);
    EXPECT_EQ(m_boxes.back().text, "\r\nProcessNo 4510");  // a missing text still shows the box
}

// Outside detail mode the last error is not even asked for. In detail mode it is asked for with
// the current handle, and its line takes the place of the ProcessNo line, so 4200 does not appear.
TEST_F(MsgBoxTest, CommErrMsgShowAddsTheLastErrorInDetailModeOnly)
{
    CurCommHandle = 3;
    CommErrMsgShow(1405, 0x30);
    EXPECT_EQ(Only().text, kNoResponse);
    EXPECT_TRUE(g_errorHandles.empty());

    m_boxes.clear();
    DetailMsg = kTrue;
    ProcessNo = 4200;
    CommErrMsgShow(1405, 0x30);
    EXPECT_EQ(Only().text, kNoResponse + "\r\n\r\nError number: -7");
    EXPECT_EQ(Only().style, 0x10030u);
    EXPECT_EQ(g_errorHandles, std::vector<int32_t>{3});
}

// With -999 for both index and handle, the current handle 5 leads to record 1, and its address is
// shown. The second call names the same record by its index, now with LanType 1, and gets the host
// name.
TEST_F(MsgBoxTest, DetailMsgDspNamesALanProjectorAndWaits)
{
    PjInfoTbl = {Serial(-1), Lan("192.168.1.20", "pj-hall", 0, 5)};
    CurCommHandle = 5;
    EXPECT_EQ(DetailMsgDsp(1405, -999, -999), IDOK);
    EXPECT_EQ(Only().text, kNoResponse + "(192.168.1.20)\r\n" + kHints);
    EXPECT_EQ(Only().title, "Orvantix");
    EXPECT_EQ(Only().style, 0x10030u);
    EXPECT_EQ(g_waits, std::vector<int16_t>{10});

    m_boxes.clear();
    PjInfoTbl[1].DevSet.LanType = 1;
    DetailMsg = kTrue;
    DetailMsgDsp(1405, 1, 0);
    EXPECT_EQ(Only().text, kNoResponse + "(pj-hall)\r\n" + kHints + "\r\n\r\nError number: -7");
}

// Handle 2 belongs to the serial record, so neither a name nor the hints are shown although a LAN
// record stands first in the table. The wait follows all the same.
TEST_F(MsgBoxTest, DetailMsgDspForOtherKindsIsTheCommunicationBox)
{
    PjInfoTbl = {Lan("10.0.0.9", "", 0, 4), Serial(2)};
    CurCommHandle = 2;
    DetailMsgDsp(1406, -999, -999);
    EXPECT_EQ(Only().text, "A send error occurs.");
    EXPECT_EQ(Only().style, 0x10030u);
    EXPECT_EQ(g_waits, std::vector<int16_t>{10});
}

// A given index comes first, then the given handle or, for -999, the current one, and last
// CmdPjIndex. The rows are built so that a wrong step changes the kind of box: handle 8 is paired
// with CmdPjIndex 0, a LAN record, so a box without a name proves that the handle decided.
TEST_F(MsgBoxTest, DetailMsgDspChoosesTheRecord)
{
    struct Case {
        int32_t pjIndex, handle, curHandle;
        int16_t cmdPjIndex;
        bool lanBox;
    };
    // Record 0: closed LAN; 1: serial holding handle 8; 2: LAN holding handle 9.
    const Case cases[] = {
        {-999, 9, -1, 1, true},    // the record holding the handle
        {-999, -999, 9, 1, true},  // the current handle
        {-999, 4, -1, 1, false},   // no record holds it: CmdPjIndex
        {-999, -1, -1, 1, false},  // no connection: closed records are not meant
        {-999, -999, -1, 1, false}, {-999, 8, -1, 0, false},
        {0, 8, -1, 1, true},      // an explicit index ignores the handle
        {7, -999, -1, 1, false},  // no such record: no name to show
        {-999, -1, -1, 30, false},
    };
    for (const Case& c : cases) {
        PjInfoTbl = {Lan("10.0.0.1", "", 0, -1), Serial(8), Lan("10.0.0.2", "", 0, 9)};
        m_boxes.clear();
        CurCommHandle = c.curHandle;
        CmdPjIndex = c.cmdPjIndex;
        DetailMsgDsp(1405, c.pjIndex, c.handle);
        ASSERT_EQ(m_boxes.size(), 1u);
        const bool lan = m_boxes[0].text.find("(10.0.0.") != std::string::npos;
        EXPECT_EQ(lan, c.lanBox) << c.pjIndex << " " << c.handle << " " << c.curHandle;
    }
}

// Both buffers are filled to the last byte, so the name has to end at the buffer size: 256 for the
// host name, 30 for the address. The parentheses in the searched text make one byte more or less
// fail.
TEST_F(MsgBoxTest, NamesAreReadInsideTheRecordBuffers)
{
    PjInfo full = Lan("", "", 1, 1);
    std::fill(std::begin(full.DevSet.HostName), std::end(full.DevSet.HostName), 'h');  // no terminator
    PjInfo fullIp = Lan("", "", 0, 2);
    std::fill(std::begin(fullIp.DevSet.IpAddress), std::end(fullIp.DevSet.IpAddress), '1');
    PjInfoTbl = {full, fullIp};
    DetailMsgDsp(1405, 0, 0);
    EXPECT_NE(m_boxes.back().text.find("(" + std::string(256, 'h') + ")"), std::string::npos);
    DetailMsgDsp(1405, 1, 0);
    EXPECT_NE(m_boxes.back().text.find("(" + std::string(30, '1') + ")"), std::string::npos);
}

// Four codes have a text of their own; -150 gets the general text with its number. Detail mode is
// on to show that no ProcessNo line is added here.
TEST_F(MsgBoxTest, PjErrorMsgShowByCode)
{
    const std::pair<int32_t, std::string> cases[] = {
        {-121, "This function cannot be executed because the projector is set at the External Control mode."},
        {-125, "Cannot be done. The projector is running in the Link mode."},
        {-137, "Execution is not possible during mirror cover closed.\nExecute after opening mirror cover."},
        {-138, "Error in sensor.\nExecute after removing an object in the sensor part."},
        {-150, "A communication error with the projector has occurred.\r\nError number: -150"},
    };
    DetailMsg = kTrue;
    for (const auto& [code, text] : cases) {
        m_boxes.clear();
        PjErrorMsgShow(code);
        EXPECT_EQ(Only().text, text) << code;
        EXPECT_EQ(Only().title, "Orvantix");
        EXPECT_EQ(Only().style, 0x10030u);
    }
}

// ---- WaitSec on a driven clock ----

uint32_t g_now = 0;
// The longest sleep WaitSec allowed at each idle step, in milliseconds.
std::vector<uint32_t> g_idleAsks;

// The fake idle moves the clock by at most 300 ms, as if a message had ended the sleep early, so a
// second takes several steps. Returning true lets the wait go on.
class WaitTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        g_idleAsks.clear();
        core::Clock().tickCount = [] { return g_now; };
        core::Clock().idle = [](uint32_t maxMs) {
            g_idleAsks.push_back(maxMs);
            g_now += std::min<uint32_t>(maxMs, 300);
            return true;
        };
    }
    void TearDown() override { core::ResetClock(); }
};

// The second start lies 512 ms before the 32-bit tick count wraps, so the wrap falls into the
// first second; unsigned subtraction still gives 3000. At 300 ms a step, one second asks for 1000,
// 700, 400 and 100, and the next begins again at 1000.
TEST_F(WaitTest, WaitsWholeSecondsOfElapsedTimeAlsoAcrossTheTickWrap)
{
    for (uint32_t start : {0u, 0xFFFFFE00u}) {
        g_now = start;
        g_idleAsks.clear();
        WaitSec(3);
        EXPECT_EQ(g_now - start, 3000u) << start;
        // Never asks to sleep past the end of the running second.
        const std::vector<uint32_t> second{1000, 700, 400, 100};
        std::vector<uint32_t> three;
        for (int i = 0; i < 3; ++i) three.insert(three.end(), second.begin(), second.end());
        EXPECT_EQ(g_idleAsks, three) << start;
    }
}

TEST_F(WaitTest, NothingOrLessReturnsAtOnce)
{
    g_now = 5;
    WaitSec(0);
    WaitSec(-3);
    EXPECT_TRUE(g_idleAsks.empty());
    EXPECT_EQ(g_now, 5u);
}

TEST_F(WaitTest, StopsWhenTheProgramQuits)
{
    int calls = 0;
    // A static can be used in a lambda without being captured, so the idle function reaches the
    // local count through it.
    static int* counter;
    counter = &calls;
    core::Clock().idle = [](uint32_t) {
        ++*counter;
        return false;
    };
    WaitSec(10);
    EXPECT_EQ(calls, 1);
}

int g_timerTicks = 0;

LRESULT CALLBACK TimerWindow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_TIMER) ++g_timerTicks;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Uses no fixture, so the real clock is in place. A 100 ms timer can fire about ten times in the
// second; asking for five leaves room for a slow machine. The ticks arrive only if the wait
// dispatches window messages.
TEST(WaitSecReal, TimersRunDuringTheWait)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = TimerWindow;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KestruneWaitTest";
    RegisterClassA(&wc);
    HWND hwnd =
        CreateWindowA("KestruneWaitTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    SetTimer(hwnd, 1, 100, nullptr);
    const DWORD start = GetTickCount();
    WaitSec(1);
    const DWORD elapsed = GetTickCount() - start;
    KillTimer(hwnd, 1);
    DestroyWindow(hwnd);
    EXPECT_GE(elapsed, 1000u);
    EXPECT_GE(g_timerTicks, 5);
}

}  // namespace
