// Japanese typed into the one-setting dialog of the real Kestrune.exe, under
// code page 932, the way a user does it: the device-setting list shown at the
// start, a row clicked, Edit or New Settings clicked, a click into a box, and
// the keys typed on an X keyboard (the X server's test extension). The program
// runs with its own manifest (the common controls it ships with), its own
// message loop and its own subclassed boxes. What the box shows, what the list
// shows after OK and what user.lst holds after the exit are read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "OtherProcess.h"
#include "TestPaths.h"
#include "XInput.h"
#include "core/Paths.h"
#include "settings/UserList.h"
#include "settings/frmDevSetting.h"
#include "settings/frmSetting.h"

namespace {

using D = frmDevSettingForm;
using S = frmSettingForm;

constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";

// あいう as typed, and its code-page-932 bytes.
const std::wstring kAiu = L"\u3042\u3044\u3046";
const std::string kAiu932 = "\x82\xA0\x82\xA2\x82\xA4";

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return "\"" + out + "\"";
}

// A box's text as the program reads it (its ANSI bytes), across processes.
std::string BoxText(HWND box)
{
    char text[260] = {};
    SendMessageA(box, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

POINT Middle(HWND control)
{
    RECT r{};
    GetClientRect(control, &r);
    return {r.right / 2, r.bottom / 2};
}

// Just inside the box's right edge: the caret goes to the end of its text.
POINT AtEnd(HWND box)
{
    RECT r{};
    GetClientRect(box, &r);
    return {r.right - 3, r.bottom / 2};
}

class Program : public testui::TestProcess {
 public:
    Program() : TestProcess("\"" + BinFile("Kestrune.exe") + "\"") {}
    HWND Shown(const char* cls) const { return testui::ShownWindow(Id(), cls); }
};

testing::AssertionResult WaitFor(const std::function<bool()>& ready, const std::string& what,
                                 DWORD ms = 20000)
{
    for (DWORD waited = 0; waited < ms && !ready(); waited += 50) Sleep(50);
    if (ready()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << what;
}

std::string UserListValue(const std::string& section, const char* key)
{
    char buf[512] = {};
    GetPrivateProfileStringA(section.c_str(), key, "<none>", buf, sizeof buf, UserListPath().c_str());
    return buf;
}

class SettingTypedRoad : public testing::Test {
 protected:
    void SetUp() override
    {
        if (!IsDBCSLeadByte(0x82)) GTEST_SKIP() << "needs code page 932";
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        const std::string text =
            "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n"
            "[Setting 001]\r\nSettingName=Projector 1\r\nDeviceType=LAN\r\nLanType=IP\r\n"
            "IPAddress=127.0.0.2\r\nLanPort=7142\r\nEnabled=False\r\n";
        CreateDirectoryA(GetAppDataPath("Halvane").c_str(), nullptr);
        CreateDirectoryA(GetAppDataPath("Halvane\\Communication Settings").c_str(), nullptr);
        std::ofstream(UserListPath(), std::ios::binary | std::ios::trunc) << text;
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
    }

    // The program started and its device-setting list up, ready for clicks.
    testing::AssertionResult StartToList()
    {
        if (!program.Started()) return testing::AssertionFailure() << "Kestrune.exe did not start";
        auto up =
            WaitFor([&] { return (list = program.Shown("KestruneFrmDevSetting")) && IsWindowEnabled(list); },
                    "no device-setting list");
        if (!up) return up;
        Sleep(300);  // its start-up state ends at its first timer tick
        rows = GetDlgItem(list, D::kLvwDevList);
        return testing::AssertionSuccess();
    }

    // A click on the list's button, and the setting dialog it opens.
    testing::AssertionResult OpenDialog(int button)
    {
        if (!testui::XClick(GetDlgItem(list, button), Middle(GetDlgItem(list, button))))
            return testing::AssertionFailure() << "xdotool did not click";
        auto up =
            WaitFor([&] { return (dialog = program.Shown("KestruneFrmSetting")) && IsWindowEnabled(dialog); },
                    "no setting dialog");
        if (up) Sleep(300);
        return up;
    }

    // A click at the end of the box, then the text typed on the X keyboard.
    testing::AssertionResult TypeAtEnd(int id, const std::wstring& text)
    {
        HWND box = testui::ChildById(dialog, id);
        if (!box) return testing::AssertionFailure() << "no box " << id;
        if (!testui::XClick(box, AtEnd(box))) return testing::AssertionFailure() << "xdotool did not click";
        auto focused = WaitFor(
            [&] {
                GUITHREADINFO gui{};
                gui.cbSize = sizeof gui;
                return GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui) && gui.hwndFocus == box;
            },
            "the box did not take the focus", 5000);
        if (!focused) return focused;
        if (!testui::XType(box, text)) return testing::AssertionFailure() << "xdotool did not type";
        return testing::AssertionSuccess();
    }

    // The dialog's button clicked, and the dialog gone.
    testing::AssertionResult CloseDialog(int button)
    {
        HWND b = testui::ChildById(dialog, button);
        if (!testui::XClick(b, Middle(b))) return testing::AssertionFailure() << "xdotool did not click";
        return WaitFor([&] { return !program.Shown("KestruneFrmSetting") && IsWindowEnabled(list); },
                       "the setting dialog stays");
    }

    // The list closed by Connect (only Connect takes its changes; no setting
    // is enabled, so nothing is opened), then the main window: the exit saves user.lst.
    testing::AssertionResult ExitProgram()
    {
        HWND close = GetDlgItem(list, D::kCmdMainOK);
        if (!testui::XClick(close, Middle(close)))
            return testing::AssertionFailure() << "xdotool did not click";
        HWND main = nullptr;
        auto up = WaitFor(
            [&] {
                return !program.Shown("KestruneFrmDevSetting") &&
                       (main = program.Shown("KestruneFrmPcViewer")) && IsWindowEnabled(main);
            },
            "no main window after the list");
        if (!up) return up;
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (program.Ended() != 0) return testing::AssertionFailure() << "the program did not end";
        return testing::AssertionSuccess();
    }

    Program program;
    HWND list = nullptr, rows = nullptr, dialog = nullptr;
};

// Edit: the typed characters join the name whole, in the box, the list and user.lst.
TEST_F(SettingTypedRoad, EditedNameTakesTypedJapaneseWhole)
{
    ASSERT_TRUE(StartToList());
    // The first row, clicked below the header.
    RECT header{};
    GetWindowRect(reinterpret_cast<HWND>(SendMessageA(rows, LVM_GETHEADER, 0, 0)), &header);
    ASSERT_TRUE(testui::XClick(rows, {30, (header.bottom - header.top) + 6}));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(list, D::kCmdMainEdit)) != FALSE; },
                        "Edit stays disabled"));
    ASSERT_TRUE(OpenDialog(D::kCmdMainEdit));
    HWND name = testui::ChildById(dialog, S::kTxtSetName);
    ASSERT_EQ(BoxText(name), "Projector 1");

    ASSERT_TRUE(TypeAtEnd(S::kTxtSetName, kAiu));
    const std::string wanted = "Projector 1" + kAiu932;
    EXPECT_TRUE(WaitFor([&] { return BoxText(name) == wanted; }, "the name box", 5000))
        << "the box shows " << Hex(BoxText(name));

    ASSERT_TRUE(CloseDialog(S::kCmdOk));
    const std::vector<std::string> names = testui::RemoteListColumn(rows, program.Id(), 0);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], wanted) << "the list shows " << Hex(names[0]);

    ASSERT_TRUE(ExitProgram());
    const std::string saved = UserListValue("Setting 001", "SettingName");
    EXPECT_EQ(saved, wanted) << "user.lst holds " << Hex(saved);
}

// New Settings: a double-byte character counts two bytes against a box's 32,
// so the host name box takes 16 of 17 typed; the name box's own check says so
// when a character no longer fits.
TEST_F(SettingTypedRoad, TypedJapaneseCountsTwoBytesAgainstEachBoxLimit)
{
    ASSERT_TRUE(StartToList());
    ASSERT_TRUE(OpenDialog(D::kCmdNewSetting));
    HWND hostOption = testui::ChildById(dialog, S::kOptIpHost + 1);
    ASSERT_TRUE(testui::XClick(hostOption, {8, Middle(hostOption).y}));
    HWND host = testui::ChildById(dialog, S::kTxtIpHost);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(host) != FALSE; }, "the host box stays disabled", 5000));
    ASSERT_TRUE(TypeAtEnd(S::kTxtIpHost, std::wstring(17, L'\u3042')));
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += "\x82\xA0";
    EXPECT_TRUE(WaitFor([&] { return BoxText(host) == sixteen; }, "the host box", 5000))
        << "the host box shows " << Hex(BoxText(host)) << ", " << BoxText(host).size() << " bytes";

    // The name box: its own check counts the present bytes and shows 753 for
    // the character that no longer fits.
    HWND name = testui::ChildById(dialog, S::kTxtSetName);
    const std::string before = BoxText(name);
    ASSERT_LE(before.size(), 30u);
    const int fit = static_cast<int>(32 - before.size()) / 2;
    ASSERT_TRUE(TypeAtEnd(S::kTxtSetName, std::wstring(static_cast<std::size_t>(fit) + 1, L'\u3044')));
    HWND message = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (message = program.Shown("#32770")) != nullptr; }, "no message", 5000));
    std::string wanted = before;
    for (int i = 0; i < fit; ++i) wanted += "\x82\xA2";
    EXPECT_EQ(BoxText(name), wanted) << "the name box shows " << Hex(BoxText(name));
    if (message) {
        EXPECT_TRUE(testui::XKey(message, "Return"));
        EXPECT_TRUE(WaitFor([&] { return !program.Shown("#32770"); }, "the message stays", 5000));
    }

    ASSERT_TRUE(CloseDialog(S::kCmdCancel));
    ASSERT_TRUE(ExitProgram());
}

}  // namespace
