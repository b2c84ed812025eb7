// The screenshot hook's contract with scripts/screenshot, played out between
// this test and a second run of this executable: the chosen window asks for
// its photograph while it is still on the screen, painted, and waits for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "TestPaths.h"

namespace {

constexpr COLORREF kPaint = RGB(200, 30, 40);
constexpr int kSize = 60;

LRESULT CALLBACK RedWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(kPaint);
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// The second run: three windows shown and destroyed in turn, never painted by
// a message loop of their own.
TEST(ScreenshotHookChild, ShowsAndClosesWindows)
{
    if (GetEnvironmentVariableA("KESTRUNE_SHOT_FILE", nullptr, 0) == 0)
        GTEST_SKIP() << "run by the parent test";
    WNDCLASSA wc{};
    wc.lpfnWndProc = RedWindow;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KestruneShotHookChild";
    RegisterClassA(&wc);
    for (const char* title : {"shot-a", "shot-b one", "shot-b two"}) {
        // Never activated (other tests of the run may hold the focus), and in
        // the screen's corner, away from their windows.
        const int x = GetSystemMetrics(SM_CXSCREEN) - kSize - 4,
                  y = GetSystemMetrics(SM_CYSCREEN) - kSize - 4;
        HWND hwnd =
            CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, title,
                            WS_POPUP, x, y, kSize, kSize, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        EXPECT_TRUE(DestroyWindow(hwnd));
    }
}

TEST(ScreenshotHook, TheChosenWindowAsksWhileShownAndWaits)
{
    const std::string dir = MakeScratchDir("shot");
    const std::string request = dir + "\\request";
    SetEnvironmentVariableA("KESTRUNE_SHOT_FILE", request.c_str());
    SetEnvironmentVariableA("KESTRUNE_SHOT_TITLE", "shot-b");
    SetEnvironmentVariableA("KESTRUNE_SHOT_NTH", "2");
    std::string cmd = "\"" + BinFile("HarnessTest.exe") + "\" --gtest_filter=ScreenshotHookChild.*";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableA("KESTRUNE_SHOT_FILE", nullptr);
    SetEnvironmentVariableA("KESTRUNE_SHOT_TITLE", nullptr);
    SetEnvironmentVariableA("KESTRUNE_SHOT_NTH", nullptr);
    ASSERT_TRUE(started);

    for (int i = 0; i < 400 && !Exists(request); ++i) Sleep(50);
    ASSERT_TRUE(Exists(request)) << "no request from the child";
    HWND chosen = FindWindowA("KestruneShotHookChild", "shot-b two");
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(IsWindowVisible(chosen));
    EXPECT_EQ(FindWindowA("KestruneShotHookChild", "shot-b one"), nullptr)
        << "the first match is not the chosen one";
    // The screen where the window shows; another test's topmost window may
    // still cover part of it.
    RECT rc{};
    GetWindowRect(chosen, &rc);
    HDC screen = GetDC(nullptr);
    int seen = 0;
    for (int px = rc.left + 5; px < rc.right; px += 10) {
        for (int py = rc.top + 5; py < rc.bottom; py += 10) {
            if (WindowFromPoint(POINT{px, py}) != chosen) continue;
            ++seen;
            EXPECT_EQ(GetPixel(screen, px, py), kPaint) << "not painted at " << px << "," << py;
        }
    }
    ReleaseDC(nullptr, screen);
    EXPECT_GT(seen, 0) << "the window is covered";
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT)) << "did not wait";

    DeleteFileA(request.c_str());
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    RemoveTree(dir);
}
