#include "singlecontrol/ImageSensorIcons.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kSize = 16;

// Colour of pixel (x, y) of icon index, or 0 for a transparent one (colours
// are 0x00RRGGBB with the top byte set for an opaque pixel).
uint32_t IconPixel(int index, int x, int y)
{
    constexpr uint32_t kOpaque = 0xFF000000;
    switch (index) {
        case 0:  // a green triangle pointing right
            if (x >= 4 && x <= 12 && std::abs(2 * y - 15) <= 2 * (12 - x) + 1) return kOpaque | 0x1E9E3A;
            return 0;
        case 1:  // a red square
            if (x >= 4 && x <= 11 && y >= 4 && y <= 11) return kOpaque | 0xC8281E;
            return 0;
        default:  // a disk: blue body, white label, dark shutter
            if (x < 2 || x > 13 || y < 2 || y > 13) return 0;
            if (y >= 9 && x >= 4 && x <= 11) return kOpaque | 0xF0F0F0;
            if (y <= 5 && x >= 5 && x <= 10) return kOpaque | (x == 9 ? 0x2850A0 : 0x303030);
            return kOpaque | 0x2850A0;
    }
}

}  // namespace

HICON ImageSensorIcon(int index)
{
    BITMAPV5HEADER bi{};
    bi.bV5Size = sizeof bi;
    bi.bV5Width = kSize;
    bi.bV5Height = -kSize;
    bi.bV5Planes = 1;
    bi.bV5BitCount = 32;
    bi.bV5Compression = BI_BITFIELDS;
    bi.bV5RedMask = 0x00FF0000;
    bi.bV5GreenMask = 0x0000FF00;
    bi.bV5BlueMask = 0x000000FF;
    bi.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color) return nullptr;
    auto* px = static_cast<uint32_t*>(bits);
    // The mask: one bit per pixel, rows padded to 16 bits; set = transparent.
    uint8_t mask[kSize * 2] = {};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t c = IconPixel(index, x, y);
            px[y * kSize + x] = c;
            if (!c) mask[y * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    HBITMAP maskBmp = CreateBitmap(kSize, kSize, 1, 1, mask);
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = color;
    ii.hbmMask = maskBmp;
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(color);
    DeleteObject(maskBmp);
    return icon;
}

const char* ImageSensorIconKey(int index)
{
    static constexpr const char* kKeys[] = {"ISensorStart", "ISensorStop", "ISensorSave"};
    return index >= 0 && index < 3 ? kKeys[index] : "";
}
