/*
 * Checks what the indicator and connecting dialogs have in common: system menu state, fonts,
 * texts, message pumping and destruction at unload. Each test starts from a library reset to
 * offset 4000 with the test clock installed, and some then reset it to another offset to see how
 * missing or unsuitable texts are handled. Where both dialogs must behave alike, the test loops
 * over one table of ways to open and find them. The pump test adds a window of its own, whose
 * message count shows when a library call has run the caller's queue.
 */
#include <gtest/gtest.h>

#include <string>

#include "Dapplin.h"
#include "DialogProbe.h"
#include "DispCore.h"

using namespace probe;

namespace {

class Shared : public ::testing::Test {
 protected:
    void SetUp() override
    {
        InstallClock();
        ResetLibrary(4000);
    }
    // Tests here leave the library at offsets 4001 or 8000, so the reset is repeated for whatever
    // runs next.
    void TearDown() override { ResetLibrary(4000); }
};

struct DialogKind {
    const char* name;
    // Used both to find the dialog and as the id of a control inside it, whose font is read later.
    int probe;
    int (*open)();
};
const DialogKind kKinds[] = {
    {"indicator", kIndicProbe, [] { return PjDispOpenIndicDialog("C:\\a.jpg", 10, 0); }},
    {"connecting", kConnectProbe, [] { return PjDispOpenConnectDialog("h", 1); }},
};

}  // namespace

TEST_F(Shared, SystemMenuFollowsMinimizeAndRestore)
{
    for (const DialogKind& k : kKinds) {
        ASSERT_EQ(k.open(), 0) << k.name;
        HWND dlg = FindDialog(k.probe);
        ASSERT_NE(dlg, nullptr) << k.name;
        ShowWindow(dlg, SW_MINIMIZE);
        EXPECT_EQ(SysMenuGrayed(dlg, SC_MINIMIZE), MF_GRAYED) << k.name;
        // The two commands are opposites: a minimized window can only be restored, a restored one
        // only minimized.
        EXPECT_EQ(SysMenuGrayed(dlg, SC_RESTORE), 0u) << k.name;
        ShowWindow(dlg, SW_RESTORE);
        EXPECT_EQ(SysMenuGrayed(dlg, SC_MINIMIZE), 0u) << k.name;
        EXPECT_EQ(SysMenuGrayed(dlg, SC_RESTORE), MF_GRAYED) << k.name;
        // Unlike the other two, these stay grayed even in the restored window, so it cannot be
        // resized from the menu.
        EXPECT_EQ(SysMenuGrayed(dlg, SC_MAXIMIZE), MF_GRAYED) << k.name;
        EXPECT_EQ(SysMenuGrayed(dlg, SC_SIZE), MF_GRAYED) << k.name;
    }
}

TEST_F(Shared, DialogFontFollowsTheLanguageBlock)
{
    // Offset 8000 has no texts, so the face name is empty and the height 0, yet the weight is
    // still FW_NORMAL. A negative height such as -13 gives the character height without internal
    // leading.
    struct Case {
        int offset;
        const char* face;
        int charset, height;
    } cases[] = {{4000, "MS Sans Serif", 0, -13}, {8000, "", 0, 0}};
    for (const Case& c : cases) {
        ResetLibrary(c.offset);
        for (const DialogKind& k : kKinds) {
            ASSERT_EQ(k.open(), 0);
            HWND dlg = FindDialog(k.probe);
            for (int id : {IDCANCEL, k.probe}) {
                LOGFONTA lf = FontOf(GetDlgItem(dlg, id));
                EXPECT_STREQ(lf.lfFaceName, c.face) << k.name << " " << c.offset;
                EXPECT_EQ(lf.lfCharSet, c.charset) << k.name << " " << c.offset;
                EXPECT_EQ(lf.lfHeight, c.height) << k.name << " " << c.offset;
                EXPECT_EQ(lf.lfWeight, FW_NORMAL);
            }
        }
    }
}

TEST_F(Shared, OffsetWithoutTextsLeavesEveryTextEmpty)
{
    ResetLibrary(8000);
    ASSERT_EQ(PjDispOpenIndicDialog(nullptr, 10, 0), 0);
    ASSERT_EQ(PjDispOpenConnectDialog("host", 80), 0);
    HWND indic = FindDialog(kIndicProbe);
    HWND conn = FindDialog(kConnectProbe);
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(0, 0, 0), 0);
    EXPECT_EQ(Text(indic), "");
    EXPECT_EQ(ItemText(indic, 1003), "");
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(2, 0, 0), 0);
    // An empty template is no error: the count is accepted and the field stays blank, without
    // falling back to the built-in text.
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(5), 0);
    EXPECT_EQ(ItemText(indic, 1003), "");
    EXPECT_EQ(Text(indic), "");
    EXPECT_EQ(ItemText(indic, IDCANCEL), "");
    for (int id : {1012, 1011, IDCANCEL}) EXPECT_EQ(ItemText(conn, id), "");
    EXPECT_EQ(Text(conn), "");
    // The host comes from the caller's argument and not from the language texts, so it still
    // shows.
    EXPECT_EQ(ItemText(conn, 1007), "host");
}

TEST_F(Shared, TemplatesThatDoNotFitTheirArgumentsAreNotUsed)
{
    // Offset 4001: the title loads the block template and the block text loads
    // the hours template, whose %s would take a block count as a text.
    ResetLibrary(4001);
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\pics\\photo.jpg", 10, 0), 0);
    HWND dlg = FindDialog(kIndicProbe);
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(2, 0, 0), 0);
    g_now += 1000;
    ASSERT_EQ(PjDispUpdateBlockIndicDialog(5), 0);
    // 5 of 10 blocks gives 50 %, and only the file name of the path is used; both this title and
    // the block text come from the built-in templates.
    EXPECT_EQ(Text(dlg), "50 % / photo.jpg");
    EXPECT_EQ(ItemText(dlg, 1003), "Number of Send Blocks : 5 / 10");
}

namespace {
int g_dispatched = 0;
// A posted message gets here only when a loop on this thread fetches and dispatches it, so the
// count tells whether the library call just made has pumped.
LRESULT CALLBACK OwnWindowProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_APP) ++g_dispatched;
    return DefWindowProcA(h, m, w, l);
}
}  // namespace

TEST_F(Shared, PumpRunsTheCallersMessagesAndKeepsItsQuit)
{
    g_dispatched = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DapplinPumpProbe";
    RegisterClassA(&wc);
    // A message-only window is enough to receive posts, and it never appears on screen.
    HWND own =
        CreateWindowA("DapplinPumpProbe", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(own, nullptr);

    PostMessageA(own, WM_APP, 0, 0);
    ASSERT_EQ(PjDispOpenConnectDialog("h", 1), 0);
    EXPECT_EQ(g_dispatched, 1);

    // A count while connecting returns at once; the next state change pumps.
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 10, 0), 0);
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(6, 0, 0), 0);
    // This message stays queued through the block count below, and the change to state 2 then
    // delivers it, taking the total from 1 to 2.
    PostMessageA(own, WM_APP, 0, 0);
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(1), 0);
    EXPECT_EQ(g_dispatched, 1);
    EXPECT_EQ(PjDispUpdateStatusIndicDialog(2, 0, 0), 0);
    EXPECT_EQ(g_dispatched, 2);
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(1), 0);
    // In state 2 a block count does pump, so this one arrives without a state change.
    PostMessageA(own, WM_APP, 0, 0);
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(2), 0);
    EXPECT_EQ(g_dispatched, 3);

    // The quit belongs to the caller: if the library takes it from the queue while pumping, it has
    // to post it again with the same exit code.
    PostQuitMessage(7);
    EXPECT_EQ(PjDispCloseConnectDialog(), 0);
    MSG msg{};
    // PM_REMOVE also keeps the quit away from message loops in later tests.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    DestroyWindow(own);
}

TEST_F(Shared, UnloadDestroysBothDialogs)
{
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 10, 0), 0);
    ASSERT_EQ(PjDispOpenConnectDialog("h", 1), 0);
    // The handles are taken before the unload because the pointers in App() are cleared by it;
    // TearDown then resets a library that has already been shut down.
    HWND indic = FindDialog(kIndicProbe);
    HWND conn = FindDialog(kConnectProbe);
    dapplin::ExitInstance();
    EXPECT_FALSE(IsWindow(indic));
    EXPECT_FALSE(IsWindow(conn));
    EXPECT_EQ(dapplin::App().indic, nullptr);
    EXPECT_EQ(dapplin::App().connect, nullptr);
    EXPECT_EQ(dapplin::App().mainWnd, nullptr);
}
