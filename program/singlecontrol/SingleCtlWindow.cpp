// The single-projector window's controls, its layout for the projector's
// model, its texts and its display refresh from the record.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "command/PjInfo.h"
#include "core/Fonts.h"
#include "core/ResString.h"
#include "singlecontrol/SelSignal.h"
#include "singlecontrol/SingleCtlDisp.h"
#include "singlecontrol/SingleCtlFaces.h"
#include "singlecontrol/SingleCtlLayout.h"
#include "singlecontrol/frmSingleCtl.h"
#include "ui/Layout.h"
#include "ui/Texts.h"

namespace {

using F = frmSingleCtlForm;
F& W = frmSingleCtl;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kDarkGreen = RGB(0, 128, 0);

bool OnInfoPage(int id)
{
    // Pages are told apart by id ranges, so the order of the ids in the form matters: a control
    // numbered outside these ranges is not treated as part of the information page.
    return (id >= F::kLblPjInfoName && id <= F::kTxtPjErrMsg) ||
           (id >= F::kLinInfoBlack && id < F::kShpFocus);
}

bool OnControlPage(int id)
{
    return id >= F::kLblControl && id < F::kLblPjInfoName && !OnInfoPage(id);
}

// A control's own visibility, before its page decides.
bool OwnVisible(int id)
{
    if (id == F::kShpFocus) return false;
    if (id == F::kLblPjInfoName + 4 || id == F::kLblPjInfo + 4) return W.lamp2Shown;
    const SelSignalGrid& g = W.selSignalGrid;
    if (id == F::kVsbSelSignal) return g.Scrolls();
    const int i = id - F::kPicSelSignal;
    if (i >= 0 && i < g.count && g.Scrolls() && !SelSignalInView(g, i, W.selSignalTop)) return false;
    // Button 0 is created with the window, before the inputs are known; the flag keeps it hidden
    // until SelSignalButtonMake has found at least one.
    if (id == F::kPicSelSignal) return W.selSignal0Shown;
    return true;
}

std::vector<int> ChildIds()
{
    std::vector<int> ids;
    for (HWND h = GetWindow(W.Hwnd(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        ids.push_back(GetDlgCtrlID(h));
    return ids;
}

// Page-relative twips to the window, through the tab strip's display area.
struct Page {
    double x = 0, y = 0, w = 0, h = 0;
};

// Gives origin and size of the strip's display area in window twips. The strip has to stand at its
// final place and size first, as both are measured from the real control. With the strip 6 pixels
// from the left and its display area 4 pixels further in, x is 10 * 15 = 150.
Page PageOf()
{
    Page p;
    HWND tab = W.tbsPjInfo.Hwnd();
    RECT at{};
    GetWindowRect(tab, &at);
    MapWindowPoints(nullptr, W.Hwnd(), reinterpret_cast<POINT*>(&at), 2);
    RECT rc{};
    GetClientRect(tab, &rc);
    TabCtrl_AdjustRect(tab, FALSE, &rc);
    const double tx = W.TwipsPerPixelX(), ty = W.TwipsPerPixelY();
    p.x = (at.left + rc.left) * tx;
    p.y = (at.top + rc.top) * ty;
    p.w = (rc.right - rc.left) * tx;
    p.h = (rc.bottom - rc.top) * ty;
    return p;
}

void Place(int id, const TwipsRect& r, const Page& p)
{
    ui::MoveControlTwips(W, id, p.x + r.left, p.y + r.top, r.width, r.height);
}

// The frames exist just as rectangles of the layout, not as windows, so the frame's offset is
// added here by hand.
void PlaceIn(int id, const TwipsRect& r, const TwipsRect& frame, const Page& p)
{
    ui::MoveControlTwips(W, id, p.x + frame.left + r.left, p.y + frame.top + r.top, r.width, r.height);
}

// The z order is the tab order: the tab stops by their index, the focus frame
// and the tab strip below everything so that they never cover a control.
void TabOrderApply(const std::vector<std::pair<int, HWND>>& stops)
{
    auto order = stops;
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each window is put directly behind the one before it; a null handle is passed over without
    // breaking the chain.
    HWND after = HWND_TOP;
    for (const auto& [tab, hwnd] : order) {
        if (!hwnd) continue;
        SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = hwnd;
    }
    // The strip is sent to the bottom last and so ends up below the frame.
    SetWindowPos(W.Item(F::kShpFocus), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(W.tbsPjInfo.Hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The tag is the button's remembered state: the refresh hands an input button's tag to
// InputFaceOf, and SelSignalButtonMake reads button 0's back.
void SetFace(ui::PictureButtons& group, int i, const std::string& tag)
{
    group.SetPicture(i, tag);
    group.SetTag(i, tag);
}

template <class Step>
void Skip(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
        // A failing step of the layout or the refresh is skipped.
    }
}

}  // namespace

// Builds one table of controls and creates them in one go. The sizes and positions are
// placeholders that SingleCtlLayout replaces, and the captions are empty until SingleCtlResSet. Of
// the input buttons just number 0 is made here, since their count depends on the projector.
void frmSingleCtlForm::CreateWindowControls()
{
    std::vector<ui::ControlSpec> rows;
    rows.push_back(
        {ui::Bind(ui::kTabs, tbsPjInfo), kTbsPjInfo, 90, 90, 9720, 5700, WS_TABSTOP | WS_CLIPSIBLINGS});
    for (int i = 0; i < 4; ++i)
        rows.push_back({ui::Bind(ui::kLabel), kLblControl + i, 0, 0, 1200, 276, SS_CENTER});
    for (int i = 0; i < 3; ++i)
        rows.push_back({ui::Bind(ui::kLabel), kLblMute + i, 0, 0, 1275, 270, SS_CENTER});
    for (int i = 0; i < 2; ++i) {
        rows.push_back({ui::Bind(ui::kLabel), kLinBlack + i, 0, 0, 15, 15, SS_GRAYRECT});
        rows.push_back({ui::Bind(ui::kLabel), kLinWhite + i, 0, 0, 15, 15, SS_WHITERECT});
        rows.push_back({ui::Bind(ui::kLabel), kLinInfoBlack + i, 0, 0, 15, 15, SS_GRAYRECT});
        rows.push_back({ui::Bind(ui::kLabel), kLinInfoWhite + i, 0, 0, 15, 15, SS_WHITERECT});
    }
    rows.push_back({ui::Bind(ui::kLabel), kLinMainBlackH, 0, 0, 15, 15, SS_GRAYRECT});
    rows.push_back({ui::Bind(ui::kLabel), kLinMainWhiteH, 0, 0, 15, 15, SS_WHITERECT});
    for (int i = 0; i < 2; ++i) rows.push_back({ui::Bind(picPower), kPicPower + i, 0, 0, 450, 255});
    for (int i = 0; i < 6; ++i) rows.push_back({ui::Bind(picMute), kPicMute + i, 0, 0, 450, 255});
    rows.push_back(
        {ui::Bind(ui::kScroll, vsbSelSignal), kVsbSelSignal, 0, 0, 255, 480, SBS_VERT, "", 0, true});
    rows.push_back({ui::Bind(picSelSignal), kPicSelSignal, 0, 0, 930, 480, 0, "", 0, true});
    for (int i = 0; i < 6; ++i) {
        rows.push_back({ui::Bind(ui::kLabel), kLblGain + i, 0, 0, 1200, 240, SS_LEFT | SS_NOPREFIX});
        rows.push_back({ui::Bind(ui::kScroll, fsbGain[static_cast<std::size_t>(i)]), kFsbGain + i, 0, 0, 1200,
                        264, SBS_HORZ | WS_TABSTOP});
        rows.push_back({ui::Bind(ui::kLabel), kLblGainVal + i, 0, 0, 570, 240, SS_RIGHT});
    }
    for (int i = 0; i < 12; ++i) {
        rows.push_back({ui::Bind(ui::kLabel), kLblPjInfoName + i, 0, 0, 1200, 300, SS_LEFT | SS_NOPREFIX});
        rows.push_back({ui::Bind(ui::kLabel), kLblPjInfo + i, 0, 0, 1200, 300, SS_LEFT | SS_NOPREFIX});
    }
    rows.push_back({ui::Bind(ui::kLabel), kLblErrorTitle, 0, 0, 1200, 264, SS_LEFT});
    rows.push_back({ui::Bind(ui::kEdit, txtPjErrMsg), kTxtPjErrMsg, 0, 0, 1200, 1200,
                    ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, "",
                    WS_EX_CLIENTEDGE});
    rows.push_back({ui::Bind(ui::kButton), kCmdRefresh, 0, 0, 1200, 300, BS_PUSHBUTTON | WS_TABSTOP});
    rows.push_back({ui::Bind(ui::kButton), kCmdExit, 0, 0, 1200, 300, BS_PUSHBUTTON | WS_TABSTOP});
    rows.push_back({ui::Bind(ui::kLabel), kShpFocus, 0, 0, 480, 285, SS_BLACKFRAME, "", 0, true});
    ui::CreateControls(*this, rows);
    tbsPjInfo.AddTab("");
    tbsPjInfo.AddTab("");
    tips.Create(Hwnd());
    picPower.SetImageList(&OnOffFaceList());
    picMute.SetImageList(&OnOffFaceList());
    picSelSignal.SetImageList(&InputFaceList(false));
    // This state lives in the form object and outlasts the controls, so a new creation has to
    // start it afresh.
    selSignalTab.clear();
    selSignal0Shown = false;
    selSignalGrid = {};
    selSignalTop = 0;
    gainBold.fill(false);
}

void SingleCtlResSet(int16_t pjIndex)
{
    W.SetFont(SetFormFont(W.Hwnd()));
    W.gainBold.fill(false);  // the form font went to every label: the next refresh marks defaults again
    // An index outside the table has no setting name: the caption stays as it is.
    if (PjIndexValid(pjIndex))
        W.SetCaption(GetResString(1240) + " - " + PjInfoTbl[static_cast<std::size_t>(pjIndex)].SetName);
    std::vector<ui::TextEntry> texts = {
        {ui::TabCaption(W.tbsPjInfo, 0), 1241},         {ui::TabCaption(W.tbsPjInfo, 1), 1242},
        {ui::ControlText(W, F::kLblControl), 1276},     {ui::ControlText(W, F::kLblControl + 1), 1277},
        {ui::ControlText(W, F::kLblMute), 1280},        {ui::ControlText(W, F::kLblMute + 1), 1281},
        {ui::ControlText(W, F::kLblMute + 2), 1282},    {ui::ControlText(W, F::kLblControl + 2), 1278},
        {ui::ControlText(W, F::kLblControl + 3), 1279},
    };
    // The twelve captions are consecutive strings, 1243 for row 0 to 1254 for row 11; the title
    // follows with 1255.
    for (int i = 0; i < 12; ++i) texts.push_back({ui::ControlText(W, F::kLblPjInfoName + i), 1243 + i});
    texts.push_back({ui::ControlText(W, F::kLblErrorTitle), 1255});
    for (int i = 0; i < 6; ++i)
        if (GainItemTbl[static_cast<std::size_t>(i)].GainResId >= 0)
            texts.push_back(
                {ui::ControlText(W, F::kLblGain + i), GainItemTbl[static_cast<std::size_t>(i)].GainResId});
    texts.push_back({ui::ControlText(W, F::kCmdRefresh), 714});
    texts.push_back({ui::ControlText(W, F::kCmdExit), 1257});
    ui::ApplyTexts(texts, GetResString);
    // The buttons' sizes are fixed: a caption wider than its button (the
    // Japanese Refresh) is narrowed to fit instead of being cut at both ends.
    FitControlFonts(W.Hwnd());
}

// Sizes the window, then the tab strip, measures the page that results, and places the controls
// from one calculation. The input buttons come next, since they need the room computed here, and
// the tab order last, once the buttons exist. An index outside the table throws. Row 4 is not
// hidden here: lamp2Shown is just stored, and SingleCtlInfoTabShow acts on it.
void SingleCtlLayout(int16_t pjIndex)
{
    const PjInfo& pj = PjInfoTbl.at(static_cast<std::size_t>(pjIndex));
    LayoutIn in;
    in.tx = W.TwipsPerPixelX();
    in.ty = W.TwipsPerPixelY();
    Skip([&] {
        SetWindowPos(W.Hwnd(), nullptr, 0, 0, ui::TwipsToPixelsX(kWindowOuterW * in.tx),
                     ui::TwipsToPixelsY(kWindowOuterH * in.ty), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    RECT client{};
    GetClientRect(W.Hwnd(), &client);
    in.innerW = client.right * in.tx;
    in.innerH = client.bottom * in.ty;
    in.lamp2Shown = pj.TimeInfo.Lamp2RemainType != 9;
    // The strip is moved before PageOf measures it; with the old size the page's width and height
    // would be wrong.
    const TwipsRect tab = SingleCtlTabStripRect(in);
    ui::MoveControlTwips(W, F::kTbsPjInfo, tab.left, tab.top, tab.width, tab.height);
    const Page p = PageOf();
    in.clientW = p.w;
    in.clientH = p.h;
    const LayoutOut o = SingleCtlLayoutCalc(in);

    for (int i = 0; i < 2; ++i) {
        Place(F::kLinBlack + i, o.linBlack[i], p);
        Place(F::kLinWhite + i, o.linWhite[i], p);
        Place(F::kPicPower + i, o.picPower[i], p);
        Place(F::kLinInfoBlack + i, o.linInfoBlack[i], p);
        Place(F::kLinInfoWhite + i, o.linInfoWhite[i], p);
    }
    SetFace(W.picPower, 0, "ON_0");
    SetFace(W.picPower, 1, "OFF_0");
    Place(F::kLinMainBlackH, o.linMainBlackH, p);
    Place(F::kLinMainWhiteH, o.linMainWhiteH, p);
    for (int i = 0; i < 4; ++i) Place(F::kLblControl + i, o.lblControl[i], p);
    for (int j = 0; j < 3; ++j) Place(F::kLblMute + j, o.lblMute[j], p);
    for (int i = 0; i < 6; ++i) {
        Place(F::kPicMute + i, o.picMute[i], p);
        SetFace(W.picMute, i, i % 2 == 0 ? "ON_0" : "OFF_0");
        PlaceIn(F::kLblGain + i, o.lblGain[i], o.fraGain[i], p);
        PlaceIn(F::kFsbGain + i, o.fsbGain[i], o.fraGain[i], p);
        PlaceIn(F::kLblGainVal + i, o.lblGainVal[i], o.fraGain[i], p);
    }
    Place(F::kLblErrorTitle, o.lblErrorTitle, p);
    Place(F::kTxtPjErrMsg, o.txtPjErrMsg, p);
    W.lamp2Shown = in.lamp2Shown;
    for (int i = 0; i < 12; ++i) {
        Place(F::kLblPjInfoName + i, o.lblPjInfoName[i], p);
        Place(F::kLblPjInfo + i, o.lblPjInfo[i], p);
    }
    ui::MoveControlTwips(W, F::kCmdExit, o.cmdExit.left, o.cmdExit.top, o.cmdExit.width, o.cmdExit.height);
    ui::MoveControlTwips(W, F::kCmdRefresh, o.cmdRefresh.left, o.cmdRefresh.top, o.cmdRefresh.width,
                         o.cmdRefresh.height);
    // SelSignalButtonMake and SelSignalShowFrom read these four, so they have to be stored before
    // the call below.
    W.inputRoom = o.inputRoom;
    W.inputArea = o.inputArea;
    W.inputLeft = o.linBlack[0].left;
    W.powerTop = o.picPower[0].top;

    // Tab indexes 1 and 2 belong to the power buttons and 3 to 8 to the mute buttons, so the
    // inputs start at 9.
    int16_t t = 9;
    SelSignalButtonMake(pjIndex, t);
    std::vector<std::pair<int, HWND>> stops = {{1, W.picPower.Hwnd(0)}, {2, W.picPower.Hwnd(1)}};
    for (int i = 0; i < 6; ++i) stops.push_back({3 + i, W.picMute.Hwnd(i)});
    for (std::size_t i = 0; i < W.selSignalTab.size(); ++i)
        stops.push_back({W.selSignalTab[i], W.picSelSignal.Hwnd(static_cast<int>(i))});
    for (int i = 0; i < 6; ++i) stops.push_back({60 + i, W.fsbGain[static_cast<std::size_t>(i)].Hwnd()});
    stops.push_back({70, W.txtPjErrMsg.Hwnd()});
    stops.push_back({101, W.Item(F::kCmdRefresh)});
    stops.push_back({102, W.Item(F::kCmdExit)});
    TabOrderApply(stops);
}

// Rebuilds the input buttons for the record's grid. tabIndex comes in as the first free index and
// goes out advanced by the number of inputs: 9 with 12 inputs becomes 21; without inputs it stays.
void SelSignalButtonMake(int16_t pjIndex, int16_t& tabIndex)
{
    const PjInfo& pj = PjInfoTbl.at(static_cast<std::size_t>(pjIndex));
    const bool newModels = pj.SetInfo.SubType >= 6;
    const double tx = W.TwipsPerPixelX(), ty = W.TwipsPerPixelY();
    SelSignalArea area;
    area.tx = tx;
    area.ty = ty;
    area.roomTwips = W.inputRoom;
    area.areaTwips = W.inputArea;
    const SelSignalGrid g = SelSignalGridMake(pj, area, tabIndex);

    // Buttons of an earlier layout go; button 0 always stays, with its face.
    ui::PictureButtons& b = W.picSelSignal;
    // Starts at the second button and walks the whole id range, so it also clears a larger set
    // left by an earlier layout.
    for (int id = F::kPicSelSignal + 1; id < F::kPicSelSignal + F::kInputButtonsMax; ++id)
        if (HWND h = W.Item(id)) DestroyWindow(h);
    // Button 0's tag is saved across Attach, which binds the group to that button alone, and is
    // then put back with its picture.
    const std::string tag0 = b.Tag(0);
    b.Attach(W, F::kPicSelSignal, 1);
    b.SetTag(0, tag0);
    b.SetPicture(0, tag0);
    W.selSignalGrid = g;
    W.selSignalTop = 0;
    ShowWindow(W.vsbSelSignal.Hwnd(), SW_HIDE);
    if (g.count == 0) return;
    W.selSignalTab = g.tabIndex;

    const ui::ImageList& faces = InputFaceList(newModels);
    b.SetImageList(&faces);
    // The ids of the buttons end where the adjustments' begin.
    for (int i = 0; i < g.count && i < F::kInputButtonsMax; ++i) {
        // Button 0 exists already. The others are made one pixel in size and get their place from
        // SelSignalShowFrom; a negative result ends the loop, so there can be fewer buttons than
        // grid entries.
        if (i > 0 && b.Add(W, F::kPicSelSignal, 0, 0, 1, 1) < 0) break;
        Skip([&] {
            std::string tag = SelSignalFaceTag(pj, i);
            if (faces.Index(tag) < 0) tag = "UNKNOWN_0";
            SetFace(b, i, tag);
        });
        const auto& names = pj.TermInfo.TermName;
        W.tips.SetTip(b.Hwnd(i), static_cast<std::size_t>(i) < names.size() ? names[i] : "");
    }
    W.selSignal0Shown = true;
    SelSignalShowFrom(0);
    if (g.Scrolls()) {
        // In the strip between the right column and the right separator.
        const double w = GetSystemMetrics(SM_CXVSCROLL) * tx;
        // The bar is as tall as the visible rows with their gaps: 5 rows give 5 * 32 + 4 * 8 = 192
        // pixels.
        Place(F::kVsbSelSignal,
              {W.inputLeft + W.inputArea - w, W.powerTop, w, g.rows * 32 * ty + (g.rows - 1) * 8 * ty},
              PageOf());
        ShowWindow(W.vsbSelSignal.Hwnd(), SW_SHOWNA);
    }
    tabIndex = static_cast<int16_t>(tabIndex + g.count);
}

// Places the input buttons for a first visible row, shows those in view, and updates the bar and
// the focus frame. It needs the grid, the buttons and the stored column position, so it runs after
// they are set.
void SelSignalShowFrom(int firstRow)
{
    const SelSignalGrid& g = W.selSignalGrid;
    // The inner max keeps the upper limit from going below 0, which std::clamp does not allow.
    // With 8 rows in all and 5 visible, the first row is held between 0 and 3.
    W.selSignalTop = std::clamp(firstRow, 0, std::max(g.rowsAll - g.rows, 0));
    const double tx = W.TwipsPerPixelX(), ty = W.TwipsPerPixelY();
    const double bw = 62 * tx, bh = 32 * ty;
    const Page p = PageOf();
    // Without this test a scroll or a new layout would bring buttons up over the information page.
    const bool controlPage = W.tbsPjInfo.Selected() != 1;
    for (int i = 0; i < g.count && i < W.picSelSignal.Count(); ++i) {
        const TwipsPoint at = SelSignalPlace(g, i, W.inputLeft, W.powerTop, bw, bh, ty, W.selSignalTop);
        Place(F::kPicSelSignal + i, {at.x, at.y, bw, bh}, p);
        const bool shown = controlPage && SelSignalInView(g, i, W.selSignalTop);
        ShowWindow(W.picSelSignal.Hwnd(i), shown ? SW_SHOWNA : SW_HIDE);
    }
    if (g.Scrolls()) {
        // Windows limits the position to nMax - nPage + 1: with 8 rows and 5 visible that is 7 - 5
        // + 1 = 3, the same limit as the clamp above.
        SCROLLINFO si{sizeof si,
                      SIF_ALL | SIF_DISABLENOSCROLL,
                      0,
                      g.rowsAll - 1,
                      static_cast<UINT>(g.rows),
                      W.selSignalTop,
                      0};
        SetScrollInfo(W.vsbSelSignal.Hwnd(), SB_CTL, &si, TRUE);
    }
    // The focus frame stays with a focused input button, or goes with it.
    HWND focus = GetFocus();
    const int id = focus ? GetDlgCtrlID(focus) : 0;
    // The parent is tested as well, because a control of another window may carry an id in this
    // range.
    if (id < F::kPicSelSignal || id >= F::kPicSelSignal + g.count || GetParent(focus) != W.Hwnd()) return;
    HWND frame = W.Item(F::kShpFocus);
    if (!IsWindowVisible(focus)) {
        ShowWindow(frame, SW_HIDE);
        return;
    }
    RECT r{};
    GetWindowRect(focus, &r);
    MapWindowPoints(nullptr, W.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(frame, nullptr, r.left - 2, r.top - 2, r.right - r.left + 4, r.bottom - r.top + 4,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void SelSignalScroll(WPARAM wParam)
{
    if (LOWORD(wParam) == SB_ENDSCROLL || !W.selSignalGrid.Scrolls()) return;
    // A line is one row and a page is the visible rows; SelSignalShowFrom clamps the result.
    SelSignalShowFrom(W.vsbSelSignal.TrackedValue(wParam, 1, W.selSignalGrid.rows));
}

void SelSignalMakeVisible(int i)
{
    const SelSignalGrid& g = W.selSignalGrid;
    // Does nothing for a button already in view, so moving the focus within the visible rows does
    // not scroll.
    if (!g.Scrolls() || SelSignalInView(g, i, W.selSignalTop)) return;
    SelSignalShowFrom(SelSignalScrollTo(g, i, W.selSignalTop));
}

void SingleCtlInfoTabShow()
{
    const int sel = W.tbsPjInfo.Selected();
    // Anything but tab 1, also no selection at all, counts as the control page, as in
    // SelSignalShowFrom.
    const int page = sel == 1 ? 1 : 0;
    for (int id : ChildIds()) {
        const bool info = OnInfoPage(id);
        if (!info && !OnControlPage(id)) continue;
        const bool shown = (info ? page == 1 : page == 0) && OwnVisible(id);
        ShowWindow(W.Item(id), shown ? SW_SHOWNA : SW_HIDE);
    }
}

void SingleCtlGainSet(int16_t pjIndex, int16_t g)
{
    const PjInfo& pj = PjInfoTbl.at(static_cast<std::size_t>(pjIndex));
    const GainView v = GainViewOf(pj, g);
    const auto gi = static_cast<std::size_t>(g);
    W.StopGainOut(kTrue);
    // The range goes first: a scroll bar clips its position to its range, so a value set earlier
    // could be cut to the old limits.
    W.fsbGain.at(gi).SetRange(v.min, v.max);
    W.largeChange.at(gi) = v.largeChange;
    W.fsbGain[gi].SetValue(v.value);
    // Shows the value read back from the slider, so the number matches its position even if the
    // record's value was clipped.
    SetWindowTextA(W.Item(F::kLblGainVal + g), std::to_string(W.fsbGain[gi].Value()).c_str());
    W.StopGainOut(kFalse);
    HWND label = W.Item(F::kLblGain + g);
    // The font is sent just when the default state changes; a label that stays at default keeps
    // its bold font and green.
    if (v.isDefault != W.gainBold[gi]) {
        HFONT font = UiFontGet(FontSpec{UiFontName, UiFontSize}, v.isDefault);
        if (font) SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        W.gainBold[gi] = v.isDefault;
        W.SetTextColor(label, v.isDefault ? kDarkGreen : kBlack);
    } else if (!v.isDefault) {
        W.SetTextColor(label, kBlack);
    }
}

// Refreshes from the record: mode 0 does everything, 1 the buttons and sliders, 2 the information
// rows and remark.
void SingleCtlDispUpdate(int16_t pjIndex, int16_t mode)
{
    if (!W.IsLoaded() || !PjIndexValid(pjIndex)) return;
    const PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(pjIndex)];
    // The controls were laid out for one model, so another model code calls for a reload instead
    // of a refresh; -1 turns the comparison off.
    if (W.ModelNo() != -1 && W.ModelNo() != PjModelCode(pj)) {
        W.FormReLoad();
        return;
    }
    if (mode == 0 || mode == 1) {
        const OnOffFaces f = OnOffFacesOf(pj);
        for (int i = 0; i < 2; ++i) SetFace(W.picPower, i, f.power[static_cast<std::size_t>(i)]);
        for (int i = 0; i < 6; ++i) SetFace(W.picMute, i, f.mute[static_cast<std::size_t>(i)]);
        // Both limits are needed: the tab list follows the grid, while the loop that adds buttons
        // can end early.
        for (int i = 0; i < static_cast<int>(W.selSignalTab.size()) && i < W.picSelSignal.Count(); ++i)
            SetFace(W.picSelSignal, i, InputFaceOf(pj, i, W.picSelSignal.Tag(i)));
        // Each slider is its own step, so one that fails does not keep the rest from being
        // refreshed.
        for (int16_t g = 0; g < 6; ++g) Skip([&] { SingleCtlGainSet(pjIndex, g); });
    }
    if (mode == 0 || mode == 2) {
        // The rows share one step: a failure leaves the later ones with their old text, while the
        // remark below is still written.
        Skip([&] {
            const auto rows = InfoRowsOf(pjIndex);
            for (int i = 0; i < kInfoRows; ++i) {
                if (i == 4 && pj.TimeInfo.Lamp2RemainType == 9) continue;
                HWND label = W.Item(F::kLblPjInfo + i);
                SetWindowTextA(label, rows[static_cast<std::size_t>(i)].text.c_str());
                if (!rows[static_cast<std::size_t>(i)].keepColour)
                    W.SetTextColor(label, rows[static_cast<std::size_t>(i)].red ? kRed : kBlack);
            }
        });
        Skip([&] { W.txtPjErrMsg.SetText(RemarkTextOf(pjIndex)); });
    }
}
