// Every caption and label of every window fits its control in the user's
// language (the ctest entries run it in English and in Japanese): each window
// is opened as the program opens it, and the text of each button, check box,
// option button, frame and label, and the other texts a label shows while the
// window works, is measured in the control's own font against its room.
#include <winsock2.h>
#include <iphlpapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../core/BoxRecorder.h"
#include "Dapplin.h"
#include "TestPaths.h"
#include "TextFit.h"
#include "UserDriver.h"
#include "command/MultiCtl.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/frmDevOpenWait.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/frmVerInfo.h"
#include "res/resource.h"
#include "settings/DevSetting.h"
#include "settings/LanSearch.h"
#include "settings/SearchDlg.h"
#include "settings/frmAutoSearch.h"
#include "settings/frmDevSetting.h"
#include "settings/frmProgress.h"
#include "settings/frmSetting.h"
#include "singlecontrol/frmImageSensor.h"
#include "singlecontrol/frmSingleCtl.h"
#include "ui/Pump.h"

namespace {

using textfit::OtherText;
using Look = std::function<void(HWND window, const std::vector<OtherText>& others)>;

// One window: how the program opens it, and the texts its labels show later.
struct WindowCase {
    const char* name;
    // Has to call look at least once while the window exists; a window in which no text was
    // measured fails the test.
    std::function<void(const Look& look)> show;
};

// The strings are fetched at the moment of the call, so the language must have been chosen before.
// All of them are measured in the one control with this id.
std::vector<OtherText> Texts(int id, std::initializer_list<int32_t> stringIds)
{
    std::vector<OtherText> texts;
    for (int32_t s : stringIds) texts.push_back({id, GetResString(s)});
    return texts;
}

// The driver runs show and carries out the steps prepared on it, so the steps are laid down before
// this call. Each problem it returns becomes a test failure, but the remaining windows are still
// visited.
void Drive(testui::UserDriver& d, const std::function<void()>& show)
{
    const auto problems = d.Run(show, 20000);
    for (const auto& p : problems) ADD_FAILURE() << p;
}

// Stands in for GetAdaptersInfo and gives its answer for a machine without network adapters. The
// two arguments are left untouched.
ULONG WINAPI NoAdapters(PIP_ADAPTER_INFO, PULONG)
{
    return ERROR_NO_DATA;
}

// A projector table offline, as the single-projector and wait windows need it.
void OfflineTable(int n)
{
    // Sets program-wide state that stays after the return. Later windows see it until they change
    // it, and the test at the end of the file puts back the path and OffLine and clears the table.
    core::SetQuorranePath("C:\\nowhere\\Quorrane.dll");
    GainItemTblInit();
    OffLine = kTrue;
    PjInfoTblClear();
    // Table, count and demo table are given the same size, so an index from 0 to n - 1 is valid in
    // each of them.
    PjInfoTbl.assign(static_cast<std::size_t>(n), PjInfo{});
    PjInfoCount = static_cast<int16_t>(n);
    DemoPjInfoTbl.assign(static_cast<std::size_t>(n), DemoPjInfo{});
    for (int i = 0; i < n; ++i) {
        DevSettingDefaults(PjInfoTbl[static_cast<std::size_t>(i)].DevSet);
        PjInfoTbl[static_cast<std::size_t>(i)].SetName = "Hall " + std::to_string(i);
    }
}

void ShowSearchDlg(const Look& look)
{
    // The hook is shared by the whole program, so the real function is put back once the dialog
    // has closed.
    settings::AdaptersInfoHook() = NoAdapters;  // no search goes anywhere
    testui::UserDriver d([] { return SearchDlg.Hwnd(); });
    // Look comes before the click that closes the dialog. Its lambda holds look by reference,
    // which works because Drive returns before this function does.
    d.Look([&](HWND w) { look(w, {}); }).Click(SearchDlgForm::kCancelBtn);
    Drive(d, [] { SearchDlg.FormShow(); });
    settings::AdaptersInfoHook() = ::GetAdaptersInfo;
}

void ShowSingleCtl(const Look& look)
{
    OfflineTable(8);
    // Row 4 is the one opened below; with eight rows, 0 to 7, it exists in both tables.
    DemoPjInfoTbl[4].Power = kTrue;
    testui::UserDriver d([] { return frmSingleCtl.Hwnd(); });
    d.Look([&](HWND w) { look(w, {}); }).Click(frmSingleCtlForm::kCmdExit);
    Drive(d, [] { frmSingleCtl.FormLoad(4); });
}

// Carries the look into the RunStsCheckStart hook, whose lambda captures nothing. It refers to
// locals of ShowDevOpenWait, so it is set before the command and emptied afterwards.
std::function<void(HWND)> g_waitLook;

// The wait window of one projector's command, looked at while the command
// runs; then its layout for several projectors, with their messages.
void ShowDevOpenWait(const Look& look)
{
    using F = frmDevOpenWaitForm;
    OfflineTable(2);
    // Both layouts are measured within one hook call: first the one for a single projector, then
    // the one DevOpenWaitPlace(1) sets up. The last line returns to the first layout before the
    // command goes on.
    g_waitLook = [&](HWND w) {
        look(w, Texts(F::kLblMsg, {1238, 1232, 1235, 1261, 1226, 1227, 1228, 1229, 1230, 1231}));
        DevOpenWaitPlace(1);
        std::vector<OtherText> multi = Texts(F::kLblMsg, {1272, 170, 171, 1273, 1268, 1228, 1229});
        // MultiPowerMessage reads the delay when it builds its text, so the value is set before
        // the call. It is zero again for the second message and for whatever runs later.
        MultiPowerOnDelay = 99;  // the power-on message with its delay line
        multi.push_back({F::kLblMsg, MultiPowerMessage(true)});
        MultiPowerOnDelay = 0;
        multi.push_back({F::kLblMsg, MultiPowerMessage(false)});
        look(w, multi);
        DevOpenWaitPlace(0);
    };
    // Clears all hooks of the single command before one is set. The same line after the command
    // keeps this hook from reaching later windows.
    frmDevOpenWait.single = {};
    frmDevOpenWait.single.RunStsCheckStart = [](int16_t) -> int16_t {
        // The hook may run while no window is loaded, and then there is nothing to measure.
        if (frmDevOpenWait.IsLoaded()) g_waitLook(frmDevOpenWait.Hwnd());
        return 10;
    };
    CmdExecBusy = kTrue;
    EXPECT_EQ(frmDevOpenWait.DevOpenAndExec(1, 3, 1, 1, ""), 0);
    frmDevOpenWait.single = {};
    g_waitLook = nullptr;
}

void ShowDevSetting(const Look& look)
{
    // Settings and item list are emptied before loading, so the form does not show what an earlier
    // window left behind.
    DevSettingClear();
    DevSettingItems.Clear();
    DevSettingLoad();
    testui::UserDriver d([] { return frmDevSetting.Hwnd(); });
    d.Look([&](HWND w) { look(w, {}); }).Click(frmDevSettingForm::kCmdMainCancel);
    Drive(d, [] { frmDevSetting.FormShow(); });
}

void ShowSetting(const Look& look)
{
    // FormLoad works on this local through the lambda's reference; it lives until Drive has
    // returned.
    DevSetting dev;
    testui::UserDriver d([] { return frmSetting.Hwnd(); });
    d.Look([&](HWND w) { look(w, {}); }).Click(frmSettingForm::kCmdCancel);
    Drive(d, [&] { frmSetting.FormLoad(dev, nullptr); });
}

void ShowAutoSearch(const Look& look)
{
    testui::UserDriver d([] { return frmAutoSearch.Hwnd(); });
    // The status text is put together from a port name and a resource string, so it cannot come
    // from Texts. COM256 has three digits and makes it longer than a low port number would.
    d.Look([&](HWND w) { look(w, {{frmAutoSearchForm::kLblStatus, "COM256" + GetResString(719)}}); })
        .Key(VK_ESCAPE);
    int16_t target = 0;
    Drive(d, [&] { frmAutoSearch.FormLoad(target, nullptr); });
}

void ShowProgress(const Look& look)
{
    testui::UserDriver d([] { return frmProgress.Hwnd(); });
    // The label is measured before the tick of the loading timer, the step that lets the window go
    // on with its work.
    d.Look([&](HWND w) { look(w, Texts(frmProgressForm::kLblMsg, {2904})); })
        .Tick(frmProgressForm::kTmrLoadSetting.value);
    Drive(d, [] { frmProgress.LoadUserList(); });
}

void ShowVerInfo(const Look& look)
{
    testui::UserDriver d([] { return frmVerInfo.Hwnd(); });
    d.Look([&](HWND w) { look(w, {}); }).Click(frmVerInfoForm::kCmdOk);
    Drive(d, VerInfoShow);
}

void ShowImageSensor(const Look& look)
{
    OfflineTable(2);
    // OfflineTable has just switched the program offline; this window is opened in the online
    // state.
    OffLine = kFalse;
    // FormShow returns with the window still open, so no driver is needed: the look is a plain
    // call and the test unloads the window itself.
    frmImageSensor.FormShow(1);
    // A failed ASSERT leaves this function but not the test's loop, so the next window is still
    // opened.
    ASSERT_TRUE(frmImageSensor.IsLoaded());
    look(frmImageSensor.Hwnd(), {});
    frmImageSensor.Unload();
}

// Dapplin's two dialogs, from the library itself, in the language the
// projector-control library gives it for the program's language.
struct Dapplin {
    // The library stays loaded as long as this object lives. The handle is null when loading
    // failed, which has to be checked before Fn is used.
    HMODULE dll = LoadLibraryA(BinFile("Dapplin.dll").c_str());
    template <class F>
    F Fn(const char* name) const
    {
        // F must be the exact pointer type of the export, calling convention included, because the
        // cast accepts any type.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    }
    ~Dapplin()
    {
        // The dialogs' code lives in the library, so they have to be closed before this runs.
        if (dll) FreeLibrary(dll);
    }
};

struct FindDialog {
    int id;
    HWND found;
};

BOOL CALLBACK DialogWith(HWND w, LPARAM p)
{
    auto* f = reinterpret_cast<FindDialog*>(p);
    // TRUE goes on to the next window, FALSE ends the search, so the first window that owns the
    // control is taken.
    if (GetDlgItem(w, f->id) == nullptr) return TRUE;
    f->found = w;
    return FALSE;
}

// The calls that open a dialog give back a status, so the dialog is recognised by a control it
// contains. The search covers the top-level windows of this thread and returns null when none
// matches.
HWND ThreadDialogWith(int controlId)
{
    FindDialog find{controlId, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), DialogWith, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

void ShowDapplinDialogs(const Look& look)
{
    Dapplin lib;
    ASSERT_NE(lib.dll, nullptr);
    // The dialogs have to appear in the program's language, so this comes before either of them is
    // opened. An offset of 0 is what the last test expects of a Japanese run.
    lib.Fn<PFN_PjDispSetDllLanguage>("PjDispSetDllLanguage")(ResIdOffset == 0 ? 0 : 4000);
    ASSERT_EQ(lib.Fn<PFN_PjDispOpenConnectDialog>("PjDispOpenConnectDialog")("192.168.100.200", 7142), 0);
    // Messages still waiting are handled first, so the dialog has caught up before it is searched
    // for and measured.
    ui::PumpPending();
    HWND connect = ThreadDialogWith(IDC_CONN_HOSTLABEL);
    ASSERT_NE(connect, nullptr);
    look(connect, {});
    // The first dialog is closed before the second is opened.
    lib.Fn<PFN_PjDispCloseConnectDialog>("PjDispCloseConnectDialog")();

    ASSERT_EQ(lib.Fn<PFN_PjDispOpenIndicDialog>("PjDispOpenIndicDialog")("C:\\a.bmp", 60000, 0), 0);
    // The status is measured after an update, 30000 against the 60000 given at opening, not in its
    // initial state.
    lib.Fn<PFN_PjDispUpdateBlockIndicDialog>("PjDispUpdateBlockIndicDialog")(30000);
    ui::PumpPending();
    HWND indic = ThreadDialogWith(IDC_INDIC_STATUS);
    ASSERT_NE(indic, nullptr);
    look(indic, {});
    lib.Fn<PFN_PjDispCloseIndicDialog>("PjDispCloseIndicDialog")();
    // Sets the library's language back to 0 while it is still loaded; lib goes away at the end of
    // this function.
    lib.Fn<PFN_PjDispSetDllLanguage>("PjDispSetDllLanguage")(0);
}

// The windows are opened in this order in one process, so a function has to set up the program
// state it depends on. The name appears in the trace and in each misfit.
const WindowCase kWindows[] = {
    {"SearchDlg", ShowSearchDlg},
    {"frmSingleCtl", ShowSingleCtl},
    {"frmDevOpenWait", ShowDevOpenWait},
    {"frmDevSetting", ShowDevSetting},
    {"frmSetting", ShowSetting},
    {"frmAutoSearch", ShowAutoSearch},
    {"frmProgress", ShowProgress},
    {"frmVerInfo", ShowVerInfo},
    {"frmImageSensor", ShowImageSensor},
    {"Dapplin", ShowDapplinDialogs},
};

// The measure itself: controls of known sizes with texts that fit and texts
// that do not, in a window of the test's own with the program's font.
TEST(WindowTexts, MeasureTellsTextsThatFitFromTextsThatDoNot)
{
    GlobalInit();
    LanguageChoose(GetUserDefaultLangID());
    // The language is chosen before this call, and the font name and size are read further down,
    // after both.
    ResFontInit();
    // Neither this window nor its children are made visible; sizes, fonts and text can be read all
    // the same. The window itself is not measured, because Check looks at children.
    HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    struct Row {
        const char* cls;
        DWORD style;
        int w, h;
        const char* text;
        bool fits;
    } rows[] = {
        {"BUTTON", BS_PUSHBUTTON, 80, 22, "OK", true},
        {"BUTTON", BS_PUSHBUTTON, 30, 22, "Refresh all projectors", false},
        {"BUTTON", BS_AUTOCHECKBOX, 200, 18, "Auto", true},
        {"BUTTON", BS_AUTOCHECKBOX, 40, 18, "Auto setting", false},
        {"BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE, 90, 60, "Disconnect when there is no signal", true},
        {"BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE, 90, 16, "Disconnect when there is no signal", false},
        {"BUTTON", BS_GROUPBOX, 200, 60, "Port", true},
        {"BUTTON", BS_GROUPBOX, 30, 60, "Communication Device Settings", false},
        {"STATIC", SS_LEFT, 200, 40, "Loading list file.", true},
        {"STATIC", SS_LEFT, 60, 16, "Loading the list file now.", false},   // wraps below its height
        {"STATIC", SS_LEFT, 20, 200, "Unbreakable", false},                  // one word wider than the label
        {"STATIC", SS_LEFTNOWORDWRAP, 20, 40, "Unwrapped", false},
        {"STATIC", SS_ICON, 10, 10, "", true},
    };
    HFONT font = UiFontGet(FontSpec{UiFontName, UiFontSize}, false);
    int id = 1;
    for (const Row& r : rows) {
        // A child window takes its id through the menu argument. The rows get 1 to 13 in the order
        // of the table, which is what the expected list counts by.
        HWND c = CreateWindowExA(0, r.cls, r.text, WS_CHILD | r.style, 0, 0, r.w, r.h, top,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), nullptr, nullptr);
        ASSERT_NE(c, nullptr);
        SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    int measured = 0;
    // Control 1 is 80 px wide, 74 inside. Its own "OK" fits and the long text given here does not.
    const auto misfits = textfit::Check(top, "test", {{1, "A caption far too long for eighty pixels"}}, &measured);
    // Destroys the children too. The misfits hold copies of the texts and sizes, so they can still
    // be read.
    DestroyWindow(top);
    // Twelve rows have a text to measure; the icon has no room and is skipped. The other text
    // brings the count to 13.
    EXPECT_EQ(measured, 13) << "every text, and the other text of control 1";
    std::vector<int> wrong;
    for (const auto& m : misfits) wrong.push_back(m.id);
    // 1 is here because of the other text. Row 5 fits where row 6 with the same text does not,
    // since it is 60 px high instead of 16; row 11 fails on its width though it has height to
    // spare.
    const std::vector<int> expected = {1, 2, 4, 6, 8, 10, 11, 12};
    EXPECT_EQ(wrong, expected);
}

TEST(WindowTexts, EveryCaptionAndLabelFitsItsControl)
{
    GlobalInit();
    LanguageChoose(GetUserDefaultLangID());
    ResFontInit();
    // Waits return at once, so the windows' delays cost the test no time.
    core::Clock().waitSec = [](int16_t) {};
    BoxRecorder boxes;
    for (const WindowCase& w : kWindows) {
        SCOPED_TRACE(w.name);
        int measured = 0;
        // Check adds to measured instead of setting it, so a window looked at twice, such as the
        // wait window, counts both looks.
        w.show([&](HWND window, const std::vector<OtherText>& others) {
            const std::vector<textfit::Misfit> misfits = textfit::Check(window, w.name, others, &measured);
            for (const textfit::Misfit& m : misfits) ADD_FAILURE() << textfit::Describe(m);
        });
        EXPECT_GT(measured, 0) << "the window was looked at and has texts";
    }
    // 0x411 is the language id of Japanese. Without this check a Japanese run that fell back to
    // English texts could still pass.
    if (GetUserDefaultLangID() == 0x411) {
        EXPECT_EQ(ResIdOffset, 0) << "the Japanese run shows Japanese texts";
    }
    // Puts back the program-wide state the window functions changed, so tests that follow in the
    // same process do not start offline or with a filled table.
    OffLine = kFalse;
    core::SetQuorranePath("");
    core::ResetClock();
    PjInfoTblClear();
}

}  // namespace
