// The settings over a whole run of the main window: a user.lst the start-up
// read refused is reported again when the program ends, and a USB change
// brings a minimised main window back with the device-setting list.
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
