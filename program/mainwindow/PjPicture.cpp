/*
 * Draws the picture pane, which holds a no-picture icon, an icon for several selected projectors
 * and a scaled model picture. One shared Pane keeps their boxes in twips, their visible flags and
 * their handles; the public functions change that state and mostly invalidate the window, and
 * Paint draws from it. PjPictureAttach must run before anything appears. For a new model picture,
 * PjModelImageLoad sets the natural size and PjImageFit then scales and places it.
 */
#include "mainwindow/PjPicture.h"

#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include <array>
#include <cmath>
#include <fstream>
#include <vector>

#include "core/Globals.h"
#include "mainwindow/frmPcViewer.h"

namespace mainwindow {

namespace {

struct Pane {
    std::array<PjImage, 3> images;
    HBITMAP model = nullptr;  // imgImage(2)'s picture
    int modelW = 0, modelH = 0;
    HICON noPicture = nullptr, several = nullptr;
};

Pane& P()
{
    static Pane pane;
    return pane;
}

// The inner size of picPjImage in twips.
void PaneSize(float& PW, float& PH)
{
    RECT rc{};
    GetClientRect(frmPcViewer.picPjImage.Hwnd(), &rc);
    PW = static_cast<float>(rc.right - rc.left) * ::TwipsPerPixelX;
    PH = static_cast<float>(rc.bottom - rc.top) * ::TwipsPerPixelY;
}

// The test matters: InvalidateRect with a null window handle would repaint all windows on the
// desktop.
void Redraw()
{
    if (HWND h = frmPcViewer.picPjImage.Hwnd()) InvalidateRect(h, nullptr, TRUE);
}

// Both edges are rounded as positions, not the width by itself. At 15 twips per pixel, left 100
// and width 480 give 7 and 39, so 32 pixels.
RECT Pixels(const ImageBox& b)
{
    const auto x = [](float t) { return static_cast<LONG>(std::lround(t / ::TwipsPerPixelX)); };
    const auto y = [](float t) { return static_cast<LONG>(std::lround(t / ::TwipsPerPixelY)); };
    return {x(b.left), y(b.top), x(b.left + b.width), y(b.top + b.height)};
}

HICON FixedIcon(const char* name, int size)
{
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, size, size, 0));
}

// The model picture is drawn last and would cover the icons if visible together with them. Images
// without a loaded handle are skipped.
void Paint(HDC dc)
{
    Pane& p = P();
    for (int i : {kImgNoPicture, kImgSeveral}) {
        const PjImage& img = p.images[static_cast<size_t>(i)];
        HICON icon = i == kImgNoPicture ? p.noPicture : p.several;
        if (!img.visible || !icon) continue;
        const RECT r = Pixels(img.box);
        DrawIconEx(dc, r.left, r.top, icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
    }
    const PjImage& img = p.images[kImgModel];
    if (!img.visible || !p.model) return;
    const RECT r = Pixels(img.box);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, p.model);
    SetStretchBltMode(dc, HALFTONE);
    // Windows asks for the brush origin to be set again after HALFTONE mode is chosen, or the
    // brush pattern can be misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, p.modelW, p.modelH, SRCCOPY);
    // The bitmap has to leave the memory DC before that is deleted; PjModelImageLoad deletes the
    // bitmap later, which fails while it is selected in a DC.
    SelectObject(mem, old);
    DeleteDC(mem);
}

// The picture decoded by the system's picture loader (JPEG, BMP, GIF, ICO):
// a bitmap of our own, or nullptr.
HBITMAP Decode(const std::vector<char>& bytes)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!mem) return nullptr;
    if (void* dst = GlobalLock(mem)) {
        memcpy(dst, bytes.data(), bytes.size());
        GlobalUnlock(mem);
    }
    IStream* stream = nullptr;
    // TRUE hands the memory block to the stream, whose last Release frees it. Only when no stream
    // was made is it freed here.
    if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
        GlobalFree(mem);
        return nullptr;
    }
    IPicture* picture = nullptr;
    HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(hr) || !picture) return nullptr;
    HBITMAP copy = nullptr;
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    // The handle belongs to the picture object and dies with its Release, hence the copy first.
    // Types other than PICTYPE_BITMAP give nullptr.
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP &&
        SUCCEEDED(picture->get_Handle(&handle)))
        copy = static_cast<HBITMAP>(
            CopyImage(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)), IMAGE_BITMAP, 0, 0, 0));
    picture->Release();
    return copy;
}

}  // namespace

// A side larger than the pane starts at 0, so its far end is cut off instead of both ends.
ImageBox PjImageCenterBox(const ImageBox& image, float PW, float PH)
{
    ImageBox b = image;
    b.top = b.height > PH ? 0 : (PH - b.height) / 2;
    b.left = b.width > PW ? 0 : (PW - b.width) / 2;
    return b;
}

// Shrinks an image to the pane with its proportions kept, never enlarges it, and centres the
// result. An 800 by 600 image in a 400 by 400 pane has ratios 0.5 and 0.67; the smaller one wins,
// giving 400 by 300 at top 50.
ImageBox PjImageFitBox(float naturalWidth, float naturalHeight, float PW, float PH)
{
    ImageBox b{0, 0, naturalWidth, naturalHeight};
    const bool tooHigh = b.height > PH;
    const bool tooWide = b.width > PW;
    const auto byWidth = [&] {
        // The height goes first because it needs the old width; the next line overwrites that.
        b.height = PW / b.width * b.height;
        b.width = PW / b.width * b.width;
    };
    const auto byHeight = [&] {
        b.width = PH / b.height * b.width;
        b.height = PH / b.height * b.height;
    };
    if (tooHigh && tooWide) {
        const float rH = PH / b.height;
        const float rW = PW / b.width;
        if (rW < rH)
            byWidth();
        else
            byHeight();
    } else if (tooHigh) {
        byHeight();
    } else if (tooWide) {
        byWidth();
    }
    return PjImageCenterBox(b, PW, PH);
}

// An index outside 0 to 2 yields a shared default image instead of failing.
const PjImage& imgImage(int index)
{
    static const PjImage none;
    return index >= 0 && index < 3 ? P().images[static_cast<size_t>(index)] : none;
}

// The null checks keep icons already loaded, so a second call does not load them again.
void PjPictureAttach()
{
    Pane& p = P();
    if (!p.noPicture) p.noPicture = FixedIcon("NoPicture", 32);
    if (!p.several) p.several = FixedIcon("MultiSelect", 96);
    frmPcViewer.picPjImage.OnPaint([](HDC dc, const RECT&) { Paint(dc); });
}

void PjImagesHide()
{
    for (PjImage& img : P().images) img.visible = false;
    Redraw();
}

void PjImageShow(int index, bool visible)
{
    if (index < 0 || index > 2) return;
    P().images[static_cast<size_t>(index)].visible = visible;
    Redraw();
}

// Replaces the model picture only after reading, decoding and measuring have all succeeded; any
// failure returns false and leaves the old one in place. Position and visibility are left to
// PjImageFit and PjImageShow.
bool PjModelImageLoad(const std::string& path)
{
    if (path.empty()) return false;
    // Opened at the end so that tellg gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // A model picture is small; anything huge is no picture of ours.
    constexpr std::streamoff kMaxPictureBytes = 32 << 20;
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxPictureBytes) return false;
    std::vector<char> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return false;
    HBITMAP bmp = Decode(bytes);
    BITMAP info{};
    if (!bmp || !GetObjectA(bmp, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0) {
        if (bmp) DeleteObject(bmp);
        return false;
    }
    Pane& p = P();
    if (p.model) DeleteObject(p.model);
    p.model = bmp;
    p.modelW = info.bmWidth;
    p.modelH = std::abs(info.bmHeight);
    // Stretch off: the image takes its picture's natural size.
    PjImage& img = p.images[kImgModel];
    img.box.width = static_cast<float>(p.modelW) * ::TwipsPerPixelX;
    img.box.height = static_cast<float>(p.modelH) * ::TwipsPerPixelY;
    Redraw();
    return true;
}

void PjImageAreaResize()
{
    float PW = 0, PH = 0;
    PaneSize(PW, PH);
    // Pixel sizes indexed by image number, which requires kImgNoPicture and kImgSeveral to be 0
    // and 1; they match the icon sizes loaded in PjPictureAttach.
    const int sizes[2] = {32, 96};
    for (int i : {kImgNoPicture, kImgSeveral}) {
        ImageBox& b = P().images[static_cast<size_t>(i)].box;
        b.left = (PW - b.width) / 2;
        b.top = (PH - b.height) / 2;
        b.width = static_cast<float>(sizes[i]) * ::TwipsPerPixelX;
        b.height = static_cast<float>(sizes[i]) * ::TwipsPerPixelY;
    }
}

// Starting from the current box would keep a picture small after the pane has grown, since
// PjImageFitBox only shrinks.
void PjImageFit()
{
    Pane& p = P();
    float PW = 0, PH = 0;
    PaneSize(PW, PH);
    PjImage& img = p.images[kImgModel];
    // Stretch off and on again: back to the picture's natural size first.
    const float w = p.model ? static_cast<float>(p.modelW) * ::TwipsPerPixelX : img.box.width;
    const float h = p.model ? static_cast<float>(p.modelH) * ::TwipsPerPixelY : img.box.height;
    img.box = PjImageFitBox(w, h, PW, PH);
    Redraw();
}

// Moves just the two icons; the model picture is centred by PjImageFit.
void PjImageCenter()
{
    float PW = 0, PH = 0;
    PaneSize(PW, PH);
    for (int i : {kImgNoPicture, kImgSeveral}) {
        ImageBox& b = P().images[static_cast<size_t>(i)].box;
        b = PjImageCenterBox(b, PW, PH);
    }
    Redraw();
}

}  // namespace mainwindow
