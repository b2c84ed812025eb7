/*
 * Works out where the tree, the list, the picture and the splitter bars stand, using plain numbers
 * and no window calls. PcViewerLayout picks one routine by mode, and that routine changes the
 * caller's PcViewerPanes in place, so each run builds on the rectangles left by the one before.
 * For the splitter modes the bar's new position is the input and must already be in the panes.
 * Modes 2 and 3 write the wanted tree size that load and resize read later, which is how a dragged
 * size outlives a change of the window.
 */
#include "mainwindow/PcViewerLayout.h"

#include <cmath>

namespace mainwindow {
namespace {

double max0(double x)
{
    return x >= 0 ? x : 0;
}

// The tree is placed first and the rest is derived from it. With SH 9000, T 390, SB 300, B 60 and
// a tree height of 4000, the picture starts at 4450 and is 4250 high, ending at 8700 where the
// status bar begins.
void LayoutLoad(const PcViewerMeasure& m, PcViewerPanes& p, float TViewWidth, float TViewHeight)
{
    const double B = m.B, T = m.T, SW = m.SW, SH = m.SH, SB = m.SB;
    p.tree = {0, T, TViewWidth, TViewHeight};
    p.lineV = {p.tree.width, p.tree.top, B, p.lineV.height};
    p.lineV.height = max0(SH - T - SB);
    p.lineH = {0, T + p.tree.height, p.tree.width, B};
    p.list = {p.tree.left + p.tree.width + B, p.tree.top, max0(LayoutNearest(SW - p.tree.width - B)),
              max0(LayoutNearest(SH - p.tree.top - SB))};
    p.picture = {p.tree.left, p.tree.top + p.tree.height + B, p.tree.width, p.picture.height};
    p.picture.height = max0(LayoutNearest(SH - p.tree.top - p.tree.height - SB - B));
}

// Narrow windows (client narrower than one bar included) clamp widths at 0.
void LayoutResize(const PcViewerMeasure& m, PcViewerPanes& p, float TViewWidth, float TViewHeight)
{
    const double B = m.B, T = m.T, SW = m.SW, SH = m.SH, SB = m.SB;
    p.tree.top = T;
    // Each test asks whether the wanted tree size still fits beside or above its bar. With SW 3000
    // and B 60 there are 2940 left, so a wanted width of 3200 is not wide. The wanted sizes
    // themselves are not changed, so the tree grows back with the window.
    const bool wide = SW - B >= TViewWidth;
    const bool tall = SH - T - B - SB >= TViewHeight;
    if (!wide && !tall) {
        p.tree.width = max0(SW - B);
        p.tree.height = SB + (B + T) < SH ? SH - T - B - SB : 0;
        p.list.width = 0;
        p.picture.width = 0;
        p.picture.height = 0;
        p.lineV.left = p.tree.width;
        p.lineV.height = B + p.tree.height;
        p.lineH.top = T + p.tree.height;
        p.lineH.width = p.tree.width;
    } else if (!wide) {
        p.tree.width = max0(SW - B);
        p.tree.height = TViewHeight;
        p.list.width = 0;
        p.picture.width = max0(SW - B);
        // Needs no clamp: tall holds in this branch, so the remainder is at least 0.
        p.picture.height = SH - T - p.tree.height - B - SB;
        p.lineV.left = p.tree.width;
        p.lineV.height = B + p.tree.height + p.picture.height;
        p.lineH.top = T + p.tree.height;
        p.lineH.width = p.tree.width;
    } else if (!tall) {
        p.tree.width = TViewWidth;
        p.tree.height = max0(SH - T - B - SB);
        p.list.top = p.tree.top;
        // Cannot be negative, since wide holds in this branch.
        p.list.width = SW - p.tree.width - B;
        p.picture.height = max0(SH - T - p.tree.height - B - SB);
        p.lineV.left = p.tree.width;
        p.lineV.height = B + p.tree.height;
        p.lineH.top = T + p.tree.height;
        p.lineH.width = p.tree.width;
    } else {
        p.tree.width = TViewWidth;
        p.tree.height = TViewHeight;
        p.lineV = {p.tree.width, p.tree.top, B, SH - T - SB};
        p.lineH = {0, T + p.tree.height, p.tree.width, B};
        p.list.left = B + p.tree.width;
        p.list.top = p.tree.top;
        p.list.width = B + p.tree.width > SW ? 0 : SW - p.tree.width - p.lineV.width;
        p.picture = {p.tree.left, T + p.tree.height + B, p.tree.width, SH - T - p.tree.height - B - SB};
    }
    // Common to all four cases, because the list has no bar below it inside the column.
    p.list.height = max0(SH - T - SB);
}

void LayoutLineV(const PcViewerMeasure& m, PcViewerPanes& p, float& TViewWidth)
{
    p.tree.width = p.lineV.left;
    p.list.left = m.B + p.lineV.left;
    p.list.width = m.SW - p.lineV.left - m.B;
    p.list.height = max0(m.SH - m.T - m.SB);
    p.picture.width = p.lineV.left;
    p.lineH.width = p.lineV.left;
    // Remembered as the wanted width; otherwise the next resize would undo the drag.
    TViewWidth = static_cast<float>(p.tree.width);
}

void LayoutLineH(const PcViewerMeasure& m, PcViewerPanes& p, float& TViewHeight)
{
    // With the bar at 3000 and T 390 the tree becomes 2610 high; a bar above T gives 0.
    p.tree.height = max0(p.lineH.top - m.T);
    p.picture.top = m.B + p.lineH.top;
    p.picture.width = p.tree.width;
    p.picture.height = m.SH - m.T - p.tree.height - m.B - m.SB;
    TViewHeight = static_cast<float>(p.tree.height);
}

// picLineS is the lower border of every pane above it: the column and the list
// end at its top; the tree keeps its wanted height while there is room for it.
void LayoutLineS(const PcViewerMeasure& m, PcViewerPanes& p, float TViewHeight)
{
    const double room = max0(p.lineS.top - m.T);
    p.lineV.height = room;
    p.list.height = room;
    // With T 390, B 60 and a wanted height of 4000, a lower border at 3000 leaves room 2610: the
    // tree gets 2550 and the picture 0. At 8000 the tree has its 4000 again and the picture 3550.
    // The wanted height is only read here.
    p.tree.height = std::min<double>(TViewHeight, max0(room - m.B));
    p.lineH.top = m.T + p.tree.height;
    p.picture.top = p.lineH.top + m.B;
    p.picture.height = max0(p.lineS.top - p.picture.top);
}

}  // namespace

double LayoutNearest(double x)
{
    const double f = std::floor(x);
    const double d = x - f;
    if (d < 0.5) return f;
    if (d > 0.5) return f + 1;
    // Only exact halves get here: 2.5 gives 2 and 3.5 gives 4. As f is a floor, -1.5 has f = -2
    // and gives -2.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// The result must fit 16 bits: at 15 twips per pixel 26 pixels give 390, and 2184 pixels (32760)
// are the most that fit.
int16_t LayoutLength(int pixels, double twipsPerPixel)
{
    return static_cast<int16_t>(LayoutNearest(pixels * twipsPerPixel));
}

void PcViewerLayout(int16_t mode, const PcViewerMeasure& m, PcViewerPanes& p, float& TViewWidth,
                    float& TViewHeight)
{
    switch (mode) {
        case 0:
            LayoutLoad(m, p, TViewWidth, TViewHeight);
            break;
        case 1:
            LayoutResize(m, p, TViewWidth, TViewHeight);
            break;
        case 2:
            LayoutLineV(m, p, TViewWidth);
            break;
        case 3:
            LayoutLineH(m, p, TViewHeight);
            break;
        case 4:
            LayoutLineS(m, p, TViewHeight);
            break;
        default:
            break;
    }
    // Set for every mode, even one the switch does not know.
    p.statusTop = m.SH - m.SB;
}

double SplitterTopFor(double barTop, double y, double barHeight, double toolbarHeight, double statusHeight,
                      double innerHeight)
{
    if (toolbarHeight > barTop + y) return toolbarHeight;
    // The bar's lower edge is what must stay above the status bar: with inner height 9000, status
    // 300 and bar 60, the top stops at 8640.
    if (innerHeight - statusHeight < barTop + barHeight + y) return innerHeight - statusHeight - barHeight;
    return barTop + y;
}

double SplitterLeftFor(double barLeft, double x, double barWidth, double innerWidth)
{
    if (barLeft + x < 0) return 0;
    // Here the bar's right edge counts: in a width of 15000 a bar of 60 stops at 14940.
    if (barLeft + barWidth + x > innerWidth) return innerWidth - barWidth;
    return barLeft + x;
}

}  // namespace mainwindow
