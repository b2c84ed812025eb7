// The LAN search window over the real Tessvik stand-in and the simulator's
// projectors on loopback. The adapters are the test's own; the one outside
// loopback is 0.0.0.0/32, whose broadcast (0.0.0.0) stays on this machine
// should anything ever be sent to it.
#include <winsock2.h>

#include "LanSearchFixture.h"
#include "SettingsFixture.h"

#include <map>

#include "SimClient.h"
#include "UserDriver.h"
#include "settings/SearchDlg.h"

namespace {

using testui::UserDriver;
using W = SearchDlgForm;

HWND DialogWindow()
{
    return SearchDlg.Hwnd();
}

// Counts what arrives at 127.0.0.1 on a free port.
class Listener {
 public:
    Listener()
    {
        m_sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int len = sizeof a;
        getsockname(m_sock, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        u_long nonBlocking = 1;
        ioctlsocket(m_sock, FIONBIO, &nonBlocking);
    }
    ~Listener() { closesocket(m_sock); }
    int Received()
    {
        char buf[64];
        while (recv(m_sock, buf, sizeof buf, 0) > 0) ++m_count;
        return m_count;
    }
    int port = 0;

 private:
    SOCKET m_sock;
    int m_count = 0;
};

class LanSearchRoad : public ::testing::Test {
 protected:
    void SetUp() override
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset()) << sim.LastError();
        ResetSettingsState();
        DevSettingItems.Clear();
        ResIdOffset = 4000;
        settings::AdaptersInfoHook() = FakeAdaptersInfo;
        settings::TessvikApiHook() = nullptr;  // the stand-in library
        SetEnvironmentVariableA("KESTRUNE_TESSVIK_DEST", nullptr);
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("KESTRUNE_TESSVIK_DEST", nullptr);
        settings::AdaptersInfoHook() = ::GetAdaptersInfo;
        settings::LanSearchPort() = 5320;
        ResetSettingsState();
        WSACleanup();
    }
    // The simulator hears searches on a port of its own.
    int SimSearchPort()
    {
        std::string reply;
        if (!sim.Request("SEARCH port=0", &reply) || reply.rfind("port=", 0) != 0) return -1;
        return std::atoi(reply.c_str() + 5);
    }
    SimClient sim;
    BoxRecorder boxes;
};

TEST_F(LanSearchRoad, FiftyProjectorsAreEachListedOnceWithNameAndStatus)
{
    std::map<std::string, std::string> expected;  // address -> "name|status"
    for (int i = 0; i < 50; ++i) {
        const std::string addr = "127.0.0." + std::to_string(i + 2);
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, i % 14, ""}});
        ASSERT_GT(port, 0) << sim.LastError();
        const std::string name = "Room-" + std::to_string(i);
        ASSERT_TRUE(sim.SetState(SimTcp(addr, port), 1, "name", name));
        ASSERT_TRUE(sim.SetState(SimTcp(addr, port), 1, "power", i % 2 ? "1" : "0"));
        expected[addr] = name + "|" + (i % 2 ? "Displaying" : "Standby");
    }
    const int port = SimSearchPort();
    ASSERT_GT(port, 0) << sim.LastError();
    settings::LanSearchPort() = port;
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "Loopback stand-in", "127.0.0.1", "255.0.0.0", ""}};
    std::map<std::string, std::string> shown;
    int rows = 0;
    UserDriver d(DialogWindow);
    d.WaitUntil([] { return SearchDlg.List().Count() >= 50; }, "50 rows")
        .Look([](HWND) { Sleep(1200); })  // the later rounds of requests
        .Tick(W::kListTimer.value)
        .Look([&](HWND) {
            const ui::ListView& l = SearchDlg.List();
            rows = l.Count();
            for (int i = 0; i < l.Count(); ++i) shown[l.Text(i, 1)] = l.Text(i, 0) + "|" + l.Text(i, 2);
        })
        .Click(W::kCancelBtn);
    const auto errors = d.Run([] { SearchDlg.FormShow(); }, 20000);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(rows, 50) << "each projector once";
    EXPECT_EQ(shown, expected);
}

// Any adapter outside loopback: the stand-in sends nothing and finds nothing.
TEST_F(LanSearchRoad, AnAdapterOutsideLoopbackSendsNothingAndFindsNothing)
{
    ASSERT_GT(sim.AddTcpProjector("127.0.0.2", 0, {{1, 0, 0, ""}}), 0);
    Listener listener;
    settings::LanSearchPort() = listener.port;
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "Outside", "0.0.0.0", "255.255.255.255", ""}};
    int received = -1, rows = -1;
    UserDriver d(DialogWindow);
    d.Look([](HWND) { Sleep(1500); })  // three requests 500 ms apart
        .Tick(W::kListTimer.value)
        .Look([&](HWND) {
            received = listener.Received();
            rows = SearchDlg.List().Count();
        })
        .Click(W::kCancelBtn);
    auto errors = d.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(rows, 0);

    // The same listener hears a search the stand-in may send (its own address as
    // the adapter's broadcast), so the silence above is the rule's doing.
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "Loopback stand-in", "127.0.0.1", "255.255.255.255", ""}};
    UserDriver heard(DialogWindow);
    heard.WaitUntil([&] { return listener.Received() > 0; }, "a request").Click(W::kCancelBtn);
    errors = heard.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// What scripts/run --fleet sets: a search on any adapter goes to loopback.
TEST_F(LanSearchRoad, FleetSettingRedirectsTheSearchToLoopback)
{
    const int pjPort = sim.AddTcpProjector("127.0.0.2", 0, {{1, 0, 0, ""}});
    ASSERT_GT(pjPort, 0);
    ASSERT_TRUE(sim.SetState(SimTcp("127.0.0.2", pjPort), 1, "name", "Fleet"));
    const int port = SimSearchPort();
    ASSERT_GT(port, 0);
    settings::LanSearchPort() = port;
    SetEnvironmentVariableA("KESTRUNE_TESSVIK_DEST", "loopback");
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "Outside", "0.0.0.0", "255.255.255.255", ""}};
    UserDriver d(DialogWindow);
    d.WaitUntil([] { return SearchDlg.List().Count() >= 1; }, "the fleet's projector")
        .Look([](HWND) {
            SearchDlg.List().SetSelected(0, true);
            SearchDlg.List().SetCurrent(0);
        })
        .Click(W::kOkBtn);
    const auto errors = d.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    ASSERT_EQ(DevSettingItems.Count(), 1u);
    EXPECT_EQ(DevSettingItems.Item(1).PjName, "Fleet");
    EXPECT_EQ(DevSettingItems.Item(1).IpAddress, "127.0.0.2");
}

}  // namespace
