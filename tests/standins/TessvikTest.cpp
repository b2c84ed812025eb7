// The LAN search over loopback only: a responder of the test's own stands for
// the projectors; every destination here is a 127.x address by construction.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimClient.h"
#include "StandinsBinding.h"
#include "Tessvik.h"

namespace {

// Runs LAN searches against loopback projectors, played either by the simulator or by a Responder
// with its own UDP socket and thread. Search callbacks land in Collect, which stores answers in
// g_seen under g_lock and counts end events and wrong contexts in atomics. The fixture resets
// these before each test, and g_context must hold the created handle before a search starts,
// because Collect compares against it. Tests poll the shared state with WaitFor, then stop or
// destroy the search and check the counts.
std::uint32_t Loopback(const char* text)
{
    // Stays 0 if inet_pton rejects the text, so a malformed address fails the 127 check too. The
    // result is in network byte order.
    std::uint32_t a = 0;
    inet_pton(AF_INET, text, &a);
    // Refuses anything but 127/8, so no test can reach a real adapter.
    if ((ntohl(a) >> 24) != 127) throw std::runtime_error("not a loopback address");
    return a;
}

// Holds copies of the texts, so an answer can be examined after its callback has returned.
struct Seen {
    int status;
    std::string address;
    std::string name;
};

std::mutex g_lock;
std::vector<Seen> g_seen;
std::atomic<int> g_ends{0};
std::atomic<int> g_badContext{0};
int g_context = 0;

void CALLBACK Collect(int context, int code, const PjSearchInfo* info)
{
    if (context != g_context) ++g_badContext;
    // Returns before info is read, so an end event needs no record and adds nothing to g_seen.
    if (code == PJSEARCH_END) {
        ++g_ends;
        return;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    // The name is read up to 40 characters, so one that lacks a terminator still ends there.
    g_seen.push_back({info->Status, info->AddressText, std::string(info->Name, strnlen(info->Name, 40))});
}

// Receives the requests and answers each, once or with garbage before.
class Responder {
 public:
    struct Pj {
        const char* addr;
        int status;
        const char* name;
    };
    // The port is left 0 for bind to choose a free one, and getsockname reads it back, so tests
    // don't compete for a fixed port. The thread starts last, when the socket and port are ready
    // for it.
    explicit Responder(std::vector<Pj> pjs, bool garbageFirst = false)
        : m_pjs(std::move(pjs)), m_garbage(garbageFirst)
    {
        m_sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = Loopback("127.0.0.9");
        bind(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int len = sizeof a;
        getsockname(m_sock, reinterpret_cast<sockaddr*>(&a), &len);
        port = a.sin_port;
        m_thread = std::thread([this] { Run(); });
    }
    // The order matters: the thread is joined before the socket closes, so Run never selects on a
    // closed handle.
    ~Responder()
    {
        m_stop = true;
        m_thread.join();
        closesocket(m_sock);
    }
    u_short port = 0;  // network byte order
    std::atomic<int> requests{0};
    std::vector<std::uint8_t> lastRequest;

 private:
    void Run()
    {
        while (!m_stop) {
            fd_set r;
            FD_ZERO(&r);
            FD_SET(m_sock, &r);
            // Waits at most 20 ms at a time, which bounds how long the destructor waits for an
            // idle thread to see m_stop.
            timeval tv{0, 20000};
            if (select(0, &r, nullptr, nullptr, &tv) <= 0) continue;
            char buf[64];
            sockaddr_in from{};
            int fromLen = sizeof from;
            int n = recvfrom(m_sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n <= 0) continue;
            // Stored before the count rises, so a test that has seen the last expected request
            // finds its bytes here.
            lastRequest.assign(buf, buf + n);
            ++requests;
            // Each request is answered by each projector, so three rounds yield three answers
            // apiece and leave dropping the repeats to the search.
            for (const Pj& pj : m_pjs) Answer(pj, from);
        }
    }
    void Answer(const Pj& pj, const sockaddr_in& to)
    {
        // A new socket per answer, bound to the projector's own address, makes the datagram's
        // sender address that of the projector rather than the Responder's.
        SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = Loopback(pj.addr);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Differs from a real answer in its fourth letter and its length, and arrives ahead of the
        // real one each time.
        if (m_garbage) sendto(s, "QPJX1234", 8, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // The bytes not set here are 0. The status goes to bytes 8 to 11 and the name starts at
        // 12; copying at most 39 characters keeps a zero after it in a 40-byte field.
        char ans[PJSEARCH_ANSWER_SIZE] = {'Q', 'P', 'J', 'A', 2};
        memcpy(ans + 8, &pj.status, 4);
        memcpy(ans + 12, pj.name, strnlen(pj.name, 39));
        sendto(s, ans, sizeof ans, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        closesocket(s);
    }
    std::vector<Pj> m_pjs;
    bool m_garbage;
    SOCKET m_sock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class TessvikSearch : public ::testing::Test {
 protected:
    void SetUp() override
    {
        WSADATA w;
        WSAStartup(MAKEWORD(2, 2), &w);
        g_seen.clear();
        g_ends = 0;
        g_badContext = 0;
    }
    // Runs after the test body's locals are gone, so a Responder has closed its socket while
    // Winsock is still started.
    void TearDown() override { WSACleanup(); }

    static PjSearchNicRec Nic()
    {
        PjSearchNicRec nic{};
        nic.Family = AF_INET;
        nic.Address = Loopback("127.0.0.1");
        nic.Mask = Loopback("127.0.0.0") | htonl(0xFF000000);
        return nic;
    }
    // Takes the port in network byte order, as Responder::port holds it; a plain number needs
    // htons first.
    static PjSearchDestRec Dest(u_short port)
    {
        PjSearchDestRec d{};
        d.Family = AF_INET;
        d.Port = port;
        d.Address = Loopback("127.0.0.9");
        return d;
    }
    static bool WaitFor(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Asks once more after the deadline, so a condition met during the last sleep still
        // counts.
        return done();
    }
    static size_t SeenCount()
    {
        std::lock_guard<std::mutex> lock(g_lock);
        return g_seen.size();
    }
};

// Through the simulator, whose projectors answer from their own addresses:
// the search goes to the loopback adapter's directed broadcast, as the
// program computes it, on a port that only this test's simulator hears.
TEST_F(TessvikSearch, FindsSimulatedProjectorsOnceEachAndEndsAfterTheStop)
{
    SimClient sim;
    ASSERT_TRUE(sim.Connected()) << sim.LastError();
    ASSERT_TRUE(sim.Reset());
    ASSERT_GT(sim.AddTcpProjector("127.0.0.231", 0, {{1, 0, 3, ""}}), 0) << sim.LastError();
    const int port = sim.AddTcpProjector("127.0.0.232", 0, {{1, 0, 5, ""}});
    ASSERT_GT(port, 0) << sim.LastError();
    ASSERT_TRUE(sim.SetState(SimTcp("127.0.0.232", port), 1, "power", "0"));
    std::string searchPort;
    ASSERT_TRUE(sim.Request("SEARCH port=0", &searchPort)) << sim.LastError();
    ASSERT_EQ(searchPort.rfind("port=", 0), 0u);
    PjSearchNicRec nic = Nic();
    g_context = TV(PjSearchCreate)(&nic);
    ASSERT_NE(g_context, 0);
    PjSearchDestRec dest{};
    dest.Family = AF_INET;
    // The reply reads "port=" and a number; skipping 5 characters leaves the digits for atoi.
    dest.Port = htons(static_cast<u_short>(atoi(searchPort.c_str() + 5)));
    dest.Address = (nic.Address & nic.Mask) | ~nic.Mask;
    ASSERT_EQ(ntohl(dest.Address), 0x7FFFFFFFu);
    ASSERT_NE(TV(PjSearchStart2)(g_context, 2, 1, &dest, 50, 3, Collect), 0);
    // Takes a snapshot under the lock, keeps just the two projectors added above, and sorts by
    // address because answers may arrive in either order.
    auto mine = [] {
        std::lock_guard<std::mutex> lock(g_lock);
        std::vector<Seen> out;
        for (const auto& s : g_seen)
            if (s.address == "127.0.0.231" || s.address == "127.0.0.232") out.push_back(s);
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.address < b.address; });
        return out;
    };
    ASSERT_TRUE(WaitFor([&] { return mine().size() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the later rounds
    EXPECT_EQ(g_ends, 0) << "the search ends only when stopped";
    EXPECT_NE(TV(PjSearchStop)(g_context), 0);
    // Checked with no wait, so the end event has to be delivered before PjSearchStop returns.
    EXPECT_EQ(g_ends, 1);
    EXPECT_EQ(g_badContext, 0);
    auto found = mine();
    ASSERT_EQ(found.size(), 2u) << "three rounds of requests, each projector reported once";
    EXPECT_EQ(found[0].name, "SIM1");
    EXPECT_EQ(found[0].status, 2);  // on
    EXPECT_EQ(found[1].name, "SIM1");
    EXPECT_EQ(found[1].status, 1);  // standby
    EXPECT_EQ(TV(PjSearchStop)(g_context), 0) << "nothing left to stop";
    EXPECT_NE(TV(PjSearchDestroy)(g_context), 0);
}

TEST_F(TessvikSearch, SendsItsRequestsWhereTheRecordSaysAndSkipsForeignAnswers)
{
    Responder responder({{"127.0.0.9", 1, "Hall A"}}, true);
    PjSearchNicRec nic = Nic();
    g_context = TV(PjSearchCreate)(&nic);
    ASSERT_NE(g_context, 0);
    PjSearchDestRec dest = Dest(responder.port);
    ASSERT_NE(TV(PjSearchStart2)(g_context, 2, 1, &dest, 50, 3, Collect), 0);
    ASSERT_TRUE(WaitFor([&] { return responder.requests >= 3; }));
    ASSERT_TRUE(WaitFor([] { return SeenCount() >= 1; }));
    // Leaves time for a fourth request to show up, so the exact count below means the search has
    // finished its three rounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(responder.requests, 3);
    ASSERT_EQ(responder.lastRequest.size(), static_cast<size_t>(PJSEARCH_REQUEST_SIZE));
    EXPECT_EQ(std::string(responder.lastRequest.begin(), responder.lastRequest.begin() + 4), "QPJS");
    EXPECT_EQ(responder.lastRequest[4], 2);
    EXPECT_NE(TV(PjSearchStop)(g_context), 0);
    {
        // Held in its own block, because Collect and SeenCount take this same non-recursive mutex
        // during the second search.
        std::lock_guard<std::mutex> lock(g_lock);
        ASSERT_EQ(g_seen.size(), 1u) << "the garbage datagrams are no answers";
        EXPECT_EQ(g_seen[0].status, 1);
        EXPECT_EQ(g_seen[0].name, "Hall A");
    }
    // The same search runs again after a stop (the window's Refresh).
    g_seen.clear();
    ASSERT_NE(TV(PjSearchStart2)(g_context, 2, 1, &dest, 50, 1, Collect), 0);
    ASSERT_TRUE(WaitFor([] { return SeenCount() >= 1; }));
    // Destroyed without a stop while the second search is on: g_ends going from 1 to 2 shows that
    // destroying also delivers the end event.
    EXPECT_NE(TV(PjSearchDestroy)(g_context), 0);
    EXPECT_EQ(g_ends, 2);
    EXPECT_EQ(TV(PjSearchStart2)(g_context, 2, 1, &dest, 50, 1, Collect), 0) << "destroyed";
}

TEST_F(TessvikSearch, EveryAnswerIsReportedWhenAskedTo)
{
    Responder responder({{"127.0.0.9", 1, "Only"}});
    PjSearchNicRec nic = Nic();
    g_context = TV(PjSearchCreate)(&nic);
    PjSearchDestRec dest = Dest(responder.port);
    // With 0 in place of 1 as the third argument, repeats are reported: two rounds to one
    // projector give two entries.
    ASSERT_NE(TV(PjSearchStart2)(g_context, 2, 0, &dest, 30, 2, Collect), 0);
    ASSERT_TRUE(WaitFor([] { return SeenCount() >= 2; }));
    TV(PjSearchDestroy)(g_context);
    // Read after the destroy, so it also catches a surplus report made while the search was
    // closing down.
    EXPECT_EQ(SeenCount(), 2u);
}

// The end event reports to a window of the thread that stops the search, as a
// program's callback may: the stop must deliver it, not wait it out.
HWND g_reportTo = nullptr;
void CALLBACK ReportToWindow(int context, int code, const PjSearchInfo* info)
{
    // Sent from another thread, this returns only when the window's thread handles the message, so
    // a stop that blocked without processing messages would hang. Collect runs afterwards, so
    // g_ends rises only once the message got through.
    if (code == PJSEARCH_END) SendMessageA(g_reportTo, WM_NULL, 0, 0);
    Collect(context, code, info);
}

TEST_F(TessvikSearch, AStopDeliversAnEndThatReportsToTheCallersWindow)
{
    // A message-only window belongs to the thread that creates it, here the same one that calls
    // PjSearchStop.
    g_reportTo = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(g_reportTo, nullptr);
    PjSearchNicRec nic = Nic();
    g_context = TV(PjSearchCreate)(&nic);
    ASSERT_NE(g_context, 0);
    PjSearchDestRec dest = Dest(htons(9));
    ASSERT_NE(TV(PjSearchStart2)(g_context, 2, 1, &dest, 50, 1, ReportToWindow), 0);
    EXPECT_NE(TV(PjSearchStop)(g_context), 0);
    EXPECT_EQ(g_ends, 1) << "the end event arrived before the stop returned";
    EXPECT_NE(TV(PjSearchDestroy)(g_context), 0);
    DestroyWindow(g_reportTo);
}

TEST_F(TessvikSearch, RefusesWhatItCannotRun)
{
    PjSearchNicRec bad = Nic();
    // Only the family differs from the record the other tests use, so the refusal must come from
    // it.
    bad.Family = 23;
    EXPECT_EQ(TV(PjSearchCreate)(&bad), 0);
    EXPECT_EQ(TV(PjSearchCreate)(nullptr), 0);

    PjSearchNicRec nic = Nic();
    g_context = TV(PjSearchCreate)(&nic);
    ASSERT_NE(g_context, 0);
    PjSearchDestRec dest = Dest(htons(9));
    // Each of these three calls has one bad argument. None may leave the context marked as
    // running, since the valid start after them has to succeed.
    EXPECT_EQ(TV(PjSearchStart2)(g_context + 1, 2, 1, &dest, 50, 1, Collect), 0);
    EXPECT_EQ(TV(PjSearchStart2)(g_context, 2, 1, nullptr, 50, 1, Collect), 0);
    EXPECT_EQ(TV(PjSearchStart2)(g_context, 2, 1, &dest, 50, 1, nullptr), 0);
    ASSERT_NE(TV(PjSearchStart2)(g_context, 2, 1, &dest, 50, 1, Collect), 0);
    EXPECT_EQ(TV(PjSearchStart2)(g_context, 2, 1, &dest, 50, 1, Collect), 0) << "already running";
    EXPECT_NE(TV(PjSearchDestroy)(g_context), 0);
    // The handle is used up by the first destroy, so a second one reports failure.
    EXPECT_EQ(TV(PjSearchDestroy)(g_context), 0);
    EXPECT_EQ(TV(PjSearchStop)(0), 0);
}

}  // namespace
