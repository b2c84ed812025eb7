#pragma once
// The main window's pane arithmetic, apart from any window: every length in
// twips of the client area. The form keeps one PcViewerPanes, lets these
// functions move its rectangles and then places the controls from it.
#include <cstdint>

namespace mainwindow {

struct PaneRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Where each pane stands now; what a mode does not name keeps its value.
struct PcViewerPanes {
    PaneRect tree;     // picTreeViewMng
    PaneRect lineV;    // picLineV
    PaneRect lineH;    // picLineH
    PaneRect lineS;    // picLineS
    PaneRect list;     // lvwPjManeger
    PaneRect picture;  // picPjImage
    double statusTop = 0;
};

// What the layout reads at the moment it runs.
struct PcViewerMeasure {
    double SW = 0;  // client width
    double SH = 0;  // client height
    double SB = 0;  // status bar height
    double B = 0;   // LayoutGap
    double T = 0;   // LayoutTop
};

// The window's load (0), a new window size (1), the release of picLineV (2),
// picLineH (3) or picLineS (4). Modes 2 and 3 change the wanted tree size.
// The window rectangle of mode 0 and the common part's remembered values are
// the form's business.
void PcViewerLayout(int16_t mode, const PcViewerMeasure& m, PcViewerPanes& p, float& TViewWidth,
                    float& TViewHeight);

// nearest(x) of the layout: to the nearest whole number, halves to even.
double LayoutNearest(double x);
// LayoutGap (4 pixels) and LayoutTop (26 pixels) for a twips-per-pixel scale.
int16_t LayoutLength(int pixels, double twipsPerPixel);

// Splitter drags: the new top of a horizontal bar for a pointer at y in the bar,
// between the toolbar's lower edge and the status bar's upper edge.
double SplitterTopFor(double barTop, double y, double barHeight, double toolbarHeight, double statusHeight,
                      double innerHeight);
// The new left of the vertical bar for a pointer at x in the bar, inside the window.
double SplitterLeftFor(double barLeft, double x, double barWidth, double innerWidth);

}  // namespace mainwindow
