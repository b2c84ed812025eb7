// The main window's pane arithmetic and the splitter limits, as tables of
// window sizes at 15 twips per pixel (gap 60, top 390, status bar 300).
#include <gtest/gtest.h>

#include "mainwindow/PcViewerLayout.h"

namespace {

using mainwindow::PaneRect;
using mainwindow::PcViewerLayout;
using mainwindow::PcViewerMeasure;
using mainwindow::PcViewerPanes;

// Positional fill: the three constants are status bar height, gap and pane top, in that order.
// Panes therefore end at sh - 300, and a 9000 high window leaves 9000 - 300 - 390 = 8310 for them.
PcViewerMeasure Window(double sw, double sh)
{
    return {sw, sh, 300, 60, 390};
}

void ExpectRect(const PaneRect& r, double left, double top, double width, double height, const char* what)
{
    // A failed check reports a line inside this helper, so the trace adds which pane it was.
    SCOPED_TRACE(what);
    EXPECT_DOUBLE_EQ(r.left, left);
    EXPECT_DOUBLE_EQ(r.top, top);
    EXPECT_DOUBLE_EQ(r.width, width);
    EXPECT_DOUBLE_EQ(r.height, height);
}

// The tree size the user asked for, kept apart from the size it gets. The layout takes both fields
// by reference, and a drag writes them.
struct Wanted {
    float width = 3900;
    float height = 3600;
};

// Mode 0 fills a fresh set of panes. The caller keeps w and hands it to the later calls, so a
// changed wish carries over from one call to the next.
PcViewerPanes Loaded(Wanted& w, double sw = 12000, double sh = 9000)
{
    PcViewerPanes p;
    PcViewerLayout(0, Window(sw, sh), p, w.width, w.height);
    return p;
}

// Down the left column: 390 + 3600 = 3990 for the bar, + 60 = 4050 for the picture, which gets
// 8700 - 4050 = 4650. Across: the list starts at 3900 + 60 = 3960 and gets 12000 - 3960 = 8040.
TEST(PcViewerLayout, LoadPlacesEveryPaneFromTheWantedTreeSize)
{
    Wanted w;
    const PcViewerPanes p = Loaded(w);
    ExpectRect(p.tree, 0, 390, 3900, 3600, "tree");
    ExpectRect(p.lineV, 3900, 390, 60, 8310, "picLineV");
    ExpectRect(p.lineH, 0, 3990, 3900, 60, "picLineH");
    ExpectRect(p.list, 3960, 390, 8040, 8310, "list");
    ExpectRect(p.picture, 0, 4050, 3900, 4650, "picture");
    EXPECT_DOUBLE_EQ(p.statusTop, 8700);
}

TEST(PcViewerLayout, ResizeOfTheSameWindowGivesTheLoadRectangles)
{
    Wanted w;
    const PcViewerPanes load = Loaded(w);
    PcViewerPanes p = load;
    PcViewerLayout(1, Window(12000, 9000), p, w.width, w.height);
    ExpectRect(p.tree, load.tree.left, load.tree.top, load.tree.width, load.tree.height, "tree");
    ExpectRect(p.lineV, load.lineV.left, load.lineV.top, load.lineV.width, load.lineV.height, "picLineV");
    ExpectRect(p.lineH, load.lineH.left, load.lineH.top, load.lineH.width, load.lineH.height, "picLineH");
    ExpectRect(p.list, load.list.left, load.list.top, load.list.width, load.list.height, "list");
    ExpectRect(p.picture, load.picture.left, load.picture.top, load.picture.width, load.picture.height,
               "picture");
}

// Mode 1 in its four cases: (SW, SH) -> what the rules give.
struct ResizeCase {
    double sw, sh;
    // Expected results, in the order the rows below list them.
    double treeW, treeH, listW, listH, picW, picH, lineVLeft, lineVH, lineHTop, lineHW;
};

TEST(PcViewerLayout, ResizeFollowsTheFourCasesOfWideAndTall)
{
    // At 3000 wide the wanted 3900 does not fit, so the tree gets 3000 - 60 = 2940 and the list 0.
    // At 3000 high the panes have 2310, so the tree gets 2310 - 60 = 2250 and the bar sits at 390
    // + 2250 = 2640. At 700 high the list keeps 10, while the vertical bar still measures 60, the
    // height of the horizontal bar alone.
    const ResizeCase cases[] = {
        // not wide, not tall
        {3000, 3000, 2940, 2250, 0, 2310, 0, 0, 2940, 2310, 2640, 2940},
        // not wide, tall
        {3000, 9000, 2940, 3600, 0, 8310, 2940, 4650, 2940, 8310, 3990, 2940},
        // wide, not tall: picture height 0, list as wide as the rest
        {12000, 3000, 3900, 2250, 8040, 2310, 3900, 0, 3900, 2310, 2640, 3900},
        // wide, tall
        {12000, 9000, 3900, 3600, 8040, 8310, 3900, 4650, 3900, 8310, 3990, 3900},
        // a client narrower than a bar: widths held at 0
        {40, 9000, 0, 3600, 0, 8310, 0, 4650, 0, 8310, 3990, 0},
        // lower than toolbar, bar and status bar together
        {3000, 700, 2940, 0, 0, 10, 0, 0, 2940, 60, 390, 2940},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << " x " << c.sh);
        Wanted w;
        // Loaded anew for each row, so no case starts from the panes another one shrank.
        PcViewerPanes p = Loaded(w);
        PcViewerLayout(1, Window(c.sw, c.sh), p, w.width, w.height);
        EXPECT_DOUBLE_EQ(p.tree.top, 390);
        EXPECT_DOUBLE_EQ(p.tree.width, c.treeW);
        EXPECT_DOUBLE_EQ(p.tree.height, c.treeH);
        EXPECT_DOUBLE_EQ(p.list.width, c.listW);
        EXPECT_DOUBLE_EQ(p.list.height, c.listH);
        EXPECT_DOUBLE_EQ(p.picture.width, c.picW);
        EXPECT_DOUBLE_EQ(p.picture.height, c.picH);
        EXPECT_DOUBLE_EQ(p.lineV.left, c.lineVLeft);
        EXPECT_DOUBLE_EQ(p.lineV.height, c.lineVH);
        EXPECT_DOUBLE_EQ(p.lineH.top, c.lineHTop);
        EXPECT_DOUBLE_EQ(p.lineH.width, c.lineHW);
        // A resize never changes the wanted size.
        EXPECT_FLOAT_EQ(w.width, 3900);
        EXPECT_FLOAT_EQ(w.height, 3600);
    }
}

// The small window cuts the tree to 2940 x 2250. Both calls share p and w, so the full size can
// return only because the wish outlives the cut.
TEST(PcViewerLayout, GrowingBackRestoresTheWantedTreeSize)
{
    Wanted w;
    PcViewerPanes p = Loaded(w);
    PcViewerLayout(1, Window(3000, 3000), p, w.width, w.height);
    PcViewerLayout(1, Window(12000, 9000), p, w.width, w.height);
    ExpectRect(p.tree, 0, 390, 3900, 3600, "tree");
    ExpectRect(p.list, 3960, 390, 8040, 8310, "list");
}

TEST(PcViewerLayout, DraggedVerticalBarBecomesTheColumnWidth)
{
    Wanted w;
    PcViewerPanes p = Loaded(w);
    // In mode 2 the bar's position is the input: the list starts at 5000 + 60 and gets 12000 -
    // 5060 = 6940.
    p.lineV.left = 5000;
    PcViewerLayout(2, Window(12000, 9000), p, w.width, w.height);
    EXPECT_DOUBLE_EQ(p.tree.width, 5000);
    EXPECT_DOUBLE_EQ(p.list.left, 5060);
    EXPECT_DOUBLE_EQ(p.list.width, 6940);
    EXPECT_DOUBLE_EQ(p.list.height, 8310);
    EXPECT_DOUBLE_EQ(p.picture.width, 5000);
    EXPECT_DOUBLE_EQ(p.lineH.width, 5000);
    // Unlike a resize, a drag rewrites the wish, here only the width.
    EXPECT_FLOAT_EQ(w.width, 5000);
    EXPECT_FLOAT_EQ(w.height, 3600);
}

TEST(PcViewerLayout, DraggedHorizontalBarBecomesTheTreeHeight)
{
    struct Case {
        double barTop, treeH, picTop, picH;
    } cases[] = {{2000, 1610, 2060, 6640}, {300, 0, 360, 8250}};
    // A bar at 2000 leaves the tree 2000 - 390 = 1610. One at 300 lies above the pane top, so the
    // tree is held at 0; the picture's top still follows the bar (360), but its height comes from
    // the tree's: 8310 - 0 - 60 = 8250.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barTop);
        Wanted w;
        PcViewerPanes p = Loaded(w);
        p.lineH.top = c.barTop;
        PcViewerLayout(3, Window(12000, 9000), p, w.width, w.height);
        EXPECT_DOUBLE_EQ(p.tree.height, c.treeH);
        EXPECT_DOUBLE_EQ(p.picture.top, c.picTop);
        EXPECT_DOUBLE_EQ(p.picture.height, c.picH);
        EXPECT_DOUBLE_EQ(p.picture.width, 3900);
        EXPECT_FLOAT_EQ(w.height, static_cast<float>(c.treeH));
        EXPECT_FLOAT_EQ(w.width, 3900);
    }
}

TEST(PcViewerLayout, BottomBarEndsThePanesAboveIt)
{
    Wanted w;
    PcViewerPanes p = Loaded(w);
    // In mode 4 this bar replaces the status bar as the lower edge: 6000 - 390 = 5610 for the
    // list, 6000 - 4050 = 1950 for the picture.
    p.lineS.top = 6000;
    PcViewerLayout(4, Window(12000, 9000), p, w.width, w.height);
    EXPECT_DOUBLE_EQ(p.list.height, 5610);
    EXPECT_DOUBLE_EQ(p.lineV.height, 5610);
    EXPECT_DOUBLE_EQ(p.tree.height, 3600);
    EXPECT_DOUBLE_EQ(p.picture.top, 4050);
    EXPECT_DOUBLE_EQ(p.picture.height, 1950);
    // Above the tree's wanted height the tree gives way, the wish stays.
    p.lineS.top = 2000;
    // Only 2000 - 390 = 1610 is left, so the tree gets 1610 - 60 = 1550 and the picture nothing.
    PcViewerLayout(4, Window(12000, 9000), p, w.width, w.height);
    EXPECT_DOUBLE_EQ(p.tree.height, 1550);
    EXPECT_DOUBLE_EQ(p.picture.height, 0);
    EXPECT_FLOAT_EQ(w.height, 3600);
}

TEST(PcViewerLayout, LengthsRoundHalvesToEven)
{
    EXPECT_EQ(mainwindow::LayoutLength(4, 15), 60);
    EXPECT_EQ(mainwindow::LayoutLength(26, 15), 390);
    EXPECT_EQ(mainwindow::LayoutLength(26, 1440.0 / 120), 312);  // 120 dpi
    EXPECT_EQ(mainwindow::LayoutLength(4, 0.625), 2);            // 2.5 -> 2
    EXPECT_EQ(mainwindow::LayoutLength(4, 0.875), 4);            // 3.5 -> 4
    // Rounding halves away from zero would give -3 here.
    EXPECT_DOUBLE_EQ(mainwindow::LayoutNearest(-2.5), -2);
}

TEST(PcViewerLayout, HorizontalBarsStopAtTheToolbarAndTheStatusBar)
{
    // bar top 3990, height 60, toolbar 390, status bar 300, inner height 9000
    struct Case {
        double y, top;
    } cases[] = {{-4000, 390}, {-3600, 390}, {-3599, 391}, {100, 4090}, {4650, 8640}, {9000, 8640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // The second argument is an offset added to the bar's top: 3990 - 3599 = 391 just clears
        // the toolbar, and 3990 + 4650 = 8640 is the lowest place, 9000 - 300 - 60.
        EXPECT_DOUBLE_EQ(mainwindow::SplitterTopFor(3990, c.y, 60, 390, 300, 9000), c.top);
    }
}

TEST(PcViewerLayout, VerticalBarStaysInsideTheWindow)
{
    struct Case {
        double x, left;
    } cases[] = {{-5000, 0}, {-3900, 0}, {-100, 3800}, {8040, 11940}, {9000, 11940}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Again an offset, from 3900. The right limit leaves the whole bar visible: 12000 - 60 =
        // 11940, reached exactly at 8040.
        EXPECT_DOUBLE_EQ(mainwindow::SplitterLeftFor(3900, c.x, 60, 12000), c.left);
    }
}

}  // namespace
