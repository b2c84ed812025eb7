// The image-sensor window without a projector: its texts in the language of
// the run, its buttons, keys and place, Save As with real files in the
// prefix, and its projector after the projector table is rebuilt.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "../core/BoxRecorder.h"
#include "ImageSensorSupport.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "mainwindow/ToolbarState.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "settings/DevSettingAccept.h"
#include "settings/DevSettingModel.h"

namespace {

BOOL CALLBACK FindTips(HWND h, LPARAM p)
{
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    auto* s = reinterpret_cast<std::pair<HWND, HWND>*>(p);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && GetWindow(h, GW_OWNER) == s->first) s->second = h;
    return TRUE;
}

std::string TipOf(int id)
{
    HWND form = frmImageSensor.Hwnd();
    std::pair<HWND, HWND> search{form, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindTips, reinterpret_cast<LPARAM>(&search));
    if (!search.second) return "<no tips>";
    char buf[256] = {};
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = form;
    ti.uId = reinterpret_cast<UINT_PTR>(SensorItem(id));
    ti.lpszText = buf;
    SendMessageA(search.second, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    return buf;
}

// Whether a button shows a pixel of the colour (0xRRGGBB) anywhere.
bool ButtonShows(int id, uint32_t rgb)
{
    HWND b = SensorItem(id);
    RedrawWindow(b, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    RECT rc{};
    GetClientRect(b, &rc);
    HDC dc = GetDC(b);
    bool found = false;
    for (int y = 0; y < rc.bottom && !found; ++y)
        for (int x = 0; x < rc.right && !found; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            found = (static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c)) == rgb;
        }
    ReleaseDC(b, dc);
    return found;
}

std::string TempFolder()
{
    char buf[MAX_PATH] = {};
    GetTempPathA(sizeof buf, buf);
    std::string dir = std::string(buf) + "kestrune-isensor-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd{};
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// What the save dialog was asked, and the name it answers (empty: Cancel).
struct DialogSeen {
    int calls = 0;
    std::string title, filter, defExt, initialDir;
    DWORD flags = 0;
    DWORD filterIndex = 0;
};
DialogSeen g_dialog;
std::string g_answer;

BOOL WINAPI AnswerDialog(OPENFILENAMEA* ofn)
{
    ++g_dialog.calls;
    g_dialog.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    g_dialog.filter.assign(ofn->lpstrFilter, ofn->lpstrFilter ? strlen(ofn->lpstrFilter) : 0);
    if (ofn->lpstrFilter) {
        const char* second = ofn->lpstrFilter + strlen(ofn->lpstrFilter) + 1;
        g_dialog.filter += "|" + std::string(second);
    }
    g_dialog.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    g_dialog.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "<none>";
    g_dialog.flags = ofn->Flags;
    g_dialog.filterIndex = ofn->nFilterIndex;
    if (g_answer.empty()) return FALSE;
    lstrcpynA(ofn->lpstrFile, g_answer.c_str(), static_cast<int>(ofn->nMaxFile));
    return TRUE;
}

uint64_t g_free = 1u << 30;
bool FakeFree(const std::string&, uint64_t& freeBytes)
{
    freeBytes = g_free;
    return true;
}

class ImageSensorWindow : public ::testing::Test {
 protected:
    void SetUp() override
    {
        GlobalInit();
        LanguageChoose(GetUserDefaultLangID());
        ResFontInit();
        OffLine = kFalse;
        SensorStateReset();
        ISensorTop = ISensorLeft = 0;
        PjInfoTblClear();
        PjInfoTbl.clear();
        for (int i = 1; i <= 3; ++i)
            AddRecord("Setting " + std::to_string(i), "Projector " + std::to_string(i));
        g_dialog = {};
        g_answer.clear();
        g_free = 1u << 30;
        singlecontrol::SaveDialogHook() = AnswerDialog;
        singlecontrol::FreeSpaceHook() = FakeFree;
        folder = TempFolder();
    }
    void TearDown() override
    {
        frmImageSensor.Unload();
        SensorStateReset();
        PjInfoTblClear();
        for (const std::string& f : FilesIn(folder)) {
            SetFileAttributesA((folder + f).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA((folder + f).c_str());
        }
        RemoveDirectoryA(folder.c_str());
    }
    static void AddRecord(const std::string& section, const std::string& name)
    {
        PjInfo pj;
        DevSettingDefaults(pj.DevSet);
        pj.DevSet.DeviceSel = kDeviceSerial;
        std::memcpy(pj.DevSet.SectoinName, section.c_str(), section.size());
        pj.SetName = name;
        PjInfoTbl.push_back(std::move(pj));
        PjInfoCount = static_cast<int16_t>(PjInfoTbl.size());
    }
    // A drawn picture: every pixel its own colour.
    static void DrawPattern()
    {
        for (int p = 0; p <= kSensorPixels; ++p) {
            ISensorPlaneR[static_cast<std::size_t>(p)] = static_cast<uint8_t>(p);
            ISensorPlaneG[static_cast<std::size_t>(p)] = static_cast<uint8_t>(p >> 8);
            ISensorPlaneB[static_cast<std::size_t>(p)] = static_cast<uint8_t>(255 - p % 251);
        }
        ISensorPictureDraw();
    }
    BoxRecorder boxes;
    std::string folder;
};

TEST_F(ImageSensorWindow, NoProjectorShowsTheMessageAndOpensNothing)
{
    for (int16_t index : {int16_t(-1), int16_t(7)}) {
        frmImageSensor.FormShow(index);
        EXPECT_FALSE(frmImageSensor.IsLoaded());
        EXPECT_EQ(ISensorFormOpen, 0);
    }
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1453));
    EXPECT_EQ(boxes.Boxes()[0].title, "Kestrune");
    EXPECT_EQ(boxes.Boxes()[0].style & MB_ICONMASK, static_cast<uint32_t>(MB_ICONSTOP));
}

// Texts of the run's language, the setting name as caption, idle buttons.
TEST_F(ImageSensorWindow, TextsAndIdleButtons)
{
    frmImageSensor.FormShow(1);
    ASSERT_TRUE(frmImageSensor.IsLoaded());
    EXPECT_EQ(ISensorFormOpen, 1);
    EXPECT_EQ(frmImageSensor.Caption(), "Projector 2");
    char label[128] = {};
    GetWindowTextA(SensorItem(frmImageSensorForm::kLblBrightness), label, sizeof label);
    EXPECT_EQ(label, GetResString(951));
    EXPECT_FALSE(GetResString(951).empty());
    EXPECT_EQ(TipOf(frmImageSensorForm::kCmdStart), GetResString(952));
    EXPECT_EQ(TipOf(frmImageSensorForm::kCmdStop), GetResString(953));
    EXPECT_EQ(TipOf(frmImageSensorForm::kCmdSaveAs), GetResString(954));
    EXPECT_TRUE(SensorEnabled(frmImageSensorForm::kCmdStart));
    EXPECT_FALSE(SensorEnabled(frmImageSensorForm::kCmdStop));
    EXPECT_FALSE(SensorEnabled(frmImageSensorForm::kCmdSaveAs)) << "no picture yet";
    EXPECT_TRUE(ButtonShows(frmImageSensorForm::kCmdStart, 0x1E9E3A)) << "Start's icon";
    ISensorButtonsSet(false);  // the running look
    EXPECT_FALSE(SensorEnabled(frmImageSensorForm::kCmdStart));
    EXPECT_FALSE(SensorEnabled(frmImageSensorForm::kCmdSaveAs));
    EXPECT_TRUE(ButtonShows(frmImageSensorForm::kCmdStop, 0xC8281E)) << "Stop's icon";
    RECT r{};
    GetWindowRect(frmImageSensor.Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 180);
    EXPECT_EQ(r.bottom - r.top, 258);
    EXPECT_SAME_PICTURE(ShownPicture(), Pixels(ISensorPlaceholder().begin(), ISensorPlaceholder().end()));
    // A picture for the screenshot of the window as it is in use.
    DrawPattern();
    ISensorButtonsSet(true);
    EXPECT_TRUE(SensorEnabled(frmImageSensorForm::kCmdSaveAs));
    EXPECT_TRUE(ButtonShows(frmImageSensorForm::kCmdSaveAs, 0x2850A0)) << "Save As's icon";
    EXPECT_SAME_PICTURE(ShownPicture(), DrawnPicture());
}

TEST_F(ImageSensorWindow, EscClosesAndTheWindowReopensWhereItWas)
{
    frmImageSensor.FormShow(0);
    ASSERT_TRUE(frmImageSensor.IsLoaded());
    SetWindowPos(frmImageSensor.Hwnd(), nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetFocus(SensorItem(frmImageSensorForm::kSdrImageCtl));
    PostMessageA(SensorItem(frmImageSensorForm::kSdrImageCtl), WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(ui::PumpUntil([] { return !frmImageSensor.IsLoaded(); }, 5000));
    EXPECT_EQ(ISensorFormOpen, 0);
    EXPECT_TRUE(ISensorStopFlag) << "closing asks the sequence to stop";
    frmImageSensor.FormShow(2);
    RECT r{};
    GetWindowRect(frmImageSensor.Hwnd(), &r);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 90);

    // Closed exactly at the top-left corner: the next one opens centred.
    SetWindowPos(frmImageSensor.Hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frmImageSensor.Unload();
    frmImageSensor.FormShow(2);
    GetWindowRect(frmImageSensor.Hwnd(), &r);
    EXPECT_NEAR(r.left + (r.right - r.left) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
}

// The traps: the first focus goes to the slider, later ones to the last
// enabled button; the second trap hands it back to the slider.
TEST_F(ImageSensorWindow, FocusTrapsCycleThroughTheEnabledControls)
{
    frmImageSensor.FormShow(0);
    SetForegroundWindow(frmImageSensor.Hwnd());
    SetFocus(SensorItem(frmImageSensorForm::kCmdFocus1));
    EXPECT_EQ(GetFocus(), SensorItem(frmImageSensorForm::kSdrImageCtl));
    SetFocus(SensorItem(frmImageSensorForm::kCmdFocus1));
    EXPECT_EQ(GetFocus(), SensorItem(frmImageSensorForm::kCmdStart)) << "Save As and Stop are disabled";
    SetFocus(SensorItem(frmImageSensorForm::kCmdFocus2));
    EXPECT_EQ(GetFocus(), SensorItem(frmImageSensorForm::kSdrImageCtl));
}

// The projector table rebuilt: the window's setting found at its new index,
// gone (no projector: Start says so), or no setting at all (the window closes).
TEST_F(ImageSensorWindow, ProjectorFoundAgainAfterTheTableIsRebuilt)
{
    // Another projector while idle: only the caption and the projector change.
    frmImageSensor.FormShow(2);
    frmImageSensor.FormShow(1);
    EXPECT_EQ(frmImageSensor.ISensDevNo, 1);
    EXPECT_FALSE(ISensorStopFlag || ISensorRestartFlag);
    EXPECT_TRUE(SensorEnabled(frmImageSensorForm::kCmdStart));
    ASSERT_EQ(frmImageSensor.Caption(), "Projector 2");
    std::swap(PjInfoTbl[0], PjInfoTbl[1]);
    PjInfoTbl[0].SetName = "Renamed 2";
    frmImageSensor.PjTableRebuilt(3);
    EXPECT_EQ(frmImageSensor.ISensDevNo, 0);
    EXPECT_EQ(frmImageSensor.Caption(), "Renamed 2");

    PjInfoTbl.erase(PjInfoTbl.begin());
    PjInfoCount = static_cast<int16_t>(PjInfoTbl.size());
    frmImageSensor.PjTableRebuilt(2);
    EXPECT_EQ(frmImageSensor.ISensDevNo, -1);
    EXPECT_EQ(frmImageSensor.Caption(), GetResString(950));
    SensorClick(frmImageSensorForm::kCmdStart);
    ASSERT_TRUE(ui::PumpUntil([] { return SensorEnabled(frmImageSensorForm::kCmdStart); }, 5000));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1404));

    frmImageSensor.PjTableRebuilt(0);
    EXPECT_FALSE(frmImageSensor.IsLoaded());
    EXPECT_EQ(ISensorFormOpen, 0);
}

// The device-setting list's OK rebuilds the table: the window follows its
// setting to its new place, and closes when no setting is left at all.
TEST_F(ImageSensorWindow, SettingListOkFollowsTheSettingOrClosesTheWindow)
{
    frmImageSensor.FormShow(1);  // the record of section "Setting 2"
    DevSettingItems.Clear();
    DevSetting kept;
    kept.Key = "K2";
    kept.DevSettingName = "Second";
    kept.SectoinName = "Setting 2";
    kept.CurrentPj = 1;
    DevSettingItems.Add(kept);
    ASSERT_TRUE(settings::DevSettingAcceptWork(0));
    ASSERT_EQ(PjInfoCount, 1);
    EXPECT_EQ(frmImageSensor.ISensDevNo, 0);
    EXPECT_EQ(frmImageSensor.Caption(), PjInfoTbl[0].SetName);
    EXPECT_TRUE(frmImageSensor.IsLoaded());

    DevSettingItems.Clear();
    ASSERT_TRUE(settings::DevSettingAcceptWork(0));
    EXPECT_FALSE(frmImageSensor.IsLoaded());
    EXPECT_EQ(ISensorFormOpen, 0);
}

// Offline the sequence runs on the simulation: a model with a sensor gives a
// black picture, another one is not supported.
TEST_F(ImageSensorWindow, OfflineSensorModelsGiveABlackPicture)
{
    OffLine = kTrue;
    for (int i = 4; i <= 8; ++i) AddRecord("Setting " + std::to_string(i), "Projector " + std::to_string(i));
    frmImageSensor.FormShow(7);  // sample 7 has a sensor
    SensorClick(frmImageSensorForm::kCmdStart);
    ASSERT_TRUE(ui::PumpUntil([] { return ISensorPicShown != 0; }, 10000));
    SensorClick(frmImageSensorForm::kCmdStop);
    ASSERT_TRUE(ui::PumpUntil([] { return ISensorState == 0; }, 10000));
    EXPECT_SAME_PICTURE(ShownPicture(), Pixels(kSensorShownPixels, 0));
    EXPECT_TRUE(boxes.Boxes().empty());

    frmImageSensor.FormShow(0);
    EXPECT_EQ(frmImageSensor.Caption(), "Projector 1");
    SensorClick(frmImageSensorForm::kCmdStart);
    ASSERT_TRUE(ui::PumpUntil(
        [] { return ISensorState == 0 && SensorEnabled(frmImageSensorForm::kCmdStart); }, 10000));
    ASSERT_EQ(boxes.Boxes().size(), 2u) << "not supported, then can't be prepared";
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(1600));
    EXPECT_EQ(boxes.Boxes()[1].text, GetResString(1634));
    OffLine = kFalse;
}

// Save As writes the drawn picture as a bitmap that the system reads back
// pixel for pixel; the first dialog starts in the picture folder, the next
// in the dialog's own choice, and neither moves the current folder.
TEST_F(ImageSensorWindow, SaveWritesTheDrawnPicture)
{
    DrawPattern();
    frmImageSensor.FormShow(0);
    ASSERT_TRUE(SensorEnabled(frmImageSensorForm::kCmdSaveAs));
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof before, before);
    g_answer = folder + "shot.bmp";
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(g_dialog.title, GetResString(955));
    EXPECT_EQ(g_dialog.filter, GetResString(1718) + "|*.bmp");
    EXPECT_EQ(g_dialog.defExt, "bmp");
    EXPECT_EQ(g_dialog.filterIndex, 1u);
    EXPECT_EQ(g_dialog.initialDir, GetSpecialFolder(39));
    EXPECT_EQ(g_dialog.flags & (OFN_CREATEPROMPT | OFN_HIDEREADONLY), static_cast<DWORD>(8196));
    EXPECT_TRUE(g_dialog.flags & OFN_NOCHANGEDIR);
    int w = 0, h = 0;
    const Pixels read = LoadBmp(g_answer, w, h);
    EXPECT_EQ(w, kSensorWidth);
    EXPECT_EQ(h, kSensorShownRows);
    EXPECT_SAME_PICTURE(read, DrawnPicture());
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"shot.bmp"}) << "no temporary file left";

    g_answer = folder + "second.bmp";
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    EXPECT_EQ(g_dialog.initialDir, "<none>");
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before);
}

// The system's own save dialog, answered as a user does: the file is written
// and the program's current folder stays where it was.
HWND g_dialogWindow = nullptr;
std::string g_typed;
int g_dialogTicks = 0;
BOOL CALLBACK FindDialog(HWND h, LPARAM)
{
    char cls[16] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(h)) g_dialogWindow = h;
    return TRUE;
}
void CALLBACK AnswerSystemDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    g_dialogWindow = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
    if (!g_dialogWindow) {
        if (++g_dialogTicks > 500) KillTimer(nullptr, timer);
        return;
    }
    KillTimer(nullptr, timer);
    // The name box: a combo box (cmb13) in the newer layout, an edit box (edt1) in the older.
    HWND name = GetDlgItem(g_dialogWindow, 0x47C);
    if (!name) name = GetDlgItem(g_dialogWindow, 0x480);
    if (name) SetWindowTextA(name, g_typed.c_str());
    PostMessageA(g_dialogWindow, WM_COMMAND, name ? IDOK : IDCANCEL, 0);
}

TEST_F(ImageSensorWindow, SystemSaveDialogLeavesTheCurrentFolder)
{
    singlecontrol::SaveDialogHook() = GetSaveFileNameA;
    DrawPattern();
    frmImageSensor.FormShow(0);
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof before, before);
    const std::string start = folder + "start";
    CreateDirectoryA(start.c_str(), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(start.c_str()));
    g_typed = folder + "dialog.bmp";
    g_dialogTicks = 0;
    SetTimer(nullptr, 0, 20, AnswerSystemDialog);
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof after, after);
    SetCurrentDirectoryA(before);
    RemoveDirectoryA(start.c_str());
    EXPECT_TRUE(FileExists(g_typed)) << "the dialog's answer was saved";
    EXPECT_EQ(std::string(after), start);
    EXPECT_TRUE(ISensorSavedOnce);
}

// An existing file: No keeps it, Yes replaces it; a read-only one cannot be
// replaced and says so; a cancelled dialog writes nothing and the next one
// starts in the picture folder again.
TEST_F(ImageSensorWindow, ExistingFilesCancelAndFailures)
{
    DrawPattern();
    frmImageSensor.FormShow(0);
    const std::string path = folder + "old.bmp";
    std::ofstream(path, std::ios::binary) << "old";
    g_answer = path;
    BoxRecorder::Answers() = {IDNO};
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    std::string question = GetResString(14);
    EXPECT_EQ(boxes.Boxes()[0].text, ReplaceParam(question, path));
    EXPECT_EQ(boxes.Boxes()[0].style & (MB_TYPEMASK | MB_DEFMASK),
              static_cast<uint32_t>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(FileBytes(path), "old");

    BoxRecorder::Answers() = {IDYES};
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    const std::vector<uint8_t> bmp = ISensorBmpBytes(ISensorPicture());
    EXPECT_EQ(FileBytes(path), std::string(bmp.begin(), bmp.end()));

    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    BoxRecorder::Answers() = {IDYES};
    boxes.Boxes().clear();
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, GetResString(2789));
    EXPECT_EQ(boxes.Boxes()[1].style & MB_ICONMASK, static_cast<uint32_t>(MB_ICONSTOP));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"old.bmp"});

    ISensorSavedOnce = kFalse;
    g_answer.clear();
    boxes.Boxes().clear();
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    EXPECT_EQ(g_dialog.initialDir, GetSpecialFolder(39)) << "a cancel leaves the picture folder as the start";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Free space of the target folder: one byte short refuses, the limit writes.
TEST_F(ImageSensorWindow, FreeSpaceOfTheFolderIsCheckedFirst)
{
    DrawPattern();
    frmImageSensor.FormShow(0);
    g_answer = folder + "full.bmp";
    g_free = kSensorSaveMinFree - 1;
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetResString(2569));
    EXPECT_TRUE(FilesIn(folder).empty());
    g_free = kSensorSaveMinFree;
    SensorClick(frmImageSensorForm::kCmdSaveAs);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"full.bmp"});
}

// The placeholder is never saved: before any picture Save As asks nothing.
TEST_F(ImageSensorWindow, PlaceholderIsNeverSaved)
{
    frmImageSensor.FormShow(0);
    g_answer = folder + "placeholder.bmp";
    ISensorPictureSave();
    EXPECT_EQ(g_dialog.calls, 0);
    EXPECT_TRUE(FilesIn(folder).empty());
}

// A picture drawn before: the reopened window shows it, and Save As (enabled
// at once) writes what it shows.
TEST_F(ImageSensorWindow, ReopenedWindowShowsAndSavesTheLastPicture)
{
    frmImageSensor.FormShow(0);
    DrawPattern();
    frmImageSensor.Unload();
    frmImageSensor.FormShow(1);
    EXPECT_TRUE(SensorEnabled(frmImageSensorForm::kCmdSaveAs));
    EXPECT_SAME_PICTURE(ShownPicture(), DrawnPicture());
}

// The main window's selection facts see the running sensor: Disconnect is not
// offered for the LAN projector whose picture is being fetched.
TEST_F(ImageSensorWindow, RunningSensorKeepsItsLanProjectorConnected)
{
    class ListForm : public ui::Form {
     public:
        ~ListForm() override { Unload(); }
        ui::ListView list;

     protected:
        void OnLoad() override
        {
            const ui::ControlSpec rows[] = {{ui::Bind(list), 10, 0, 0, 6000, 3000}};
            ui::CreateControls(*this, rows);
            list.AddColumn("KeyPort", "Port", 80);
        }
    } form;
    ui::FormSpec spec;
    spec.className = "KestruneISensorListForm";
    ASSERT_TRUE(form.Load(spec));
    PjInfoTbl[1].OpenSts = kOpenOpen;
    form.list.AddRow("r1", "127.0.0.9:7142", 1);
    form.list.SetSelected(0, true);
    frmImageSensor.FormShow(1);
    EXPECT_TRUE(mainwindow::SelectStateGet(mainwindow::SelectionFactsOf(form.list, false)).cutConnect)
        << "idle: the open connection may be cut";
    ISensorState = 3;
    EXPECT_FALSE(mainwindow::SelectStateGet(mainwindow::SelectionFactsOf(form.list, false)).cutConnect)
        << "fetching: it may not";
    frmImageSensor.Unload();
    EXPECT_TRUE(mainwindow::SelectStateGet(mainwindow::SelectionFactsOf(form.list, false)).cutConnect)
        << "window closed";
}

TEST(ImageSensorSaveFolder, NamesTheFolderOfLocalAndUncPaths)
{
    EXPECT_EQ(ISensorSaveFolder("C:\\pictures\\a.bmp"), "C:\\pictures\\");
    EXPECT_EQ(ISensorSaveFolder("\\\\server\\share\\a.bmp"), "\\\\server\\share\\");
    EXPECT_EQ(ISensorSaveFolder("\\\\server\\share\\deep\\a.bmp"), "\\\\server\\share\\deep\\");
    EXPECT_EQ(ISensorSaveFolder("a.bmp"), "");
}

TEST(ImageSensorControl, SliderPositionsGiveTheControlValues)
{
    const int16_t expected[] = {4, 3, 0, 1, 2};
    for (int pos = 0; pos < 5; ++pos) EXPECT_EQ(ISensorControlValue(pos), expected[pos]) << pos;
    EXPECT_EQ(ISensorControlValue(-1), 0);
    EXPECT_EQ(ISensorControlValue(5), 0);
}

}  // namespace
