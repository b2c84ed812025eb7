// The version box through the real main window: its texts in both languages,
// the library list of detail mode, the copied report, and its tie to the main
// window, which owns it.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>

#include "../core/BoxRecorder.h"
#include "TestPaths.h"
#include "UserDriver.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/Quorrane.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/frmPcViewer.h"
#include "mainwindow/frmVerInfo.h"
#include "settings/UserList.h"
#include "ui/Pump.h"

namespace {

using V = frmVerInfoForm;
// SetUp and TearDown delete this key with its whole subtree under HKEY_CURRENT_USER, so values
// stored there by the current user do not survive a run of the fixture's tests.
constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";

// Handed to UserDriver as a function rather than as a handle, because each driver is built before
// VerInfoShow runs and there is no box to take a handle from yet.
HWND Box()
{
    return frmVerInfo.Hwnd();
}

// Gives a visible marker when the clipboard cannot be opened and an empty string when it holds no
// text. The handle from GetClipboardData stays the clipboard's own: it is locked, copied and
// unlocked, never freed here.
std::string Clipboard()
{
    std::string text;
    if (!OpenClipboard(nullptr)) return "<no clipboard>";
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

// CF_TEXT data ends at its terminator, hence the extra byte. Once SetClipboardData has taken the
// block, the system owns it, so it must not be freed or written here afterwards. A failed ASSERT
// leaves only this helper, not the calling test.
void SetClipboard(const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
}

// A UTF-8 literal in the system code page, as the string table gives it.
std::string Ansi(const char* utf8)
{
    // The way goes through UTF-16, since Windows converts between code pages only by that step.
    // The length -1 takes the terminator along, so a literal may have at most 255 UTF-16 units.
    wchar_t wide[256] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
    char ansi[512] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

// The expected first line comes from the program's current version numbers, so the window tests
// still hold when the version is raised. The format itself is pinned with fixed numbers in
// VersionNumbersAreWrittenAsTheBoxShowsThem.
std::string ProgramLine()
{
    ProgramVersion v;
    EXPECT_TRUE(ProgramVersionGet(v));
    return mainwindow::VersionReportFirstLine(v.major, v.minor, v.revision);
}

// GetWindowRect answers in screen coordinates. Mapping from nullptr means from the screen, and the
// RECT is passed as its two corner points, which gives the place inside the parent's client area.
RECT ClientRectOf(HWND parent, int id)
{
    RECT r{};
    HWND c = GetDlgItem(parent, id);
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Each test starts from initialised globals and a real, loaded main window, because the box under
// test is owned by that window.
class VerInfoWindow : public testing::Test {
 protected:
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
        // With an empty hook, nothing the program does through it can cut the test process short:
        // one test closes the main window and still has to check the result afterwards.
        core::ProgramEndHook() = [](unsigned) {};
        mainwindow::Links() = {};
        GlobalInit();
        // 4000 picks the English string block. It has to be set before ResFontInit, which takes
        // the font of the chosen block, and before the main window is created.
        ResIdOffset = 4000;
        DetailMsg = kFalse;
        TwipsPerPixelX = ui::ScreenTwipsPerPixelX();
        TwipsPerPixelY = ui::ScreenTwipsPerPixelY();
        ResFontInit();
        core::SetQuorranePath(BinFile("Quorrane.dll"));
        frmPcViewer.Create();
        ASSERT_TRUE(frmPcViewer.IsLoaded());
        ui::PumpPending();
    }
    void TearDown() override
    {
        // A test may have closed the main window itself, as
        // TheBoxStaysAboveTheMainWindowAndEndsWithIt does, so it is unloaded only if it is still
        // there.
        if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
        DetailMsg = kFalse;
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
    }
    // Opens the box and plays the queued steps on it. The last step of a test must close the box,
    // because it may no longer be loaded when the driver returns.
    void Run(testui::UserDriver& d)
    {
        const auto errors = d.Run(VerInfoShow);
        EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
        EXPECT_FALSE(frmVerInfo.IsLoaded());
    }
    BoxRecorder boxes;
};

// The minor number is padded to two digits and the revision to four, but longer numbers are not
// cut: 2, 5, 17 gives 2.05.0017, while 3, 100, 12345 gives 3.100.12345.
TEST(VerInfoTexts, VersionNumbersAreWrittenAsTheBoxShowsThem)
{
    struct Case {
        unsigned major, minor, revision;
        const char* label;
        const char* line;
    } cases[] = {
        {2, 5, 17, "Version 2.05", "Kestrune.exe\t2.05.0017\r\n"},
        {1, 8, 0, "Version 1.08", "Kestrune.exe\t1.08.0000\r\n"},
        {10, 12, 123, "Version 10.12", "Kestrune.exe\t10.12.0123\r\n"},
        {3, 100, 12345, "Version 3.100", "Kestrune.exe\t3.100.12345\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mainwindow::VersionLabelText("Version", c.major, c.minor), c.label);
        EXPECT_EQ(mainwindow::VersionReportFirstLine(c.major, c.minor, c.revision), c.line);
    }
    uint8_t buf[257] = {};
    // Twelve bytes are the seven of the version, its terminator and four of junk, so the text has
    // to end at the terminator. With the result -1 the same buffer must be ignored and give the
    // question marks.
    memcpy(buf, "4.1.0.7\0junk", 12);
    EXPECT_EQ(mainwindow::DllVersionText(0, buf), "4.1.0.7");
    EXPECT_EQ(mainwindow::DllVersionText(-1, buf), "????");
    memset(buf, 'x', sizeof buf);  // no terminator: at most 256 bytes
    EXPECT_EQ(mainwindow::DllVersionText(0, buf).size(), 256u);
}

// What the box shows is gathered inside the Look steps, because the window is gone once Run
// returns; the checks follow on the copies. The second argument of Key names the held key: 2 is
// Ctrl here, and the detail mode test uses 1 for Shift and 4 for Alt.
TEST_F(VerInfoWindow, NormalModeShowsTitleAndVersionAndCopiesOneLine)
{
    // A known text goes in first. Without it, a C pressed alone that copied nothing could not be
    // told from whatever the clipboard held before the test.
    SetClipboard("before");
    std::string caption, title, version, okText, copyAlone, copyCtrl, copyItem;
    // These start at values the checks reject, so a Look step that never ran cannot pass for a
    // good result.
    bool listShown = true;
    int rows = -1;
    HWND owner = nullptr;
    RECT outer{}, ok{}, icon{};
    testui::UserDriver d(Box);
    d.Look([&](HWND w) {
         caption = frmVerInfo.Caption();
         title = testui::TextOf(w, V::kLblPcViewer);
         version = testui::TextOf(w, V::kLblVersion);
         okText = testui::TextOf(w, V::kCmdOk);
         copyItem = frmVerInfo.menuPop.Caption(mnuVerCopy);
         listShown = testui::IsShown(w, V::kLvwDllVersion);
         rows = frmVerInfo.lvwDllVersion.Count();
         owner = GetWindow(w, GW_OWNER);
         GetWindowRect(w, &outer);
         ok = ClientRectOf(w, V::kCmdOk);
         icon = ClientRectOf(w, V::kImgProgIcon);
     })
        .Key('C')
        .Look([&](HWND) { copyAlone = Clipboard(); })
        .Key('C', 2)
        .Look([&](HWND) { copyCtrl = Clipboard(); })
        .Click(V::kCmdOk);
    Run(d);
    ProgramVersion v;
    ASSERT_TRUE(ProgramVersionGet(v));
    EXPECT_EQ(caption, "About");
    EXPECT_EQ(title, "Orvantix");
    EXPECT_EQ(version, mainwindow::VersionLabelText("Version", v.major, v.minor));
    EXPECT_EQ(okText, "OK");
    EXPECT_EQ(copyItem, "Copy");
    EXPECT_FALSE(listShown);
    EXPECT_EQ(rows, 0) << "the hidden list stays empty";
    EXPECT_EQ(owner, frmPcViewer.Hwnd()) << "owned by the main window";
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 130);
    EXPECT_EQ(ok.left, 280);
    EXPECT_EQ(ok.top, 14);
    EXPECT_EQ(icon.left, 20);
    EXPECT_EQ(icon.right - icon.left, 42);
    EXPECT_EQ(copyAlone, "before") << "C alone copies nothing";
    EXPECT_EQ(copyCtrl, ProgramLine());
}

// Each tick of the delay timer adds one library row. Two ticks, a copy, three more ticks, then two
// that must add nothing: the first report therefore holds two rows and the last one all five.
TEST_F(VerInfoWindow, DetailModeListsTheLibrariesOneByOne)
{
    DetailMsg = kTrue;
    std::string partial, full;
    bool listShown = false;
    // Both flags speak of the row count. The first is set when five ticks have given five rows;
    // the second, read after seven ticks, is true if the count has moved away from five. Each
    // starts at the value that fails.
    bool timerAfterFive = false, timerAfterSix = true;
    std::vector<std::pair<std::string, std::string>> rows;
    RECT outer{};
    testui::UserDriver d(Box);
    d.Look([&](HWND w) {
         listShown = testui::IsShown(w, V::kLvwDllVersion);
         GetWindowRect(w, &outer);
     })
        .Tick(V::kTmrDelay.value)
        .Tick(V::kTmrDelay.value)
        .Key('C', 1)  // Shift+C copies as Ctrl+C does
        .Look([&](HWND) { partial = Clipboard(); });
    // With the two ticks before the first copy these make five, one for each library.
    for (int i = 0; i < 3; ++i) d.Tick(V::kTmrDelay.value);
    d.Look([&](HWND w) {
         timerAfterFive = frmVerInfo.lvwDllVersion.Count() == 5 &&
                          SendMessageA(w, WM_NULL, 0, 0) == 0;  // the window still answers
         for (int i = 0; i < frmVerInfo.lvwDllVersion.Count(); ++i)
             rows.emplace_back(frmVerInfo.lvwDllVersion.Text(i, 0), frmVerInfo.lvwDllVersion.Text(i, 1));
     })
        .Tick(V::kTmrDelay.value)
        .Tick(V::kTmrDelay.value)
        .Look([&](HWND) { timerAfterSix = frmVerInfo.lvwDllVersion.Count() != 5; })
        .Key('C', 4)  // Alt+C as well
        .Look([&](HWND) { full = Clipboard(); })
        .Key(VK_ESCAPE);
    Run(d);
    EXPECT_TRUE(listShown);
    EXPECT_EQ(outer.bottom - outer.top, 225);
    EXPECT_TRUE(timerAfterFive);
    EXPECT_FALSE(timerAfterSix) << "ticks after the fifth add no row";
    ASSERT_EQ(rows.size(), 5u);
    // The order matters: rows are compared by index, and it is also the order in which the copied
    // report lists them.
    const char* names[] = {"Quorrane.dll", "Brindlex.dll", "Dapplin.dll", "Sorrix.dll", "Marrowby.dll"};
    const std::regex version(R"(\d+\.\d+\.\d+\.\d+)");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].first, names[i]);
        if (i == 1)
            EXPECT_EQ(rows[i].second, "????") << "no such library beside the program";
        else
            EXPECT_TRUE(std::regex_match(rows[i].second, version)) << names[i] << " " << rows[i].second;
    }
    // Each row is written as name, tab, version and line end after the program's own line. The
    // copy taken after two ticks has just the first two rows and does not wait for the rest.
    EXPECT_EQ(partial, ProgramLine() + "Quorrane.dll\t" + rows[0].second + "\r\nBrindlex.dll\t????\r\n");
    std::string report = ProgramLine();
    for (const auto& r : rows) report += r.first + "\t" + r.second + "\r\n";
    EXPECT_EQ(full, report);
}

// Owned by the main window: it stays above it and goes when the main window
// goes, even while it is shown.
TEST_F(VerInfoWindow, TheBoxStaysAboveTheMainWindowAndEndsWithIt)
{
    bool above = false;
    testui::UserDriver d(Box);
    d.Look([&](HWND w) {
         SetWindowPos(frmPcViewer.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         // GW_HWNDNEXT walks down the Z order from the box, so meeting the main window on the way
         // proves that it lies below, although it was just placed at HWND_TOP.
         for (HWND h = GetWindow(w, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
             if (h == frmPcViewer.Hwnd()) above = true;
     }).Look([](HWND) { SendMessageA(frmPcViewer.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    // No step closes the box here. The last one sends SC_CLOSE to the main window, and VerInfoShow
    // has to return because its owner has gone.
    const auto errors = d.Run(VerInfoShow);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    EXPECT_TRUE(above) << "the main window brought to the top stays below its box";
    EXPECT_FALSE(frmPcViewer.IsLoaded());
    EXPECT_FALSE(frmVerInfo.IsLoaded()) << "the box does not outlive the main window";
}

TEST_F(VerInfoWindow, JapaneseTexts)
{
    // The texts are compared as bytes of the system code page, and only code page 932 gives the
    // Japanese strings in the form expected here.
    if (GetACP() != 932) GTEST_SKIP() << "runs under the Japanese code page (VerInfoWindowJaTest)";
    // The Japanese block starts at 0. SetUp has already created the main window with the English
    // block, but the box is opened later and so takes its texts from the new offset.
    ResIdOffset = 0;
    ResFontInit();  // the Japanese block's face, as start-up takes it after the language
    std::string caption, title, version, okText;
    testui::UserDriver d(Box);
    d.Look([&](HWND w) {
         caption = frmVerInfo.Caption();
         title = testui::TextOf(w, V::kLblPcViewer);
         version = testui::TextOf(w, V::kLblVersion);
         okText = testui::TextOf(w, V::kCmdOk);
     }).Click(V::kCmdOk);
    Run(d);
    ProgramVersion v;
    ASSERT_TRUE(ProgramVersionGet(v));
    EXPECT_EQ(caption, Ansi("バージョン情報"));
    EXPECT_EQ(title, "Orvantix");
    EXPECT_EQ(version, mainwindow::VersionLabelText(Ansi("バージョン"), v.major, v.minor));
    EXPECT_EQ(okText, "OK");
}

}  // namespace
