/*
 * Locates the library's dialogs among the calling thread's windows, reads them through window
 * messages and GDI, and puts the library back to a known state. The clock seam reads g_now, so a
 * test moves the library's time by assigning to it, while PumpFor runs on real time. Both work
 * only on the calling thread's windows and messages.
 */
#include "DialogProbe.h"

#include <commctrl.h>

#include "Dapplin.h"
#include "DispCore.h"

namespace probe {

// Tick count the library gets once InstallClock has run; it stands still until a test changes it.
DWORD g_now = 1000000;

namespace {
// Resources and dialogs live in the test executable here.
struct UseExeResources {
    // Runs during static initialisation, before any test can open a dialog.
    UseExeResources() { dapplin::SetInstance(GetModuleHandleA(nullptr)); }
} g_useExe;

struct Search {
    int probeId;
    HWND found;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM lp)
{
    auto* s = reinterpret_cast<Search*>(lp);
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    // #32770 is the system class of all dialogs, message boxes included, so the child id is what
    // tells them apart.
    if (std::string(cls) == "#32770" && IsWindowVisible(hwnd) && GetDlgItem(hwnd, s->probeId)) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindDialog(int probeId)
{
    Search s{probeId, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::string Text(HWND hwnd)
{
    char buf[1024] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

std::string ItemText(HWND dialog, int id)
{
    return Text(GetDlgItem(dialog, id));
}

int BarPos(HWND indicator)
{
    return static_cast<int>(SendDlgItemMessageA(indicator, 1001, PBM_GETPOS, 0, 0));
}

UINT SysMenuGrayed(HWND dialog, UINT command)
{
    return GetMenuState(GetSystemMenu(dialog, FALSE), command, MF_BYCOMMAND) & MF_GRAYED;
}

LOGFONTA FontOf(HWND control)
{
    LOGFONTA lf{};
    // A control using the system font answers null here; GetObjectA then fails and the zeroed
    // LOGFONTA is returned.
    auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    GetObjectA(font, sizeof lf, &lf);
    return lf;
}

void PumpFor(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    // The signed difference keeps working when the tick count wraps between the start and the end.
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
}

std::vector<DWORD> Snapshot(HWND hwnd)
{
    RECT rc{};
    GetClientRect(hwnd, &rc);
    BITMAPINFO bi{};
    // The negative height stores the top row first, and 32-bit pixels need no row padding, so the
    // bits are one run of width * height values.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, rc.right, rc.bottom, screen, 0, 0, SRCCOPY);
    // GDI may still be holding the copy in its batch; it must be done before the bits are read
    // directly.
    GdiFlush();
    auto* px = static_cast<DWORD*>(bits);
    std::vector<DWORD> out(px, px + static_cast<std::size_t>(rc.right) * rc.bottom);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwnd, screen);
    return out;
}

void ResetLibrary(int langOffset)
{
    // The dialogs are closed before the library's state is replaced below. A -1 for nothing open
    // is expected and ignored.
    PjDispCloseIndicDialog();
    PjDispCloseConnectDialog();
    dapplin::App() = dapplin::DispApp{};
    PjDispSetDllLanguage(langOffset);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void InstallClock()
{
    dapplin::TestSeams().tickCount = [] { return g_now; };
    dapplin::TestSeams().sleep = [](DWORD) {};
}

}  // namespace probe
