// The simulator seen from a Windows process: a COM port it created, the rate Wine applies
// to the pty, byte transparency both ways, faults, and the control channel's own errors.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "SimClient.h"

namespace {

// In the layout of Frame this is command 00 01, id 0xFF, attribute 0xF, no data. The checksum is
// 0x00 + 0x01 + 0xFF + 0xF0 + 0x00 = 0x1F0, cut to 0xF0.
const std::vector<uint8_t> kQuery = {0x00, 0x01, 0xFF, 0xF0, 0x00, 0xF0};

// Builds five header bytes, the data and a checksum, so a frame is 6 bytes longer than its data.
// The length has 12 bits, with its top four sharing a byte with attr: attr 3 and 16 data bytes
// give 0x30 0x10. Keep attr below 16 and data below 4096 bytes, or the two would mix.
std::vector<uint8_t> Frame(uint8_t c1, uint8_t c2, uint8_t id, uint8_t attr, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> f;
    f.reserve(data.size() + 6);
    f.push_back(c1);
    f.push_back(c2);
    f.push_back(id);
    f.push_back(static_cast<uint8_t>((attr << 4) | (data.size() >> 8)));
    f.push_back(static_cast<uint8_t>(data.size() & 0xFF));
    for (uint8_t b : data) f.push_back(b);
    uint8_t sum = 0;
    // Summed modulo 256 over everything before the checksum itself.
    for (uint8_t b : f) sum = static_cast<uint8_t>(sum + b);
    f.push_back(sum);
    return f;
}

// Owns the handle and closes it in the destructor, so it is used as a local and not copied.
// Opening can fail; check Ok() and then call SetRate before any transfer, since that also sets the
// timeouts Read relies on.
class Port {
 public:
    explicit Port(int com)
    {
        std::string name = "\\\\.\\COM" + std::to_string(com);
        m_h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~Port()
    {
        if (Ok()) CloseHandle(m_h);
    }
    bool Ok() const { return m_h != INVALID_HANDLE_VALUE; }

    bool SetRate(DWORD baud)
    {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        // Starts from the current state so that fields not set below keep valid values.
        if (!GetCommState(m_h, &dcb)) return false;
        dcb.BaudRate = baud;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        // With software flow control on, the bytes 0x11 and 0x13 would be taken as XON and XOFF
        // and not passed as data.
        dcb.fOutX = dcb.fInX = FALSE;
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
        COMMTIMEOUTS to{};
        // Works only because the total timeouts stay zero from the initialiser. The purge comes
        // last, so bytes left over from the previous rate cannot leak into the next read.
        to.ReadIntervalTimeout = MAXDWORD;  // reads return what is there at once
        return SetCommState(m_h, &dcb) && SetCommTimeouts(m_h, &to) &&
               PurgeComm(m_h, PURGE_RXCLEAR | PURGE_TXCLEAR);
    }

    bool Write(const std::vector<uint8_t>& bytes)
    {
        DWORD n = 0;
        return WriteFile(m_h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
               n == bytes.size();
    }

    // Reads until `want` bytes came or `ms` passed without reaching them.
    std::vector<uint8_t> Read(size_t want, DWORD ms)
    {
        std::vector<uint8_t> got;
        DWORD until = GetTickCount() + ms;
        // The signed difference stays right when the tick counter wraps: with until = 0x10 and now
        // = 0xFFFFFFF0 it is 32, still in the future.
        while (got.size() < want && static_cast<LONG>(until - GetTickCount()) > 0) {
            uint8_t buf[512];
            DWORD n = 0;
            if (!ReadFile(m_h, buf, sizeof buf, &n, nullptr)) break;
            // May return more than `want`, since up to 512 bytes are taken at a time. Surplus
            // bytes that arrive together with an answer thus make a comparison fail.
            got.insert(got.end(), buf, buf + n);
            // Reads return at once even when empty, so without this pause the loop would spin
            // until the deadline.
            if (n == 0) Sleep(5);
        }
        return got;
    }

 private:
    HANDLE m_h;
};

class SimWine : public ::testing::Test {
 protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // simulator that is absent or not reset.
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset()) << sim.LastError();
    }
    SimClient sim;
};

TEST_F(SimWine, HandshakeAtTheLineRateAndSilenceAtAnother)
{
    SimProjector pj;
    pj.id = 7;
    pj.attr = 3;
    pj.infoHex = "00112233445566778899aabbccddeeff";
    ASSERT_TRUE(sim.AddSerialLine(50, 9600, {pj})) << sim.LastError();
    Port port(50);
    ASSERT_TRUE(port.Ok()) << GetLastError();

    // Wine's SetCommState must reach the pty, or the simulator could not tell rates apart.
    ASSERT_TRUE(port.SetRate(38400));
    ASSERT_TRUE(port.Write(kQuery));
    // Proving silence takes the full 400 ms, as Read has no earlier reason to stop.
    EXPECT_TRUE(port.Read(1, 400).empty());

    ASSERT_TRUE(port.SetRate(9600));
    ASSERT_TRUE(port.Write(kQuery));
    std::vector<uint8_t> info = SimBytes(pj.infoHex);
    std::vector<uint8_t> answer = Frame(0x60, 0x01, 7, 3, info);
    EXPECT_EQ(port.Read(answer.size(), 2000), answer);

    // The confirmation sends back the same id, attribute and info bytes that the answer carried.
    std::vector<uint8_t> confirm = Frame(0x40, 0x02, 7, 3, info);
    ASSERT_TRUE(port.Write(confirm));
    std::vector<uint8_t> ack = Frame(0x20, 0x02, 7, 3, {});
    EXPECT_EQ(port.Read(ack.size(), 2000), ack);

    // The line outlives the port being closed and opened again.
    {
        Port again(50);
        ASSERT_TRUE(again.Ok());
        ASSERT_TRUE(again.SetRate(9600));
        ASSERT_TRUE(again.Write(kQuery));
        EXPECT_EQ(again.Read(answer.size(), 2000), answer);
    }

    auto log = sim.ReceivedFrames(SimCom(50));
    // Frames sent at the wrong rate are logged too, marked as not heard and with the reason, so
    // four writes give four entries.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FALSE(log[0].heard);
    EXPECT_EQ(log[0].why, "baud=38400");
    EXPECT_EQ(log[0].bytes, kQuery);
    EXPECT_TRUE(log[1].heard);
    EXPECT_EQ(log[1].bytes, kQuery);
    EXPECT_EQ(log[2].bytes, confirm);
    EXPECT_EQ(log[3].bytes, kQuery);
}

TEST_F(SimWine, EveryByteValuePassesUnchangedBothWays)
{
    SimProjector pj;
    pj.id = 1;
    ASSERT_TRUE(sim.AddSerialLine(51, 38400, {pj})) << sim.LastError();
    Port port(51);
    ASSERT_TRUE(port.Ok());
    ASSERT_TRUE(port.SetRate(38400));

    // Covers CR/LF, XON/XOFF, DEL, 0xFF: any line discipline left on would change them.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    // 256 data bytes also exercise the upper length bits: the length is sent as 0x01 0x00.
    std::vector<uint8_t> out = Frame(0x7E, 0x7E, 1, 0, all);
    SimFault reply;
    reply.kind = "reply";
    reply.hex = SimHex(out);
    // Makes the simulator answer with exactly these bytes, so one exchange checks both directions:
    // the log shows what arrived, the read what came back.
    ASSERT_TRUE(sim.SetFault(SimCom(51), reply)) << sim.LastError();
    ASSERT_TRUE(port.Write(out));
    EXPECT_EQ(port.Read(out.size(), 2000), out);
    // Passing true also empties the log, which the last check of this test confirms.
    auto log = sim.ReceivedFrames(SimCom(51), true);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].heard);
    EXPECT_EQ(log[0].bytes, out);
    EXPECT_TRUE(sim.ReceivedFrames(SimCom(51)).empty());
}

TEST_F(SimWine, SeveralProjectorsShareOneLine)
{
    std::vector<SimProjector> pjs(3);
    for (int i = 0; i < 3; ++i) pjs[i].id = i + 1;
    ASSERT_TRUE(sim.AddSerialLine(52, 19200, pjs)) << sim.LastError();
    SimFault noConfirm;
    noConfirm.kind = "noconfirm";
    noConfirm.id = 2;
    ASSERT_TRUE(sim.SetFault(SimCom(52), noConfirm));
    Port port(52);
    ASSERT_TRUE(port.Ok());
    ASSERT_TRUE(port.SetRate(19200));

    ASSERT_TRUE(port.Write(kQuery));
    // Each answer is 5 header bytes, 16 info bytes and a checksum, 22 in all. They are expected
    // back to back, in the order of the ids.
    std::vector<uint8_t> got = port.Read(3 * 22, 2000);
    ASSERT_EQ(got.size(), 3u * 22);
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> one(got.begin() + i * 22, got.begin() + (i + 1) * 22);
        EXPECT_EQ(one[2], i + 1);
        // Cuts off the header and the checksum, leaving the info bytes to be confirmed.
        std::vector<uint8_t> info(one.begin() + 5, one.end() - 1);
        ASSERT_TRUE(port.Write(Frame(0x40, 0x02, static_cast<uint8_t>(i + 1), 0, info)));
    }
    // Asks for three acknowledgements though only two are due, so the read waits out its 600 ms
    // and would catch a late one from id 2.
    std::vector<uint8_t> acks = port.Read(3 * 6, 600);
    EXPECT_EQ(acks, [] {
        auto a = Frame(0x20, 0x02, 1, 0, {});
        auto b = Frame(0x20, 0x02, 3, 0, {});
        for (uint8_t x : b) a.push_back(x);
        return a;
    }());
}

class Tcp {
 public:
    Tcp()
    {
        WSADATA wsa;
        // Winsock counts start-ups, so each object pairs its own with one cleanup, after its
        // socket is closed.
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    ~Tcp()
    {
        Close();
        WSACleanup();
    }
    bool Connect(const char* addr, int port)
    {
        // Lets one object connect repeatedly, dropping the earlier connection first.
        Close();
        m_s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<u_short>(port));
        sa.sin_addr.s_addr = inet_addr(addr);
        DWORD ms = 2000;
        // Winsock takes this timeout as a DWORD in milliseconds, not as a timeval. Without it a
        // silent peer would block Recv forever.
        setsockopt(m_s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
        return connect(m_s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    void Close()
    {
        if (m_s != INVALID_SOCKET) closesocket(m_s);
        // Reset so that a second Close, from Connect or the destructor, does nothing.
        m_s = INVALID_SOCKET;
    }
    bool Send(const std::vector<uint8_t>& b)
    {
        return send(m_s, reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()), 0) ==
               static_cast<int>(b.size());
    }
    // Up to `want` bytes; fewer when the peer closed (or nothing came for 2 s).
    std::vector<uint8_t> Recv(size_t want)
    {
        std::vector<uint8_t> got;
        while (got.size() < want) {
            char buf[512];
            // TCP may deliver an answer in pieces, hence the loop. Only the missing bytes are
            // requested, so unlike Port::Read this never returns more than `want`.
            int n = recv(m_s, buf, static_cast<int>(std::min(sizeof buf, want - got.size())), 0);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

 private:
    SOCKET m_s = INVALID_SOCKET;
};

TEST_F(SimWine, TcpProjectorAnswersWinsockAndTakesFaults)
{
    SimProjector pj;
    pj.id = 4;
    pj.attr = 1;
    // Port 0 leaves the choice to the simulator; the returned port is the one to connect to and to
    // name in the target.
    int port = sim.AddTcpProjector("127.0.0.2", 0, {pj});
    ASSERT_GT(port, 0) << sim.LastError();
    const std::string target = SimTcp("127.0.0.2", port);
    ASSERT_TRUE(sim.SetState(target, 4, "power", "0"));
    EXPECT_EQ(sim.GetState(target, 4)["power"], "0");

    Tcp tcp;
    ASSERT_TRUE(tcp.Connect("127.0.0.2", port));
    std::vector<uint8_t> status = Frame(0x00, 0x81, 4, 0, {});
    ASSERT_TRUE(tcp.Send(status));
    // One data byte makes 7 in all. The answer carries the projector's attribute 1 although the
    // request was sent with 0.
    EXPECT_EQ(tcp.Recv(7), Frame(0x20, 0x81, 4, 1, {0x00}));

    SimFault close;
    close.kind = "close";
    ASSERT_TRUE(sim.SetFault(target, close));
    ASSERT_TRUE(tcp.Send(status));
    EXPECT_TRUE(tcp.Recv(1).empty());

    SimFault refuse;
    refuse.kind = "refuse";
    ASSERT_TRUE(sim.SetFault(target, refuse));
    // Connect has already closed the old socket, so what fails is a new connection. It works again
    // only after the faults are cleared.
    EXPECT_FALSE(tcp.Connect("127.0.0.2", port));
    ASSERT_TRUE(sim.ClearFaults(target));
    ASSERT_TRUE(tcp.Connect("127.0.0.2", port));
    ASSERT_TRUE(tcp.Send(status));
    EXPECT_EQ(tcp.Recv(7).size(), 7u);
}

TEST_F(SimWine, ControlChannelRejectsWhatItCannotDo)
{
    EXPECT_TRUE(sim.AddSerialLine(53, 4800, {}));
    // The same port a second time: the line above had to succeed for this to test a duplicate.
    EXPECT_FALSE(sim.AddSerialLine(53, 4800, {}));
    EXPECT_FALSE(sim.AddSerialLine(54, 12345, {}));
    EXPECT_EQ(sim.AddTcpProjector("127.0.0.1", 0, {}), -1);
    EXPECT_EQ(sim.AddTcpProjector("10.0.0.2", 0, {}), -1);
    SimFault bogus;
    bogus.kind = "explode";
    // The line exists here, so the unknown kind is what gets rejected; below it is the port, which
    // was never added.
    EXPECT_FALSE(sim.SetFault(SimCom(53), bogus));
    SimFault silent;
    silent.kind = "silent";
    EXPECT_FALSE(sim.SetFault(SimCom(59), silent));
    EXPECT_NE(sim.LastError().find("ERR"), std::string::npos);
    EXPECT_TRUE(sim.Remove(SimCom(53)));
    // After removal the port can no longer be opened at all.
    EXPECT_FALSE(Port(53).Ok());
}

}  // namespace
