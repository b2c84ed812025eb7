// The main window resized by a real drag of its lower right corner: what the
// status bar shows afterwards must be what it draws when asked afresh (one
// size grip at its corner, no marks left where the corner was on the way).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../core/FakeQuorrane.h"
#include "PjListRecords.h"
#include "RealInput.h"
#include "TestPaths.h"
#include "mainwindow/frmPcViewer.h"
#include "ui/Pump.h"

using testui::MouseAt;

namespace {

// The pixels of a window as they stand on the screen, 32 bits each.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

Capture Take(HWND hwnd)
{
    Capture c;
    RECT r{};
    GetClientRect(hwnd, &r);
    c.width = r.right;
    c.height = r.bottom;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = c.width;
    bi.bmiHeader.biHeight = -c.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, c.width, c.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    c.pixels.assign(p, p + static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(hwnd, screen);
    return c;
}

// For a look when they differ: a 32-bit BMP beside the test.
void Save(const Capture& c, const std::string& name)
{
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    const DWORD size = static_cast<DWORD>(c.pixels.size() * 4);
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + size;
    ih.biSize = sizeof ih;
    ih.biWidth = c.width;
    ih.biHeight = -c.height;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    if (FILE* f = fopen(BinFile(name).c_str(), "wb")) {
        fwrite(&fh, sizeof fh, 1, f);
        fwrite(&ih, sizeof ih, 1, f);
        fwrite(c.pixels.data(), 1, size, f);
        fclose(f);
    }
}

struct FrameDrag {
    HWND window = nullptr;
    POINT from{}, to{};
    int steps = 0;
    int sent = 0;
    bool done = false;
};
FrameDrag g_drag;

void CALLBACK DragStep(HWND, UINT, UINT_PTR, DWORD)
{
    FrameDrag& d = g_drag;
    if (d.done || GetCapture() != d.window) return;
    INPUT in;
    if (d.sent < d.steps) {
        ++d.sent;
        in = MouseAt({d.from.x + (d.to.x - d.from.x) * d.sent / d.steps,
                      d.from.y + (d.to.y - d.from.y) * d.sent / d.steps},
                     0);
    } else {
        in = MouseAt(d.to, MOUSEEVENTF_LEFTUP);
        d.done = true;
    }
    SendInput(1, &in, sizeof in);
}

// A drag of a window's frame between two screen points. Wine picks the window
// of a mouse event when it is queued, so only the press goes first; the moves
// and the release follow one at a time from inside the sizing loop the press
// starts, once the window holds the mouse.
void DragFrame(HWND window, POINT from, POINT to, int steps)
{
    g_drag = {window, from, to, steps};
    testui::BringToFront(window);
    INPUT press[2] = {MouseAt(from, 0), MouseAt(from, MOUSEEVENTF_LEFTDOWN)};
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, DragStep);
    SendInput(2, press, sizeof(INPUT));
    ui::PumpUntil([window] { return g_drag.done && GetCapture() != window; }, 10000);
    KillTimer(nullptr, timer);
}

class StatusBarRedraw : public testing::Test {
 protected:
    void SetUp() override
    {
        pjlist_test::MainWindowGlobals(4000);
        ASSERT_TRUE(pjlist_test::MainWindowOpen());
        // Out of start-up, so that a new size is laid out.
        frmPcViewer.tmrTbar.SetEnabled(true);
        SendMessageA(frmPcViewer.Hwnd(), WM_TIMER, frmPcViewer.tmrTbar.Id(), 0);
        ASSERT_FALSE(frmPcViewer.InStartUp());
    }
    void TearDown() override { pjlist_test::MainWindowClose(); }

    FakeQuorrane fake;
};

// 800 x 600 dragged out to 1000 x 770 in eleven moves.
TEST_F(StatusBarRedraw, CornerDragLeavesTheBarAsFreshlyDrawn)
{
    HWND main = frmPcViewer.Hwnd();
    HWND status = frmPcViewer.staStatus.Hwnd();
    SetWindowPos(main, nullptr, 10, 10, 800, 600, SWP_NOZORDER);
    ui::PumpFor(300);
    RECT before{};
    GetWindowRect(main, &before);
    // Just inside the sizing border of the lower right corner.
    const POINT corner{before.right - 3, before.bottom - 3};
    ASSERT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    DragFrame(main, corner, {corner.x + 200, corner.y + 170}, 11);
    ui::PumpFor(500);  // every paint the drag caused is done
    RECT after{};
    GetWindowRect(main, &after);
    ASSERT_EQ(after.right - after.left, 1000);
    ASSERT_EQ(after.bottom - after.top, 770);

    const Capture shown = Take(status);
    InvalidateRect(status, nullptr, TRUE);
    UpdateWindow(status);
    const Capture fresh = Take(status);
    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(shown.width, client.right) << "the bar spans the window";
    ASSERT_EQ(shown.width, fresh.width);
    ASSERT_EQ(shown.height, fresh.height);
    size_t differ = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) differ += shown.pixels[i] != fresh.pixels[i];
    EXPECT_EQ(differ, 0u) << "pixels of the bar not drawn anew";
    if (differ) {
        Save(shown, "StatusBarShown.bmp");
        Save(fresh, "StatusBarFresh.bmp");
    }
}

}  // namespace
