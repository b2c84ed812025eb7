// The connect search against LAN peers that do not play by the rules: one
// that keeps answering the query and never acknowledges the confirm, one that
// trickles a frame that never completes.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>

#include "Sorrix.h"
#include "SorrixFixture.h"
#include "lan/LanPeer.h"
#include "lan/ScriptedPeer.h"
#include "lan/WireHelpers.h"

using namespace sorrix;

namespace {

struct PeerScript {
    const char* name;
    int answers;    // query answers, one every 200 ms; -1: for as long as the peer runs
    bool confirms;  // after its answers, acknowledges the confirm
    bool trickle;   // instead: an over-long frame, one byte every 50 ms
};

const PeerScript kKeepsAnswering{"keeps answering", -1, false, false};
const PeerScript kTrickles{"trickles", 0, false, true};

// Long enough that a search held by the peer shows, short enough that the
// unmended search still ends.
constexpr DWORD kPeerRunsMs = 40000;

// A projector at a loopback address that answers the query as the script says.
ScriptedPeer::Script Serve(const PeerScript& script)
{
    return [script](SOCKET s, ScriptedPeer& peer) {
        if (ReceiveAll(s, 6).size() != 6) return;  // the query
        const DWORD start = GetTickCount();
        // False once the peer is told to stop or has run its time.
        const auto pause = [&](DWORD ms) { return GetTickCount() - start < kPeerRunsMs && peer.Pause(ms); };
        if (script.trickle) {
            ScriptedPeer::Send(s, {0x60, 0x01, 0x05, 0x0F, 0xFF});  // 4095 data bytes promised
            while (pause(50)) ScriptedPeer::Send(s, {0xFF});        // never a frame of its own
            return;
        }
        const Bytes answer = Frame(0x60, 0x01, 0x05, Bytes(16, 0x21));
        for (int i = 0; script.answers < 0 || i < script.answers; ++i) {
            if (i > 0 && !pause(200)) return;
            ScriptedPeer::Send(s, answer);
        }
        if (script.confirms && pause(200)) ScriptedPeer::Send(s, Frame(0x20, 0x02, 0x05, {}));
    };
}

using LanSearchTest = ScriptedPeerTest;

}  // namespace

// Fault mended: every query answer restarted the wait with no limit, so the
// search lasted as long as the peer kept answering.
TEST_F(LanSearchTest, APeerThatKeepsSendingHoldsTheSearchNoLongerThanItsBound)
{
    for (const PeerScript& script : {kKeepsAnswering, kTrickles}) {
        SCOPED_TRACE(script.name);
        ScriptedPeer peer("127.0.0.2", Serve(script));
        const int dev = OpenAt(peer);
        const DWORD start = GetTickCount();
        EXPECT_EQ(ConnectPj(300, 300), 0);
        const DWORD elapsed = GetTickCount() - start;
        // Two passes of at most ten times 300 ms: 6 s, far below the peer's 40 s.
        EXPECT_LT(elapsed, 15000u) << "the search ran " << elapsed << " ms";
        EXPECT_EQ(DeviceTbl[dev].data.pjFound, script.trickle ? 0 : 1) << "found, never confirmed";
        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(DeleteDeviceData(dev), 0);
    }
}

// Fault mended: the cancel flag was read only between devices, so a cancel
// waited for the peer to fall silent and the search then answered -3.
TEST_F(LanSearchTest, CancelFromAnotherThreadEndsTheSearchWithinAPollStep)
{
    for (const PeerScript& script : {kKeepsAnswering, kTrickles}) {
        SCOPED_TRACE(script.name);
        ScriptedPeer peer("127.0.0.2", Serve(script));
        const int dev = OpenAt(peer);
        HANDLE canceller = CreateThread(nullptr, 0, CancelAfterASecond, nullptr, 0, nullptr);
        EXPECT_EQ(ConnectPj(1000, 1000), -3);  // a pass may run up to 10 s by itself
        const DWORD afterCancel = GetTickCount() - g_cancelTick;
        WaitForSingleObject(canceller, INFINITE);
        CloseHandle(canceller);
        EXPECT_LT(afterCancel, 5000u) << "the search ran " << afterCancel << " ms after the cancel";
        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(DeleteDeviceData(dev), 0);
    }
}

// Each answer still restarts the wait: a projector that answers the query
// eight times before it acknowledges the confirm (1.6 s, beyond two passes of
// 600 ms without a restart) is confirmed.
TEST_F(LanSearchTest, AnAnswerRestartsTheWaitSoASlowConfirmIsStillSeen)
{
    ScriptedPeer peer("127.0.0.2", Serve(PeerScript{"confirms late", 8, true, false}));
    const int dev = OpenAt(peer);
    EXPECT_EQ(ConnectPj(600, 600), 1);
    EXPECT_EQ(CloseDevice(dev), 0);
}

namespace {
// Three projectors answer the query at once; each acknowledges its confirm
// later, 100, 300 and 500 ms after the confirms came, one answer at a time.
void AnswersThenSlowAcknowledgements(SOCKET s, ScriptedPeer& peer)
{
    if (ReceiveAll(s, 6).size() != 6) return;  // the query
    Bytes answers;
    for (uint8_t id : {5, 6, 7}) {
        const Bytes a = Frame(0x60, 0x01, id, Bytes(16, id));
        answers.insert(answers.end(), a.begin(), a.end());
    }
    ScriptedPeer::Send(s, answers);
    if (ReceiveAll(s, 3 * 22).size() != 3 * 22) return;  // the three confirms
    const DWORD start = GetTickCount();
    for (uint8_t i = 0; i < 3; ++i) {
        if (!peer.PauseUntil(start + 100 + 200 * i)) return;
        ScriptedPeer::Send(s, Frame(0x20, 0x02, static_cast<uint8_t>(5 + i), {}));
    }
}
}  // namespace

// Fault mended: a negative wait became a huge unsigned one; its deadline then
// lay in the past, so the pass ended at once (first wait) or at the first
// acknowledgement (confirm wait), and a pass bound taken from it lasted 24.8
// days. A negative wait now counts as 0, the table's 1000 ms. A cancel asked
// before the search began is not that search's cancel.
TEST_F(LanSearchTest, ANegativeWaitWaitsLikeZero)
{
    const struct {
        int t1, t2;
    } cases[] = {{-1, -1}, {1000, -1}, {-1, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.t1) + ", " + std::to_string(c.t2));
        ScriptedPeer peer("127.0.0.2", AnswersThenSlowAcknowledgements);
        const int dev = AppendDeviceData(KindLan, "127.0.0.2", std::to_string(peer.Port()).c_str());
        ASSERT_EQ(OpenDevice(dev, 1), 0);
        ExcuteCancel();
        EXPECT_EQ(ConnectPj(c.t1, c.t2), 3);
        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(DeleteDeviceData(dev), 0);
    }
}
