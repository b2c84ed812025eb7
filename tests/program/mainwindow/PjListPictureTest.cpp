// What the main window draws for the projector list: the model picture of a
// selected projector (or the fixed pictures) in the picture pane, the warning
// cells and row icons. Read back from the window's own pixels under Xvfb.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <functional>

// Before the projector record, whose model-code function shares a name with a table type.
#include "core/ModelTables.h"
//
#include "../core/BoxRecorder.h"
#include "../core/FakeQuorrane.h"
#include "PjListRecords.h"
#include "TestPaths.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/ResString.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/PjPicture.h"
#include "mainwindow/WindowHooks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/Groups.h"
#include "ui/Pump.h"

using namespace mainwindow;
using namespace pjlist_test;

namespace {

constexpr COLORREF kOrange = RGB(240, 120, 20);  // the test picture, below its blue top band
constexpr COLORREF kBlue = RGB(20, 40, 160);

bool Near(COLORREF a, COLORREF b, int tol = 24)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

// Pixels of a window's client rectangle r that satisfy `want`.
int CountPixels(HWND w, const RECT& r, const std::function<bool(COLORREF)>& want)
{
    UpdateWindow(w);
    HDC dc = GetDC(w);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (want(GetPixel(dc, x, y))) ++n;
    ReleaseDC(w, dc);
    return n;
}

// The same for a common control, painted into a bitmap of ours: Wine draws
// the list's icons to the screen past the window's own pixels.
int CountPrinted(HWND w, const RECT& r, const std::function<bool(COLORREF)>& want)
{
    RECT client{};
    GetClientRect(w, &client);
    HDC screen = GetDC(w);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT | PRF_ERASEBKGND);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (want(GetPixel(mem, x, y))) ++n;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(w, screen);
    return n;
}

COLORREF PixelAt(HWND w, int x, int y)
{
    UpdateWindow(w);
    HDC dc = GetDC(w);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

// Pixels of the program's 16-pixel icon `name` that satisfy `want`.
int IconPixels(const char* name, const std::function<bool(COLORREF)>& want)
{
    HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, 16, 16, 0));
    if (!icon) return -1;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 16, 16};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(mem, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    int n = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (want(GetPixel(mem, x, y))) ++n;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    DestroyIcon(icon);
    return n;
}

PjInfo WithModel(PjInfo pj, const std::string& model)
{
    Put(pj.SetInfo.ModelName, model);
    return pj;
}

class PjListPicture : public testing::Test {
 protected:
    void SetUp() override
    {
        MainWindowGlobals(GetUserDefaultLangID() == 0x411 ? 0 : 4000);
        ModelImageTbl.clear();
        Links().pjOpenAndRefreshAll = [] {};
        // The main window's start folder is no program folder: nothing is looked for there.
        folder = MakeScratchDir("pjpicture");
        ASSERT_TRUE(
            CopyFileA(BinFile("PjModelPicture.jpg").c_str(), (folder + "\\VX-999.jpg").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(BinFile("PjModelPicture.jpg").c_str(), BinFile("VX-410.jpg").c_str(), FALSE));
        ASSERT_TRUE(CreateDirectoryA(BinFile(kSubFolder).c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(CopyFileA(BinFile("PjModelPicture.jpg").c_str(),
                              BinFile(std::string(kSubFolder) + "\\VX-sub.jpg").c_str(), FALSE));
        ASSERT_TRUE(MainWindowOpen());
        frmPcViewer.path(folder);
    }
    void TearDown() override
    {
        MainWindowClose();
        ModelImageTbl.clear();
        RemoveTree(folder);
        DeleteFileA(BinFile("VX-410.jpg").c_str());
        DeleteFileA(BinFile("VX-999.jpg").c_str());
        RemoveTree(BinFile(kSubFolder));
    }
    static constexpr const char* kSubFolder = "pjpicture-models";
    void Fill()
    {
        std::vector<PjInfo> v;
        v.push_back(
            WithModel(Serial(10, "Hall", 38400, 0), "VX-410"));  // its picture lies beside the program
        v.push_back(WithModel(Serial(11, "Foyer", 38400, 1), "VX-999"));  // no picture file
        PjInfo warn = WithModel(Serial(12, "Old lamp", 19200, 2), "VX-410");
        warn.TimeInfo.LampRemain = 3599;  // shows 0 hours: a warning
        v.push_back(warn);
        PjInfo failed = Serial(13, "Gone", 9600, 3);
        failed.AcqFlg = {true, false, false};
        v.push_back(failed);
        TableSet(std::move(v));
        ManagerViewShow(1);
        PjListFillAll();
        for (int col = 1; col < 7; ++col) List().SetColumnWidth(col, 48);  // the lamp column in sight
        ui::PumpPending();
    }
    ui::ListView& List() { return frmPcViewer.lvwPjManeger; }
    HWND Pane() { return frmPcViewer.picPjImage.Hwnd(); }
    RECT PaneRect()
    {
        RECT r{};
        GetClientRect(Pane(), &r);
        return r;
    }
    // A click on a row as the user gives it, then the click timer's tick.
    void Click(int row, WPARAM keys = 0)
    {
        RECT rc{LVIR_BOUNDS, 0, 0, 0};
        SendMessageA(List().Hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rc));
        const LPARAM at = MAKELPARAM(rc.left + 30, (rc.top + rc.bottom) / 2);
        SendMessageA(List().Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
        SendMessageA(List().Hwnd(), WM_LBUTTONUP, keys, at);
        SendMessageA(frmPcViewer.Hwnd(), WM_TIMER, frmPcViewer.tmrPjManagerClickEvent.Id(), 0);
    }
    RECT Pixels(const ImageBox& b)
    {
        return {static_cast<LONG>(b.left / TwipsPerPixelX), static_cast<LONG>(b.top / TwipsPerPixelY),
                static_cast<LONG>((b.left + b.width) / TwipsPerPixelX),
                static_cast<LONG>((b.top + b.height) / TwipsPerPixelY)};
    }
    int PaneNonBackground()
    {
        const COLORREF back = GetSysColor(COLOR_WINDOW);
        return CountPixels(Pane(), PaneRect(), [&](COLORREF c) { return c != back; });
    }
    std::string folder;
    FakeQuorrane fake;
    BoxRecorder boxes;
};

TEST(PjPictureFit, ScalesDownKeepingTheAspectAndCentres)
{
    struct Case {
        float w, h, PW, PH;
        ImageBox want;
    } cases[] = {
        {9600, 7200, 3840, 4590, {0, 855, 3840, 2880}},     // limited by the width
        {2000, 1000, 3840, 4590, {920, 1795, 2000, 1000}},  // smaller: never enlarged
        {3000, 9000, 3840, 4590, {1155, 0, 1530, 4590}},    // only too high
        {7680, 1000, 3840, 4590, {0, 2045, 3840, 500}},     // only too wide
        {4000, 4000, 2000, 2000, {0, 0, 2000, 2000}},       // a tie goes by the height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(PjImageFitBox(c.w, c.h, c.PW, c.PH), c.want);
    }
    // The fixed pictures are centred as they are; an edge that does not fit goes to 0.
    EXPECT_EQ(PjImageCenterBox({0, 0, 480, 480}, 3840, 4590), (ImageBox{1680, 2055, 480, 480}));
    EXPECT_EQ(PjImageCenterBox({7, 7, 4000, 480}, 3840, 4590), (ImageBox{0, 2055, 4000, 480}));
}

TEST_F(PjListPicture, ThePaneShowsWhatTheSelectionAsksFor)
{
    Fill();
    EXPECT_EQ(PaneNonBackground(), 0) << "nothing selected, nothing drawn";

    // One projector whose model picture lies beside the program: drawn, fitted into the pane.
    Click(0);
    ASSERT_TRUE(imgImage(kImgModel).visible);
    EXPECT_FALSE(imgImage(kImgNoPicture).visible);
    EXPECT_FALSE(imgImage(kImgSeveral).visible);
    const RECT pane = PaneRect();
    const ImageBox want = PjImageFitBox(400 * TwipsPerPixelX, 300 * TwipsPerPixelY,
                                        static_cast<float>(pane.right) * TwipsPerPixelX,
                                        static_cast<float>(pane.bottom) * TwipsPerPixelY);
    EXPECT_EQ(imgImage(kImgModel).box, want);
    const RECT at = Pixels(want);
    const int midX = (at.left + at.right) / 2;
    EXPECT_TRUE(Near(PixelAt(Pane(), midX, at.top + (at.bottom - at.top) * 3 / 4), kOrange));
    EXPECT_TRUE(Near(PixelAt(Pane(), midX, at.top + (at.bottom - at.top) / 12), kBlue));
    EXPECT_LE(want.width, static_cast<float>(pane.right) * TwipsPerPixelX);

    // A model without a picture file: the no-picture image alone.
    Click(1);
    EXPECT_TRUE(imgImage(kImgNoPicture).visible);
    EXPECT_FALSE(imgImage(kImgModel).visible);
    EXPECT_GT(PaneNonBackground(), 20);
    EXPECT_EQ(CountPixels(Pane(), pane, [](COLORREF c) { return Near(c, kOrange, 12); }), 0);

    // Two rows: the several-projectors picture, 96 pixels square, centred.
    Click(2, MK_SHIFT);
    ASSERT_EQ(List().SelectedCount(), 2);
    EXPECT_TRUE(imgImage(kImgSeveral).visible);
    EXPECT_FALSE(imgImage(kImgNoPicture).visible);
    EXPECT_FALSE(imgImage(kImgModel).visible);
    const ImageBox several = imgImage(kImgSeveral).box;
    EXPECT_FLOAT_EQ(several.width, 96 * TwipsPerPixelX);
    EXPECT_FLOAT_EQ(several.left, (static_cast<float>(pane.right) * TwipsPerPixelX - several.width) / 2);
    EXPECT_GT(PaneNonBackground(), 200);

    // A picture file that is no picture: the no-picture image; a name from the
    // model picture table that is not a plain file name is never opened.
    ASSERT_TRUE(CopyFileA(BinFile("PjListPictureTest.exe").c_str(), BinFile("VX-999.jpg").c_str(), FALSE));
    Click(1);
    EXPECT_TRUE(imgImage(kImgNoPicture).visible);
    ModelImageTbl.push_back({"..\\VX-410.jpg", "VX-999", false, 0, 0});
    Click(0);
    Click(1);
    EXPECT_TRUE(imgImage(kImgNoPicture).visible);
    ModelImageTbl.front().ImageFile = "VX-410.jpg";  // another model's picture, by the table
    Click(0);
    Click(1);
    EXPECT_TRUE(imgImage(kImgModel).visible);

    // A click below the rows clears the selection: nothing shown, the pane
    // empty again, and the next selection watch tick acts.
    RECT below{};
    GetClientRect(List().Hwnd(), &below);
    SendMessageA(List().Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, below.bottom - 10));
    SendMessageA(List().Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(40, below.bottom - 10));
    EXPECT_EQ(List().SelectedCount(), 0);
    EXPECT_EQ(frmPcViewer.PjListSelectCount, -1);
    EXPECT_EQ(GroupTbl.PjListSelected, kFalse);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(imgImage(i).visible) << i;
    EXPECT_EQ(PaneNonBackground(), 0);
    // The next selection brings the picture back.
    Click(0);
    EXPECT_TRUE(imgImage(kImgModel).visible);
    EXPECT_GT(CountPixels(Pane(), PaneRect(), [](COLORREF c) { return Near(c, kOrange); }), 100);
}

// The model picture table may name a file in a sub-folder of the program
// folder; a name that leaves the folder is never opened, even where the file
// it names is a picture.
TEST_F(PjListPicture, TablePicturesStayInTheProgramFolder)
{
    Fill();
    const auto orange = [&] {
        return CountPixels(Pane(), PaneRect(), [](COLORREF c) { return Near(c, kOrange); });
    };
    const std::string bin = BinDir();
    const std::string binName = bin.substr(bin.find_last_of('\\') + 1);
    struct Case {
        std::string file;
        bool shown;
    } cases[] = {
        {std::string(kSubFolder) + "\\VX-sub.jpg", true},
        {std::string(kSubFolder) + "/VX-sub.jpg", true},
        {"..\\" + binName + "\\VX-410.jpg", false},
        {std::string(kSubFolder) + "\\..\\VX-410.jpg", false},
        {BinFile("VX-410.jpg"), false},
        {"\\\\?\\" + BinFile("VX-410.jpg"), false},
        {BinFile("VX-410.jpg").substr(2), false},  // the drive's root
        {"NUL", false},
        {std::string(kSubFolder) + "\\CON.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ModelImageTbl = {{c.file, "VX-999"}};
        Click(0);
        Click(1);
        EXPECT_EQ(imgImage(kImgModel).visible, c.shown);
        EXPECT_EQ(imgImage(kImgNoPicture).visible, !c.shown);
        if (c.shown) {
            EXPECT_GT(orange(), 100);
        } else {
            EXPECT_EQ(orange(), 0);
        }
    }
}

TEST_F(PjListPicture, WarningCellsAndRowIconsAreDrawn)
{
    Fill();
    ui::ListView& l = List();
    HWND h = l.Hwnd();
    auto cellRect = [&](int row, int col) {
        RECT r{LVIR_LABEL, col, 0, 0};  // left: the part, top: the column
        SendMessageA(h, col == 0 ? LVM_GETITEMRECT : LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&r));
        return r;
    };
    auto red = [](COLORREF c) { return c == RGB(255, 0, 0); };
    const int lamp = l.ColumnIndex("KeyLamp");
    ASSERT_EQ(l.Text(2, lamp), "0");
    EXPECT_GT(CountPrinted(h, cellRect(2, lamp), red), 0) << "the warning cell is red";
    EXPECT_EQ(CountPrinted(h, cellRect(2, 0), red), 0) << "the rest of its row is not";
    EXPECT_EQ(CountPrinted(h, cellRect(2, l.ColumnIndex("KeyFilter")), red), 0);
    EXPECT_EQ(CountPrinted(h, cellRect(0, lamp), red), 0);
    const COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    EXPECT_GT(CountPrinted(h, cellRect(3, 0), [&](COLORREF c) { return c == gray; }), 0)
        << "a failed row is gray";
    EXPECT_TRUE(l.CellBold(2, lamp));
    EXPECT_FALSE(l.CellBold(2, 0));

    // Icons: a failed read shows a red cross, a lamp warning a yellow triangle.
    EXPECT_EQ(l.Icon(3), frmPcViewer.ilsList.Index("KeyErr"));
    EXPECT_EQ(l.Icon(2), frmPcViewer.ilsList.Index("KeyConnectErr"));
    EXPECT_EQ(l.Icon(0), frmPcViewer.ilsList.Index("KeyConnectOK"));
    auto redIcon = [](COLORREF c) { return Near(c, RGB(210, 40, 40), 30); };
    auto yellowIcon = [](COLORREF c) { return Near(c, RGB(240, 200, 40), 30); };
    EXPECT_GT(IconPixels("KeyErr", redIcon), 30);
    EXPECT_EQ(IconPixels("KeyErr", yellowIcon), 0);
    EXPECT_GT(IconPixels("KeyConnectErr", yellowIcon), 30);
    EXPECT_EQ(IconPixels("KeyConnectErr", redIcon), 0);

    // The warning row's filter now shows "---" and its lamp fails: a cell the
    // update does not restyle keeps its weight, a failed row turns gray but
    // keeps its bold cells.
    PjInfoTbl[2].TimeInfo.FilterUsed = -1;
    l.SetCellBold(2, l.ColumnIndex("KeyFilter"), true);
    PjListItemUpdate(l, 2, TreeGroupKey());
    EXPECT_EQ(l.Text(2, "KeyFilter"), "---");
    EXPECT_TRUE(l.CellBold(2, l.ColumnIndex("KeyFilter")));
    EXPECT_EQ(l.CellColor(2, l.ColumnIndex("KeyFilter")), RGB(0, 0, 0));
    PjInfoTbl[2].AcqFlg = {true, false, false};
    PjListItemUpdate(l, 2, TreeGroupKey());
    EXPECT_EQ(l.CellColor(2, lamp), gray);
    EXPECT_TRUE(l.CellBold(2, lamp));
    EXPECT_EQ(CountPrinted(h, cellRect(2, lamp), red), 0);
    // Read again with the lamp fine: black, not bold, the plain icon.
    PjInfoTbl[2].AcqFlg = {true, true, false};
    PjInfoTbl[2].TimeInfo.LampRemain = 36000;
    PjListItemUpdate(l, 2, TreeGroupKey());
    EXPECT_EQ(l.CellColor(2, lamp), RGB(0, 0, 0));
    EXPECT_FALSE(l.CellBold(2, lamp));
    EXPECT_EQ(l.Icon(2), 0);
}

// The rename's edit starts only for a projector read completely and while no
// drag is armed; an edit given up with Esc leaves the row and the hook as they were.
TEST_F(PjListPicture, RenameEditStartsOnlyForAReadProjector)
{
    Fill();
    ui::ListView& l = List();
    auto f2 = [&](int row) {
        l.SelectOnly(row);
        SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, frmPcViewer.MenuId(mnuPjNameEdit), 0);
        return l.EditControl();
    };
    EXPECT_EQ(f2(3), nullptr) << "its read failed";
    frmPcViewer.inDragStart = 1;
    EXPECT_EQ(f2(0), nullptr) << "a drag is armed";
    frmPcViewer.inDragStart = 0;
    HWND edit = f2(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GroupTbl.LabelEditIdle, kFalse);
    EXPECT_EQ(LabelEditHookWnd, l.Hwnd());
    SetWindowTextA(edit, "Typed");
    SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(l.EditControl(), nullptr);
    EXPECT_EQ(GroupTbl.LabelEditIdle, kTrue);
    EXPECT_EQ(LabelEditHookWnd, nullptr);
    EXPECT_EQ(l.Text(0), "Hall");
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
