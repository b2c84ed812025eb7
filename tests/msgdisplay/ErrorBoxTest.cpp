/*
 * Checks which message box the library asks for, given a function number, an error code and the
 * display options. The fixture puts CaptureBox in the message box seam, so most cases show nothing
 * on the screen and read the request from g_shown. The last case clears the seam to get a real
 * box, which blocks its caller, so a timer set beforehand has to find, record and close it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Dapplin.h"
#include "DialogProbe.h"
#include "DispCore.h"

using namespace probe;

namespace {

// What the latest captured box was asked to show, with a count of the calls since the last
// clearing.
struct Shown {
    int calls = 0;
    HWND owner = nullptr;
    std::string text, caption;
    UINT type = 0;
} g_shown;

// Stands in for MessageBoxA. It must return nonzero, because the library reports a 0 as a box that
// was not shown.
int CaptureBox(HWND owner, const char* text, const char* caption, UINT type)
{
    ++g_shown.calls;
    g_shown.owner = owner;
    g_shown.text = text;
    g_shown.caption = caption;
    g_shown.type = type;
    return IDOK;
}

class ErrorBox : public ::testing::Test {
 protected:
    void SetUp() override
    {
        InstallClock();
        ResetLibrary(4000);
        g_shown = {};
        dapplin::TestSeams().messageBox = CaptureBox;
    }
    void TearDown() override
    {
        // A null seam means the real message box, so later fixtures in this executable do not
        // inherit the capture.
        dapplin::TestSeams().messageBox = nullptr;
        ResetLibrary(4000);
    }
};

// Text appended to the body when the note argument is 1; the cases below show that 0 and 2 leave
// it out.
const char kNote[] =
    "\nThe connection environment might be experiencing technical difficulties, or\n"
    "you may need to adjust IP address settings.\nPlease make sure that IP Adress is spelled correctly.";

}  // namespace

TEST_F(ErrorBox, BuildsTheTextOfTheTablesRow)
{
    // With detailed set, the body follows a title line, a line with the code and the function's
    // name, and a blank line. For 4 and -3 that gives "Power Control", "(-3) : PJSetPower", a
    // blank line and the message; without it only the message is shown. The pair 0, 0 is a valid
    // row with empty texts, so it still shows a box.
    struct Case {
        int func, code, detailed, note;
        std::string body;
    } cases[] = {
        {4, -3, 1, 0, "Power Control\n(-3) : PJSetPower\n\nThere is no projector response."},
        {1, -8, 0, 0, "Failure in the connection."},
        {1, -13, 0, 0, "Failure in the connection."},
        {1, -14, 0, 0, "Failure in the connection."},
        {29, -4, 0, 0, "A send error has occurred."},
        {3, -1, 0, 0, "Invalid communications device ID."},  // the row's own -1, not the common one
        {16, -19, 0, 0,
         "The projector at the sending destination does not support files of the JPEG format."},
        {22, -22, 0, 0, "A required file cannot be found. (Brindlex.dll)"},
        {22, -2, 0, 0, "Invalid communications device ID."},
        {40, -9, 1, 0, "Get Logo Authority\n(-9) : PJGetLogoAuthority\n\nDifferent Passcode"},
        {43, -1, 1, 0,
         "Acquisition of Input Signal Information\n(-1) : PJGetTestPatternInformation\n\nThere has been "
         "specification of a communications device for which initialization processing has not been "
         "executed."},
        {25, -24, 0, 1, std::string("The specified HoktKey is being used by another process.") + kNote},
        {25, -24, 0, 2, "The specified HoktKey is being used by another process."},
        {0, 0, 0, 0, ""},
        {0, 0, 1, 0, "\n(0) : \n\n"},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so the call count of 1 and the texts belong to this row alone.
        g_shown = {};
        EXPECT_EQ(PJDispErrorMessageBox(c.func, c.code, c.detailed, nullptr, c.note), 0) << c.func << c.code;
        EXPECT_EQ(g_shown.calls, 1);
        EXPECT_EQ(g_shown.text, c.body) << c.func << " " << c.code;
        EXPECT_EQ(g_shown.caption, "Quorrane.dll Error");
        EXPECT_EQ(g_shown.type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    }
}

TEST_F(ErrorBox, ShowsNothingForPairsOutsideTheTable)
{
    struct Case {
        int func, code;
    } cases[] = {{4, -6}, {44, -1}, {-1, -1}, {0, -1}, {3, -4}, {40, -10}, {19, -2}};
    for (const Case& c : cases)
        EXPECT_EQ(PJDispErrorMessageBox(c.func, c.code, 1, nullptr, 1), -1) << c.func << " " << c.code;
    // Functions 18 and 20 lie inside the table's range but have no row for any code tried here,
    // -30 to 5.
    for (int func : {18, 20})
        for (int code = -30; code <= 5; ++code)
            EXPECT_EQ(PJDispErrorMessageBox(func, code, 0, nullptr, 0), -1);
    // The refusal comes before the box: none of the calls above reached the seam.
    EXPECT_EQ(g_shown.calls, 0);
}

// Fault mended: a box that could not be shown (MessageBox answers 0) was reported as shown.
TEST_F(ErrorBox, BoxThatCannotBeShownIsAFailure)
{
    dapplin::TestSeams().messageBox = [](HWND, const char*, const char*, UINT) { return 0; };
    EXPECT_EQ(PJDispErrorMessageBox(4, -3, 1, nullptr, 0), -1);
    dapplin::TestSeams().messageBox = CaptureBox;
    // The same arguments succeed once the box does, so the -1 above came from the box and not from
    // the table lookup.
    EXPECT_EQ(PJDispErrorMessageBox(4, -3, 1, nullptr, 0), 0);
}

TEST_F(ErrorBox, CaptionAndOwner)
{
    // An empty caption counts as none and gives the default, just as a null one does.
    EXPECT_EQ(PJDispErrorMessageBox(4, -1, 0, "", 0), 0);
    EXPECT_EQ(g_shown.caption, "Quorrane.dll Error");
    EXPECT_EQ(PJDispErrorMessageBox(4, -1, 0, "Kestrune", 0), 0);
    EXPECT_EQ(g_shown.caption, "Kestrune");
    EXPECT_EQ(g_shown.owner, nullptr);

    ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 1, 0), 0);
    EXPECT_EQ(PJDispErrorMessageBox(4, -1, 0, nullptr, 0), 0);
    // An open indicator becomes the box's owner. With only the connecting dialog left open, the
    // owner is null again.
    EXPECT_EQ(g_shown.owner, FindDialog(kIndicProbe));
    ASSERT_EQ(PjDispOpenConnectDialog("h", 1), 0);  // never an owner
    EXPECT_EQ(PjDispCloseIndicDialog(), 0);
    EXPECT_EQ(PJDispErrorMessageBox(4, -1, 0, nullptr, 0), 0);
    EXPECT_EQ(g_shown.owner, nullptr);
}

TEST_F(ErrorBox, MismatchedTemplateFromAnOffsetFallsBackToTheBuiltInOne)
{
    // Offset -5 turns the detailed template (6) into the title template (1),
    // whose %s would take the error code as a text.
    PjDispSetDllLanguage(-5);
    EXPECT_EQ(PJDispErrorMessageBox(4, -3, 1, nullptr, 0), 0);
    // A position of 0 means the title line is empty: no title was found at this offset, yet the
    // built-in template still prints the code as a number and the function's name.
    EXPECT_EQ(g_shown.text.find("\n(-3) : PJSetPower\n\n"), 0u) << g_shown.text;
    // Offsets beyond the id range load nothing rather than wrapping around.
    for (int offset : {0x7FFFFFFF, -0x7FFFFFFF - 1, 65536}) {
        // 65536 cut to 16 bits is 0, so a wrapped id would read the texts of offset 0. The box is
        // still shown, with an empty text and the caller's caption.
        PjDispSetDllLanguage(offset);
        EXPECT_EQ(PJDispErrorMessageBox(4, -3, 1, "c", 1), 0);
        EXPECT_EQ(g_shown.text, "");
        EXPECT_EQ(g_shown.caption, "c");
    }
}

namespace {
// What the timer found out about the real box before closing it; the test reads it after the box
// has returned.
struct BoxSeen {
    std::string caption, text;
    HWND owner = nullptr;
    bool found = false;
} g_seen;

BOOL CALLBACK FindBox(HWND hwnd, LPARAM)
{
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    // The indicator is a visible dialog of the same class, so it is told apart by its path field
    // and skipped.
    if (std::string(cls) != "#32770" || !IsWindowVisible(hwnd) || GetDlgItem(hwnd, kIndicProbe)) return TRUE;
    g_seen.found = true;
    g_seen.caption = Text(hwnd);
    g_seen.text = ItemText(hwnd, 0xFFFF);  // the message box's text control
    g_seen.owner = GetWindow(hwnd, GW_OWNER);
    // Posted, not sent, so the box closes only after this enumeration has returned to its message
    // loop.
    PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    return FALSE;
}

// Runs inside the message box's own modal loop, which dispatches the thread's timers. It tries
// every 50 ms until the box is up, then stops itself.
void CALLBACK CloseBoxTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), FindBox, 0);
    if (g_seen.found) KillTimer(nullptr, id);
}
}  // namespace

TEST_F(ErrorBox, RealBoxIsOwnedByTheIndicatorAndClosesWithOk)
{
    dapplin::TestSeams().messageBox = nullptr;
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 1, 0), 0);
    HWND indic = FindDialog(kIndicProbe);
    g_seen = {};
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseBoxTimer);
    EXPECT_EQ(PJDispErrorMessageBox(29, -4, 1, nullptr, 0), 0);
    // Stops the timer in case no box ever appeared; after a successful run it is already gone and
    // this call does nothing.
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_seen.found);
    EXPECT_EQ(g_seen.caption, "Quorrane.dll Error");
    EXPECT_EQ(g_seen.text, "Any Command\n(-4) : PJAnyCommand\n\nA send error has occurred.");
    EXPECT_EQ(g_seen.owner, indic);
}
