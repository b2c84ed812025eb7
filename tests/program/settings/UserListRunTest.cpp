// The settings over a whole run of the main window: a user.lst the start-up
// read refused is reported again when the program ends, one that another
// program holds open is said to be in use (and saved on Retry at the end),
// and a USB change brings a minimised main window back with the
// device-setting list.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../core/BoxRecorder.h"
#include "../core/FakeQuorrane.h"
#include "UserDriver.h"
#include "command/PjInfoTblLink.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/Paths.h"
#include "core/ResString.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/DevSetting.h"
#include "settings/UserList.h"
#include "settings/frmDevSetting.h"
#include "ui/Form.h"
#include "ui/Pump.h"

namespace {

using testui::UserDriver;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteUserList(const std::string& text, DWORD attributes)
{
    CreateDirectoryA(GetAppDataPath("Halvane").c_str(), nullptr);
    CreateDirectoryA(GetAppDataPath("Halvane\\Communication Settings").c_str(), nullptr);
    SetFileAttributesA(UserListPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::ofstream(UserListPath(), std::ios::binary | std::ios::trunc) << text;
    SetFileAttributesA(UserListPath().c_str(), attributes);
}

void RemoveUserList()
{
    SetFileAttributesA(UserListPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(UserListPath().c_str());
}

// The user.lst messages shown so far, by id.
std::vector<int> FileMessages()
{
    std::vector<int> ids;
    for (const RecordedBox& b : BoxRecorder::Boxes())
        for (const int id : {1422, 1747, 112})
            if (b.text.rfind(GetResString(id), 0) == 0) ids.push_back(id);
    return ids;
}

class MainWindowRun : public testing::Test {
 protected:
    void SetUp() override
    {
        RemoveUserList();
        core::ProgramEndHook() = [](unsigned) {};
        mainwindow::Links() = {};
        GlobalInit();
        ResIdOffset = 4000;
        AsianFontUse = kFalse;
        DemoStart = kFalse;
        TwipsPerPixelX = ui::ScreenTwipsPerPixelX();
        TwipsPerPixelY = ui::ScreenTwipsPerPixelY();
        ResFontInit();
    }
    void TearDown() override
    {
        if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
        mainwindow::Links() = {};
        UsbPjCount = 0;
        UsbPjList.clear();
        RemoveUserList();
    }
    void Open()
    {
        frmPcViewer.Create();
        ASSERT_TRUE(frmPcViewer.IsLoaded());
        ui::PumpPending();
    }
    void Close() { SendMessageA(frmPcViewer.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }  // the close box
    FakeQuorrane fake;
    BoxRecorder boxes;
};

// A file the start-up read refused is not written at the end either: the
// end shows why, as the start did (a hidden or system file is not found by
// the reader, which says nothing, and the writer refuses it with 1422).
TEST_F(MainWindowRun, ARefusedUserListIsReportedAgainAtTheEnd)
{
    const std::string ours =
        "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n"
        "[Setting 001]\r\nSettingName=Hall\r\nIPAddress=10.0.0.1\r\n";
    const std::string foreign =
        "[Header Info]\r\nMagicCode=another program\r\n"
        "[Setting 001]\r\nSettingName=Hall\r\nIPAddress=10.0.0.1\r\n";
    struct Case {
        const char* what;
        std::string text;
        DWORD attributes;
        std::vector<int> atStart, atEnd;
    } cases[] = {
        {"another program's file", foreign, FILE_ATTRIBUTE_NORMAL, {1747}, {1747}},
        {"a hidden file", ours, FILE_ATTRIBUTE_HIDDEN, {}, {1422}},
        {"a system file", ours, FILE_ATTRIBUTE_SYSTEM, {}, {1422}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        BoxRecorder::Boxes().clear();
        WriteUserList(c.text, c.attributes);
        Open();
        EXPECT_EQ(FileMessages(), c.atStart);
        EXPECT_EQ(DevSetStoreCount, 0);
        BoxRecorder::Boxes().clear();
        Close();
        EXPECT_FALSE(frmPcViewer.IsLoaded());
        EXPECT_EQ(FileMessages(), c.atEnd);
        EXPECT_EQ(BoxRecorder::Boxes().size(), c.atEnd.size());
        EXPECT_EQ(ReadFile(UserListPath()), c.text);
        TearDown();
    }
}

// Another program's handle on user.lst, opened as an editor, a backup or a
// virus scanner opens it: without sharing, or letting others only read.
class Holder {
 public:
    explicit Holder(DWORD share)
    {
        m_h = CreateFileA(UserListPath().c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~Holder() { Release(); }
    bool Holds() const { return m_h != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }

 private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
};

// The message boxes are recorded and answered from the queue; the holder lets
// go while the box numbered releaseAt (from 1) is shown, as a user who closed
// the other program before pressing Retry.
struct HeldBoxes {
    static Holder*& holder()
    {
        static Holder* h = nullptr;
        return h;
    }
    static std::size_t& releaseAt()
    {
        static std::size_t n = 0;
        return n;
    }
    static int Answer(const std::string& text, const std::string& title, uint32_t style)
    {
        BoxRecorder::Boxes().push_back({text, title, style});
        if (BoxRecorder::Boxes().size() == releaseAt() && holder()) holder()->Release();
        if (BoxRecorder::Answers().empty()) return BoxRecorder::DefaultAnswer();
        const int a = BoxRecorder::Answers().front();
        BoxRecorder::Answers().pop_front();
        return a;
    }
};

std::string TwoSettings()
{
    std::string text = "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n";
    for (const char* n : {"1", "2"})
        text += std::string("[Setting 00") + n + "]\r\nSettingName=Room " + n +
                "\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=10.0.0." + n +
                "\r\nLanPort=7142\r\nEnabled=False\r\nLastPjName=Real " + n + "\r\n";
    return text;
}

std::string Describe(const std::vector<RecordedBox>& boxes)
{
    std::string s;
    for (const RecordedBox& b : boxes) s += "[" + b.title + ": " + b.text + "]";
    return s;
}

// user.lst held open by another program when the run starts: the start says
// the file is in use (not that it is corrupted) and runs without settings; a
// setting the user adds in that run is not saved over the file, whether the
// other program still holds it at the end or has let go.
TEST_F(MainWindowRun, AUserListHeldAtTheStartIsSaidToBeInUseAndNeverWrittenOver)
{
    for (const bool stillHeldAtTheEnd : {false, true}) {
        SCOPED_TRACE(stillHeldAtTheEnd ? "still held at the end" : "let go before the end");
        SetUp();
        DevSettingClear();
        BoxRecorder::Boxes().clear();
        WriteUserList(TwoSettings(), FILE_ATTRIBUTE_NORMAL);
        Holder other(0);
        ASSERT_TRUE(other.Holds());
        Open();
        ASSERT_EQ(BoxRecorder::Boxes().size(), 1u) << Describe(BoxRecorder::Boxes());
        const RecordedBox& box = BoxRecorder::Boxes()[0];
        EXPECT_EQ(box.text, "user.lst " + GetResString(1423));
        EXPECT_EQ(box.title, GetResString(3));
        EXPECT_EQ(box.style & 0xF, static_cast<uint32_t>(MB_OK));
        EXPECT_EQ(box.style & MB_ICONMASK, static_cast<uint32_t>(MB_ICONEXCLAMATION));
        EXPECT_EQ(DevSetStoreCount, 0);
        // The user registers a setting in that run.
        DevSettingRec r{};
        DevSettingDefaults(r);
        SetRecText(r.IpAddress, "10.0.0.9");
        r.bytSectionNameType = 1;
        DevStoreSet(0, r);
        uint8_t name[257] = {};
        SetRecText(name, "Added");
        DevStoreSetName(0, name);

        if (!stillHeldAtTheEnd) other.Release();
        BoxRecorder::Boxes().clear();
        Close();
        EXPECT_FALSE(frmPcViewer.IsLoaded());
        EXPECT_EQ(Describe(BoxRecorder::Boxes()), "");
        other.Release();
        EXPECT_EQ(ReadFile(UserListPath()), TwoSettings());
        TearDown();
    }
}

// user.lst read at the start and held by another program when the run ends,
// after the user deleted a setting: the end says the file is in use and offers
// Retry and Cancel as the ini file's write does. Retry after the other
// program let go saves the run's change; Cancel leaves the file as it was.
// A holder that lets others read still keeps the file from being replaced.
TEST_F(MainWindowRun, AUserListHeldAtTheEndOffersRetryAndCancel)
{
    struct Case {
        const char* what;
        DWORD share;
        std::vector<int> answers;
        std::size_t releaseAt;  // 0: held until the program ended
        bool saved;
    } cases[] = {
        {"Retry, Retry once the other program let go", 0, {IDRETRY, IDRETRY}, 2, true},
        {"Cancel", 0, {IDCANCEL}, 0, false},
        {"a holder that lets others read, Retry once it let go", FILE_SHARE_READ, {IDRETRY}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        DevSettingClear();
        WriteUserList(TwoSettings(), FILE_ATTRIBUTE_NORMAL);
        Open();
        ASSERT_EQ(DevSetStoreCount, 2);
        // The user deletes the selected setting in the device-setting list and accepts.
        UserDriver d([] { return frmDevSetting.Hwnd(); });
        d.Click(frmDevSettingForm::kCmdDelSetting).Click(frmDevSettingForm::kCmdMainOK);
        const auto errors = d.Run([] { frmDevSetting.FormShow(); });
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        ASSERT_EQ(DevSetStoreCount, 1);
        const std::string kept = DevSetStoreNames[0];
        const std::string gone = kept == "Room 1" ? "Setting 002" : "Setting 001";

        Holder other(c.share);
        ASSERT_TRUE(other.Holds());
        BoxRecorder::Boxes().clear();
        BoxRecorder::Answers().assign(c.answers.begin(), c.answers.end());
        HeldBoxes::holder() = &other;
        HeldBoxes::releaseAt() = c.releaseAt;
        core::MessageBoxHook() = HeldBoxes::Answer;
        Close();
        HeldBoxes::holder() = nullptr;
        EXPECT_FALSE(frmPcViewer.IsLoaded());
        other.Release();
        const std::vector<RecordedBox> shown = BoxRecorder::Boxes();
        ASSERT_EQ(shown.size(), c.answers.size()) << Describe(shown);
        for (const RecordedBox& b : shown) {
            EXPECT_EQ(b.text, "user.lst " + GetResString(1422));
            EXPECT_EQ(b.title, GetResString(3));
            EXPECT_EQ(b.style & 0xF, static_cast<uint32_t>(MB_RETRYCANCEL));
            EXPECT_EQ(b.style & MB_ICONMASK, static_cast<uint32_t>(MB_ICONEXCLAMATION));
        }
        const std::string after = ReadFile(UserListPath());
        if (c.saved) {
            EXPECT_EQ(after.find("[" + gone + "]"), std::string::npos) << after;
            EXPECT_NE(after.find("SettingName=" + kept), std::string::npos) << after;
        } else {
            EXPECT_EQ(after, TwoSettings());
        }
        TearDown();
    }
}

// A USB change while the device-setting list is closed restores a minimised
// main window before it opens the list.
TEST_F(MainWindowRun, AUsbChangeRestoresAMinimisedMainWindow)
{
    Open();
    frmPcViewer.SetState(ui::WindowState::Minimized);
    ui::PumpPending();
    ASSERT_EQ(frmPcViewer.State(), ui::WindowState::Minimized);
    UsbPjCount = 1;
    UsbPjList.assign(1, kTrue);
    ui::WindowState whileOpen = ui::WindowState::Minimized;
    testui::UserDriver d([] { return frmDevSetting.Hwnd(); });
    d.Look([&](HWND) { whileOpen = frmPcViewer.State(); }).Click(frmDevSettingForm::kCmdMainCancel);
    const auto errors = d.Run([] { frmDevSetting.UsbDevChange(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(whileOpen, ui::WindowState::Normal);
    EXPECT_EQ(frmPcViewer.State(), ui::WindowState::Normal);
    Close();
}

}  // namespace
