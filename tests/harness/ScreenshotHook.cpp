// Linked into every test so that scripts/screenshot can photograph any test
// window. Inert unless KESTRUNE_SHOT_FILE is set: then the chosen top-level
// window, just before it is destroyed (its last and fullest state), is
// repainted, the script is asked to take the screen by creating that file, and
// the window stays until the script has removed it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

namespace {

std::string Env(const char* name)
{
    char buf[1024];
    const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

// KESTRUNE_SHOT_TITLE: part of the title (empty: any window); KESTRUNE_SHOT_NTH:
// which of the matching windows, counted from 1.
bool Chosen(HWND hwnd)
{
    static std::atomic<int> seen{0};
    static const std::string title = Env("KESTRUNE_SHOT_TITLE");
    static const int nth = std::max(1, std::atoi(Env("KESTRUNE_SHOT_NTH").c_str()));
    if (GetAncestor(hwnd, GA_ROOT) != hwnd || !IsWindowVisible(hwnd)) return false;
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    if (std::string(text).find(title) == std::string::npos) return false;
    return ++seen == nth;
}

void Photograph(HWND hwnd, const std::string& file)
{
    RedrawWindow(hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Wine hands painted window surfaces to X while a thread waits; this wait
    // returns at once and dispatches nothing.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
    HANDLE h =
        CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    CloseHandle(h);
    for (int i = 0; i < 600 && GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
}

LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND) {
        static const std::string file = Env("KESTRUNE_SHOT_FILE");
        const HWND hwnd = reinterpret_cast<HWND>(wParam);
        if (Chosen(hwnd)) Photograph(hwnd, file);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A CBT hook is per thread; dialogs may live on threads of their own.
void NTAPI OnThreadStart(PVOID, DWORD reason, PVOID)
{
    if (reason != DLL_PROCESS_ATTACH && reason != DLL_THREAD_ATTACH) return;
    if (GetEnvironmentVariableA("KESTRUNE_SHOT_FILE", nullptr, 0) == 0) return;
    SetWindowsHookExA(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
}

}  // namespace

// A TLS callback runs for the process's first thread and every later one.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK kestrune_shot_tls =
    OnThreadStart;
