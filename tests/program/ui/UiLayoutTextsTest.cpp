// Control tables in twips and text tables, on real windows.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestForm.h"
#include "ui/Bars.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/TextBox.h"
#include "ui/Texts.h"

namespace {

// Left and right edges are each rounded to a pixel, and the width is the difference between them.
// At 15 twips per pixel, left 8 and width 15 give edges 0.53 and 1.53, which round to 1 and 2, so
// the width is 1.
TEST(UiLayout, TwipsBecomePixelsAtEveryDpiAndTouchingEdgesStayTouching)
{
    struct Case {
        double tpp;  // 1440 / DPI
        int left, width;
        int x, w;
    } cases[] = {
        {15.0, 180, 4320, 12, 288},  // 96 DPI
        {12.0, 180, 4320, 15, 360},  // 120 DPI
        {10.0, 180, 4320, 18, 432},  // 144 DPI
        {7.5, 180, 4320, 24, 576},   // 192 DPI
        {15.0, 0, 7, 0, 0},          // under half a pixel
        {15.0, 8, 15, 1, 1},         // edges round on their own
    };
    for (const Case& c : cases) {
        // The same numbers go in for both axes, so y and h must equal x and w.
        const ui::PixelRect r = ui::TwipsToPixelRect(c.left, c.left, c.width, c.width, c.tpp, c.tpp);
        EXPECT_EQ(r.x, c.x) << c.tpp << " " << c.left;
        EXPECT_EQ(r.w, c.w) << c.tpp << " " << c.left;
        EXPECT_EQ(r.y, r.x);
        EXPECT_EQ(r.h, r.w);
    }
    // Two boxes of 1000 twips side by side at 120 DPI: 83.33 pixels each; the
    // second starts exactly where the first ends.
    for (double tpp : {15.0, 12.0, 10.0, 7.5}) {
        // At 12 twips per pixel the edges 100 and 1100 become 8 and 92, a width of 84. Rounding
        // the width alone would give 83 and leave a gap of one pixel before the second box at 92.
        const ui::PixelRect a = ui::TwipsToPixelRect(100, 0, 1000, 10, tpp, tpp);
        const ui::PixelRect b = ui::TwipsToPixelRect(1100, 0, 1000, 10, tpp, tpp);
        EXPECT_EQ(a.x + a.w, b.x) << tpp;
    }
}

namespace ids {
enum { kLblMsg = 101, kCmdOk = 102, kChkOpt = 103, kLvwList = 104, kStaStatus = 105, kTlbBar = 106 };
}
// Keys name columns, panels, toolbar buttons and menu entries, so the text table can address them
// without knowing their position.
UI_KEY(KeyName);
UI_KEY(KeyPort);
UI_KEY(KeyHelp);
UI_KEY(KeyCount);
UI_KEY(mnuFile);
UI_KEY(mnuFileExit);

// OnLoad creates the controls from one table and then adds the columns, panel and toolbar button,
// which need their parent controls to exist. The menu is not touched here: a test that wants one
// fills it and puts it in m_spec before Open.
class TableForm : public UiTestForm {
 public:
    TableForm() : UiTestForm("KestruneUiTableForm") {}
    ui::Control lblMsg;
    ui::Button cmdOk;
    ui::CheckBox chkOpt;
    ui::ListView lvwList;
    ui::StatusBar staStatus;
    ui::Toolbar tlbBar;
    ui::Menu menu;
    bool withBadRow = false;
    int unloads = 0;

 protected:
    void OnLoad() override
    {
        using namespace ids;
        // Each row ties a wrapper to an id, a place in twips and a style. The status bar and
        // toolbar rows give no rectangle, and the final true in the chkOpt row creates that
        // control hidden.
        const ui::ControlSpec table[] = {
            {ui::Bind(ui::kLabel, lblMsg), kLblMsg, 180, 150, 4320, 270, SS_LEFT, "design"},
            {ui::Bind(ui::kButton, cmdOk), kCmdOk, 180, 420, 1200, 360, BS_PUSHBUTTON | WS_TABSTOP},
            {ui::Bind(ui::kButton, chkOpt), kChkOpt, 1380, 420, 1200, 360, BS_AUTOCHECKBOX, "", 0, true},
            {ui::Bind(lvwList), kLvwList, 180, 900, 4320, 1800},
            {ui::Bind(staStatus), kStaStatus},
            {ui::Bind(tlbBar), kTlbBar},
        };
        ui::CreateControls(*this, table);
        // The bad row comes after the good table, so the load fails when six controls already
        // exist and have to be cleaned up with the form.
        if (withBadRow) {
            const ui::ControlSpec bad[] = {{ui::Bind("NoSuchWindowClass"), 199, 0, 0, 10, 10}};
            ui::CreateControls(*this, bad);
        }
        lvwList.AddColumn(KeyName, "", 100);
        lvwList.AddColumn(KeyPort, "", 50);
        staStatus.AddPanel(KeyCount, 100);
        tlbBar.AddButton(KeyHelp, 300, "", "");
    }
    void OnUnload() override { ++unloads; }
};

TEST(UiLayout, OneCallCreatesTheTableAtTheFormsTwipsPerPixel)
{
    TableForm f;
    // The size has to be set before Open, which uses it to create the window. It describes the
    // client area, without frame and caption.
    f.m_spec.widthTwips = 4680;
    f.m_spec.heightTwips = 3200;
    ASSERT_TRUE(f.Open());
    RECT client{};
    GetClientRect(f.Hwnd(), &client);
    EXPECT_EQ(client.right, ui::TwipsToPixelsX(4680));
    EXPECT_EQ(client.bottom, ui::TwipsToPixelsY(3200));

    const double tx = f.TwipsPerPixelX(), ty = f.TwipsPerPixelY();
    EXPECT_GT(tx, 0);
    // Gives a control's rectangle in the form's client coordinates. GetWindowRect answers in
    // screen coordinates, and MapWindowPoints converts the RECT as two points, its two corners.
    auto placed = [&](int id) {
        RECT r{};
        GetWindowRect(f.Item(id), &r);
        MapWindowPoints(nullptr, f.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        return ui::PixelRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    const ui::PixelRect want = ui::TwipsToPixelRect(180, 420, 1200, 360, tx, ty);
    const ui::PixelRect got = placed(ids::kCmdOk);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.w, want.w);
    EXPECT_EQ(got.h, want.h);
    EXPECT_EQ(placed(ids::kLvwList).w, ui::TwipsToPixelRect(180, 900, 4320, 1800, tx, ty).w);

    // Wrappers hold their windows; design text and hidden rows as the table says.
    EXPECT_EQ(f.cmdOk.Hwnd(), f.Item(ids::kCmdOk));
    EXPECT_EQ(f.lblMsg.Text(), "design");
    EXPECT_TRUE(f.lblMsg.Visible());
    EXPECT_FALSE(f.chkOpt.Visible());
    EXPECT_EQ(f.lvwList.ColumnCount(), 2);
    EXPECT_EQ(f.staStatus.Hwnd(), f.Item(ids::kStaStatus));
    // Table order is the tab order.
    EXPECT_EQ(GetWindow(f.lblMsg.Hwnd(), GW_HWNDNEXT), f.cmdOk.Hwnd());

    // Moving by id must use the same conversion as creation, so the expected values come from the
    // same function.
    ui::MoveControlTwips(f, ids::kCmdOk, 300, 300, 1500, 450);
    const ui::PixelRect moved = placed(ids::kCmdOk);
    EXPECT_EQ(moved.w, ui::TwipsToPixelRect(300, 300, 1500, 450, tx, ty).w);
    EXPECT_EQ(moved.x, ui::TwipsToPixelRect(300, 300, 1500, 450, tx, ty).x);
}

BOOL CALLBACK CountOne(HWND, LPARAM p)
{
    // Returning TRUE keeps the enumeration going, so each window is counted.
    ++*reinterpret_cast<int*>(p);
    return TRUE;
}
// EnumThreadWindows lists the thread's top-level windows and not child controls, so a form left
// behind by a failed load would raise the count.
int ThreadWindowCount()
{
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountOne, reinterpret_cast<LPARAM>(&n));
    return n;
}

TEST(UiLayout, ARefusedControlFailsTheLoadAndLeavesNoWindow)
{
    std::vector<std::string> errors;
    // The sink takes a plain function, so the lambda may not capture. It reaches the local vector
    // through this static pointer, and the sink must be removed before that vector goes out of
    // scope.
    static std::vector<std::string>* sink = nullptr;
    sink = &errors;
    ui::SetHandlerErrorSink([](const char* what) { sink->push_back(what); });
    TableForm f;
    f.withBadRow = true;
    // Taken after the form object is built but before Open, so the difference covers only what the
    // failed load left.
    const int before = ThreadWindowCount();
    EXPECT_FALSE(f.Open());
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.unloads, 0) << "no unload for a load that never finished";
    const int after = ThreadWindowCount();
    EXPECT_EQ(after, before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "control 199 cannot be created");
    ui::SetHandlerErrorSink(nullptr);
    // The same object loads cleanly afterwards.
    f.withBadRow = false;
    EXPECT_TRUE(f.Open());
}

// The digit filter belongs to the text box wrapper, so it works only if the table row attached the
// window through TextBox and not just stored a handle.
class PortForm : public UiTestForm {
 public:
    PortForm() : UiTestForm("KestruneUiPortForm") {}
    ui::TextBox txtPort;

 protected:
    void OnLoad() override
    {
        const ui::ControlSpec table[] = {{ui::Bind(ui::kEdit, txtPort), 120, 100, 100, 1200, 300, WS_BORDER}};
        ui::CreateControls(*this, table);
        txtPort.OnKeyPress(ui::DigitsOnly);
    }
};

TEST(UiLayout, ATableRowHandsItsWindowToTheWrappersOwnAttach)
{
    PortForm f;
    ASSERT_TRUE(f.Open());
    // Sent one character at a time, as typing would: 'a' and '-' are refused, and 4, 9 and 2
    // arrive in order.
    for (char ch : std::string("4a9-2")) SendMessageA(f.txtPort.Hwnd(), WM_CHAR, static_cast<WPARAM>(ch), 1);
    EXPECT_EQ(f.txtPort.Text(), "492") << "the box's key filter is hooked";
}

// Stands in for a text lookup and puts the id in the result, so each check shows which row reached
// which target.
std::string Text(int32_t id)
{
    return "text " + std::to_string(id);
}

TEST(UiTexts, EveryRowOnItsOwnAndMissingTargetsSkipped)
{
    TableForm f;
    // The menu is built before Open because the form takes it from m_spec while it loads.
    f.menu.AddSubmenu("", mnuFile, "-");
    f.menu.AddItem(mnuFile, mnuFileExit, 400, "x");
    f.m_spec.menuBar = &f.menu;
    ASSERT_TRUE(f.Open());
    static constexpr char kNoKey[] = "KeyMissing";
    // Columns can be named by key or by index. The row with id 0 carries its own text, which is
    // used as it stands instead of a lookup.
    const ui::TextEntry texts[] = {
        {ui::FormCaption(f), 3},
        {ui::ControlText(f, 999), 1},  // no such control
        {ui::ControlText(f, ids::kLblMsg), 2905},
        {ui::ControlText(f, ids::kCmdOk), 0, "."},
        {ui::MenuCaption(f.menu, kNoKey), 5},
        {ui::MenuCaption(f.menu, mnuFile), 200},
        {ui::MenuCaption(f.menu, mnuFileExit), 205},
        {ui::ColumnHeader(f.lvwList, KeyPort), 161},
        {ui::ColumnHeader(f.lvwList, kNoKey), 6},
        {ui::ColumnHeader(f.lvwList, 0), 157},
        {ui::ColumnHeader(f.lvwList, 7), 7},
        {ui::PanelText(f.staStatus, KeyCount), 12},
        {ui::PanelText(f.staStatus, kNoKey), 8},
        {ui::ToolTip(f.tlbBar, KeyHelp), 550},
        {ui::ToolTip(f.tlbBar, kNoKey), 9},
    };
    // The result counts the skipped rows: control 999, column 7 and the four uses of kNoKey make
    // 6. The other nine rows are applied even though missing ones stand between them.
    EXPECT_EQ(ui::ApplyTexts(texts, Text), 6);
    EXPECT_EQ(f.Caption(), "text 3");
    EXPECT_EQ(f.lblMsg.Text(), "text 2905");
    EXPECT_EQ(f.cmdOk.Text(), ".");
    EXPECT_EQ(f.menu.Caption(mnuFile), "text 200");
    char buf[64] = {};
    // Read from the system menu by command id 400, not through the wrapper, to show that the text
    // reached the real menu.
    GetMenuStringA(f.menu.Submenu(mnuFile), 400, buf, sizeof buf, MF_BYCOMMAND);
    EXPECT_STREQ(buf, "text 205");
    EXPECT_EQ(f.lvwList.ColumnText(0), "text 157");
    EXPECT_EQ(f.lvwList.ColumnText(1), "text 161");
    EXPECT_EQ(f.staStatus.PanelText(KeyCount), "text 12");
    EXPECT_EQ(f.tlbBar.Tip(KeyHelp), "text 550");
}

}  // namespace
