/*
 * Drives the progress indicator through its life: opening, state changes, block counts, path
 * texts, cancelling and closing. Each step is checked by return code, by the phase the library
 * reports, and by the title, bar and text fields of the real window. Remaining times are computed
 * from g_now, which the cases set by hand, while the creeping bar also runs on a real window timer
 * and needs PumpFor. Many checks depend on the calls before them in the same case, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "Dapplin.h"
#include "DialogProbe.h"

using namespace probe;

namespace {

class Indicator : public ::testing::Test {
 protected:
    void SetUp() override
    {
        InstallClock();
        ResetLibrary(4000);
    }
    void TearDown() override { ResetLibrary(4000); }
    HWND Dlg() const { return FindDialog(kIndicProbe); }
    // Reads the phase through the out parameter. The call itself must answer 0 even when no dialog
    // is open; then the phase carries the news, -1 for closed and -2 for cancelled. The 99 is no
    // phase seen here, so a call that wrote nothing would show.
    int Phase() const
    {
        int phase = 99;
        EXPECT_EQ(PjDispCheckIndicDialog(&phase), 0);
        return phase;
    }
};

}  // namespace

TEST_F(Indicator, OpensShowsItsTextsAndClosesOnce)
{
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\pics\\photo.jpg", 100, 0), 0);
    HWND dlg = Dlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Text(dlg), "0 % / photo.jpg");
    EXPECT_EQ(ItemText(dlg, 1004), "C:\\pics\\photo.jpg");
    EXPECT_EQ(ItemText(dlg, IDCANCEL), "Cancel");
    EXPECT_EQ(ItemText(dlg, 1003), "");
    EXPECT_EQ(BarPos(dlg), 0);
    EXPECT_TRUE(GetWindowLongA(dlg, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), nullptr);
    EXPECT_EQ(Phase(), 0);

    // A second open is refused and keeps what the first one set.
    EXPECT_EQ(PjDispOpenIndicDialog("D:\\other.png", 5, 0), -1);
    EXPECT_EQ(Text(Dlg()), "0 % / photo.jpg");

    EXPECT_EQ(PjDispCloseIndicDialog(), 0);
    EXPECT_FALSE(IsWindow(dlg));
    // With nothing open and no cancel remembered, closing and updating answer -1 alike.
    EXPECT_EQ(PjDispCloseIndicDialog(), -1);
    EXPECT_EQ(Phase(), -1);
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(1), -1);
    EXPECT_EQ(PjDispUpdateStatusIndicDialog(0, 0, 0), -1);
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog("x", 1), -1);
}

TEST_F(Indicator, EachStateSetsItsTextBarAndPhase)
{
    ASSERT_EQ(PjDispOpenIndicDialog(nullptr, 0, 0), 0);
    HWND dlg = Dlg();
    EXPECT_EQ(Text(dlg), "");
    // The rows run in order on one dialog. State and phase numbers differ: state 5 is phase 1, for
    // example, and states 2 and 3 share phase 4.
    struct Case {
        int state, phase, pos;
        const char* status;
    } cases[] = {
        {0, 0, 0, "Image reading in progress..."},
        {1, 3, 10000, "Image conversion in progress..."},
        {5, 1, 0, "Image making in progress..."},
        {6, 2, 2000, "Connection being made with projector..."},
        {4, 0, 0, ""},
        {2, 4, 10000, "Number of Send Blocks : 0 / 0"},
        {3, 4, 30000, "Number of Send Blocks : 0 / 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PjDispUpdateStatusIndicDialog(c.state, 0, 0), 0) << c.state;
        EXPECT_EQ(Phase(), c.phase) << c.state;
        EXPECT_EQ(BarPos(dlg), c.pos) << c.state;
        EXPECT_EQ(ItemText(dlg, 1003), c.status) << c.state;
    }
    // Without a file name the title shows the last status text of 0, 1, 5 or 6.
    EXPECT_EQ(Text(dlg), "Connection being made with projector...");
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(0), -1);  // total 0
    // An unknown state is refused with -2 and changes nothing, as the phase and bar left by state
    // 3 show below.
    for (int bad : {7, -1, 100}) EXPECT_EQ(PjDispUpdateStatusIndicDialog(bad, 0, 0), -2);
    EXPECT_EQ(Phase(), 4);
    EXPECT_EQ(BarPos(dlg), 30000);
}

TEST_F(Indicator, BlockCountsFillTheBarAndTitle)
{
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\pics\\photo.jpg", 0x10000 + 100, 0), 0);  // low 16 bits: 100
    HWND dlg = Dlg();
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(2, 0, 0), 0);
    EXPECT_EQ(ItemText(dlg, 1003), "Number of Send Blocks : 0 / 100");
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(50), 0);
    // Sending fills the bar from 10000 to 30000, so 50 of 100 blocks give 10000 + 20000 * 50 / 100
    // = 20000.
    EXPECT_EQ(BarPos(dlg), 20000);
    EXPECT_EQ(Text(dlg), "50 % / photo.jpg");
    EXPECT_EQ(ItemText(dlg, 1003), "Number of Send Blocks : 50 / 100");
    // A count above the total is refused, and the bar stays where it was.
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(101), -2);
    EXPECT_EQ(BarPos(dlg), 20000);
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(100), 0);
    EXPECT_EQ(BarPos(dlg), 30000);
    EXPECT_EQ(Text(dlg), "100 % / photo.jpg");

    // State 2 without a total keeps the count; with one it starts again.
    EXPECT_EQ(PjDispUpdateStatusIndicDialog(2, 0, 0), 0);
    EXPECT_EQ(ItemText(dlg, 1003), "Number of Send Blocks : 100 / 100");
    EXPECT_EQ(PjDispUpdateStatusIndicDialog(2, 400, 0), 0);
    EXPECT_EQ(ItemText(dlg, 1003), "Number of Send Blocks : 0 / 400");
    EXPECT_EQ(BarPos(dlg), 10000);
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(100), 0);
    EXPECT_EQ(PjDispUpdateStatusIndicDialog(3, 0, 0), 0);
    // State 3 shows the full total although only 100 of the 400 blocks were reported.
    EXPECT_EQ(ItemText(dlg, 1003), "Number of Send Blocks : 400 / 400");
    EXPECT_EQ(ItemText(dlg, 1002), "Sending Complete");
    EXPECT_EQ(Text(dlg), "100 % / photo.jpg");
}

TEST_F(Indicator, RemainingTimeIsRoundedUpAndChangesOnlyWithThePercentage)
{
    g_now = 5000000;
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 1000, 0), 0);  // start tick 0: now
    HWND dlg = Dlg();
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(2, 0, 0), 0);  // start tick 0: keep
    g_now += 20000;
    // 5 of 1000 blocks is still 0 %, and no estimate is shown before the first full percent.
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(5), 0);
    EXPECT_EQ(ItemText(dlg, 1002), "");
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(10), 0);
    // 10 blocks took 20000 ms, so the other 990 need 20000 * 990 / 10 = 1980000 ms, which is 33
    // minutes.
    EXPECT_EQ(ItemText(dlg, 1002), "Estimated Remaining Time : 00:33:00");
    g_now += 60000;
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(11), 0);
    // 11 of 1000 is still 1 %, so the text stays although another minute has passed.
    EXPECT_EQ(ItemText(dlg, 1002), "Estimated Remaining Time : 00:33:00");
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(0), 0);
    EXPECT_EQ(ItemText(dlg, 1002), "");

    // A new start tick with a new total; the counter may have wrapped meanwhile.
    g_now = 40;
    // The start tick lies 59 ms before the counter wraps to 0 and g_now is 40 after it, so
    // unsigned subtraction gives 99 ms. One block is left at 1 ms each, and that is rounded up to
    // a whole second.
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(2, 100, static_cast<int>(0xFFFFFFFFu - 58)), 0);
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(99), 0);  // 99 ms elapsed
    EXPECT_EQ(ItemText(dlg, 1002), "Estimated Remaining Time : 00:00:01");
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(2, 65535, static_cast<int>(g_now)), 0);
    g_now += 6000000;  // 100 minutes for one block: needs 64-bit arithmetic
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(1), 0);
    // 6000000 * 65534 / 1000 s; state 2 kept the last percentage (99), so 0 % shows.
    EXPECT_EQ(ItemText(dlg, 1002), "Estimated Remaining Time : 109223:20:00");
    // 656 is the first count to reach 1 % of 65535 (655 gives 0.9995 %), so the estimate is worked
    // out again.
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(656), 0);
    // 6000000 * 64879 / 656000 = 593405.4... -> 593406 s = 164:50:06
    EXPECT_EQ(ItemText(dlg, 1002), "Estimated Remaining Time : 164:50:06");
}

TEST_F(Indicator, ConnectingCreepsUntilABlockCountOrAnotherState)
{
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 10, 0), 0);
    HWND dlg = Dlg();
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(6, 0, 0), 0);
    EXPECT_EQ(BarPos(dlg), 2000);
    for (int expected : {2200, 2400, 2600}) {
        // Each tick adds 200 to the bar. Sending the message directly gives three ticks without
        // waiting for real time.
        SendMessageA(dlg, WM_TIMER, 1000, 0);
        EXPECT_EQ(BarPos(dlg), expected);
    }
    // 1150 ms has room for one tick of the one-second timer but not two, so the bar moves from
    // 2600 to 2800.
    PumpFor(1150);  // the real one-second timer runs
    EXPECT_EQ(BarPos(dlg), 2800);
    EXPECT_EQ(PjDispUpdateBlockIndicDialog(3), 0);  // ignored, stops the creep
    EXPECT_EQ(ItemText(dlg, 1003), "Connection being made with projector...");
    // Long enough for another tick, so an unchanged bar shows that the creep has stopped.
    PumpFor(1150);
    EXPECT_EQ(BarPos(dlg), 2800);
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(6, 0, 0), 0);
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(1, 0, 0), 0);
    EXPECT_EQ(BarPos(dlg), 10000);
    SendMessageA(dlg, WM_TIMER, 1000, 0);  // outside state 6 a tick changes nothing
    PumpFor(1150);
    EXPECT_EQ(BarPos(dlg), 10000);
}

TEST_F(Indicator, LongPathsAreFittedWithAnEllipsis)
{
    std::string dir = "C:\\Images";
    // Twelve folders make the path about 130 characters long before the file name, too wide for
    // the field.
    for (int i = 0; i < 12; ++i) dir += "\\Projects" + std::to_string(i);
    ASSERT_EQ(PjDispOpenIndicDialog((dir + "\\photo.jpg").c_str(), 10, 0), 0);
    HWND dlg = Dlg();
    std::string shown = ItemText(dlg, 1004);
    EXPECT_EQ(shown.rfind("C:\\Images\\Proj", 0), 0u) << shown;
    EXPECT_NE(shown.find("...\\photo.jpg"), std::string::npos) << shown;
    // 13 is the length of "...\photo.jpg": the ellipsis replaces the end of the folder part, and
    // the file name stays whole.
    EXPECT_EQ(shown.substr(shown.size() - 13), "...\\photo.jpg");
    EXPECT_LT(shown.size(), dir.size());
    EXPECT_EQ(Text(dlg), "0 % / photo.jpg");

    // A message replaces the path as it is; an empty one brings the path back.
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog("Sending to PJ-1", 0), 0);
    EXPECT_EQ(ItemText(dlg, 1004), "Sending to PJ-1");
    EXPECT_EQ(Text(dlg), "0 % / photo.jpg");
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog(nullptr, 0), 0);
    EXPECT_EQ(ItemText(dlg, 1004), shown);

    // Even an empty head does not fit a long name.
    std::string name(150, 'n');
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog(("C:\\dir\\" + name + ".jpg").c_str(), 1), 0);
    // The file name is never shortened: with no room for any folder text, the ellipsis and the
    // full name are shown even though they are too wide.
    EXPECT_EQ(ItemText(dlg, 1004), "...\\" + name + ".jpg");
    EXPECT_EQ(Text(dlg), "0 % / " + name + ".jpg");
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog("just.png", 1), 0);
    EXPECT_EQ(ItemText(dlg, 1004), "just.png");
    // A null path clears the field and the title, whereas a null message above restored the path.
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog(nullptr, 1), 0);
    EXPECT_EQ(ItemText(dlg, 1004), "");
    EXPECT_EQ(Text(dlg), "");
}

TEST_F(Indicator, OpenCutsThePathTo259Bytes)
{
    // 300 bytes: the cut at 259 shortens the extension.
    std::string path = "C:\\" + std::string(250, 'a') + "." + std::string(46, 'e');
    ASSERT_EQ(path.size(), 300u);
    ASSERT_EQ(PjDispOpenIndicDialog(path.c_str(), 10, 0), 0);
    // The drive, the name and the dot take 3 + 250 + 1 = 254 of the 259 bytes, which leaves 5 of
    // the extension's 46 letters.
    EXPECT_EQ(Text(Dlg()), "0 % / " + std::string(250, 'a') + ".eeeee");
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog(path.c_str(), 1), 0);
    EXPECT_EQ(Text(Dlg()), "0 % / " + std::string(250, 'a') + ".eeeee");
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog(("C:\\" + std::string(300, 'a')).c_str(), 1), 0);
    EXPECT_EQ(Text(Dlg()), "0 % / " + std::string(255, 'a'));  // name parts hold 255
    EXPECT_EQ(PjDispUpdatePathMsgIndicDialog(("D:\\" + std::string(300, 'b') + ".jpg").c_str(), 1), 0);
    // The cut at 259 leaves 256 letters after the drive and drops ".jpg"; the limit on name parts
    // then takes one letter more.
    EXPECT_EQ(Text(Dlg()), "0 % / " + std::string(255, 'b'));
}

TEST_F(Indicator, CancelByButtonOrCloseBoxIsRememberedUntilTheNextOpen)
{
    // The second round opens on the state left by the first, so each way of cancelling must set
    // the flag afresh.
    for (bool byCloseBox : {false, true}) {
        ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 10, 0), 0);
        HWND dlg = Dlg();
        if (byCloseBox)
            SendMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            SendMessageA(GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindow(dlg));
        EXPECT_EQ(PjDispUpdateBlockIndicDialog(1), 1);
        // A remembered cancel is answered before the arguments are looked at: 9 is not one of the
        // states 0 to 6, yet the result is 1 and not -2.
        EXPECT_EQ(PjDispUpdateStatusIndicDialog(9, 0, 0), 1);
        EXPECT_EQ(PjDispUpdatePathMsgIndicDialog("x", 0), 1);
        EXPECT_EQ(Phase(), -2);
        EXPECT_EQ(PjDispCloseIndicDialog(), 1);
        EXPECT_EQ(PjDispCloseIndicDialog(), 1);
        ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 10, 0), 0);
        EXPECT_EQ(Phase(), 0);
        EXPECT_EQ(PjDispCloseIndicDialog(), 0);
        // The new open has cleared the cancel, so closing twice now answers -1 where it answered 1
        // above.
        EXPECT_EQ(PjDispCloseIndicDialog(), -1);
    }
}
