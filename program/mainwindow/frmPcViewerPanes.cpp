// The main window's controls, their placement from the pane model, and the
// splitter bars.
#include <cmath>
#include <stdexcept>

#include "core/Globals.h"
#include "core/RegSettings.h"
#include "core/StatusPanels.h"
#include "mainwindow/PcViewerMenus.h"
#include "mainwindow/PjPicture.h"
#include "mainwindow/frmPcViewer.h"
#include "ui/Layout.h"

namespace {

using mainwindow::PaneRect;

// At 15 twips per pixel, 100 twips is 6.67 and so becomes 7. Rounding to the nearest pixel, with
// halves away from zero, keeps positions and sizes from drifting towards one side as plain
// truncation would.
int Px(double twips, double twipsPerPixel)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

void Place(const ui::Control& c, const PaneRect& r)
{
    // In a very small window the pane model can come out with a negative width or height, so both
    // are held at zero. The position is passed on as it is.
    c.Move(Px(r.left, ::TwipsPerPixelX), Px(r.top, ::TwipsPerPixelY),
           std::max(0, Px(r.width, ::TwipsPerPixelX)), std::max(0, Px(r.height, ::TwipsPerPixelY)));
}

// An icon of the program's resources, or an empty one where the module has
// none (the test programs), so a key is never missing.
HICON KeyedIcon(const char* name, int size)
{
    // The icon is loaded without the shared flag, so the caller owns it and has to destroy it,
    // just as it does the one from CreateIcon below.
    if (HANDLE h = LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, size, size, 0))
        return static_cast<HICON>(h);
    // An AND mask of ones with an XOR mask of zeros leaves the background as it is, so the icon is
    // fully transparent. The masks hold one bit per pixel: 16 x 16 takes 32 bytes.
    std::vector<BYTE> andMask(static_cast<size_t>(size * size / 8), 0xFF), xorMask(andMask.size(), 0);
    return CreateIcon(GetModuleHandleA(nullptr), size, size, 1, 1, andMask.data(), xorMask.data());
}

void FillImages(ui::ImageList& list, int size, std::initializer_list<const char*> keys)
{
    if (list.Count() == 0) list.Create(size, size);
    for (const char* key : keys) {
        // A key already in the list is passed over, so filling the same list a second time adds no
        // duplicates and shifts no index.
        if (list.Index(key) >= 0) continue;
        HICON icon = KeyedIcon(key, size);
        list.Add(key, icon);
        // KeyedIcon hands over ownership on both of its paths; without this each added key would
        // leak an icon handle.
        DestroyIcon(icon);
    }
}

// Addresses and not values, so ColumnWidthsApply reads the widths as they are at the time of the
// call. The order is the list's column order: element 0 sizes column 0.
const float* const kColumnWidths[13] = {
    &MViewPjName, &MViewSetName, &MViewDevice, &MViewSetting, &MViewPort,        &MViewPjModel, &MViewStatus,
    &MViewLamp,   &MViewLamp2,   &MViewFilter, &MViewPjUsage, &MViewInputSignal, &MViewNote};

}  // namespace

void frmPcViewerForm::CreateControls()
{
    // The toolbar keeps its image list from its creation on, so it is made first
    // and by hand; every pane takes its place from the layout, not the table.
    FillImages(
        ilsTBarMain, 16,
        {KeyDspSignalCtl, KeyMltPowOn, KeyMltPowOff, KeyMltMute, KeyMltSelSignal, KeyDevOption, KeyHelpHelp});
    // The next calls fill and size the toolbar, so a failed creation ends the set-up here with an
    // exception.
    if (!tlbMainTBar.Create(*this, kTlbMainTBar, &ilsTBarMain)) throw std::runtime_error("toolbar");
    mainwindow::PcViewerToolbarBuild(*this);
    tlbMainTBar.AutoSize();
    const ui::ControlSpec controls[] = {
        {ui::Bind(staStatus), kStaStatus},
        {ui::Bind(ui::kProgress, prgStatus), kPrgStatus, 0, 0, 0, 0, 0, "", 0, true},
        // The tree fills its pane, so the pane itself is never seen.
        {ui::Bind(picTreeViewMng), kPicTreeViewMng, 0, 0, 0, 0, 0, "", 0, true},
        {ui::Bind(tvwMngTree), kTvwMngTree, 0, 0, 0, 0,
         WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_EDITLABELS},
        {ui::Bind(picPjImage), kPicPjImage, 0, 0, 0, 0, WS_BORDER},
        {ui::Bind(picLineV), kPicLineV},
        {ui::Bind(picLineH), kPicLineH},
        // picLineS borders an area this view does not show.
        {ui::Bind(picLineS), kPicLineS, 0, 0, 0, 0, 0, "", 0, true},
        {ui::Bind(lvwPjManeger), kLvwPjManeger, 0, 0, 0, 0, WS_TABSTOP | LVS_EDITLABELS},
    };
    ui::CreateControls(*this, controls);
    staStatus.AddPanel(KeyManager, 200);
    staStatus.AddPanel(KeyFile, -1);
    for (const char* key : {KeyFileSize, KeyImageSize, KeyCapture}) staStatus.AddPanel(key, 100);

    FillImages(ilsTree, 16, {"AllProjectors", "RootGroup", "Close", "Open"});
    tvwMngTree.SetImageList(&ilsTree);
    SendMessageA(tvwMngTree.Hwnd(), TVM_SETINDENT, 16, 0);
    picPjImage.SetBackSysColor(COLOR_WINDOW);
    mainwindow::PjPictureAttach();

    ui::Panel* bars[] = {&picLineV, &picLineH, &picLineS};
    // Each bar has its own layout mode, matched by position: picLineV 2, picLineH 3, picLineS 4.
    // SplitterUp passes it on, so PcViewerResize knows which bar was moved.
    const int16_t modes[] = {2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        ui::Panel& bar = *bars[i];
        bar.SetBackSysColor(COLOR_BTNFACE);
        // The handlers run long after this loop has ended, so the mode is captured by value.
        // Capturing bar by reference is sound because it names a member panel of the form.
        const int16_t mode = modes[i];
        bar.OnMouseDown([this, &bar](const ui::MouseArgs& e) { SplitterDown(bar, e); });
        bar.OnMouseMove([this, &bar](const ui::MouseArgs& e) { SplitterMove(bar, e); });
        bar.OnMouseUp([this, &bar, mode](const ui::MouseArgs&) { SplitterUp(bar, mode); });
    }

    FillImages(ilsList, 16, {"KeyConnectOK", "KeyConnectErr", "KeyErr"});
    lvwPjManeger.SetImageList(&ilsList);  // row icons by key
    StatusPanelsAttach(&staStatus, &lvwPjManeger);
}

// Converts the client area, status bar height, bar thickness and pane top to one unit, twips, for
// the layout. It reads the live window each time, so it must run after any move of the window.
mainwindow::PcViewerMeasure frmPcViewerForm::Measure() const
{
    RECT rc{};
    GetClientRect(Hwnd(), &rc);
    mainwindow::PcViewerMeasure m;
    m.SW = (rc.right - rc.left) * ::TwipsPerPixelX;
    m.SH = (rc.bottom - rc.top) * ::TwipsPerPixelY;
    m.SB = staStatus.Height() * ::TwipsPerPixelY;
    m.B = LayoutGap;
    m.T = LayoutTop;
    return m;
}

// Mode 0 applies the stored window place and column widths, modes 0 and 1 put the S bar back on
// top of the status bar, and the other modes leave that bar where a drag put it. The model is
// computed first, then the controls are moved, then the common part saves the result.
void frmPcViewerForm::PcViewerResize(int16_t& mode)
{
    if (!IsLoaded()) return;
    // Has to come before Measure, which would otherwise describe the client area of the old window
    // size.
    if (mode == 0) MoveTwips({MainLeft, MainTop, MainWidth, MainHeight});
    const mainwindow::PcViewerMeasure m = Measure();
    // With SH 9000, SB 300 and B 60 the bar's top is 8640, so it ends exactly where the status bar
    // begins.
    if (mode == 0 || mode == 1) m_panes.lineS = {0, m.SH - m.SB - m.B, m.SW, m.B};
    mainwindow::PcViewerLayout(mode, m, m_panes, TViewWidth, TViewHeight);
    if (mode == 0) ColumnWidthsApply();
    PlacePanes();
    LayoutCommonPart(mode);
}

void frmPcViewerForm::ColumnWidthsApply()
{
    // The second limit lets this run while the list has fewer than 13 columns.
    for (int i = 0; i < 13 && i < lvwPjManeger.ColumnCount(); ++i)
        lvwPjManeger.SetColumnWidth(i, Px(*kColumnWidths[i], ::TwipsPerPixelX));
}

void frmPcViewerForm::PlacePanes() const
{
    Place(picTreeViewMng, m_panes.tree);
    Place(tvwMngTree, m_panes.tree);
    Place(picLineV, m_panes.lineV);
    Place(picLineH, m_panes.lineH);
    Place(picLineS, m_panes.lineS);
    Place(lvwPjManeger, m_panes.list);
    Place(picPjImage, m_panes.picture);
}

void frmPcViewerForm::StatusBarPlace()
{
    staStatus.ParentResized();
    // Wine's status bar repaints only what a new size uncovers: the size grip
    // drawn at each corner it passed on the way would stay.
    RedrawWindow(staStatus.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void frmPcViewerForm::LayoutCommonPart(int16_t mode)
{
    // These three work on the picture pane, so PlacePanes must have run: the area is sized first,
    // then the picture is fitted to it, then centred.
    mainwindow::PjImageAreaResize();
    mainwindow::PjImageFit();
    mainwindow::PjImageCenter();
    StatusBarPlace();
    const ui::WindowState state = State();
    // The rectangle of a maximized or minimized window is not the place to restore, so the last
    // normal one is kept.
    if (state == ui::WindowState::Normal) {
        const ui::TwipsRect r = RectTwips();
        SaveMainTop = static_cast<float>(r.top);
        SaveMainLeft = static_cast<float>(r.left);
        SaveMainWidth = static_cast<float>(r.width);
        SaveMainHeight = static_cast<float>(r.height);
    }
    // A minimized window has no useful client area; storing the tree size then would lose the
    // user's split.
    if (state != ui::WindowState::Minimized) {
        SaveTViewWidth = static_cast<float>(m_panes.tree.width);
        SaveTViewHeight = static_cast<float>(m_panes.tree.height);
    }
    // Mode 0 leaves the flag alone, so applying the stored place cannot replace it with the state
    // the window happens to have at that moment.
    if (mode != 0) MainMaximum = ToVBool(state == ui::WindowState::Maximized);
}

void frmPcViewerForm::SplitterDown(ui::Panel& bar, const ui::MouseArgs& e)
{
    // The colour is also the drag state: SplitterMove acts only while the bar is grey, and
    // SplitterUp ends the drag by setting the colour back.
    if (e.button == 1) bar.SetBackSysColor(COLOR_GRAYTEXT);
}

void frmPcViewerForm::SplitterMove(ui::Panel& bar, const ui::MouseArgs& e)
{
    if (bar.BackSysColor() != COLOR_GRAYTEXT || e.button != 1) return;
    RECT rc{};
    GetClientRect(Hwnd(), &rc);
    if (&bar == &picLineV) {
        PaneRect& v = m_panes.lineV;
        // e.x is relative to the bar, which itself moves during the drag, so the new place is
        // worked out from the bar's current left edge.
        v.left =
            mainwindow::SplitterLeftFor(v.left, e.x * ::TwipsPerPixelX, v.width, rc.right * ::TwipsPerPixelX);
        // The horizontal bar ends at the vertical one and follows it. The panes stay put during
        // the drag and are laid out on release.
        m_panes.lineH.width = v.left;
        Place(picLineV, v);
        Place(picLineH, m_panes.lineH);
        return;
    }
    PaneRect& h = &bar == &picLineH ? m_panes.lineH : m_panes.lineS;
    const double toolbar = tlbMainTBar.Height() * ::TwipsPerPixelY;
    h.left = 0;
    h.top = mainwindow::SplitterTopFor(h.top, e.y * ::TwipsPerPixelY, h.height, toolbar,
                                       staStatus.Height() * ::TwipsPerPixelY, rc.bottom * ::TwipsPerPixelY);
    Place(bar, h);
    if (&bar == &picLineS) {
        // The vertical bar reaches from the toolbar down to the S bar: with the S bar's top at
        // 8640 and a toolbar of 600 its height is 8040.
        m_panes.lineV.height = h.top - toolbar;
        Place(picLineV, m_panes.lineV);
    }
}

void frmPcViewerForm::SplitterUp(ui::Panel& bar, int16_t mode)
{
    bar.SetBackSysColor(COLOR_BTNFACE);
    // PcViewerResize takes its mode by reference, so it is given this call's own copy and the
    // value held by the handler cannot change.
    PcViewerResize(mode);
}
