#pragma once
// What the image-sensor tests read back: the picture box as it is on the
// screen, a BMP file as the system loads it, and the window's controls.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "singlecontrol/ImageSensor.h"
#include "singlecontrol/frmImageSensor.h"
#include "ui/Pump.h"

using Pixels = std::vector<uint32_t>;  // 0x00RRGGBB, row by row from the top

inline HWND SensorItem(int id)
{
    return frmImageSensor.Item(id);
}

inline void SensorClick(int id)
{
    SendMessageA(SensorItem(id), BM_CLICK, 0, 0);
}

inline bool SensorEnabled(int id)
{
    return IsWindowEnabled(SensorItem(id)) != FALSE;
}

// Reads a 32-bit top-down copy of a bitmap.
inline Pixels BitmapPixels(HDC dc, HBITMAP bmp, int w, int h)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    Pixels out(static_cast<std::size_t>(w * h));
    if (GetDIBits(dc, bmp, 0, static_cast<UINT>(h), out.data(), &bi, DIB_RGB_COLORS) != h) return {};
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
}

// The picture box's whole client area as the screen shows it now.
inline Pixels CapturePictureBox(int& w, int& h)
{
    HWND box = SensorItem(frmImageSensorForm::kPicImageSensor);
    SetWindowPos(frmImageSensor.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    ui::PumpPending();
    RECT rc{};
    GetClientRect(box, &rc);
    w = rc.right;
    h = rc.bottom;
    HDC dc = GetDC(box);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    if (getenv("ISENSOR_DEBUG")) {
        for (int y : {0, 1, 2, 3, 10, 100}) {
            for (int x : {0, 1, 2, 3, 10, 100}) fprintf(stderr, "%06lx ", GetPixel(dc, x, y));
            fprintf(stderr, "\n");
        }
    }
    SelectObject(mem, old);
    Pixels out = BitmapPixels(mem, bmp, w, h);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(box, dc);
    return out;
}

// The 160 x 144 picture inside the box's sunken edge.
inline Pixels ShownPicture()
{
    int w = 0, h = 0;
    const Pixels all = CapturePictureBox(w, h);
    if (all.empty()) return {};
    const int x0 = (w - kSensorWidth) / 2, y0 = (h - kSensorShownRows) / 2;
    Pixels out;
    for (int y = 0; y < kSensorShownRows; ++y)
        for (int x = 0; x < kSensorWidth; ++x)
            out.push_back(all[static_cast<std::size_t>((y0 + y) * w + x0 + x)]);
    return out;
}

// A BMP file as the system's own loader reads it; empty when it cannot.
inline Pixels LoadBmp(const std::string& path, int& w, int& h)
{
    HBITMAP bmp = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bmp) return {};
    BITMAP info{};
    GetObjectA(bmp, sizeof info, &info);
    w = info.bmWidth;
    h = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    Pixels out = BitmapPixels(dc, bmp, w, h);
    DeleteDC(dc);
    DeleteObject(bmp);
    return out;
}

inline Pixels FirstRows(const Pixels& p, int rows)
{
    return Pixels(p.begin(),
                  p.begin() + std::min<std::size_t>(p.size(), static_cast<std::size_t>(rows) * 160));
}

inline Pixels DrawnPicture()
{
    const auto& p = ISensorPicture();
    return Pixels(p.begin(), p.end());
}

// Index of the first pixel where two pictures differ, -1 when none (sizes too).
inline long FirstDifference(const Pixels& a, const Pixels& b)
{
    if (a.size() != b.size()) return static_cast<long>(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

// Where two pictures part, for a failure message.
inline std::string Describe(const Pixels& got, const Pixels& want)
{
    const long i = FirstDifference(got, want);
    if (i < 0) return "same";
    char buf[160];
    std::snprintf(buf, sizeof buf, "sizes %zu/%zu, first difference at x %ld y %ld: %06x, expected %06x",
                  got.size(), want.size(), i % 160, i / 160,
                  static_cast<std::size_t>(i) < got.size() ? got[static_cast<std::size_t>(i)] : 0u,
                  static_cast<std::size_t>(i) < want.size() ? want[static_cast<std::size_t>(i)] : 0u);
    return buf;
}
#define EXPECT_SAME_PICTURE(got, want) EXPECT_EQ(Describe((got), (want)), "same")

// The module's state back to a fresh start of the program.
inline void SensorStateReset()
{
    ISensorFormOpen = 0;
    ISensorState = 0;
    ISensorPicShown = kFalse;
    ISensorStopFlag = kFalse;
    ISensorRestartFlag = kFalse;
    ISensorSavedOnce = kFalse;
    ISensorHandle = -1;
}
