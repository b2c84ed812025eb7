// Linked into every test. Wine 8 (32-bit) ends the whole process with SIGSEGV
// when it exits while one of its threads is still starting: that thread is
// told to quit before its glibc segment register is saved, and its quit
// handler faults. GoogleTest starts such a thread (the watcher of a thread's
// thread-locals) at a thread's first SCOPED_TRACE or failure; a test that ends
// right after it, on a loaded machine, ended as "SegFault" with every case
// passed. The exit waits until each thread of the process has started.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>

namespace {

// Ids of the threads that have started (reached their attach); 0 is a free slot.
constexpr int kSlots = 1024;
volatile LONG g_started[kSlots];

void NoteStarted(DWORD id)
{
    for (volatile LONG& s : g_started)
        if (InterlockedCompareExchange(&s, static_cast<LONG>(id), 0) == 0) return;
}

void NoteEnded(DWORD id)
{
    for (volatile LONG& s : g_started) InterlockedCompareExchange(&s, 0, static_cast<LONG>(id));
}

bool HasStarted(DWORD id)
{
    for (volatile LONG& s : g_started)
        if (s == static_cast<LONG>(id)) return true;
    return false;
}

// Calls f(id) for every thread of this process but the caller.
template <typename F>
bool ForOtherThreads(F f)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return false;
    THREADENTRY32 t{};
    t.dwSize = sizeof t;
    const DWORD pid = GetCurrentProcessId(), self = GetCurrentThreadId();
    bool any = false;
    for (BOOL ok = Thread32First(snap, &t); ok; ok = Thread32Next(snap, &t))
        if (t.th32OwnerProcessID == pid && t.th32ThreadID != self) any = f(t.th32ThreadID) || any;
    CloseHandle(snap);
    return any;
}

void WaitForStartingThreads()
{
    // Bounded: a thread that never attaches (created suspended and left so)
    // costs the bound, not a hang.
    for (int i = 0; i < 1000; ++i) {
        if (!ForOtherThreads([](DWORD id) { return !HasStarted(id); })) return;
        Sleep(10);
    }
}

void NTAPI OnThread(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Threads that run before this image attaches have long started.
        NoteStarted(GetCurrentThreadId());
        ForOtherThreads([](DWORD id) {
            NoteStarted(id);
            return false;
        });
    } else if (reason == DLL_THREAD_ATTACH) {
        NoteStarted(GetCurrentThreadId());
    } else if (reason == DLL_THREAD_DETACH) {
        NoteEnded(GetCurrentThreadId());
    }
}

// exit() runs this before ExitProcess ends the other threads.
[[maybe_unused]] const int g_registered = std::atexit(WaitForStartingThreads);

}  // namespace

extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK kestrune_thread_start_tls =
    OnThread;
