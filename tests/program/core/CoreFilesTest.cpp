// Folders, existence tests and special folders on the real (Wine) file system,
// and the input-method switch on a real window.
#include <gtest/gtest.h>
#include <windows.h>
#include <imm.h>
#include <shlobj.h>

#include <fstream>

#include "TestPaths.h"
#include "core/InputCheck.h"
#include "core/Paths.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
    void SetUp() override { m_dir = MakeScratchDir("corefiles"); }
    void TearDown() override { RemoveTree(m_dir); }
    std::string m_dir;
};

TEST_F(FilesTest, ExistenceTests)
{
    const std::string file = m_dir + "\\a.txt";
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(m_dir));
    EXPECT_FALSE(FileExists(m_dir + "\\missing.txt"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FolderExists(m_dir));
    EXPECT_TRUE(FolderExists(m_dir + "\\"));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(m_dir + "\\missing"));
    // Beyond the path limit nothing is asked of the file system.
    EXPECT_FALSE(FileExists(m_dir + "\\" + std::string(300, 'f')));
    EXPECT_FALSE(FolderExists(m_dir + "\\" + std::string(300, 'd')));
}

TEST_F(FilesTest, MakeFolderTreeApiCreatesEveryLevelBeforeABackslash)
{
    MakeFolderTreeApi(m_dir + "\\one\\two\\");
    EXPECT_TRUE(FolderExists(m_dir + "\\one\\two"));
    // Only texts before a backslash are levels: the last name stays uncreated.
    MakeFolderTreeApi(m_dir + "\\three\\four");
    EXPECT_TRUE(FolderExists(m_dir + "\\three"));
    EXPECT_FALSE(FolderExists(m_dir + "\\three\\four"));
    // A file in the way stops the walk.
    std::ofstream(m_dir + "\\blocker") << "x";
    MakeFolderTreeApi(m_dir + "\\blocker\\five\\");
    EXPECT_FALSE(FolderExists(m_dir + "\\blocker\\five"));
    MakeFolderTreeApi("");
    MakeFolderTreeApi("\\\\server");  // no share part: nothing to do, no failure
}

TEST_F(FilesTest, MakeFolderTreeMakesTheFolderPartOfAFilePath)
{
    MakeFolderTree(m_dir + "\\x\\y\\file.txt");
    EXPECT_TRUE(FolderExists(m_dir + "\\x\\y"));
    EXPECT_FALSE(FileExists(m_dir + "\\x\\y\\file.txt"));
    MakeFolderTree("nofolder.txt");
}

TEST(SpecialFolders, AppDataAndPictures)
{
    char expected[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, expected, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(GetSpecialFolder(26), expected);
    EXPECT_NE(GetSpecialFolder(26).back(), '\\');
    EXPECT_EQ(GetAppDataPath("Halvane\\user.lst"), std::string(expected) + "\\Halvane\\user.lst");
    EXPECT_FALSE(GetSpecialFolder(39).empty());
    EXPECT_EQ(GetSpecialFolder(0x7777), "");
}

TEST(ImeOff, DetachesTheInputContext)
{
    HWND edit = CreateWindowA("EDIT", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 30, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    ImeOff(edit);
    HIMC ctx = ImmGetContext(edit);
    EXPECT_EQ(ctx, nullptr);
    if (ctx) ImmReleaseContext(edit, ctx);
    DestroyWindow(edit);
}

}  // namespace
