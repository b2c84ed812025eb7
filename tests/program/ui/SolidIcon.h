#pragma once
// Icons of one colour, so a test can tell by a pixel which picture is drawn.
#include <windows.h>

#include <vector>

inline HICON MakeSolidIcon(COLORREF color, int size = 16)
{
    // 32 bpp top-down pixels are B, G, R, A; alpha 0 everywhere means "use the mask".
    const DWORD pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    std::vector<DWORD> bits(static_cast<size_t>(size * size), pixel);
    std::vector<BYTE> mask(static_cast<size_t>(size * size / 8), 0);  // all opaque
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = CreateBitmap(size, size, 1, 32, bits.data());
    ii.hbmMask = CreateBitmap(size, size, 1, 1, mask.data());
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return icon;
}

// The colour at the centre of picture `index` of an image list, drawn on white.
inline COLORREF ImageCentre(HIMAGELIST list, int index)
{
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, cx, cy};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
    const COLORREF c = GetPixel(dc, cx / 2, cy / 2);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
}
