// LAN projectors over TCP. One request at a time through one request block;
// only an open without wait runs on a worker thread, and while it runs every
// other LAN request is refused.
#include <winsock2.h>

#include "LanTransport.h"

#include <atomic>
#include <cstring>

#include "LanWait.h"

namespace sorrix {

namespace {

enum LanKind { kLanOpen = 0, kLanClose = 1, kLanSend = 2, kLanReceive = 3 };

struct LanRequest {
    int16_t device;
    int32_t waitFlag;
    int32_t kind;
    char host[256];
    uint16_t port;
    INT_PTR socket;
    BYTE* data;
    int length;
    INT_PTR result;
};

constexpr DWORD kBusySystemError = 0x20000000;
constexpr int kChunkSize = 4104;
constexpr long kConnectSliceUs = 20000;
// A send fails once the peer has taken nothing for this long.
constexpr DWORD kSendStallMs = 3000;
// How long the unload waits for a worker it has ended to be gone.
constexpr DWORD kTerminateWaitMs = 2000;

LanRequest g_req;
std::atomic<bool> g_busy{false};
// The open in progress ends as cancelled at a cancel asked since it began, or
// when the library itself ends it (a delete, a close, the unload) through the
// abort flag: neither touches the cancels other waits look at. Both are set
// before the open starts; the worker only reads them.
CancelMark g_openMark;
std::atomic<bool> g_openAbort{false};
// Id of the worker whose open is still running; 0 none.
std::atomic<int> g_activeWorker{0};
int g_lastWorkerId = 0;
int g_workerDevice = -1;  // the device the last worker opens
// The device whose open the last LanCreateFile handed to a worker; -1 none.
// Caller's thread only.
int g_queuedDevice = -1;
HANDLE g_worker = nullptr;
// The connecting socket is shut down by ExcuteCancel from the caller's thread
// while the worker may be closing it: both sides hold the lock.
SRWLOCK g_sockLock = SRWLOCK_INIT;
SOCKET g_connecting = INVALID_SOCKET;
int g_userCount = 0;
// Whether the open on the worker started the socket library (for unload).
std::atomic<bool> g_workerStartedLib{false};
// Sockets of devices deleted while the worker ran: the worker closes them when
// its open ends (it owns the LAN state until then). Both sides hold the lock,
// never across a blocking call. The list takes sockets from the worker's start
// until it has closed the last of them (g_laterOpen), and that moment clears
// the busy flag in the same step. A fixed array: a worker ended by the unload
// may leave it half-handled, but never leaves the heap or a vector broken.
SRWLOCK g_laterLock = SRWLOCK_INIT;
SOCKET g_closeLater[kDeviceMax];
int g_closeLaterCount = 0;
bool g_laterOpen = false;

void LanError(int device, int code)
{
    ErrorSetWith(device, code, static_cast<uint32_t>(WSAGetLastError()));
}

void SetConnecting(SOCKET s)
{
    AcquireSRWLockExclusive(&g_sockLock);
    g_connecting = s;
    ReleaseSRWLockExclusive(&g_sockLock);
}

// Closes the socket the open made, after taking it out of ExcuteCancel's reach.
void DropConnecting(SOCKET s)
{
    SetConnecting(INVALID_SOCKET);
    closesocket(s);
}

bool OnWorker()
{
    return g_req.waitFlag == 0;
}

bool OpenCancelled()
{
    return g_openMark.Asked() || g_openAbort.load();
}

}  // namespace

void (*LanWorkerStarted)() = nullptr;
BOOL(WINAPI* LanTerminateThread)(HANDLE, DWORD) = TerminateThread;

uint32_t LanHostAddrGet(const char* host)
{
    if (!host || !*host) return 0;
    const unsigned long dotted = inet_addr(host);
    if (dotted != INADDR_NONE) return dotted;
    const hostent* h = gethostbyname(host);
    if (!h || h->h_addrtype != AF_INET || h->h_length != 4 || !h->h_addr_list || !h->h_addr_list[0]) return 0;
    uint32_t addr;
    std::memcpy(&addr, h->h_addr_list[0], 4);
    return addr;
}

namespace {

// Non-blocking connect in short slices, so a cancel ends a connect that would
// otherwise run for the system's whole time-out; a connect the user cancelled
// ends as cancelled (2010), not as failed. Returns 0 or the code.
int ConnectCancellable(SOCKET s, const sockaddr_in& to)
{
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    int code = 0;
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) return 2005;
        for (;;) {
            fd_set w, e;
            FD_ZERO(&w);
            FD_ZERO(&e);
            FD_SET(s, &w);
            FD_SET(s, &e);
            timeval tv{0, kConnectSliceUs};
            const int n = select(0, nullptr, &w, &e, &tv);
            if (n == SOCKET_ERROR) return 2005;
            if (n > 0) {
                int err = 0;
                int len = sizeof err;
                getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
                if (FD_ISSET(s, &e) || err != 0) {
                    WSASetLastError(err != 0 ? err : WSAECONNREFUSED);
                    // The cancel's own shutdown fails the connect: that is the user's cancel.
                    return OpenCancelled() ? 2010 : 2005;
                }
                break;
            }
            if (OpenCancelled()) {
                WSASetLastError(WSAECONNABORTED);
                return 2010;
            }
        }
    }
    nonBlocking = 0;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    return code;
}

}  // namespace

INT_PTR LAN_CTL_usopen(int device, const char* host, uint16_t port)
{
    SetConnecting(INVALID_SOCKET);
    bool startedHere = false;
    if (g_userCount == 0) {
        WSADATA wd;
        const int rc = WSAStartup(MAKEWORD(1, 1), &wd);
        if (rc != 0) {
            ErrorSetWith(device, 2001, static_cast<uint32_t>(rc));
            return kNoHandle;
        }
        startedHere = true;
        if (OnWorker()) g_workerStartedLib = true;
    }
    SOCKET s = INVALID_SOCKET;
    int code = 0;
    if (OpenCancelled()) {
        code = 2010;
    } else if ((s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) == INVALID_SOCKET) {
        code = 2002;
    } else {
        SetConnecting(s);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        if (OpenCancelled())
            code = 2010;
        else if (bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
            code = 2003;
        else if (OpenCancelled())
            code = 2010;
        else if ((to.sin_addr.s_addr = LanHostAddrGet(host)) == 0)
            code = 2004;
        else if (OpenCancelled())
            code = 2010;
        else
            code = ConnectCancellable(s, to);
    }
    if (code == 0) {
        ++g_userCount;
        return static_cast<INT_PTR>(s);
    }
    LanError(device, code);
    Trace(1, "LAN open failed %d", code);
    if (s != INVALID_SOCKET) DropConnecting(s);
    // Only the open that started the socket library may release it.
    if (startedHere) WSACleanup();
    if (OnWorker()) g_workerStartedLib = false;
    return kNoHandle;
}

int LAN_CTL_usclose(int device, INT_PTR socketHandle)
{
    if (closesocket(static_cast<SOCKET>(socketHandle)) != 0) {
        LanError(device, 1009);
        return 0;
    }
    if (g_userCount > 0 && --g_userCount == 0) WSACleanup();
    return 1;
}

namespace {
// select() for readability: 1 readable, 0 not within the time, SOCKET_ERROR.
int Readable(SOCKET s, long microseconds)
{
    fd_set r;
    FD_ZERO(&r);
    FD_SET(s, &r);
    timeval tv{0, microseconds};
    return select(0, &r, nullptr, nullptr, &tv);
}

// select() for writability: 1 writable, 0 not within ms, SOCKET_ERROR.
int Writable(SOCKET s, DWORD ms)
{
    fd_set w;
    FD_ZERO(&w);
    FD_SET(s, &w);
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
    return select(0, nullptr, &w, nullptr, &tv);
}
}  // namespace

int LAN_CTL_usoutput(int device, INT_PTR socketHandle, const BYTE* data, int length)
{
    const SOCKET s = static_cast<SOCKET>(socketHandle);
    if (Readable(s, 0) > 0) {
        char peek;
        const int got = recv(s, &peek, 1, MSG_PEEK);
        if (got == SOCKET_ERROR) {
            LanError(device, 2007);
            return -1;
        }
        if (got == 0) {
            ErrorSetWith(device, 2007, WSAECONNRESET);
            return -1;
        }
    }
    // Sent without blocking: a peer that stops reading fills its window and
    // then the socket's buffer, and a blocking send would wait for it for good.
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    int sent = 0;
    int result = length;
    DWORD lastProgress = GetTickCount();
    while (sent < length) {
        const int n = send(s, reinterpret_cast<const char*>(data) + sent, length - sent, 0);
        if (n != SOCKET_ERROR) {
            sent += n;
            lastProgress = GetTickCount();
            continue;
        }
        if (WSAGetLastError() == WSAEWOULDBLOCK) {
            const DWORD spent = GetTickCount() - lastProgress;
            const int ready = spent < kSendStallMs ? Writable(s, kSendStallMs - spent) : 0;
            if (ready > 0) continue;
            if (ready == 0) WSASetLastError(WSAETIMEDOUT);
        }
        LanError(device, 2007);
        result = -1;
        break;
    }
    nonBlocking = 0;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    return result;
}

int LAN_CTL_usgets(int device, INT_PTR socketHandle, BYTE* buffer, int size)
{
    const SOCKET s = static_cast<SOCKET>(socketHandle);
    const int ready = Readable(s, 10000);
    if (ready == SOCKET_ERROR) {
        LanError(device, 2006);
        return -1;
    }
    if (ready == 0) return 0;
    const int n = recv(s, reinterpret_cast<char*>(buffer), size, 0);
    if (n == SOCKET_ERROR) {
        LanError(device, 2008);
        return -1;
    }
    if (n == 0) {
        ErrorSetWith(device, 2008, WSAECONNRESET);
        return -1;
    }
    return n;
}

namespace {

INT_PTR RunOpen(LanRequest& q)
{
    const INT_PTR s = LAN_CTL_usopen(q.device, q.host, q.port);
    // Nothing is cleared: the cancel stays seen by every other wait it was asked during.
    if (OpenCancelled()) {
        if (s != kNoHandle) {
            SetConnecting(INVALID_SOCKET);
            LAN_CTL_usclose(q.device, s);
            LanError(q.device, 2010);
        }
        q.socket = kNoHandle;
        return kNoHandle;
    }
    SetConnecting(INVALID_SOCKET);
    q.socket = s;
    return s;
}

// Waits, pumping, until the last worker started has ended. A handler run by
// the pump may start another open, which closes g_worker: the wait holds its
// own handle of the thread it waits for.
void WaitLastWorker()
{
    HANDLE own = nullptr;
    if (!g_worker || !DuplicateHandle(GetCurrentProcess(), g_worker, GetCurrentProcess(), &own, SYNCHRONIZE,
                                      FALSE, 0))
        return;
    WaitHandlePumping(own, INFINITE);
    CloseHandle(own);
}

INT_PTR LanCtlThread(LanRequest& q)
{
    INT_PTR result = -1;
    switch (q.kind) {
        case kLanOpen:
            result = RunOpen(q);
            break;
        case kLanClose:
            // The wait for the last worker has run before the request (LanCloseHandle).
            result = LAN_CTL_usclose(q.device, q.socket);
            break;
        case kLanSend:
            result = LAN_CTL_usoutput(q.device, q.socket, q.data, q.length);
            break;
        case kLanReceive:
            result = LAN_CTL_usgets(q.device, q.socket, q.data, q.length);
            break;
        default:
            break;
    }
    q.result = result;
    return result;
}

void CloseLaterSocket(SOCKET s)
{
    if (closesocket(s) == 0 && g_userCount > 0 && --g_userCount == 0) WSACleanup();
}

// The worker's end: closes the sockets handed over, one at a time and outside
// the lock, so a worker ended by the unload never holds it across a blocking
// call. Finding the list empty shuts it and clears the busy flag under the
// lock, so no socket handed over later is left behind.
void DrainLaterSockets()
{
    for (;;) {
        AcquireSRWLockExclusive(&g_laterLock);
        if (g_closeLaterCount == 0) {
            g_laterOpen = false;
            g_busy.store(false, std::memory_order_release);
            ReleaseSRWLockExclusive(&g_laterLock);
            return;
        }
        const SOCKET s = g_closeLater[--g_closeLaterCount];
        ReleaseSRWLockExclusive(&g_laterLock);
        CloseLaterSocket(s);
    }
}

void SetLaterOpen(bool open)
{
    AcquireSRWLockExclusive(&g_laterLock);
    g_laterOpen = open;
    ReleaseSRWLockExclusive(&g_laterLock);
}

DWORD WINAPI LanWorkerMain(void* param)
{
    const int id = static_cast<int>(reinterpret_cast<INT_PTR>(param));
    Trace(1, "LAN worker start %ld", g_req.device);
    LanCtlThread(g_req);
    const int device = g_req.device;
    const INT_PTR s = g_req.socket;
    g_workerStartedLib = false;
    if (s != kNoHandle) DeviceTbl[device].data.handle = s;
    // Requests are taken again before the device reads as open: a caller that
    // sees it open may use it at once. Until then it still reads as opening.
    DrainLaterSockets();
    if (s != kNoHandle) DeviceTbl[device].data.openState = kStateOpen;
    int running = id;
    g_activeWorker.compare_exchange_strong(running, 0, std::memory_order_release);
    return 0;
}

INT_PTR LanCtlRequest(int device, int kind, bool wait)
{
    g_busy = true;
    g_req.device = static_cast<int16_t>(device);
    g_req.waitFlag = wait ? 1 : 0;
    g_req.kind = kind;
    if (kind == kLanOpen) {
        g_openMark = CancelMark{};
        g_openAbort = false;
    }
    if (wait) {
        const INT_PTR r = LanCtlThread(g_req);
        g_busy = false;
        return r;
    }
    if (g_worker) CloseHandle(g_worker);
    g_lastWorkerId = g_lastWorkerId % 0x7FFFFFFF + 1;
    g_activeWorker = g_lastWorkerId;
    g_workerDevice = device;
    SetLaterOpen(true);
    g_worker = CreateThread(nullptr, 0, LanWorkerMain,
                            reinterpret_cast<void*>(static_cast<INT_PTR>(g_lastWorkerId)), 0, nullptr);
    if (!g_worker) {
        ErrorSet(device, 2005);
        SetLaterOpen(false);
        g_activeWorker = 0;
        g_busy = false;
    } else if (LanWorkerStarted) {
        LanWorkerStarted();
    }
    return -1;
}

bool RefuseWhileBusy(int device)
{
    if (!g_busy) return false;
    ErrorSetWith(device, 2011, kBusySystemError);
    return true;
}

bool LastWorkerEnded()
{
    return !g_worker || WaitForSingleObject(g_worker, 0) != WAIT_TIMEOUT;
}

}  // namespace

INT_PTR LanCreateFile(int device, bool wait)
{
    // This device's own open still runs: it stays the open the caller waits
    // for, and its slot keeps what that open stores.
    if (LanWorkerRunning() && g_workerDevice == device && g_queuedDevice == device) return kNoHandle;
    g_queuedDevice = -1;
    if (RefuseWhileBusy(device)) return kNoHandle;
    std::memcpy(g_req.host, DeviceTbl[device].name, sizeof g_req.host);
    g_req.host[sizeof g_req.host - 1] = '\0';
    g_req.port = DeviceTbl[device].data.port;
    g_req.socket = kNoHandle;
    if (!wait) {
        // Stored before the worker starts, so its own result always comes later.
        DeviceTbl[device].errorCode = 2009;
        LanCtlRequest(device, kLanOpen, false);
        g_queuedDevice = g_worker ? device : -1;
        return kNoHandle;
    }
    LanCtlRequest(device, kLanOpen, true);
    return g_req.socket;
}

bool LanCloseHandle(int device, INT_PTR socketHandle)
{
    // The wait for the last worker runs before the request takes the busy
    // flag: a handler it runs meets no request in progress, so its own close
    // or delete runs in full instead of being refused halfway.
    for (;;) {
        if (RefuseWhileBusy(device)) return false;  // a handler may have started another open
        if (LastWorkerEnded()) break;
        WaitLastWorker();
        // A handler may have closed or deleted this device meanwhile.
        if (!DeviceOpen(device) || DeviceTbl[device].data.handle != socketHandle) return true;
    }
    g_req.socket = socketHandle;
    if (LanCtlRequest(device, kLanClose, true) != 1) return false;
    // An open without wait left 2009 behind; closed, the device is no longer "opening".
    if (DeviceTbl[device].errorCode == 2009) DeviceTbl[device].errorCode = 0;
    return true;
}

int LanReadFile(int device, INT_PTR socketHandle, BYTE* chunk, int size)
{
    if (RefuseWhileBusy(device)) return -1;
    g_req.socket = socketHandle;
    g_req.data = chunk;
    g_req.length = size < kChunkSize ? size : kChunkSize;
    return static_cast<int>(LanCtlRequest(device, kLanReceive, true));
}

bool LanWriteFile(int device, INT_PTR socketHandle, const BYTE* data, int length, DWORD* written)
{
    *written = 0;
    if (RefuseWhileBusy(device)) return false;
    g_req.socket = socketHandle;
    g_req.data = const_cast<BYTE*>(data);
    g_req.length = length;
    const int n = static_cast<int>(LanCtlRequest(device, kLanSend, true));
    if (n > 0) *written = static_cast<DWORD>(n);
    return n == length;
}

DWORD LanSystemError()
{
    return static_cast<DWORD>(WSAGetLastError());
}

bool LanOpenQueued(int device)
{
    return g_queuedDevice == device;
}

bool LanWorkerRunning()
{
    return g_activeWorker.load(std::memory_order_acquire) != 0;
}

static bool ShutdownConnecting()
{
    AcquireSRWLockExclusive(&g_sockLock);
    const bool any = g_connecting != INVALID_SOCKET;
    if (any) shutdown(g_connecting, SD_BOTH);
    ReleaseSRWLockExclusive(&g_sockLock);
    return any;
}

void LanCancel()
{
    if (!LanWorkerRunning()) return;
    if (ShutdownConnecting()) SleepPumping(200);
}

void LanDeviceRelease(int device)
{
    // Its index may come round again for a serial or USB device, whose failed
    // open must not read as this open's 2009.
    if (g_queuedDevice == device) g_queuedDevice = -1;
    if (!LanWorkerRunning() || g_workerDevice != device) return;
    g_openAbort = true;
    ShutdownConnecting();
    WaitLastWorker();
}

bool LanCloseForDelete(int device, INT_PTR socketHandle)
{
    if (LanCloseHandle(device, socketHandle)) return true;
    if (DeviceTbl[device].errorCode != 2011) return false;  // the close itself failed
    // Refused: the worker holds the LAN state. It closes the socket when its
    // open ends; when it has ended since (nothing ran here in between), no one
    // else touches the LAN state and the socket is closed now.
    AcquireSRWLockExclusive(&g_laterLock);
    const bool handed = g_laterOpen && g_closeLaterCount < kDeviceMax;
    if (handed) g_closeLater[g_closeLaterCount++] = static_cast<SOCKET>(socketHandle);
    ReleaseSRWLockExclusive(&g_laterLock);
    return handed || LAN_CTL_usclose(device, socketHandle) == 1;
}

void LanUnload()
{
    if (LanWorkerRunning()) {
        g_openAbort = true;
        ShutdownConnecting();
        // Under the loader lock the worker cannot exit, but it can finish its
        // work: wait for that, not for the thread.
        for (int i = 0; i < 200 && LanWorkerRunning(); ++i) Sleep(5);
        if (LanWorkerRunning()) {
            LanTerminateThread(g_worker, 1);
            // TerminateThread only asks for the end: until the handle signals,
            // the worker may still run and use the locks and sockets below.
            // A terminated thread runs no detach code, so the loader lock held
            // here does not keep it from ending.
            WaitForSingleObject(g_worker, kTerminateWaitMs);
            // The worker may have been ended inside either lock. No live thread
            // holds one now (this thread never holds them while it waits), so
            // they are made anew rather than taken: taking one could wait forever.
            InitializeSRWLock(&g_sockLock);
            InitializeSRWLock(&g_laterLock);
            if (g_connecting != INVALID_SOCKET) closesocket(g_connecting);
            g_connecting = INVALID_SOCKET;
            if (g_workerStartedLib) WSACleanup();
            g_workerStartedLib = false;
            g_activeWorker = 0;
            g_laterOpen = false;
            g_busy = false;
        }
    }
    // The worker has ended or been ended: this thread alone touches the list.
    // A socket the worker had taken out but not yet closed is left open.
    while (g_closeLaterCount > 0) CloseLaterSocket(g_closeLater[--g_closeLaterCount]);
    if (g_worker) CloseHandle(g_worker);
    g_worker = nullptr;
}

}  // namespace sorrix
