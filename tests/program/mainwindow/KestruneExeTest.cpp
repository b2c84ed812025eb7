// The real Kestrune.exe under Wine: its main window, a second start, the close
// box's shutdown and the window rectangle at the next start, and what a
// demonstration run and an offline run leave in user.lst.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "OtherProcess.h"
#include "RealInput.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "settings/UserList.h"
#include "settings/frmDevSetting.h"
#include "settings/frmSetting.h"

namespace {

constexpr const char* kClass = "KestruneFrmPcViewer";
constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";

BOOL CALLBACK CountMain(HWND w, LPARAM p)
{
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpA(cls, kClass) == 0) ++*reinterpret_cast<int*>(p);
    return TRUE;
}

class Program : public testui::TestProcess {
 public:
    explicit Program(const std::string& args = {}, const std::string& exe = BinFile("Kestrune.exe"))
        : TestProcess("\"" + exe + "\"" + (args.empty() ? "" : " " + args))
    {
    }
    // Its main window once shown and enabled, or null after the wait. Every
    // start ends by showing the device-setting list, modal over the main
    // window: it is closed with its Close button, as a user would. The main
    // window counts only once the list has been seen: before the list it is
    // shown and enabled for a moment, still in its start-up state, which
    // ignores a resize (a loaded machine stayed there past a fixed sleep).
    HWND MainWindow(DWORD ms = 20000) const
    {
        bool sawList = false;
        for (DWORD waited = 0; waited < ms; waited += 50) {
            HWND w = WindowOf(Id());
            if (w && sawList && IsWindowEnabled(w)) return w;
            if (HWND list = DevSettingList()) {
                sawList = true;
                HWND close = GetDlgItem(list, frmDevSettingForm::kCmdMainCancel);
                PostMessageA(list, WM_COMMAND, MAKEWPARAM(frmDevSettingForm::kCmdMainCancel, BN_CLICKED),
                             reinterpret_cast<LPARAM>(close));
            }
            if (WaitForSingleObject(Handle(), 50) == WAIT_OBJECT_0) return nullptr;
        }
        return nullptr;
    }
    HWND DevSettingList() const
    {
        return testui::ShownWindow(Id(), "KestruneFrmDevSetting");
    }
    HWND MessageBoxWindow(DWORD ms = 20000) const
    {
        for (DWORD waited = 0; waited < ms; waited += 50) {
            if (HWND box = testui::ShownWindow(Id(), "#32770")) return box;
            if (WaitForSingleObject(Handle(), 50) == WAIT_OBJECT_0) return nullptr;
        }
        return nullptr;
    }
    static HWND WindowOf(DWORD pid)
    {
        return testui::ShownWindow(pid, kClass);
    }
};

BOOL CALLBACK ListOwn(HWND w, LPARAM p)
{
    auto& [pid, out] = *reinterpret_cast<std::pair<DWORD, std::string>*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner != pid) return TRUE;
    char cls[64] = {}, text[128] = {};
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    out += std::string(" [") + cls + " \"" + text + "\"" + (IsWindowVisible(w) ? " visible" : "") +
           (IsWindowEnabled(w) ? " enabled" : " disabled") + "]";
    return TRUE;
}

// What the program shows when its main window is not found: which window holds it up.
std::string WindowsOf(DWORD pid)
{
    std::pair<DWORD, std::string> found{pid, {}};
    EnumWindows(ListOwn, reinterpret_cast<LPARAM>(&found));
    return found.second.empty() ? " no window" : found.second;
}

int MainWindowCount()
{
    int n = 0;
    EnumWindows(CountMain, reinterpret_cast<LPARAM>(&n));
    return n;
}

std::string Title(HWND w)
{
    char buf[256] = {};
    GetWindowTextA(w, buf, sizeof buf);
    return buf;
}


BOOL CALLBACK FindList(HWND w, LPARAM p)
{
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpA(cls, WC_LISTVIEWA) != 0) return TRUE;
    *reinterpret_cast<HWND*>(p) = w;
    return FALSE;
}

void Center(HWND control)
{
    RECT r{};
    GetClientRect(control, &r);
    testui::RealClick(control, {r.right / 2, r.bottom / 2});
}

std::string UserListValue(const std::string& section, const char* key)
{
    char buf[512] = {};
    GetPrivateProfileStringA(section.c_str(), key, "<none>", buf, sizeof buf, UserListPath().c_str());
    return buf;
}

class KestruneExe : public testing::Test {
 protected:
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        DeleteFileA(UserListPath().c_str());
    }
};

TEST_F(KestruneExe, StartsWithItsTitleAndASecondStartBringsTheFirstForward)
{
    Program first;
    ASSERT_TRUE(first.Started());
    HWND main = first.MainWindow();
    ASSERT_NE(main, nullptr) << WindowsOf(first.Id()) << ", ended " << first.Ended(0);
    EXPECT_EQ(Title(main), "Orvantix");
    // Something else in front, so the second start has something to do.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    SetForegroundWindow(other);
    Program second;
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Ended(), 0u);
    EXPECT_EQ(Program::WindowOf(second.Id()), nullptr);
    EXPECT_EQ(MainWindowCount(), 1);
    // The X server confirms the activation a moment later.
    for (int i = 0; i < 40 && GetForegroundWindow() != main; ++i) Sleep(50);
    EXPECT_EQ(GetForegroundWindow(), main);
    DestroyWindow(other);
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(first.Ended(), 0u);
}

TEST_F(KestruneExe, DemoMarksTheCaption)
{
    Program demo("-DEMO");
    HWND main = demo.MainWindow();
    ASSERT_NE(main, nullptr) << WindowsOf(demo.Id()) << ", ended " << demo.Ended(0);
    EXPECT_EQ(Title(main), "Orvantix - <Demonstration>");
    // The suffixed title is still found by a second start.
    Program second;
    EXPECT_EQ(second.Ended(), 0u);
    EXPECT_EQ(MainWindowCount(), 1);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(demo.Ended(), 0u);
    // DEMO's offline state is saved like any other.
    DWORD offLine = 0, size = sizeof offLine;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Halvane\\Kestrune\\Option", "OffLine",
                           RRF_RT_REG_DWORD, nullptr, &offLine, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(offLine, 1u);
}

TEST_F(KestruneExe, CloseBoxSavesAndTheNextStartRestoresTheWindow)
{
    RECT placed{};
    {
        Program p;
        HWND main = p.MainWindow();
        ASSERT_NE(main, nullptr) << WindowsOf(p.Id()) << ", ended " << p.Ended(0);
        Sleep(300);  // the start-up state ends at the first timer tick
        SetWindowPos(main, nullptr, 30, 40, 720, 500, SWP_NOZORDER | SWP_NOACTIVATE);
        Sleep(200);
        GetWindowRect(main, &placed);
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_EQ(p.Ended(), 0u);
    }
    for (const char* key : {"Option", "Position", "Other"}) {
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, (std::string(kProgramKey) + "\\" + key).c_str(), &k),
                  ERROR_SUCCESS)
            << key;
        if (k) RegCloseKey(k);
    }
    EXPECT_NE(GetFileAttributesA(UserListPath().c_str()), INVALID_FILE_ATTRIBUTES);
    // A first run's picture folder is the main window's folder, saved so.
    char capture[MAX_PATH] = {}, start[MAX_PATH] = {};
    DWORD size = sizeof capture;
    RegGetValueA(HKEY_CURRENT_USER, "Software\\Halvane\\Kestrune\\Option", "CaptureSavePath", RRF_RT_REG_SZ,
                 nullptr, capture, &size);
    size = sizeof start;
    RegGetValueA(HKEY_CURRENT_USER, "Software\\Halvane\\Kestrune\\Other", "StartPath", RRF_RT_REG_SZ, nullptr,
                 start, &size);
    EXPECT_NE(std::string(start), "");
    EXPECT_EQ(std::string(capture), std::string(start));
    Program again;
    HWND main = again.MainWindow();
    ASSERT_NE(main, nullptr) << WindowsOf(again.Id()) << ", ended " << again.Ended(0);
    RECT now{};
    GetWindowRect(main, &now);
    EXPECT_EQ(now.left, placed.left);
    EXPECT_EQ(now.top, placed.top);
    EXPECT_EQ(now.right, placed.right);
    EXPECT_EQ(now.bottom, placed.bottom);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(again.Ended(), 0u);
}

// Quorrane is taken from the program's own folder only: a copy of the program
// in a folder without it must not pick up the one on the search path.
TEST_F(KestruneExe, QuorraneOnlyFromTheProgramFolderAndItsAbsenceEndsTheStart)
{
    const std::string folder = MakeScratchDir("kestrune-alone");
    const std::string exe = folder + "\\Kestrune.exe";
    ASSERT_TRUE(CopyFileA(BinFile("Kestrune.exe").c_str(), exe.c_str(), FALSE));
    {
        Program alone(std::string(), exe);
        ASSERT_TRUE(alone.Started());
        HWND box = alone.MessageBoxWindow();
        ASSERT_NE(box, nullptr) << "no message about the missing library";
        EXPECT_EQ(Title(box), "Orvantix");
        EXPECT_EQ(Program::WindowOf(alone.Id()), nullptr);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(alone.Ended(), 1u);
    }
    HKEY k = nullptr;
    EXPECT_NE(RegOpenKeyA(HKEY_CURRENT_USER, kProgramKey, &k), ERROR_SUCCESS) << "a setting was written";
    if (k) RegCloseKey(k);
    RemoveTree(folder);
}

// A demonstration answers every projector with the simulated name "PJ Name",
// also the ones it shows as failed: the names saved for the user's real
// projectors stay as they were loaded, and a setting made in the run is saved
// without a simulated name. The user presses New Settings, OK and Connect,
// lets the read finish and closes the program.
TEST_F(KestruneExe, DemoKeepsTheSavedProjectorNames)
{
    std::string text = "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n";
    for (int n = 1; n <= 6; ++n) {
        const std::string id = std::to_string(n);
        text += "[Setting 00" + id + "]\r\nSettingName=Room " + id + "\r\nDeviceType=LAN\r\nLanType=IP\r\n" +
                "IPAddress=10.0.0." + id + "\r\nLanPort=7142\r\nEnabled=" + (n < 6 ? "True" : "False") +
                "\r\nLastPjName=Real " + id + "\r\n";
    }
    CreateDirectoryA(GetAppDataPath("Halvane").c_str(), nullptr);
    CreateDirectoryA(GetAppDataPath("Halvane\\Communication Settings").c_str(), nullptr);
    std::ofstream(UserListPath(), std::ios::binary | std::ios::trunc) << text;

    Program demo("-DEMO");
    ASSERT_TRUE(demo.Started());
    auto waitFor = [&](auto ready, const char* what) {
        for (int i = 0; i < 400 && !ready(); ++i) Sleep(50);
        return ready() ? testing::AssertionSuccess()
                       : testing::AssertionFailure() << what << ":" << WindowsOf(demo.Id());
    };
    HWND list = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (list = demo.DevSettingList()) && IsWindowEnabled(list); }, "no setting list"));
    Sleep(300);  // its start-up state ends at its first timer tick
    Center(GetDlgItem(list, frmDevSettingForm::kCmdNewSetting));
    HWND edit = nullptr;
    ASSERT_TRUE(waitFor([&] { return (edit = testui::ShownWindow(demo.Id(), "KestruneFrmSetting")) != nullptr; },
                        "no Edit dialog"));
    Sleep(300);
    Center(testui::ChildById(edit, frmSettingForm::kCmdOk, true));
    ASSERT_TRUE(
        waitFor([&] { return !testui::ShownWindow(demo.Id(), "KestruneFrmSetting") && IsWindowEnabled(list); },
                "the Edit dialog stays"));
    Center(GetDlgItem(list, frmDevSettingForm::kCmdMainOK));  // Connect

    HWND main = nullptr, rows = nullptr;
    auto readDone = [&] {
        main = Program::WindowOf(demo.Id());
        if (!main || !IsWindowEnabled(main) || demo.DevSettingList()) return false;
        if (!rows) EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&rows));
        const std::vector<std::string> names =
            rows ? testui::RemoteListColumn(rows, demo.Id(), 0) : std::vector<std::string>{};
        return names.size() == 7 && std::count(names.begin(), names.end(), "PJ Name") > 0;
    };
    ASSERT_TRUE(waitFor(readDone, "the projectors were not read"));
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_EQ(demo.Ended(), 0u);

    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(UserListValue("Setting 00" + std::to_string(n), "LastPjName"), "Real " + std::to_string(n));
        EXPECT_EQ(UserListValue("Setting 00" + std::to_string(n), "Enabled"), n < 6 ? "True" : "False");
    }
    EXPECT_NE(UserListValue("Setting 007", "SettingName"), "<none>") << "the new setting was not saved";
    EXPECT_EQ(UserListValue("Setting 007", "LastPjName"), "");
}

// Keys pressed on the foreground window as a user presses them: each entry
// is a key, or with alt the key with Alt held.
struct PressedKey {
    WORD vk;
    bool alt = false;
};

void PressKeys(HWND window, std::initializer_list<PressedKey> keys)
{
    testui::BringToFront(window);
    for (const PressedKey& k : keys) {
        std::vector<INPUT> events;
        auto add = [&](WORD vk, DWORD flags) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = vk;
            in.ki.dwFlags = flags;
            events.push_back(in);
        };
        if (k.alt) add(VK_MENU, 0);
        add(k.vk, 0);
        add(k.vk, KEYEVENTF_KEYUP);
        if (k.alt) add(VK_MENU, KEYEVENTF_KEYUP);
        SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
        Sleep(200);  // a menu opened by the key is up before the next one
    }
}

// Offline, every projector answers with the simulated name "PJ Name": the
// names saved for the user's real projectors must stay as they were loaded,
// while the settings the user adds in the run are saved. Two roads: a start
// offline (the saved Option\OffLine, as a demonstration leaves it), Connect in
// the start's setting list and F5; and a start online, File > Work Offline,
// Option > Communication Settings, Connect, then File > Work Offline again
// (back online) before the end.
TEST_F(KestruneExe, AnOfflineRunKeepsTheSavedProjectorNames)
{
    for (const bool startOffline : {true, false}) {
        SCOPED_TRACE(startOffline ? "started offline" : "offline from the File menu, back online at the end");
        SetUp();
        std::string text = "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n";
        for (int n = 1; n <= 4; ++n) {
            const std::string id = std::to_string(n);
            text += "[Setting 00" + id + "]\r\nSettingName=Room " + id +
                    "\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=10.0.0." + id +
                    "\r\nLanPort=7142\r\nEnabled=" + (n < 4 ? "True" : "False") + "\r\nLastPjName=Real " +
                    id + "\r\n";
        }
        text +=
            "[Setting 005]\r\nSettingName=Serial\r\nDeviceType=Serial\r\nCommPort=COM7\r\n"
            "Enabled=True\r\nLastPjName=Real 5\r\n";
        CreateDirectoryA(GetAppDataPath("Halvane").c_str(), nullptr);
        CreateDirectoryA(GetAppDataPath("Halvane\\Communication Settings").c_str(), nullptr);
        std::ofstream(UserListPath(), std::ios::binary | std::ios::trunc) << text;
        if (startOffline) {
            const DWORD one = 1;
            ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Halvane\\Kestrune\\Option", "OffLine",
                                      REG_DWORD, &one, sizeof one),
                      ERROR_SUCCESS);
        }

        Program run;
        ASSERT_TRUE(run.Started());
        auto waitFor = [&](auto ready, const char* what) {
            for (int i = 0; i < 400 && !ready(); ++i) Sleep(50);
            return ready() ? testing::AssertionSuccess()
                           : testing::AssertionFailure() << what << ":" << WindowsOf(run.Id());
        };
        HWND main = nullptr;
        if (!startOffline) {
            // Online, the start's setting list is closed; the user goes offline and opens it again.
            main = run.MainWindow();
            ASSERT_NE(main, nullptr) << WindowsOf(run.Id());
            Sleep(300);
            PressKeys(main, {{'F', true}, {'W'}});
            PressKeys(main, {{'O', true}, {'C'}});
        }
        HWND list = nullptr;
        ASSERT_TRUE(waitFor([&] { return (list = run.DevSettingList()) && IsWindowEnabled(list); },
                            "no setting list"));
        Sleep(300);  // its start-up state ends at its first timer tick
        Center(GetDlgItem(list, frmDevSettingForm::kCmdNewSetting));
        HWND edit = nullptr;
        ASSERT_TRUE(waitFor([&] { return (edit = testui::ShownWindow(run.Id(), "KestruneFrmSetting")) != nullptr; },
                            "no Edit dialog"));
        Sleep(300);
        Center(testui::ChildById(edit, frmSettingForm::kCmdOk, true));
        ASSERT_TRUE(
            waitFor([&] { return !testui::ShownWindow(run.Id(), "KestruneFrmSetting") && IsWindowEnabled(list); },
                    "the Edit dialog stays"));
        Center(GetDlgItem(list, frmDevSettingForm::kCmdMainOK));  // Connect

        HWND rows = nullptr;
        auto readDone = [&] {
            main = Program::WindowOf(run.Id());
            if (!main || !IsWindowEnabled(main) || run.DevSettingList()) return false;
            if (!rows) EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&rows));
            const std::vector<std::string> names =
                rows ? testui::RemoteListColumn(rows, run.Id(), 0) : std::vector<std::string>{};
            return names.size() == 5 && std::count(names.begin(), names.end(), "PJ Name") == 5;
        };
        ASSERT_TRUE(waitFor(readDone, "the projectors were not read"));
        if (startOffline) {
            // F5 reads them again, in the wait window that holds the main window meanwhile.
            PressKeys(rows, {{VK_F5}});
            EXPECT_TRUE(waitFor([&] { return !IsWindowEnabled(main); }, "F5 read nothing"));
            ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(main); }, "the read after F5 did not end"));
        } else {
            PressKeys(main, {{'F', true}, {'W'}});  // back online
        }
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_EQ(run.Ended(), 0u);
        DWORD offLine = 9, size = sizeof offLine;
        RegGetValueA(HKEY_CURRENT_USER, "Software\\Halvane\\Kestrune\\Option", "OffLine", RRF_RT_REG_DWORD,
                     nullptr, &offLine, &size);
        EXPECT_EQ(offLine, startOffline ? 1u : 0u) << "the run did not end in the mode it should";

        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(UserListValue("Setting 00" + std::to_string(n), "LastPjName"),
                      "Real " + std::to_string(n));
        }
        EXPECT_EQ(UserListValue("Setting 005", "CommPort"), "COM7");
        EXPECT_NE(UserListValue("Setting 006", "SettingName"), "<none>") << "the new setting was not saved";
        EXPECT_EQ(UserListValue("Setting 006", "LastPjName"), "");
        TearDown();
    }
}

}  // namespace
