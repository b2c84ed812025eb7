// Runs under code page 932 with user language 0x411 (LC_ALL=ja_JP.UTF-8).
#include <gtest/gtest.h>

#include <string>

#include "Dapplin.h"
#include "DialogProbe.h"
#include "DispCore.h"
#include "DispText.h"

using namespace probe;

namespace {

// The source is UTF-8; the library speaks the system code page.
std::string Ansi(const char8_t* u8text)
{
    const char* utf8 = reinterpret_cast<const char*>(u8text);
    // Passing -1 as the length makes each conversion run through the terminator, so a text must
    // fit 511 UTF-16 units; out has two bytes for each unit because a code page 932 character
    // takes up to two.
    wchar_t wide[512] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
    char out[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

// True when the text splits into whole characters of the code page.
bool WholeCharacters(const std::string& s)
{
    // A lead byte takes the next byte with it, so a string that ends in a lone lead byte moves i
    // to size + 1 and the comparison fails.
    std::size_t i = 0;
    while (i < s.size()) i += IsDBCSLeadByte(static_cast<BYTE>(s[i])) ? 2 : 1;
    return i == s.size();
}

std::string Shown;
// Replaces the real message box: caption and text go into one string so that a single comparison
// covers both, and OK is answered at once so that no test waits for a click.
int CaptureBox(HWND, const char* text, const char* caption, UINT)
{
    Shown = std::string(caption) + "|" + text;
    return IDOK;
}

class Japanese : public ::testing::Test {
 protected:
    void SetUp() override
    {
        // Under another code page Ansi() would give other bytes, so no expected text would hold; a
        // fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(GetACP(), 932u) << "needs LC_ALL=ja_JP.UTF-8";
        InstallClock();
        ResetLibrary(0);
    }
    void TearDown() override
    {
        // The hook lasts beyond the test that set it, so it is cleared here for the next one.
        dapplin::TestSeams().messageBox = nullptr;
        ResetLibrary(0);
    }
};

}  // namespace

TEST_F(Japanese, TextsAndFontsDefaultToTheJapaneseBlock)
{
    dapplin::App() = dapplin::DispApp{};  // as loaded: no language call at all
    ASSERT_EQ(PjDispOpenIndicDialog(nullptr, 10, 0), 0);
    ASSERT_EQ(PjDispOpenConnectDialog("h", 7142), 0);
    HWND indic = FindDialog(kIndicProbe);
    HWND conn = FindDialog(kConnectProbe);
    EXPECT_EQ(ItemText(indic, IDCANCEL), Ansi(u8"キャンセル"));
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(0, 0, 0), 0);
    EXPECT_EQ(Text(indic), Ansi(u8"画像読み込み中..."));
    ASSERT_EQ(PjDispUpdateStatusIndicDialog(2, 0, 0), 0);
    // 3 of 10 blocks in 20 s leaves 7 blocks at 6.67 s each, 46.67 s, which is shown rounded up as
    // 47.
    g_now += 20000;
    ASSERT_EQ(PjDispUpdateBlockIndicDialog(3), 0);
    EXPECT_EQ(ItemText(indic, 1003), Ansi(u8"送信ブロック数 : 3 / 10"));
    EXPECT_EQ(ItemText(indic, 1002), Ansi(u8"推定残り時間 : 00:00:47"));
    EXPECT_EQ(Text(conn), Ansi(u8"プロジェクタに接続中..."));
    EXPECT_EQ(ItemText(conn, 1012), Ansi(u8"ホスト"));
    EXPECT_EQ(ItemText(conn, 1011), Ansi(u8"ポート"));
    for (HWND control : {GetDlgItem(indic, IDCANCEL), GetDlgItem(conn, 1007)}) {
        LOGFONTA lf = FontOf(control);
        EXPECT_EQ(lf.lfFaceName, Ansi(u8"ＭＳ Ｐゴシック"));
        EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
        EXPECT_EQ(lf.lfHeight, -15);
    }
}

TEST_F(Japanese, PathFieldKeepsTheJapaneseFontInEnglish)
{
    PjDispSetDllLanguage(4000);
    ASSERT_EQ(PjDispOpenIndicDialog("C:\\a.jpg", 10, 0), 0);
    HWND indic = FindDialog(kIndicProbe);
    LOGFONTA path = FontOf(GetDlgItem(indic, 1004));
    EXPECT_EQ(path.lfFaceName, Ansi(u8"ＭＳ Ｐゴシック"));
    EXPECT_EQ(path.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(path.lfHeight, -15);
    EXPECT_STREQ(FontOf(GetDlgItem(indic, IDCANCEL)).lfFaceName, "MS Sans Serif");
}

TEST_F(Japanese, DoubleByteTextIsNeverCutInHalf)
{
    std::string a = Ansi(u8"あ"), i = Ansi(u8"い"), so = Ansi(u8"ソ");
    EXPECT_EQ(dapplin::StringCutTail("a" + a + i, 2), "a" + a);
    EXPECT_EQ(dapplin::StringCutTail("a" + a + i, 1), "a" + a);  // one more, not half of い
    EXPECT_EQ(dapplin::StringCutTail(a + "x", 1), a);
    // Three bytes less two would leave only the lead byte of あ, so the whole character goes and
    // nothing remains.
    EXPECT_EQ(dapplin::StringCutTail(a + "x", 2), "");
    EXPECT_EQ(dapplin::BoundBytes("ab" + a, 3), "ab");
    // ソ's second byte is a backslash: it must not end the directory.
    dapplin::PathParts p = dapplin::SplitPath("C:\\dir\\" + so + ".jpg");
    EXPECT_EQ(p.dir, "\\dir\\");
    EXPECT_EQ(p.name, so);
    EXPECT_EQ(p.ext, ".jpg");
}

TEST_F(Japanese, FittedDoubleByteDirectoryKeepsWholeCharacters)
{
    std::string dir = "C:\\";
    // The second byte of 表 is a backslash too, so a bytewise search for separators would split it;
    // the directory comes to 3 + 40 * 4 + 1 = 164 bytes.
    for (int n = 0; n < 40; ++n) dir += Ansi(u8"表示");
    dir += "x";  // an odd byte at the end puts a cut in the middle of a character
    ASSERT_EQ(PjDispOpenIndicDialog((dir + "\\photo.jpg").c_str(), 10, 0), 0);
    std::string shown = ItemText(FindDialog(kIndicProbe), 1004);
    std::size_t dots = shown.find("...\\photo.jpg");
    ASSERT_NE(dots, std::string::npos) << shown;
    // More than the leading "C:\" has to survive in front of the dots.
    EXPECT_GT(dots, 3u);
    EXPECT_TRUE(WholeCharacters(shown.substr(0, dots)));
    // "...\photo.jpg" is 13 bytes long, so nothing may follow the file name.
    EXPECT_EQ(shown.size(), dots + 13);
}

TEST_F(Japanese, ErrorBoxInJapanese)
{
    dapplin::TestSeams().messageBox = CaptureBox;
    // The result is 0 although the box answered IDOK, which is 1: the button pressed is not passed
    // on.
    EXPECT_EQ(PJDispErrorMessageBox(4, -3, 1, nullptr, 0), 0);
    EXPECT_EQ(
        Shown,
        Ansi(u8"Quorrane.dll エラー|電源制御\n(-3) : PJSetPower\n\nプロジェクタからの応答がありません。"));
    EXPECT_EQ(PJDispErrorMessageBox(22, -22, 0, "", 0), 0);
    EXPECT_EQ(Shown, Ansi(u8"Quorrane.dll エラー|必要なファイルが見つかりません。(Brindlex.dll)"));
}
