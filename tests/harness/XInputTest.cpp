// The harness's road for a user's keys and clicks, through the X server: what
// the X server is given must arrive in a window whole. The window lives on a
// thread of its own that pumps all the time, as a program's window does.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "XInput.h"

namespace {

bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000)
{
    const ULONGLONG until = GetTickCount64() + ms;
    while (!done()) {
        if (GetTickCount64() > until) return false;
        Sleep(20);
    }
    return true;
}

std::wstring TextOf(HWND w)
{
    wchar_t buf[256] = {};
    GetWindowTextW(w, buf, 256);
    return buf;
}

struct Probe {
    HWND top = nullptr, edit = nullptr, box = nullptr;
    DWORD thread = 0;
    std::thread pump;

    Probe()
    {
        HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        pump = std::thread([this, made] {
            thread = GetCurrentThreadId();
            top = CreateWindowExW(0, L"STATIC", L"XInput probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320,
                                  160, nullptr, nullptr, nullptr, nullptr);
            edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10,
                                   280, 24, top, nullptr, nullptr, nullptr);
            box = CreateWindowExW(0, L"BUTTON", L"Box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 50, 120, 24,
                                  top, nullptr, nullptr, nullptr);
            SetEvent(made);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        });
        WaitForSingleObject(made, 10000);
        CloseHandle(made);
    }
    ~Probe()
    {
        PostMessageW(top, WM_CLOSE, 0, 0);
        PostThreadMessageW(thread, WM_QUIT, 0, 0);
        pump.join();
    }
};

}  // namespace

TEST(HarnessXInput, TypedTextKeysAndClicksArriveThroughTheXServer)
{
    Probe probe;
    ASSERT_NE(probe.edit, nullptr);
    Sleep(300);

    // Japanese too: characters the keyboard map lacks are put on keys first.
    ASSERT_TRUE(testui::XType(probe.edit, L"ab\u3042\u4F1A")) << "xdotool did not run";
    EXPECT_TRUE(WaitFor([&] { return TextOf(probe.edit) == L"ab\u3042\u4F1A"; }))
        << "the edit box holds " << TextOf(probe.edit).size() << " characters";
    ASSERT_TRUE(testui::XType(probe.edit, L"\u3044\u3042"));
    EXPECT_TRUE(WaitFor([&] { return TextOf(probe.edit) == L"ab\u3042\u4F1A\u3044\u3042"; }));

    ASSERT_TRUE(testui::XKey(probe.edit, "BackSpace"));
    EXPECT_TRUE(WaitFor([&] { return TextOf(probe.edit) == L"ab\u3042\u4F1A\u3044"; }));

    ASSERT_TRUE(testui::XClick(probe.box, {20, 12}));
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(probe.box, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
}
