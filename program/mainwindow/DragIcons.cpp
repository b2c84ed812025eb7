/*
 * Paints three small drag pictures with GDI and hands them out as one image list. List builds them
 * when it finds the list empty: MakeIcon has Draw paint on black, derives the transparency mask
 * from the result and returns an icon handle, which List adds and then destroys. GDI objects must
 * leave their device context before they are deleted, which fixes the order of the clean-up steps.
 */
#include "mainwindow/DragIcons.h"

#include <windows.h>

namespace mainwindow {
namespace {

// Draw's coordinates are fixed numbers for a 32 by 32 area; another size here would not scale the
// pictures.
constexpr int kSize = 32;

enum class Kind { NoDrop, Move, Copy };

// A page with an arrow (move), with a plus too (copy), or a barred circle.
void Draw(HDC dc, Kind kind)
{
    HPEN dark = CreatePen(PS_SOLID, 2, RGB(40, 40, 40));
    HBRUSH paper = CreateSolidBrush(RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, dark);
    HGDIOBJ oldBrush = SelectObject(dc, paper);
    if (kind == Kind::NoDrop) {
        HPEN red = CreatePen(PS_SOLID, 4, RGB(200, 0, 0));
        SelectObject(dc, red);
        Ellipse(dc, 4, 4, 28, 28);
        MoveToEx(dc, 9, 9, nullptr);
        LineTo(dc, 23, 23);
        // The dark pen goes back in first: a pen still selected into a DC is not deleted.
        SelectObject(dc, dark);
        DeleteObject(red);
    } else {
        Rectangle(dc, 6, 3, 22, 23);
        MoveToEx(dc, 10, 13, nullptr);
        LineTo(dc, 18, 13);
        LineTo(dc, 15, 10);
        MoveToEx(dc, 18, 13, nullptr);
        LineTo(dc, 15, 16);
        if (kind == Kind::Copy) {
            HBRUSH blue = CreateSolidBrush(RGB(0, 90, 200));
            // FillRect leaves out the right and bottom edges, so the square covers pixels 18 to 29
            // and overlaps the page's lower right corner.
            RECT r{18, 18, 30, 30};
            FillRect(dc, &r, blue);
            DeleteObject(blue);
            HPEN white = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
            SelectObject(dc, white);
            MoveToEx(dc, 20, 24, nullptr);
            LineTo(dc, 28, 24);
            MoveToEx(dc, 24, 20, nullptr);
            LineTo(dc, 24, 28);
            SelectObject(dc, dark);
            DeleteObject(white);
        }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(dark);
    DeleteObject(paper);
}

HICON MakeIcon(Kind kind)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would have no colours.
    HBITMAP colour = CreateCompatibleBitmap(screen, kSize, kSize);
    // The mask: white (transparent) except where the picture was drawn.
    HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, colour);
    RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Draw(dc, kind);
    HDC maskDc = CreateCompatibleDC(screen);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // Copying to a monochrome bitmap turns pixels of the source's background colour white and all
    // others black. With black set here, a pure black pixel in a picture would become transparent;
    // Draw's darkest pen is 40, 40, 40.
    SetBkColor(dc, RGB(0, 0, 0));
    BitBlt(maskDc, 0, 0, kSize, kSize, dc, 0, 0, SRCCOPY);
    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are freed here; the caller owns the icon.
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace

const ui::ImageList& DragIcons::List()
{
    // If Create fails, the empty list is returned and the next call tries again.
    if (m_list.Count() == 0 && m_list.Create(kSize, kSize)) {
        const std::pair<const char*, Kind> icons[] = {
            {"NoDrop", Kind::NoDrop}, {"Move", Kind::Move}, {"Copy", Kind::Copy}};
        for (const auto& [key, kind] : icons) {
            HICON icon = MakeIcon(kind);
            m_list.Add(key, icon);
            DestroyIcon(icon);
        }
    }
    return m_list;
}

}  // namespace mainwindow
