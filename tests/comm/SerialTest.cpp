// Sorrix over real serial lines: pseudo-terminals served by the projector
// simulator and linked into the prefix as COM10 and up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "Frames.h"
#include "PjTable.h"
#include "SimClient.h"
#include "Sorrix.h"
#include "SorrixFixture.h"
#include "Transport.h"
#include "lan/LanPeer.h"
#include "lan/WireHelpers.h"

using namespace sorrix;

namespace {

std::string ComName(int com)
{
    return "\\\\.\\COM" + std::to_string(com);
}

SimFault Fault(const char* kind)
{
    SimFault f;
    f.kind = kind;
    return f;
}

const char* kInfo = "0102030405060708090a0b0c0d0e0f10";

// A serial receive returns at once while the port is empty, so callers poll.
template <typename Receive>
int PollReceive(Receive receive)
{
    const DWORD start = GetTickCount();
    int n = 0;
    while ((n = receive()) == 0 && GetTickCount() - start < 3000) Sleep(5);
    return n;
}

class SerialLine : public SorrixSimTest {
 protected:
    // A line at baud with projectors of the given ids, registered at rate and opened.
    int OpenLine(int com, int baud, std::vector<int> ids, const char* rate)
    {
        std::vector<SimProjector> pjs;
        for (int id : ids) pjs.push_back({id, 0, -1, kInfo});
        EXPECT_TRUE(sim.AddSerialLine(com, baud, pjs)) << sim.LastError();
        int dev = AppendDeviceData(0, ComName(com).c_str(), rate);
        EXPECT_GE(dev, 0);
        EXPECT_EQ(OpenDevice(dev, 1), 0);
        return dev;
    }
    // Until the answer's first bytes are in the port's input queue.
    static bool WaitForInput(int dev)
    {
        const DWORD start = GetTickCount();
        do {
            DWORD errors;
            COMSTAT st{};
            if (ClearCommError(Port(dev), &errors, &st) && st.cbInQue > 0) return true;
            Sleep(5);
        } while (GetTickCount() - start < 3000);
        return false;
    }
    static HANDLE Port(int dev) { return reinterpret_cast<HANDLE>(DeviceTbl[dev].data.handle); }
    static DWORD LineRate(int dev)
    {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        EXPECT_TRUE(GetCommState(Port(dev), &dcb));
        return dcb.BaudRate;
    }
    // The rates at which the simulator saw the query, in order ("heard" = its own rate).
    std::vector<std::string> QueryLog(int com)
    {
        std::vector<std::string> out;
        for (const SimFrame& f : sim.ReceivedFrames(SimCom(com), true))
            if (f.bytes.size() >= 2 && f.bytes[0] == 0x00 && f.bytes[1] == 0x01)
                out.push_back(f.heard ? "heard" : f.why);
        return out;
    }
};

TEST_F(SerialLine, OpenSetsTheLineAndTheWriteTimeoutByRate)
{
    ASSERT_TRUE(sim.AddSerialLine(10, 38400, {})) << sim.LastError();
    struct Case {
        const char* rate;
        DWORD baud;
        DWORD writeConstant;
    };
    const Case cases[] = {
        {"4800", 4800, 9500}, {"9600", 9600, 5000}, {"19200", 19200, 2500}, {"38400", 38400, 1500}};
    for (const Case& c : cases) {
        int dev = AppendDeviceData(0, ComName(10).c_str(), c.rate);
        ASSERT_EQ(OpenDevice(dev, 1), 0) << c.rate;
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        ASSERT_TRUE(GetCommState(Port(dev), &dcb));
        EXPECT_EQ(dcb.BaudRate, c.baud);
        EXPECT_EQ(dcb.ByteSize, 8);
        EXPECT_EQ(dcb.Parity, NOPARITY);
        EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
        EXPECT_EQ(DeviceTbl[dev].data.lineSettings.BaudRate, c.baud);
        COMMTIMEOUTS to{};
        ASSERT_TRUE(GetCommTimeouts(Port(dev), &to));
        EXPECT_EQ(to.ReadIntervalTimeout, 0u);
        EXPECT_EQ(to.ReadTotalTimeoutConstant, 1000u);
        EXPECT_EQ(to.WriteTotalTimeoutConstant, c.writeConstant) << c.rate;
        if (c.baud == 38400) {
            // Another rate keeps the port's write timeout.
            ASSERT_EQ(CommPortSetup(dev, 57600), 1);
            ASSERT_TRUE(GetCommTimeouts(Port(dev), &to));
            EXPECT_EQ(to.WriteTotalTimeoutConstant, 1500u);
            EXPECT_EQ(to.ReadTotalTimeoutConstant, 1000u);
            EXPECT_EQ(LineRate(dev), 57600u);
        }
        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(CloseDevice(dev), -3);
    }
}

TEST_F(SerialLine, ARefusedLineSettingStoresItsStepCode)
{
    int dev = OpenLine(10, 38400, {}, "38400");
    EXPECT_EQ(CommPortSetup(dev, 9600, NOPARITY, 9), -6);  // no such byte size
    EXPECT_EQ(DeviceTbl[dev].errorCode, 1006);
    EXPECT_EQ(DeviceTbl[dev].data.lineSettings.BaudRate, 38400u);  // not taken as in use
    ASSERT_EQ(CloseDevice(dev), 0);
    EXPECT_EQ(CommPortSetup(dev, 9600), -1);
}

TEST_F(SerialLine, HandshakeFallsBackToTheRateThatAnswers)
{
    struct Case {
        int projectorBaud;
        std::vector<std::string> tries;
    };
    const Case cases[] = {
        {38400, {"heard"}},
        {19200, {"baud=38400", "heard"}},
        {9600, {"baud=38400", "baud=19200", "heard"}},
        {4800, {"baud=38400", "baud=19200", "baud=9600", "heard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projectorBaud);
        ASSERT_TRUE(sim.Reset());
        LibraryUnload(false);
        LibraryLoad();
        int dev = OpenLine(10, c.projectorBaud, {3}, "38400");
        ASSERT_EQ(ConnectPj(150, 150), 1);
        EXPECT_EQ(QueryLog(10), c.tries);
        EXPECT_EQ(CommSpeedGet(dev), c.projectorBaud);
        EXPECT_EQ(LineRate(dev), static_cast<DWORD>(c.projectorBaud));
        const int id = PjInfoGet(0, 0);
        EXPECT_EQ(PjInfoGet(id, 1), 3);
        EXPECT_EQ(PjInfoGet(id, 3), 3);  // open, found
        BYTE info[16];
        ASSERT_EQ(MachineTableGet(id, info), 0);
        EXPECT_EQ(SimHex(Bytes(info, info + 16)), kInfo);
        // The next open reuses the rate that answered.
        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(PjInfoGet(id, 3), 2);
        ASSERT_EQ(OpenDevice(dev, 1), 0);
        EXPECT_EQ(LineRate(dev), static_cast<DWORD>(c.projectorBaud));
    }
}

// CPU time of the process (ms) and wall time (ms) spent in fn.
template <typename Fn>
std::pair<double, DWORD> CpuDuring(Fn fn)
{
    FILETIME c, e, k0, u0, k1, u1;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k0, &u0);
    const DWORD start = GetTickCount();
    fn();
    const DWORD wall = GetTickCount() - start;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k1, &u1);
    auto ticks = [](FILETIME f) {
        return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    const double cpuMs = static_cast<double>(ticks(k1) - ticks(k0) + ticks(u1) - ticks(u0)) / 10000.0;
    std::printf("%.1f ms cpu over %lu ms\n", cpuMs, static_cast<unsigned long>(wall));
    return {cpuMs, wall};
}

TEST_F(SerialLine, SilentLineCostsLittleCpuAndReturnsToItsRate)
{
    int dev = OpenLine(10, 38400, {}, "38400");
    // Two passes at each of four rates: 8 x 625 ms.
    auto [cpuMs, wall] = CpuDuring([] { EXPECT_EQ(ConnectPj(625, 625), 0); });
    EXPECT_GE(wall, 4900u);
    EXPECT_LT(cpuMs, 0.05 * wall);
    // The line answers at 38400, so the first query is heard by nobody in particular.
    EXPECT_EQ(QueryLog(10), (std::vector<std::string>{"heard", "baud=19200", "baud=9600", "baud=4800"}));
    EXPECT_EQ(LineRate(dev), 38400u);
    EXPECT_EQ(CommSpeedGet(dev), 38400);
}

TEST_F(SerialLine, AConfiguredRateOtherThanTheLastTriedIsRestored)
{
    int dev = OpenLine(10, 38400, {}, "9600");
    ASSERT_TRUE(sim.SetBaud(10, 4800));
    ASSERT_TRUE(sim.SetFault(SimCom(10), Fault("silent")));
    EXPECT_EQ(ConnectPj(100, 100), 0);
    EXPECT_EQ(QueryLog(10), (std::vector<std::string>{"baud=9600", "baud=38400", "baud=19200", "heard"}));
    EXPECT_EQ(LineRate(dev), 9600u);
}

TEST_F(SerialLine, AProjectorThatNeverConfirmsStaysFoundOnly)
{
    int dev = OpenLine(10, 38400, {5}, "38400");
    SimFault noConfirm = Fault("noconfirm");
    ASSERT_TRUE(sim.SetFault(SimCom(10), noConfirm));
    EXPECT_EQ(ConnectPj(100, 100), 0);
    int ids[2048];
    ASSERT_EQ(ConnectPjIdListGet(dev, ids), 1);
    EXPECT_EQ(PjInfoGet(ids[0], 0), -3);
    EXPECT_EQ(LineRate(dev), 38400u);
    // A new search frees the old rows: the projector comes back under a new id.
    ASSERT_TRUE(sim.ClearFaults(SimCom(10)));
    EXPECT_EQ(ConnectPj(100, 100), 1);
    EXPECT_NE(PjInfoGet(0, 0), ids[0]);
    EXPECT_EQ(ConnectPjIdListGet(dev, ids), 1);
}

TEST_F(SerialLine, SeveralProjectorsOnOneLineAndOrdinalsAcrossLines)
{
    int a = OpenLine(10, 38400, {1, 2, 3}, "38400");
    int b = OpenLine(11, 9600, {7}, "9600");
    EXPECT_EQ(ConnectPj(200, 200), 4);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(PjInfoGet(n, 2), a);
    EXPECT_EQ(PjInfoGet(3, 2), b);
    EXPECT_EQ(PjInfoGet(3, 1), 7);
    EXPECT_EQ(PjInfoGet(4, 0), -3);
}

void CALLBACK CancelTick(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    ExcuteCancel();
}

TEST_F(SerialLine, CancelFromAMessageHandlerStopsBeforeTheRateTries)
{
    OpenLine(10, 38400, {}, "38400");
    OpenLine(11, 38400, {}, "38400");
    SetTimer(nullptr, 0, 50, CancelTick);
    EXPECT_EQ(ConnectPj(200, 200), -3);
    // The first device's passes run out; no other rate, no second device wait.
    EXPECT_EQ(QueryLog(10), (std::vector<std::string>{"heard"}));
    EXPECT_EQ(QueryLog(11), (std::vector<std::string>{"heard"}));
}

namespace {
int g_lanDevice = -1;
void CALLBACK CancelThenOpenTick(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    ExcuteCancel();
    EXPECT_EQ(OpenDevice(g_lanDevice, 0), 2009);
}
}  // namespace

// Faults mended: the LAN worker that saw a cancel cleared the one flag the
// search shared with it, and so did any LAN open run by a handler after the
// cancel; the search then ran every pass and rate and answered a count.
TEST_F(SerialLine, ACancelEndsTheSearchWhateverALanOpenDoesMeanwhile)
{
    OpenLine(10, 38400, {}, "38400");
    Listener jammed("127.0.0.4", 0);
    jammed.Jam("127.0.0.4");
    const std::string port = std::to_string(jammed.port);
    const int lan = AppendDeviceData(KindLan, "127.0.0.4", port.c_str());
    g_lanDevice = lan;
    struct Case {
        const char* name;
        bool workerRuns;  // the LAN open runs on its worker when the cancel comes
        TIMERPROC tick;
    } cases[] = {{"the worker sees the cancel too", true, CancelTick},
                 {"a handler opens after the cancel", false, CancelThenOpenTick}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.workerRuns) {
            ASSERT_EQ(OpenDevice(lan, 0), 2009);
        }
        SetTimer(nullptr, 0, 300, c.tick);
        const DWORD start = GetTickCount();
        EXPECT_EQ(ConnectPj(1000, 1000), -3);
        // Unmended: every pass and rate, about 8 s.
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_LT(elapsed, 3000u) << "the search ran " << elapsed << " ms";
        // Each wait sees the cancels asked while it runs, and only those.
        if (c.workerRuns) {
            ASSERT_TRUE(WaitFor([&] { return OpenDeviceStsCheck(lan) != 2009; }));
        } else {
            EXPECT_EQ(OpenDeviceStsCheck(lan), 2009) << "the cancel came before this open began";
        }
        ExcuteCancel();
        ASSERT_TRUE(WaitFor([&] { return OpenDeviceStsCheck(lan) != 2009; }));
        EXPECT_EQ(OpenDeviceStsCheck(lan), 2010);
    }
}

// Fault mended: a search cancelled while an answer trickled in dropped the
// part it held and left the rest in the port; the next read started in the
// middle of that answer, read a length from its data and dropped the answer to
// the first command after the search with it.
TEST_F(SerialLine, ACancelInTheMiddleOfAnAnswerLeavesTheLineClean)
{
    int dev = OpenLine(10, 38400, {1}, "38400");
    SimFault pace = Fault("pace");
    pace.cmd = 0x0001;
    pace.ms = 20;  // the 22-byte answer takes 440 ms
    ASSERT_TRUE(sim.SetFault(SimCom(10), pace));
    SetTimer(nullptr, 0, 200, CancelTick);
    EXPECT_EQ(ConnectPj(1000, 1000), -3);
    Sleep(500);  // the command goes out once the whole answer has come

    const Bytes ask = MakeFrame(0x00, 0x81, 1, 0xF0);
    ASSERT_EQ(TransferData(dev, ask.data(), static_cast<int>(ask.size())), 0);
    BYTE buf[4104];
    const int n = PollReceive([&] { return ReceiveData(dev, 0, buf); });
    ASSERT_GT(n, 0) << "the answer to the first command after the search";
    EXPECT_EQ(buf[0], 0x20);
    EXPECT_EQ(buf[1], 0x81);
}

DWORD WINAPI CancelIn400Ms(void*)
{
    Sleep(400);
    ExcuteCancel();
    return 0;
}

// Fault mended: a read cancelled in the middle of a frame waited at most
// 500 ms for the rest of it; a rest that took longer was read by the next call
// from the middle, a length read from the frame's data swallowed the frame
// after it, and that frame was lost.
TEST_F(SerialLine, ACancelDuringASlowFrameLosesNotTheFrameAfterIt)
{
    int dev = OpenLine(10, 4800, {1}, "4800");
    // Read from its middle, A's data promises 3861 bytes.
    const Bytes a = MakeFrame(0x20, 0x96, 1, 0xF0, Bytes(600, 0x0F));
    const Bytes b = MakeFrame(0x20, 0x97, 1, 0xF0, Bytes(40, 0x5A));
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    SimFault pace = Fault("pace");
    pace.count = 1;
    pace.ms = 2;  // 4800 baud's pace: A and B take 1.3 s, 0.9 s of it after the cancel
    pace.hex = SimHex(both);
    const Bytes ask = MakeFrame(0x00, 0x96, 1, 0xF0);
    BYTE buf[4104];
    // A stall of this test process for the quiet time (300 ms) ends a read
    // before the cancel and splits A as a real line would, so it gets three
    // tries (each on a freshly opened line); the unmended library loses B on
    // every one.
    std::vector<Bytes> got;
    for (int attempt = 0; attempt < 3 && got != std::vector<Bytes>{b}; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(sim.SetFault(SimCom(10), pace));
        ASSERT_EQ(TransferData(dev, ask.data(), static_cast<int>(ask.size())), 0);
        HANDLE canceller = CreateThread(nullptr, 0, CancelIn400Ms, nullptr, 0, nullptr);
        got.clear();
        const DWORD start = GetTickCount();
        int n = 0;
        while (got.empty() && n >= 0 && GetTickCount() - start < 3000) {
            n = ReceiveData(dev, 0, buf);
            if (n > 0) got.emplace_back(buf, buf + n);
            if (n == 0) Sleep(5);
        }
        WaitForSingleObject(canceller, INFINITE);
        CloseHandle(canceller);
        EXPECT_GE(n, 0);
        ASSERT_EQ(CloseDevice(dev), 0);
        ASSERT_EQ(OpenDevice(dev, 1), 0);
    }
    EXPECT_EQ(got, std::vector<Bytes>{b}) << "A cancelled, B received whole";
}

TEST_F(SerialLine, AQuitRequestDuringASearchSurvivesIt)
{
    OpenLine(10, 38400, {}, "38400");
    PostQuitMessage(3);
    // The pending quit must neither be lost nor turn the waits into a spin.
    auto [cpuMs, wall] = CpuDuring([] { EXPECT_EQ(ConnectPj(250, 250), 0); });
    EXPECT_LT(cpuMs, 0.05 * wall);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(SerialLine, SpeedSetDependsOnFoundProjectors)
{
    int dev = OpenLine(10, 38400, {1}, "38400");
    // Nothing found yet: only the configured rate changes.
    EXPECT_EQ(CommSpeedSet(dev, "9600"), 0);
    EXPECT_EQ(LineRate(dev), 38400u);
    EXPECT_EQ(CommSpeedGet(dev), 9600);
    EXPECT_EQ(CommSpeedSet(dev, "38400"), 0);
    ASSERT_EQ(ConnectPj(150, 150), 1);
    // Found and open: the line changes at once.
    EXPECT_EQ(CommSpeedSet(dev, "19200"), 0);
    EXPECT_EQ(LineRate(dev), 19200u);
    EXPECT_EQ(CommSpeedGet(dev), 19200);
    // Found and closed: the next open uses it.
    ASSERT_EQ(CloseDevice(dev), 0);
    EXPECT_EQ(CommSpeedSet(dev, "4800"), 0);
    ASSERT_EQ(OpenDevice(dev, 1), 0);
    EXPECT_EQ(LineRate(dev), 4800u);
    EXPECT_EQ(CommSpeedSet(dev, nullptr), -5);
    EXPECT_EQ(CommSpeedSet(2048, "9600"), -3);
}

TEST_F(SerialLine, FramesGoOutAndAnswersComeBackPerProjector)
{
    int dev = OpenLine(10, 38400, {1, 2}, "38400");
    ASSERT_EQ(ConnectPj(150, 150), 2);
    const int id2 = PjInfoGet(1, 0);
    ASSERT_EQ(PjInfoGet(id2, 1), 2);
    BYTE buf[8208];
    // Quiet line: nothing queued, nothing arriving.
    EXPECT_EQ(ReceiveData(dev, 0, buf), 0);
    const Bytes ask = MakeFrame(0x00, 0xC0, 2, 0xF0);
    ASSERT_EQ(TransferData(id2, ask.data(), static_cast<int>(ask.size())), 0);
    EXPECT_EQ(TransferProcStsGet(id2), 0);
    int n = PollReceive([&] { return ReceiveData(id2, 0, buf); });
    ASSERT_EQ(n, 128 + 6);
    EXPECT_EQ(buf[0], 0x20);
    EXPECT_EQ(buf[1], 0xC0);
    EXPECT_EQ(buf[2], 2);
    EXPECT_EQ(CheckSumCal(buf, n - 1), buf[n - 1]);
}

TEST_F(SerialLine, TwoFramesInOneChunkAreHandedOutInTurn)
{
    int dev = OpenLine(10, 38400, {1}, "38400");
    ASSERT_EQ(ConnectPj(150, 150), 1);
    const Bytes f1 = MakeFrame(0x20, 0x81, 1, 0xF0, {0x02});
    const Bytes f2 = MakeFrame(0x20, 0x82, 1, 0xF0, {0x03, 0x04});
    Bytes both = f1;
    both.insert(both.end(), f2.begin(), f2.end());
    SimFault reply = Fault("reply");
    reply.count = 1;
    reply.hex = SimHex(both);
    ASSERT_TRUE(sim.SetFault(SimCom(10), reply));
    const Bytes ask = MakeFrame(0x00, 0x81, 1, 0xF0);
    ASSERT_EQ(TransferData(dev, ask.data(), static_cast<int>(ask.size())), 0);
    BYTE buf[8208];
    int n = PollReceive([&] { return ReceiveData(dev, 0, buf); });
    ASSERT_EQ(n, static_cast<int>(f1.size()));
    EXPECT_EQ(Bytes(buf, buf + n), f1);
    n = ReceiveData(dev, 0, buf);
    ASSERT_EQ(n, static_cast<int>(f2.size()));
    EXPECT_EQ(Bytes(buf, buf + n), f2);
}

TEST_F(SerialLine, RawReceiveHandsOverWhatCameAsItCame)
{
    int dev = OpenLine(10, 38400, {1}, "38400");
    const Bytes junk = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11};
    SimFault reply = Fault("reply");
    reply.hex = SimHex(junk);
    ASSERT_TRUE(sim.SetFault(SimCom(10), reply));
    const Bytes ask = MakeFrame(0x00, 0x81, 1, 0xF0);
    ASSERT_EQ(TransferData(-1, ask.data(), static_cast<int>(ask.size())), 0);
    BYTE buf[8208];
    int n = PollReceive([&] { return ReceiveData2(dev, 0, buf, 0); });
    ASSERT_GT(n, 0);
    // A 1 ms quiet wait may end between pieces; collect the rest with a longer one.
    Bytes got(buf, buf + n);
    while (got.size() < junk.size() && (n = ReceiveData2(dev, 0, buf, 200)) > 0)
        got.insert(got.end(), buf, buf + n);
    EXPECT_EQ(got, junk);
    EXPECT_EQ(ReceiveData2(dev, 0, buf, 50), 0);
}

// Byte streams from the line cut into pieces at random points (one piece per
// answer, so they arrive as separate writes): whole frames must come through
// intact whatever the cuts, and noise must neither crash the receive path nor
// file anything malformed.
TEST_F(SerialLine, RandomStreamsInRandomPiecesThroughTheReceivePath)
{
    int dev = OpenLine(10, 38400, {1}, "38400");
    std::mt19937 rng(1217);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const Bytes ask = MakeFrame(0x00, 0x81, 1, 0xF0);
    BYTE buf[8208];
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const bool framesOnly = round % 2 == 0;
        std::vector<Bytes> frames;
        Bytes stream;
        if (framesOnly) {
            for (int i = uniform(1, 3); i > 0; --i) {
                Bytes data(static_cast<size_t>(uniform(0, 400)));
                for (auto& b : data) b = static_cast<uint8_t>(rng());
                frames.push_back(MakeFrame(0x20, 0x81, 1, 0xF0, data));
                stream.insert(stream.end(), frames.back().begin(), frames.back().end());
            }
        } else {
            stream.resize(static_cast<size_t>(uniform(1, 700)));
            for (auto& b : stream) b = static_cast<uint8_t>(rng());
        }
        // Cut points, then the pieces as faults, last piece first: the newest fault answers first.
        std::vector<size_t> cuts = {0, stream.size()};
        for (int i = uniform(0, 3); i > 0; --i)
            cuts.push_back(static_cast<size_t>(uniform(1, static_cast<int>(stream.size()) - 1)));
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t i = cuts.size() - 1; i > 0; --i) {
            SimFault reply = Fault("reply");
            reply.count = 1;
            reply.hex = SimHex(Bytes(stream.begin() + static_cast<long>(cuts[i - 1]),
                                     stream.begin() + static_cast<long>(cuts[i])));
            ASSERT_TRUE(sim.SetFault(SimCom(10), reply));
        }
        for (size_t i = 1; i < cuts.size(); ++i)
            ASSERT_EQ(TransferData(dev, ask.data(), static_cast<int>(ask.size())), 0);
        ASSERT_TRUE(WaitForInput(dev));
        std::vector<Bytes> got;
        for (int i = 0; i < 12; ++i) {  // one read, then whatever it filed
            int n = ReceiveData(dev, 0, buf);
            ASSERT_GE(n, 0);
            if (n == 0) continue;
            ASSERT_EQ(n, FrameTotalLength(buf));
            ASSERT_EQ(CheckSumCal(buf, n - 1), buf[n - 1]);
            got.emplace_back(buf, buf + n);
        }
        if (framesOnly) {
            EXPECT_EQ(got, frames);
        }
        int inUse = 0;
        for (const auto& p : PjTbl) inUse += p.state != kPjFree;
        ASSERT_EQ(inUse, PjCount);
    }
}

TEST_F(SerialLine, TransferStatusesPerDeviceAndEscapeReachesTheFirst256)
{
    for (int i = 0; i < 301; ++i) ASSERT_EQ(AppendDeviceData(0, "\\\\.\\COM29", "9600"), i);
    ASSERT_TRUE(sim.AddSerialLine(10, 38400, {}));
    ASSERT_TRUE(sim.AddSerialLine(11, 38400, {}));
    DeleteDeviceData(3);
    DeleteDeviceData(300);
    ASSERT_EQ(AppendDeviceData(0, ComName(10).c_str(), "38400"), 301);
    ASSERT_EQ(AppendDeviceData(0, ComName(11).c_str(), "38400"), 302);
    ASSERT_EQ(OpenDevice(301, 1), 0);
    ASSERT_EQ(OpenDevice(302, 1), 0);
    const Bytes ask = MakeFrame(0x00, 0x81, 1, 0xF0);
    EXPECT_EQ(TransferData(-1, ask.data(), static_cast<int>(ask.size())), 0);
    EXPECT_EQ(TransferProcStsGet(301), 0);
    EXPECT_EQ(TransferProcStsGet(302), 0);
    EXPECT_EQ(TransferProcStsGet(5), 2);
    EXPECT_EQ(TransferProcStsGet(3), 1);
    EXPECT_EQ(TransferProcStsGet(2000), 1);
    EXPECT_EQ(EscapeCommFunc(301, SETDTR), -3);
    EXPECT_EQ(EscapeCommFunc(5, SETDTR), -4);
    EXPECT_EQ(EscapeCommFunc(3, SETDTR), -4);
}

TEST_F(SerialLine, EscapeSetsTheLineSignals)
{
    int dev = OpenLine(10, 38400, {}, "38400");
    ASSERT_EQ(dev, 0);
    // A pty has no modem lines under Wine; flow control works on it.
    EXPECT_EQ(EscapeCommFunc(dev, SETXOFF), 0);
    EXPECT_EQ(EscapeCommFunc(dev, SETXON), 0);
    EXPECT_EQ(EscapeCommFunc(dev, 0x7777), -6);
    EXPECT_EQ(DeviceTbl[dev].errorCode, 1017);
}

}  // namespace
