#include "ui/Pump.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {
namespace {

struct FilterEntry {
    HWND hwnd;
    MessageFilter* filter;  // null: plain dialog keys
};
// At the end of the program the thread's list can go before the global
// forms whose destructors unregister themselves: after that they find nothing.
thread_local bool g_filtersGone = false;
struct FilterList : std::vector<FilterEntry> {
    ~FilterList() { g_filtersGone = true; }
};
thread_local FilterList g_filters;
thread_local bool g_quitSeen = false;
thread_local int g_quitCode = 0;

// The window whose WM_CHAR lead byte the pump took last, when that was the
// last message it took: only the very next message can be its trail byte.
thread_local HWND g_trailByteFor = nullptr;

// True for the WM_CHAR bytes of a double-byte character: PeekMessageA hands a
// Unicode WM_CHAR (typed, or from an input method) to our ANSI pump as two
// WM_CHAR, lead byte then trail byte, one right after the other, and Wine's
// IsDialogMessageA converts each byte alone, so both became the code page's
// default character. No mnemonic is a double-byte character: these skip the
// dialog keys. Every message the pump takes passes here, so a lead byte whose
// trail never came pairs with nothing later (a letter keeps its mnemonic).
bool DoubleByteChar(const MSG& msg)
{
    const HWND leadFor = std::exchange(g_trailByteFor, nullptr);
    if (msg.message != WM_CHAR) return false;
    if (leadFor && leadFor == msg.hwnd && msg.wParam <= 0xFF) return true;              // the trail byte
    if (msg.wParam > 0xFF) return IsDBCSLeadByte(HIBYTE(LOWORD(msg.wParam))) != FALSE;  // packed
    if (!IsDBCSLeadByte(static_cast<BYTE>(msg.wParam))) return false;
    g_trailByteFor = msg.hwnd;
    return true;
}

bool TranslateFiltered(MSG& msg)
{
    const bool doubleByte = DoubleByteChar(msg);
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    std::erase_if(g_filters, [](const FilterEntry& e) { return !IsWindow(e.hwnd); });
    // Innermost (last registered) first; a copy, since a key may close a window
    // and unregister filters while we walk.
    const std::vector<FilterEntry> filters(g_filters.rbegin(), g_filters.rend());
    for (const FilterEntry& e : filters) {
        if (msg.hwnd != e.hwnd && !IsChild(e.hwnd, msg.hwnd)) continue;
        if (e.filter) {
            const bool stillThere = std::any_of(g_filters.begin(), g_filters.end(),
                                                [&](const FilterEntry& f) { return f.filter == e.filter; });
            if (stillThere && e.filter->PreTranslate(msg)) return true;
        } else if (!doubleByte && IsDialogMessageA(e.hwnd, &msg)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool PumpPending()
{
    return PumpPending(nullptr);
}

bool PumpPending(const std::function<bool()>& done)
{
    MSG msg;
    // Bounded, so that a handler which keeps posting to itself cannot hold a
    // wait inside one pass; the waits call again.
    for (int n = 0; n < 10000 && !(done && done()) && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (msg.message == WM_QUIT) {
            g_quitSeen = true;
            g_quitCode = static_cast<int>(msg.wParam);
            PostQuitMessage(g_quitCode);
            return false;
        }
        if (TranslateFiltered(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

bool PumpWait(DWORD maxMs)
{
    return PumpWait(maxMs, nullptr);
}

bool PumpWait(DWORD maxMs, const std::function<bool()>& done)
{
    // MWMO_INPUTAVAILABLE: also wake for input already seen by an earlier peek.
    MsgWaitForMultipleObjectsEx(0, nullptr, maxMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return PumpPending(done);
}

bool PumpFor(DWORD ms)
{
    const ULONGLONG end = GetTickCount64() + ms;
    if (!PumpPending()) return false;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        if (!PumpWait(static_cast<DWORD>(end - now))) return false;
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG start = GetTickCount64();
    if (!PumpPending(done)) return false;
    while (!done()) {
        DWORD slice = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG spent = GetTickCount64() - start;
            if (spent >= timeoutMs) return false;
            slice = static_cast<DWORD>(timeoutMs - spent);
        }
        // done() may turn true through something other than a message (another
        // thread's flag), so never sleep for long without looking again.
        if (!PumpWait(std::min<DWORD>(slice, 50), done)) return false;
    }
    return true;
}

DWORD PumpWaitHandles(DWORD count, const HANDLE* handles, DWORD timeoutMs)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        DWORD slice = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG spent = GetTickCount64() - start;
            slice = spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
        }
        const DWORD r = MsgWaitForMultipleObjectsEx(count, handles, slice, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r < WAIT_OBJECT_0 + count) return r - WAIT_OBJECT_0;
        if (r == WAIT_TIMEOUT) return WAIT_TIMEOUT;
        if (r != WAIT_OBJECT_0 + count) return WAIT_FAILED;
        if (!PumpPending()) return WAIT_FAILED;
    }
}

bool QuitPending()
{
    return g_quitSeen;
}

int RunMessageLoop()
{
    MSG msg;
    for (;;) {
        const BOOL r = GetMessageA(&msg, nullptr, 0, 0);
        if (r == 0) {
            g_quitSeen = false;
            return static_cast<int>(msg.wParam);
        }
        if (r < 0) return -1;
        if (TranslateFiltered(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void RegisterDialogKeys(HWND hwnd)
{
    for (const FilterEntry& e : g_filters)
        if (e.hwnd == hwnd && !e.filter) return;
    g_filters.push_back({hwnd, nullptr});
}

void UnregisterDialogKeys(HWND hwnd)
{
    if (g_filtersGone) return;
    std::erase_if(g_filters, [&](const FilterEntry& e) { return e.hwnd == hwnd && !e.filter; });
}

void AddMessageFilter(HWND hwnd, MessageFilter* filter)
{
    RemoveMessageFilter(filter);
    g_filters.push_back({hwnd, filter});
}

void RemoveMessageFilter(MessageFilter* filter)
{
    if (g_filtersGone) return;
    std::erase_if(g_filters, [&](const FilterEntry& e) { return e.filter == filter; });
}

}  // namespace ui
