// Receives against LAN peers that trickle: a receive ends within its bound or
// at a cancel, a frame at the slowest line's pace still arrives whole, and a
// read stopped in the middle of a frame leaves the line clean.
#include <winsock2.h>

#include <gtest/gtest.h>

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
