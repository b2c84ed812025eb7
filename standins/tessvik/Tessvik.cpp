/*
 * Runs up to sixteen UDP searches at once, each with its own socket, thread and handle from 1 to
 * 16. Creating binds the socket; starting launches a thread that repeats a short request and hands
 * each accepted answer to the callback. The thread keeps listening after its last request until it
 * is stopped, then reports the end. Stopping leaves the handle ready for another start, while
 * destroying also gives up the socket. The entry points share one mutex that the thread does not
 * take: it relies on its slot's settings staying unchanged while it runs.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "Tessvik.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr int kMaxSearches = 16;

// Where requests may go, from KESTRUNE_TESSVIK_DEST (docs/standins-commands.md):
// unset, only 127.0.0.0/8; "loopback", a destination outside it is replaced
// by the loopback broadcast (scripts/run --fleet); "any", anywhere.
enum class DestRule { LoopbackOnly, RedirectToLoopback, Any };

DestRule ReadDestRule()
{
    char value[32] = {};
    const DWORD n = GetEnvironmentVariableA("KESTRUNE_TESSVIK_DEST", value, sizeof value);
    // Zero means unset or empty, and a value too long for the buffer returns the size it needs.
    // Both fall back to the strictest rule.
    if (n == 0 || n >= sizeof value) return DestRule::LoopbackOnly;
    if (lstrcmpiA(value, "any") == 0) return DestRule::Any;
    if (lstrcmpiA(value, "loopback") == 0) return DestRule::RedirectToLoopback;
    return DestRule::LoopbackOnly;
}

bool IsLoopback(std::uint32_t netOrder)
{
    return (ntohl(netOrder) >> 24) == 127;
}

struct Search {
    bool used = false;
    bool sendAllowed = true;  // false: the search listens and ends without sending
    SOCKET sock = INVALID_SOCKET;
    HANDLE thread = nullptr;
    HANDLE stop = nullptr;
    sockaddr_in dest{};
    int version = PJSEARCH_VERSION;
    bool oncePerAddress = true;
    DWORD intervalMs = 500;
    int sendCount = 3;
    PjSearchCallbackFn callback = nullptr;
};

std::array<Search, kMaxSearches> g_searches;
std::mutex g_lock;  // guards the table against calls from several threads

// Callers hold g_lock, and the pointer is good only while they do, since a destroy resets the
// slot.
Search* Find(int handle)
{
    if (handle < 1 || handle > kMaxSearches) return nullptr;
    Search& s = g_searches[handle - 1];
    return s.used ? &s : nullptr;
}

void SendRequest(const Search& s)
{
    if (!s.sendAllowed) return;
    char req[PJSEARCH_REQUEST_SIZE] = {'Q', 'P', 'J', 'S', static_cast<char>(s.version), 0, 0, 0};
    sendto(s.sock, req, sizeof req, 0, reinterpret_cast<const sockaddr*>(&s.dest), sizeof s.dest);
}

// An answer datagram as the callback's record; false for anything else.
bool ParseAnswer(const char* d, int n, const sockaddr_in& from, PjSearchInfo& info)
{
    // The length is tested first, so the fixed offsets read below stay inside the received bytes.
    if (n < PJSEARCH_ANSWER_SIZE || std::memcmp(d, "QPJA", 4) != 0) return false;
    std::memset(&info, 0, sizeof info);
    info.Size = sizeof info;
    info.Address = from.sin_addr.s_addr;
    info.Port = from.sin_port;
    std::int32_t status;
    std::memcpy(&status, d + 8, 4);  // little-endian on every target of ours
    info.Status = status;
    inet_ntop(AF_INET, &from.sin_addr, info.AddressText, sizeof info.AddressText);
    std::memcpy(info.Name, d + 12, sizeof info.Name);
    // A sender may fill the whole name field, so its last byte is given up for the terminator.
    info.Name[sizeof info.Name - 1] = 0;
    return true;
}

DWORD WINAPI SearchThread(void* param)
{
    const int handle = static_cast<int>(reinterpret_cast<INT_PTR>(param));
    Search& s = g_searches[handle - 1];
    std::set<std::uint32_t> seen;
    int sent = 0;
    DWORD nextSend = GetTickCount();
    while (WaitForSingleObject(s.stop, 0) == WAIT_TIMEOUT) {
        // The signed difference survives the tick counter's wrap: with nextSend 5 and the counter
        // at FFFFFFFBh it is -10, so the request is not yet due. A plain comparison would send at
        // once.
        if (sent < s.sendCount && static_cast<LONG>(GetTickCount() - nextSend) >= 0) {
            SendRequest(s);
            ++sent;
            nextSend = GetTickCount() + s.intervalMs;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s.sock, &readable);
        timeval tv{0, 20000};  // short, so a stop is seen quickly
        // Timeout and error both go back to the stop check and the send schedule.
        if (select(0, &readable, nullptr, nullptr, &tv) <= 0) continue;
        char buf[512];
        sockaddr_in from{};
        int fromLen = sizeof from;
        const int n = recvfrom(s.sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        PjSearchInfo info;
        if (n <= 0 || !ParseAnswer(buf, n, from, info)) continue;
        // Only the address counts, not the port, so two responders on one address are reported
        // once.
        if (s.oncePerAddress && !seen.insert(from.sin_addr.s_addr).second) continue;
        // An exception leaving a thread procedure would end the whole process, so one thrown by
        // the callback is dropped and the search goes on.
        try {
            s.callback(handle, PJSEARCH_RESULT, &info);
        } catch (...) {
        }
    }
    // Sent from this thread before it returns, so a stop, which waits for the thread, returns only
    // after the end event was delivered. Apart from Size the record is zero.
    PjSearchInfo end{};
    end.Size = sizeof end;
    try {
        s.callback(handle, PJSEARCH_END, &end);
    } catch (...) {
    }
    return 0;
}

// Waits for the thread to end, with no time bound: closing its handles while
// it still ran would pull them from under it and let its end event arrive
// after the stop has returned. Messages sent to the caller's windows (a
// callback that reports to the window) are delivered meanwhile.
void WaitEnded(HANDLE thread)
{
    // The second wait result means a sent message is pending. PeekMessage delivers it as a side
    // effect, and PM_NOREMOVE leaves the posted messages in the queue.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// False when no search was running, which lets PjSearchDestroy call this in either state. Clearing
// the handles at the end is what allows the next start.
bool StopThread(Search& s)
{
    if (!s.thread) return false;
    SetEvent(s.stop);
    WaitEnded(s.thread);
    CloseHandle(s.thread);
    CloseHandle(s.stop);
    s.thread = nullptr;
    s.stop = nullptr;
    return true;
}

}  // namespace

extern "C" {

int WINAPI PjSearchCreate(const PjSearchNicRec* nic)
{
    if (!nic || nic->Family != AF_INET) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    int handle = 0;
    // Takes the lowest free slot; handles are the index plus one, so 0 can mean failure.
    for (int i = 0; i < kMaxSearches && !handle; ++i)
        if (!g_searches[i].used) handle = i + 1;
    if (!handle) return 0;
    WSADATA wsa;
    // Each created search holds one Winsock reference, given back on the failure path below or by
    // PjSearchDestroy.
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 0;
    SOCKET sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = nic->Address;
    // Unless any destination is allowed, nothing outside loopback can answer.
    if (ReadDestRule() != DestRule::Any && !IsLoopback(nic->Address))
        local.sin_addr.s_addr = htonl(0x7F000001);
    // Without SO_BROADCAST, Winsock refuses to send to a broadcast address.
    BOOL on = TRUE;
    if (sock == INVALID_SOCKET ||
        setsockopt(sock, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
        bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        if (sock != INVALID_SOCKET) closesocket(sock);
        WSACleanup();
        return 0;
    }
    // The slot is claimed only after the socket is bound, so a failed create leaves the table
    // untouched.
    Search& s = g_searches[handle - 1];
    s = Search{};
    s.used = true;
    s.sock = sock;
    return handle;
}

int WINAPI PjSearchStart2(int handle, int version, int oncePerAddress, const PjSearchDestRec* dest,
                          int intervalMs, int sendCount, PjSearchCallbackFn callback)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Search* s = Find(handle);
    // Refusing a start while a thread exists also protects the settings below, which that thread
    // reads without the lock.
    if (!s || s->thread || !dest || dest->Family != AF_INET || !callback) return 0;
    s->dest = sockaddr_in{};
    s->dest.sin_family = AF_INET;
    // Port and address are copied unconverted, so the caller supplies both in network byte order.
    s->dest.sin_port = dest->Port;
    s->dest.sin_addr.s_addr = dest->Address;
    s->sendAllowed = true;
    if (!IsLoopback(dest->Address)) {
        switch (ReadDestRule()) {
            case DestRule::Any:
                break;
            case DestRule::RedirectToLoopback:
                s->dest.sin_addr.s_addr = htonl(0x7FFFFFFF);
                break;
            case DestRule::LoopbackOnly:
                s->sendAllowed = false;
                break;
        }
    }
    s->version = version & 0xFF;
    s->oncePerAddress = oncePerAddress != 0;
    // Out-of-range values are pulled in rather than refused: an interval of 0 becomes 10 ms, a
    // count of 0 one request.
    s->intervalMs = static_cast<DWORD>(std::clamp(intervalMs, 10, 10000));
    s->sendCount = std::clamp(sendCount, 1, 20);
    s->callback = callback;
    // Manual reset, so the signal stays set once given. It must exist before the thread, which
    // polls it at once.
    s->stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!s->stop) return 0;
    s->thread = CreateThread(nullptr, 0, SearchThread, reinterpret_cast<void*>(static_cast<INT_PTR>(handle)),
                             0, nullptr);
    // Dropping the event returns the slot to its created state, so the start can be tried again.
    if (!s->thread) {
        CloseHandle(s->stop);
        s->stop = nullptr;
        return 0;
    }
    return 1;
}

int WINAPI PjSearchStop(int handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Search* s = Find(handle);
    return s && StopThread(*s) ? 1 : 0;
}

int WINAPI PjSearchDestroy(int handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Search* s = Find(handle);
    if (!s) return 0;
    // The thread has to be gone before its socket is closed, as it selects and receives on it.
    StopThread(*s);
    closesocket(s->sock);
    WSACleanup();
    *s = Search{};
    return 1;
}

}  // extern "C"
