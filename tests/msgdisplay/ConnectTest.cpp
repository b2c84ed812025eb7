/*
 * Drives the connecting dialog through the library's exported calls and checks both their return
 * codes and what the window itself shows. The fixture resets the library before and after each
 * case, so no dialog or remembered cancel passes from one to the next. Dialogs are looked up among
 * the test thread's own windows, so the library must be called on that same thread.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "Dapplin.h"
#include "DialogProbe.h"

using namespace probe;

namespace {
class Connect : public ::testing::Test {
 protected:
    void SetUp() override
    {
        // The clock goes in first, so a dialog that ResetLibrary has to close already meets the
        // stubbed sleep.
        InstallClock();
        ResetLibrary(4000);
    }
    void TearDown() override { ResetLibrary(4000); }
};
}  // namespace

TEST_F(Connect, ShowsHostPortAndLabels)
{
    EXPECT_EQ(PjDispCheckConnectDialog(), -1);
    EXPECT_EQ(PjDispCloseConnectDialog(), -1);
    ASSERT_EQ(PjDispOpenConnectDialog(nullptr, 7142), 0);
    HWND dlg = FindDialog(kConnectProbe);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Text(dlg), "Connection being made with projector...");
    EXPECT_EQ(ItemText(dlg, 1007), "");
    EXPECT_EQ(ItemText(dlg, 1008), "7142");
    EXPECT_EQ(ItemText(dlg, 1012), "Host");
    EXPECT_EQ(ItemText(dlg, 1011), "Port");
    EXPECT_EQ(ItemText(dlg, IDCANCEL), "Cancel");
    EXPECT_TRUE(GetWindowLongA(dlg, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // A second open is refused while the dialog is up, and the port field still holds the first
    // call's value.
    EXPECT_EQ(PjDispOpenConnectDialog("192.168.0.10", 1), -1);
    EXPECT_EQ(ItemText(dlg, 1008), "7142");
    EXPECT_EQ(PjDispCheckConnectDialog(), 0);
    EXPECT_EQ(PjDispCloseConnectDialog(), 0);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(PjDispCloseConnectDialog(), -1);

    ASSERT_EQ(PjDispOpenConnectDialog("192.168.0.10", 70000), 0);  // low 16 bits
    dlg = FindDialog(kConnectProbe);
    EXPECT_EQ(ItemText(dlg, 1007), "192.168.0.10");
    // 70000 - 65536 = 4464.
    EXPECT_EQ(ItemText(dlg, 1008), "4464");
}

TEST_F(Connect, PlaysItsAnimation)
{
    ASSERT_EQ(PjDispOpenConnectDialog("h", 1), 0);
    HWND anim = GetDlgItem(FindDialog(kConnectProbe), 1006);
    // Lets the dialog paint before the first picture is taken; otherwise the first paint alone
    // could make the two differ.
    PumpFor(100);
    std::vector<DWORD> before = Snapshot(anim);
    PumpFor(300);  // frames change every 200 ms
    std::vector<DWORD> after = Snapshot(anim);
    EXPECT_NE(before, after);
    // Sorting brings equal pixels together, so unique leaves one of each colour and the difference
    // counts colours.
    std::sort(after.begin(), after.end());
    EXPECT_GE(std::unique(after.begin(), after.end()) - after.begin(), 3);  // a picture, not a blank
}

TEST_F(Connect, CancelIsRememberedUntilTheNextOpen)
{
    ASSERT_EQ(PjDispOpenConnectDialog("h", 1), 0);
    HWND dlg = FindDialog(kConnectProbe);
    // BM_CLICK is sent, not posted, so the cancel has been handled when the call returns.
    SendMessageA(GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(PjDispCheckConnectDialog(), 1);
    EXPECT_EQ(PjDispCloseConnectDialog(), 1);
    EXPECT_EQ(PjDispCloseConnectDialog(), 1);
    ASSERT_EQ(PjDispOpenConnectDialog("h", 1), 0);
    EXPECT_EQ(PjDispCheckConnectDialog(), 0);
    SendMessageA(FindDialog(kConnectProbe), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(FindDialog(kConnectProbe), nullptr);
    EXPECT_EQ(PjDispCheckConnectDialog(), 1);
    // Opening again clears the cancel: this close answers 0, and the check after it -1 instead of
    // 1.
    ASSERT_EQ(PjDispOpenConnectDialog("h", 1), 0);
    EXPECT_EQ(PjDispCloseConnectDialog(), 0);
    EXPECT_EQ(PjDispCheckConnectDialog(), -1);
}

TEST_F(Connect, LivesBesideTheIndicator)
{
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 10, 0), 0);
    ASSERT_EQ(PjDispOpenConnectDialog("h", 1), 0);
    HWND indic = FindDialog(kIndicProbe);
    HWND conn = FindDialog(kConnectProbe);
    ASSERT_NE(indic, nullptr);
    ASSERT_NE(conn, nullptr);
    EXPECT_NE(indic, conn);
    EXPECT_EQ(PjDispCloseConnectDialog(), 0);
    EXPECT_TRUE(IsWindow(indic));
    EXPECT_EQ(PjDispCloseIndicDialog(), 0);
}
