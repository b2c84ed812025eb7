#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LanTransport.h"
#include "Sorrix.h"
#include "SorrixFixture.h"
#include "lan/LanPeer.h"
#include "lan/WireHelpers.h"

using namespace sorrix;

namespace {

// A port on which nobody listens.
std::uint16_t ClosedPort(const char* addr)
{
    Listener l(addr);
    return l.port;
}

int RegisterLan(const char* host, std::uint16_t port)
{
    return AppendDeviceData(KindLan, host, std::to_string(port).c_str());
}

int ReceiveFrame(int device, BYTE* out)
{
    int got = 0;
    WaitFor([&] { return (got = ReceiveData(device, 0, out)) != 0; });
    return got;
}

using LanTest = SorrixTest;

int g_dispatched;
LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_APP) ++g_dispatched;
    return DefWindowProcA(h, m, w, l);
}

}  // namespace

TEST_F(LanTest, OpenWithWaitSendsAndReceivesFrames)
{
    struct Case {
        const char* listenOn;
        const char* host;
    } cases[] = {{"127.0.0.2", "127.0.0.2"}, {"127.0.0.1", "localhost"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        Listener server(c.listenOn);
        const int dev = RegisterLan(c.host, server.port);
        ASSERT_EQ(OpenDevice(dev, 1), 0);
        EXPECT_EQ(OpenDeviceStsCheck(dev), 0);
        const SOCKET peer = server.Accept();
        ASSERT_NE(peer, INVALID_SOCKET);

        const Bytes query = Frame(0x00, 0x01, 0xFF, {});
        EXPECT_EQ(TransferData(dev, query.data(), static_cast<int>(query.size())), 0);
        EXPECT_EQ(ReceiveAll(peer, query.size()), query);

        const Bytes answer = Frame(0x60, 0x01, 4, Bytes(16, 0x11));
        send(peer, reinterpret_cast<const char*>(answer.data()), static_cast<int>(answer.size()), 0);
        BYTE out[4104];
        ASSERT_EQ(ReceiveFrame(dev, out), static_cast<int>(answer.size()));
        EXPECT_EQ(Bytes(out, out + answer.size()), answer);

        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_TRUE(ReceiveAll(peer, 1).empty()) << "the peer sees the connection closed";
        DeleteDeviceData(dev);
    }
}

TEST_F(LanTest, FailedOpensStoreTheirCodes)
{
    struct Case {
        const char* host;
        std::uint16_t port;
        int code;
        int systemError;  // 0: not checked
    } cases[] = {
        {"0.0.0.0", 5000, 2004, 0},  // a dotted text taken without a lookup, giving no address
        {"", 5000, 2004, 0},
        {"127.0.0.3", ClosedPort("127.0.0.3"), 2005, WSAECONNREFUSED},
    };
    for (const Case& c : cases) {
        for (int wait : {1, 0}) {
            SCOPED_TRACE(std::string(c.host) + (wait ? " with wait" : " without wait"));
            const int dev = RegisterLan(c.host, c.port);
            if (wait) {
                EXPECT_EQ(OpenDevice(dev, 1), c.code);
            } else {
                EXPECT_EQ(OpenDevice(dev, 0), 2009);
                ASSERT_TRUE(WaitFor([&] { return !LanWorkerRunning(); }));
            }
            EXPECT_EQ(OpenDeviceStsCheck(dev), c.code);
            EXPECT_FALSE(DeviceOpen(dev));
            if (c.systemError) {
                EXPECT_EQ(LastErrorGet(dev), c.systemError);
            }
            DeleteDeviceData(dev);
        }
    }
}

// A worker that fails before the caller's open has returned must not take
// the 2009 from it: the caller learns the failure from OpenDeviceStsCheck.
TEST_F(LanTest, OpenWithoutWaitAnswers2009EvenWhenTheWorkerFailsFirst)
{
    const int dev = RegisterLan("0.0.0.0", 5000);
    LanWorkerStarted = [] { WaitFor([] { return !LanWorkerRunning(); }); };
    const int result = OpenDevice(dev, 0);
    LanWorkerStarted = nullptr;
    EXPECT_EQ(result, 2009);
    EXPECT_FALSE(LanWorkerRunning());
    EXPECT_EQ(OpenDeviceStsCheck(dev), 2004);
}

// Indexes come round again after 2048 registrations: a serial device that gets
// the index of an earlier LAN open without wait fails with its own code.
TEST_F(LanTest, ADeviceReusingTheIndexOfALanOpenWithoutWaitGetsItsOwnCode)
{
    const int lan = RegisterLan("0.0.0.0", 5000);
    ASSERT_EQ(OpenDevice(lan, 0), 2009);
    ASSERT_TRUE(WaitFor([] { return !LanWorkerRunning(); }));
    ASSERT_EQ(DeleteDeviceData(lan), 0);
    int dev;
    while ((dev = AppendDeviceData(KindSerial, "\\\\.\\KestruneNoSuchPort", "9600")) != lan) {
        ASSERT_GE(dev, 0);
        ASSERT_EQ(DeleteDeviceData(dev), 0);
    }
    EXPECT_EQ(OpenDevice(dev, 1), 1001);
    EXPECT_EQ(OpenDeviceStsCheck(dev), 1001);
}

TEST_F(LanTest, PeerClosingIsNoticedAtTheNextSendAndReceive)
{
    Listener server("127.0.0.2");
    const int dev = RegisterLan("127.0.0.2", server.port);
    ASSERT_EQ(OpenDevice(dev, 1), 0);
    const SOCKET peer = server.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    closesocket(peer);
    Sleep(20);

    const Bytes query = Frame(0x00, 0x01, 0xFF, {});
    EXPECT_EQ(TransferData(dev, query.data(), static_cast<int>(query.size())), -6);
    EXPECT_EQ(TransferProcStsGet(dev), 3);
    EXPECT_EQ(DeviceTbl[dev].errorCode, 2007);
    EXPECT_EQ(LastErrorGet(dev), WSAECONNRESET);

    BYTE out[4104];
    EXPECT_EQ(ReceiveData(dev, 0, out), -5);
    EXPECT_EQ(DeviceTbl[dev].errorCode, 2008);
    EXPECT_EQ(LastErrorGet(dev), WSAECONNRESET);
    EXPECT_TRUE(DeviceOpen(dev)) << "the device stays open until the caller closes it";
    EXPECT_EQ(CloseDevice(dev), 0);
}

TEST_F(LanTest, OpenWithoutWaitFinishesOnTheWorker)
{
    Listener server("127.0.0.2");
    const int dev = RegisterLan("127.0.0.2", server.port);
    for (int round = 0; round < 4; ++round) {  // later rounds start the socket library again
        SCOPED_TRACE(round);
        ASSERT_EQ(OpenDevice(dev, 0), 2009);
        ASSERT_TRUE(WaitFor([&] { return OpenDeviceStsCheck(dev) != 2009; }));
        EXPECT_EQ(OpenDeviceStsCheck(dev), 0);
        ASSERT_TRUE(DeviceOpen(dev));
        const SOCKET peer = server.Accept();
        ASSERT_NE(peer, INVALID_SOCKET);

        ExcuteCancel();  // the open is over: its socket is the device's now and must stay whole
        const Bytes query = Frame(0x00, 0x01, 0xFF, {});
        EXPECT_EQ(TransferData(dev, query.data(), static_cast<int>(query.size())), 0);
        EXPECT_EQ(ReceiveAll(peer, query.size()), query);

        EXPECT_EQ(CloseDevice(dev), 0);
        EXPECT_EQ(OpenDeviceStsCheck(dev), 0) << "a closed device does not read as still opening";
        EXPECT_FALSE(LanOpenQueued(dev)) << "nor as the open last handed to a worker";
    }
}

TEST_F(LanTest, WhileTheWorkerConnectsOtherLanRequestsAreRefusedAndCancelEndsIt)
{
    Listener server("127.0.0.2");
    Listener jammed("127.0.0.4", 0);
    jammed.Jam("127.0.0.4");
    const int open = RegisterLan("127.0.0.2", server.port);
    ASSERT_EQ(OpenDevice(open, 1), 0);
    const int other = RegisterLan("127.0.0.2", server.port);
    const int slow = RegisterLan("127.0.0.4", jammed.port);

    ASSERT_EQ(OpenDevice(slow, 0), 2009);
    Sleep(50);
    ASSERT_TRUE(LanWorkerRunning());
    EXPECT_EQ(OpenDeviceStsCheck(slow), 2009);
    EXPECT_EQ(OpenDeviceStsCheck(other), 2009) << "every closed LAN device reads as opening";
    for (int wait : {0, 1}) {
        EXPECT_EQ(OpenDevice(other, wait), 2011);
        EXPECT_EQ(static_cast<DWORD>(LastErrorGet(other)), 0x20000000u);
        EXPECT_FALSE(DeviceOpen(other));
    }
    EXPECT_EQ(CloseDevice(open), -4);
    EXPECT_TRUE(DeviceOpen(open));
    const Bytes query = Frame(0x00, 0x01, 0xFF, {});
    EXPECT_EQ(TransferData(open, query.data(), static_cast<int>(query.size())), -6);
    BYTE out[4104];
    EXPECT_EQ(ReceiveData(open, 0, out), -5);

    // The cancel's wait runs the caller's messages and leaves a WM_QUIT queued.
    g_dispatched = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "LanTestPump";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowA("LanTestPump", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    PostMessageA(wnd, WM_APP, 0, 0);
    PostQuitMessage(3);
    ExcuteCancel();
    EXPECT_EQ(g_dispatched, 1);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    DestroyWindow(wnd);

    ASSERT_TRUE(WaitFor([] { return !LanWorkerRunning(); }, 2000));
    // Fault mended: cancelled while connecting, the open ends as cancelled, not as failed.
    EXPECT_EQ(OpenDeviceStsCheck(slow), 2010);
    EXPECT_EQ(LastErrorGet(slow), WSAECONNABORTED);
    EXPECT_FALSE(DeviceOpen(slow));
    EXPECT_EQ(OpenDevice(other, 1), 0);
    EXPECT_EQ(CloseDevice(open), 0);
}

// Faults mended: a device deleted while another device's open runs had its
// close refused and its entry cleared, so its connection stayed open for the
// life of the process; a second open of the device being opened replaced that
// open's 2009 with its own refusal.
TEST_F(LanTest, DeleteWhileAnotherOpenRunsClosesItsConnectionWhenThatOpenEnds)
{
    Listener server("127.0.0.2");
    Listener jammed("127.0.0.4", 0);
    jammed.Jam("127.0.0.4");
    const int open = RegisterLan("127.0.0.2", server.port);
    ASSERT_EQ(OpenDevice(open, 1), 0);
    const SOCKET peer = server.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    const int slow = RegisterLan("127.0.0.4", jammed.port);
    ASSERT_EQ(OpenDevice(slow, 0), 2009);
    Sleep(50);
    ASSERT_TRUE(LanWorkerRunning());
    EXPECT_EQ(OpenDevice(slow, 0), 2009) << "its own open still runs";
    EXPECT_EQ(DeviceTbl[slow].errorCode, 2009);

    EXPECT_EQ(DeleteDeviceData(open), 0);
    EXPECT_FALSE(DeviceTbl[open].inUse);
    ExcuteCancel();
    ASSERT_TRUE(WaitFor([] { return !LanWorkerRunning(); }, 2000));
    EXPECT_EQ(OpenDeviceStsCheck(slow), 2010);
    fd_set r;
    FD_ZERO(&r);
    FD_SET(peer, &r);
    timeval tv{3, 0};
    ASSERT_EQ(select(0, &r, nullptr, nullptr, &tv), 1) << "the peer sees the connection end";
    char c;
    EXPECT_EQ(recv(peer, &c, 1, 0), 0);
}

namespace {
int g_otherDevice = -1;
int g_otherOpen = 0;
LRESULT CALLBACK OpenOtherProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_APP) return DefWindowProcA(h, m, w, l);
    // Once the cancelled open is over, a handler starts another one.
    while (LanWorkerRunning()) Sleep(1);
    g_otherOpen = OpenDevice(g_otherDevice, 0);
    return 0;
}
DWORD WINAPI Watchdog(void* done)
{
    if (WaitForSingleObject(static_cast<HANDLE>(done), 15000) == WAIT_OBJECT_0) return 0;
    std::fprintf(stderr, "CloseDevice did not return: the wait for the worker never ended\n");
    std::fflush(stderr);
    ExitProcess(3);
}
}  // namespace

// Fault mended: the wait for a worker held the handle that a new open, started
// by a handler the wait pumped, closed and replaced: it spun, or waited for the
// new worker instead.
TEST_F(LanTest, WaitForTheWorkerEndsWhenAHandlerStartsAnotherOpen)
{
    Listener jammed("127.0.0.4", 0);
    jammed.Jam("127.0.0.4");
    Listener jammed2("127.0.0.5", 0);
    jammed2.Jam("127.0.0.5");
    const int slow = RegisterLan("127.0.0.4", jammed.port);
    g_otherDevice = RegisterLan("127.0.0.5", jammed2.port);
    g_otherOpen = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = OpenOtherProc;
    wc.lpszClassName = "LanTestOpenOther";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowA("LanTestOpenOther", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_EQ(OpenDevice(slow, 0), 2009);
    Sleep(50);
    ASSERT_TRUE(LanWorkerRunning());
    PostMessageA(wnd, WM_APP, 0, 0);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE dog = CreateThread(nullptr, 0, Watchdog, done, 0, nullptr);
    EXPECT_EQ(CloseDevice(slow), -3) << "the cancelled open never opened it";
    SetEvent(done);
    WaitForSingleObject(dog, INFINITE);
    CloseHandle(dog);
    CloseHandle(done);
    EXPECT_EQ(g_otherOpen, 2009) << "the handler's open runs";
    ExcuteCancel();
    EXPECT_TRUE(WaitFor([] { return !LanWorkerRunning(); }, 2000));
    DestroyWindow(wnd);
}

namespace {
int g_deleteDevice = -1;
int g_deleteResult = 1;
bool g_deleteRan = false;
LRESULT CALLBACK DeleteOtherProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_APP) return DefWindowProcA(h, m, w, l);
    g_deleteRan = true;
    g_deleteResult = DeleteDeviceData(g_deleteDevice);
    return 0;
}
}  // namespace

// Faults mended: every LAN close pumped the caller's messages, even when the
// last worker had ended long before, and did so with the busy flag up; a
// handler's delete of another open LAN device there had its close refused and
// its entry cleared over the still open socket.
TEST_F(LanTest, CloseAfterAWorkerHasEndedServesNoMessageAndALaterDeleteEndsTheConnection)
{
    Listener server("127.0.0.2");
    const int early = RegisterLan("127.0.0.2", server.port);
    ASSERT_EQ(OpenDevice(early, 0), 2009);
    ASSERT_TRUE(WaitFor([&] { return OpenDeviceStsCheck(early) != 2009; }));
    ASSERT_EQ(OpenDeviceStsCheck(early), 0);
    ASSERT_NE(server.Accept(), INVALID_SOCKET);
    Sleep(200);  // the worker's thread is long gone
    g_deleteDevice = RegisterLan("127.0.0.2", server.port);
    ASSERT_EQ(OpenDevice(g_deleteDevice, 1), 0);
    const SOCKET peer = server.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);

    WNDCLASSA wc{};
    wc.lpfnWndProc = DeleteOtherProc;
    wc.lpszClassName = "LanTestDeleteOther";
    RegisterClassA(&wc);
    HWND wnd =
        CreateWindowA("LanTestDeleteOther", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    g_deleteRan = false;
    g_deleteResult = 1;
    PostMessageA(wnd, WM_APP, 0, 0);
    EXPECT_EQ(CloseDevice(early), 0);
    EXPECT_FALSE(g_deleteRan) << "the close served the caller's message";
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    DestroyWindow(wnd);
    EXPECT_TRUE(g_deleteRan);
    EXPECT_EQ(g_deleteResult, 0);
    EXPECT_EQ(DeviceTbl[g_deleteDevice].inUse, 0);
    EXPECT_TRUE(PeerSeesEnd(peer)) << "the deleted device's connection is still open";
}

TEST_F(LanTest, UnloadEndsAWorkerThatIsStillConnecting)
{
    Listener server("127.0.0.2");
    Listener jammed("127.0.0.4", 0);
    jammed.Jam("127.0.0.4");
    ASSERT_EQ(OpenDevice(RegisterLan("127.0.0.4", jammed.port), 0), 2009);
    Sleep(50);
    ASSERT_TRUE(LanWorkerRunning());

    LibraryUnload(false);
    EXPECT_FALSE(LanWorkerRunning());
    LibraryLoad();
    const int dev = RegisterLan("127.0.0.2", server.port);
    EXPECT_EQ(OpenDevice(dev, 1), 0) << "nothing is left busy";
    EXPECT_EQ(CloseDevice(dev), 0);
}

namespace {
DWORD WINAPI UnloadWatchdog(void* done)
{
    if (WaitForSingleObject(static_cast<HANDLE>(done), 20000) == WAIT_OBJECT_0) return 0;
    std::fprintf(stderr, "LibraryUnload did not return: it waits on a lock the ended worker held\n");
    std::fflush(stderr);
    ExitProcess(3);
}

// Makes a close of the socket block: data the peer never reads, and a close
// that lingers until it is sent.
void MakeCloseLinger(SOCKET s)
{
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    static char block[65536];
    for (int i = 0; i < 4096 && send(s, block, sizeof block, 0) > 0; ++i) {}
    nonBlocking = 0;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    linger lg{1, 60};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&lg), sizeof lg);
}

// A worker busy connecting to the jammed listener, handed the socket of a
// device deleted while open at server: data the peer never reads fills it and
// its close lingers, so the worker blocks in that close at the unload.
void HandTheWorkerALingeringSocket(Listener& server, Listener& jammed)
{
    jammed.Jam("127.0.0.4");
    const int held = RegisterLan("127.0.0.2", server.port);
    ASSERT_EQ(OpenDevice(held, 1), 0);
    ASSERT_NE(server.Accept(), INVALID_SOCKET);  // and never reads
    MakeCloseLinger(static_cast<SOCKET>(DeviceTbl[held].data.handle));
    ASSERT_EQ(OpenDevice(RegisterLan("127.0.0.4", jammed.port), 0), 2009);
    Sleep(50);
    ASSERT_TRUE(LanWorkerRunning());
    ASSERT_EQ(DeleteDeviceData(held), 0);  // its socket goes to the worker
}
}  // namespace

// Fault mended: the worker closed the sockets handed to it while holding the
// lock the unload takes after ending it: ended inside that close, it left the
// lock taken and the unload waited forever.
TEST_F(LanTest, UnloadEndingAWorkerInsideABlockingCloseReturns)
{
    Listener server("127.0.0.2");
    Listener jammed("127.0.0.4", 0);
    ASSERT_NO_FATAL_FAILURE(HandTheWorkerALingeringSocket(server, jammed));

    // The unload's cancel ends the worker's connect; the worker then blocks in
    // that socket's close until the unload ends it.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE dog = CreateThread(nullptr, 0, UnloadWatchdog, done, 0, nullptr);
    const DWORD start = GetTickCount();
    LibraryUnload(false);
    const DWORD elapsed = GetTickCount() - start;
    SetEvent(done);
    WaitForSingleObject(dog, INFINITE);
    CloseHandle(dog);
    CloseHandle(done);
    EXPECT_FALSE(LanWorkerRunning());
    // The unload gives a busy worker a second before it ends it: a worker that
    // left the close by itself would not test the point.
    EXPECT_GE(elapsed, 900u) << "the worker's close did not block";

    LibraryLoad();
    const int dev = RegisterLan("127.0.0.2", server.port);
    EXPECT_EQ(OpenDevice(dev, 0), 2009) << "nothing is left busy";
    ASSERT_TRUE(WaitFor([&] { return OpenDeviceStsCheck(dev) != 2009; }));
    EXPECT_EQ(OpenDeviceStsCheck(dev), 0);
    ExcuteCancel();  // takes the connecting socket's lock
    EXPECT_EQ(CloseDevice(dev), 0);
}

namespace {
// The system's TerminateThread only asks for the end: the thread may still run
// for a while after it returns. This one ends the thread 300 ms later.
HANDLE g_terminated = nullptr;
DWORD WINAPI TerminateLater(void* thread)
{
    Sleep(300);
    TerminateThread(static_cast<HANDLE>(thread), 1);
    return 0;
}
BOOL WINAPI TerminateAsynchronously(HANDLE thread, DWORD)
{
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &g_terminated, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    CloseHandle(CreateThread(nullptr, 0, TerminateLater, g_terminated, 0, nullptr));
    return TRUE;
}
}  // namespace

// Fault mended: the unload made its locks anew and closed the sockets the
// worker had shared right after asking for the worker's end, while the worker
// could still be running.
TEST_F(LanTest, UnloadWaitsForTheEndedWorkerBeforeTouchingWhatItShared)
{
    Listener server("127.0.0.2");
    Listener jammed("127.0.0.4", 0);
    ASSERT_NO_FATAL_FAILURE(HandTheWorkerALingeringSocket(server, jammed));

    g_terminated = nullptr;
    LanTerminateThread = TerminateAsynchronously;
    LibraryUnload(false);
    LanTerminateThread = TerminateThread;
    ASSERT_NE(g_terminated, nullptr) << "the worker was not ended";
    EXPECT_EQ(WaitForSingleObject(g_terminated, 0), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the unload went on while the worker still ran";
    WaitForSingleObject(g_terminated, 5000);
    CloseHandle(g_terminated);
    LibraryLoad();
}

// A device whose open without wait hangs on the worker (the peer's accept
// queue is full), for the tests that end such an open from outside.
class LanWorkerBusyTest : public LanTest {
 protected:
    void SetUp() override
    {
        LanTest::SetUp();
        m_jammed.Jam("127.0.0.4");
        slow = RegisterLan("127.0.0.4", m_jammed.port);
        ASSERT_EQ(OpenDevice(slow, 0), 2009);
        Sleep(50);
        ASSERT_TRUE(LanWorkerRunning());
    }
    Listener m_jammed{"127.0.0.4", 0};
    int slow = -1;
};

TEST_F(LanWorkerBusyTest, DeletingTheDeviceWaitsForTheWorker)
{
    EXPECT_EQ(DeleteDeviceData(slow), 0);
    EXPECT_FALSE(LanWorkerRunning());
    EXPECT_EQ(DeviceTbl[slow].inUse, 0);
    EXPECT_EQ(DeviceTbl[slow].data.handle, kNoHandle);
    EXPECT_EQ(DeviceTbl[slow].data.openState, kStateClosed);
    EXPECT_EQ(DeviceTbl[slow].errorCode, 0);
}

TEST_F(LanWorkerBusyTest, ClosingTheDeviceEndsTheOpen)
{
    EXPECT_EQ(CloseDevice(slow), -3) << "it never became open";
    EXPECT_FALSE(LanWorkerRunning());
    EXPECT_NE(DeviceTbl[slow].data.openState, kStateOpen);
    EXPECT_EQ(DeviceTbl[slow].data.handle, kNoHandle);
}
