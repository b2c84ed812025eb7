// Receives against LAN peers that trickle: a receive ends within its bound or
// at a cancel, a frame at the slowest line's pace still arrives whole, and a
// read stopped in the middle of a frame leaves the line clean. Sends to a peer
// that stops reading and raw receives with any wait end too.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Sorrix.h"
#include "SorrixFixture.h"
#include "lan/ScriptedPeer.h"
#include "lan/WireHelpers.h"

using namespace sorrix;

namespace {

// Far beyond any receive's bound, short enough that the unmended receive ends
// (with -5, when the peer closes).
constexpr DWORD kPeerRunsMs = 30000;

const Bytes kCommand = Frame(0x00, 0x81, 0x05, {});

// After the command: head, then one 0xFF every 50 ms for as long as the peer
// runs; then the peer closes its side.
ScriptedPeer::Script Trickle(Bytes head)
{
    return [head](SOCKET s, ScriptedPeer& peer) {
        if (ReceiveAll(s, kCommand.size()).size() != kCommand.size()) return;
        const DWORD start = GetTickCount();
        if (!head.empty()) ScriptedPeer::Send(s, head);
        while (GetTickCount() - start < kPeerRunsMs && peer.Pause(50)) ScriptedPeer::Send(s, {0xFF});
        shutdown(s, SD_BOTH);
    };
}

struct TrickleCase {
    const char* name;
    Bytes head;  // before the 0xFF bytes
    bool raw;    // _ReceiveData2@16 with a quiet time of 300 ms, else ReceiveData
};

const TrickleCase kTrickleCases[] = {
    {"0xFF junk, framed", {}, false},
    {"an over-long frame, framed", {0x60, 0x01, 0x05, 0x0F, 0xFF}, false},  // 4095 data bytes promised
    {"0xFF junk, raw", {}, true},
};

class LanStopTest : public ScriptedPeerTest {
 protected:
    static int Receive(int dev, bool raw)
    {
        static BYTE out[8208];
        return raw ? ReceiveData2(dev, 0, out, 300) : ReceiveData(dev, 0, out);
    }
    static void SendCommand(int dev)
    {
        EXPECT_EQ(TransferData(dev, kCommand.data(), static_cast<int>(kCommand.size())), 0);
    }
};

}  // namespace

// Fault mended: the framed read waited for a quiet gap that such a peer never
// leaves, so one receive lasted as long as the peer kept sending.
TEST_F(LanStopTest, ATricklingPeerHoldsAReceiveNoLongerThanItsBound)
{
    for (const TrickleCase& c : kTrickleCases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer("127.0.0.2", Trickle(c.head));
        const int dev = OpenAt(peer);
        SendCommand(dev);
        const DWORD start = GetTickCount();
        const int got = Receive(dev, c.raw);
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_LT(elapsed, 20000u) << "the receive ran " << elapsed << " ms";
        if (c.raw) {
            EXPECT_GT(got, 0) << "a raw receive hands over what it held";
        } else {
            EXPECT_EQ(got, 0) << "no whole frame came";
        }
        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(DeleteDeviceData(dev), 0);
    }
}

// Fault mended: nothing but the peer ended a receive, so a cancel from
// another thread (or a handler) had no effect on it.
TEST_F(LanStopTest, ACancelEndsAReceiveWithinASecond)
{
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "framed");
        ScriptedPeer peer("127.0.0.2", Trickle({}));
        const int dev = OpenAt(peer);
        SendCommand(dev);
        g_cancelTick = 0;
        HANDLE canceller = CreateThread(nullptr, 0, CancelAfterASecond, nullptr, 0, nullptr);
        // A receive that a loaded machine's stall (300 ms without a byte) ended
        // before the cancel is followed by another.
        int got;
        do got = Receive(dev, raw);
        while (got >= 0 && g_cancelTick == 0);
        const DWORD afterCancel = GetTickCount() - g_cancelTick;
        WaitForSingleObject(canceller, INFINITE);
        CloseHandle(canceller);
        EXPECT_LT(afterCancel, 1000u) << "the receive ran " << afterCancel << " ms after the cancel";
        EXPECT_GE(got, 0);
        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(DeleteDeviceData(dev), 0);
    }
}

// The bound leaves room for the longest frame at the slowest line speed: 4101
// bytes at 4800 baud (480 bytes a second) take about 8.5 s. The peer sends it
// for each command; a test thread that a loaded machine stalls for the quiet
// time (300 ms) splits the frame as a real line would, so it gets three tries.
TEST_F(LanStopTest, TheLongestFrameAtTheSlowestLinePaceArrivesWhole)
{
    Bytes data(4095);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    const Bytes frame = Frame(0x23, 0x96, 0x05, data);
    ScriptedPeer peer("127.0.0.2", [&frame](SOCKET s, ScriptedPeer& p) {
        while (p.Await(s, kCommand.size())) {
            const DWORD start = GetTickCount();
            // 48 bytes every 100 ms, on a fixed schedule so the pace does not drift.
            for (size_t sent = 0, step = 0; sent < frame.size(); ++step) {
                if (!p.PauseUntil(start + static_cast<DWORD>(step * 100))) return;
                const size_t n = std::min<size_t>(48, frame.size() - sent);
                ScriptedPeer::Send(s, Bytes(frame.begin() + sent, frame.begin() + sent + n));
                sent += n;
            }
        }
    });
    const int dev = OpenAt(peer);
    static BYTE out[4104];
    int got = 0;
    DWORD longest = 0;  // a receive ended by its bound took at least the bound
    for (int attempt = 0; attempt < 3 && got != static_cast<int>(frame.size()); ++attempt) {
        SendCommand(dev);
        got = 0;
        WaitFor(
            [&] {
                const DWORD start = GetTickCount();
                got = ReceiveData(dev, 0, out);
                longest = std::max(longest, GetTickCount() - start);
                return got != 0;
            },
            15000);
    }
    ASSERT_EQ(got, static_cast<int>(frame.size()))
        << "the longest receive took " << longest << " ms; the bound is " << ReadBound(300) << " ms";
    EXPECT_EQ(Bytes(out, out + got), frame);
    EXPECT_EQ(CloseDevice(dev), 0);
}

namespace {
HANDLE g_partSent;
DWORD WINAPI CancelOnceThePartIsIn(void*)
{
    WaitForSingleObject(g_partSent, 5000);
    Sleep(50);  // the read has taken the part
    ExcuteCancel();
    return 0;
}
}  // namespace

// Fault mended: a search cancelled while an answer was arriving dropped the
// part it held and left the rest in the socket, so the next read started in
// the middle of that answer, read a wrong length there and dropped the answer
// to the next command with it.
TEST_F(LanStopTest, AStopInTheMiddleOfAFrameLeavesTheLineClean)
{
    // Its data, read from the middle, promises far more bytes than follow.
    const Bytes answer = Frame(0x60, 0x01, 0x05, Bytes(16, 0x0F));
    const Bytes reply = Frame(0x20, 0x81, 0x05, {0x02});
    g_partSent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ScriptedPeer peer("127.0.0.2", [&](SOCKET s, ScriptedPeer& p) {
        if (ReceiveAll(s, 6).size() != 6) return;  // the query
        ScriptedPeer::Send(s, Bytes(answer.begin(), answer.begin() + 8));
        SetEvent(g_partSent);
        if (!p.Pause(150)) return;
        ScriptedPeer::Send(s, Bytes(answer.begin() + 8, answer.end()));
        if (ReceiveAll(s, kCommand.size()) != kCommand) return;
        ScriptedPeer::Send(s, reply);
    });
    const int dev = OpenAt(peer);
    HANDLE canceller = CreateThread(nullptr, 0, CancelOnceThePartIsIn, nullptr, 0, nullptr);
    EXPECT_EQ(ConnectPj(1000, 1000), -3);
    WaitForSingleObject(canceller, INFINITE);
    CloseHandle(canceller);
    CloseHandle(g_partSent);

    SendCommand(dev);
    static BYTE out[4104];
    int got = 0;
    WaitFor([&] { return (got = ReceiveData(dev, 0, out)) != 0; }, 3000);
    ASSERT_EQ(got, static_cast<int>(reply.size())) << "the answer to the first command after the search";
    EXPECT_EQ(Bytes(out, out + got), reply);
    EXPECT_EQ(CloseDevice(dev), 0);
}

namespace {
// 48 bytes every 100 ms (about 4800 baud's pace), on a fixed schedule so the
// pace does not drift; false once the test ends the peer.
bool SendAtSlowestPace(SOCKET s, ScriptedPeer& p, const Bytes& bytes)
{
    const DWORD start = GetTickCount();
    for (size_t sent = 0, step = 0; sent < bytes.size(); ++step) {
        if (!p.PauseUntil(start + static_cast<DWORD>(step * 100))) return false;
        const size_t n = std::min<size_t>(48, bytes.size() - sent);
        ScriptedPeer::Send(s, Bytes(bytes.begin() + sent, bytes.begin() + sent + n));
        sent += n;
    }
    return true;
}
}  // namespace

// Fault mended: a read cancelled in the middle of a frame waited at most
// 500 ms for the rest of it; a rest that took longer was read by the next call
// from the middle, a length read from the frame's data swallowed the frame
// after it, and that frame was lost.
TEST_F(LanStopTest, ACancelDuringASlowFrameLosesNotTheFrameAfterIt)
{
    // A takes 2.6 s; the cancel at 1 s leaves 1.6 s of it to come. Read from its
    // middle, its data promises 3861 bytes.
    const Bytes a = Frame(0x23, 0x96, 0x05, Bytes(1200, 0x0F));
    const Bytes b = Frame(0x23, 0x97, 0x05, Bytes(40, 0x5A));
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    // A stall of this test process for the quiet time (300 ms) ends a read
    // before the cancel and splits A as a real line would, so it gets three
    // tries; the unmended library loses B on every one.
    std::vector<Bytes> got;
    for (int attempt = 0; attempt < 3 && got != std::vector<Bytes>{b}; ++attempt) {
        SCOPED_TRACE(attempt);
        ScriptedPeer peer("127.0.0.2", [&both](SOCKET s, ScriptedPeer& p) {
            if (p.Await(s, kCommand.size())) SendAtSlowestPace(s, p, both);
        });
        const int dev = OpenAt(peer);
        SendCommand(dev);
        g_cancelTick = 0;
        HANDLE canceller = CreateThread(nullptr, 0, CancelAfterASecond, nullptr, 0, nullptr);
        static BYTE out[4104];
        got.clear();
        DWORD afterCancel = 0;
        const DWORD start = GetTickCount();
        int n = 0;
        while (got.empty() && n >= 0 && GetTickCount() - start < 4500) {
            n = ReceiveData(dev, 0, out);
            if (g_cancelTick != 0 && afterCancel == 0) afterCancel = GetTickCount() - g_cancelTick + 1;
            if (n > 0) got.emplace_back(out, out + n);
        }
        WaitForSingleObject(canceller, INFINITE);
        CloseHandle(canceller);
        EXPECT_GE(n, 0);
        EXPECT_LT(afterCancel, 1000u)
            << "the cancelled receive ran " << afterCancel << " ms after the cancel";
        if (got == std::vector<Bytes>{b}) {
            EXPECT_EQ(ReceiveData(dev, 0, out), 0) << "nothing else";
        }
        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(DeleteDeviceData(dev), 0);
    }
    EXPECT_EQ(got, std::vector<Bytes>{b}) << "A cancelled, B received whole";
}

namespace {
// Cancels once ms have passed unless it ends first: the way out of a call
// that would otherwise not end.
class CancelAfter {
 public:
    explicit CancelAfter(DWORD ms) : m_ms(ms)
    {
        m_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &CancelAfter::Run, this, 0, nullptr);
    }
    ~CancelAfter()
    {
        SetEvent(m_done);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_done);
    }

 private:
    static DWORD WINAPI Run(void* self)
    {
        auto* c = static_cast<CancelAfter*>(self);
        if (WaitForSingleObject(c->m_done, c->m_ms) == WAIT_TIMEOUT) ExcuteCancel();
        return 0;
    }
    DWORD m_ms;
    HANDLE m_done;
    HANDLE m_thread;
};
}  // namespace

// Fault mended: the wait was taken as unsigned, so -2147483648 asked for a
// quiet time of 24.8 days that the read bound could not cap. Any negative
// wait is 0, and 0 is 1 ms.
TEST_F(LanStopTest, ARawReceiveWithANegativeWaitWaitsAsWithZero)
{
    ScriptedPeer peer("127.0.0.2", [](SOCKET, ScriptedPeer&) {});  // silent
    const int dev = OpenAt(peer);
    static BYTE out[8208];
    for (int wait : {INT_MIN, INT_MIN + 1, -300, -1, 0}) {
        SCOPED_TRACE(wait);
        CancelAfter escape(3000);
        const DWORD start = GetTickCount();
        EXPECT_EQ(ReceiveData2(dev, 0, out, wait), 0);
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_LT(elapsed, 1000u) << "the silent line was read for " << elapsed << " ms";
        EXPECT_EQ(RawWait, 1u);
    }
    EXPECT_EQ(CloseDevice(dev), 0);
}

namespace {
struct SendRun {
    int dev;
    Bytes frame;
    int calls = 0;
    int result = 0;
    DWORD lastMs = 0;  // how long the last call took
};
DWORD WINAPI SendUntilOneFails(void* param)
{
    auto& r = *static_cast<SendRun*>(param);
    for (r.calls = 1; r.calls <= 20000; ++r.calls) {
        const DWORD start = GetTickCount();
        r.result = TransferData(r.dev, r.frame.data(), static_cast<int>(r.frame.size()));
        r.lastMs = GetTickCount() - start;
        if (r.result != 0) break;
    }
    return 0;
}
}  // namespace

// Fault mended: a send waited for the peer for good once the peer stopped
// reading and the connection's buffers were full. It now fails as a send
// fails (status 3, 2007) once nothing could be written for 3 s.
TEST_F(LanStopTest, ASendToAPeerThatStopsReadingFailsWithinSeconds)
{
    SendRun run{-1, Frame(0x03, 0x21, 0x05, Bytes(4095, 0x11))};
    HANDLE sender;
    bool ended;
    {
        ScriptedPeer peer("127.0.0.2", [](SOCKET, ScriptedPeer&) {});  // accepts, never reads
        run.dev = OpenAt(peer);
        sender = CreateThread(nullptr, 0, SendUntilOneFails, &run, 0, nullptr);
        ended = WaitForSingleObject(sender, 20000) == WAIT_OBJECT_0;
    }  // the peer's end resets the connection, which frees a send that still waits
    WaitForSingleObject(sender, INFINITE);
    CloseHandle(sender);
    ASSERT_TRUE(ended) << "call #" << run.calls << " had not returned after 20 s";
    EXPECT_GT(run.calls, 1) << "frames went out until the buffers were full";
    EXPECT_EQ(run.result, -6);
    EXPECT_GE(run.lastMs, 2900u);
    EXPECT_LT(run.lastMs, 8000u);
    EXPECT_EQ(TransferProcStsGet(run.dev), 3);
    EXPECT_EQ(DeviceTbl[run.dev].errorCode, 2007);
    EXPECT_EQ(LastErrorGet(run.dev), WSAETIMEDOUT);
    EXPECT_TRUE(DeviceOpen(run.dev)) << "the device stays open until the caller closes it";
    EXPECT_EQ(CloseDevice(run.dev), 0);
}
