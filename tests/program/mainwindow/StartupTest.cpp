// Start-up before any window: the language and switch tables, the calls into
// Quorrane in their order (offline and under DEMO too), the USB count, and a
// missing Quorrane ending the start with one message and nothing written.
#include <gtest/gtest.h>
#include <windows.h>

#include "../core/BoxRecorder.h"
#include "../core/FakeQuorrane.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/Paths.h"
#include "core/ResString.h"

namespace {

// Runs the start-up steps one by one and as a whole, and reads the outcome from process-wide
// globals, the fake library's call log, the recorded message boxes and the registry. Those globals
// outlive a test, so each case sets the ones it depends on before it calls a step. The tests that
// reach the library share a fixture, which deletes this registry key before and after each of them
// so that no stored setting passes from one to the next.
constexpr const char* kProgramKey = "Software\\Halvane\\Kestrune";

// Replaces the program's end with a counter, so that control returns to the test. The hook's
// lambda captures nothing, so its results live in function statics. Only the call count is zeroed
// here; the code means something once the count is above zero.
struct EndRecorder {
    EndRecorder()
    {
        Calls() = 0;
        core::ProgramEndHook() = [](unsigned code) {
            ++Calls();
            Code() = code;
        };
    }
    static int& Calls()
    {
        static int n = 0;
        return n;
    }
    static unsigned& Code()
    {
        static unsigned c = 0;
        return c;
    }
};

struct LanguageCase {
    int32_t langId;
    const char* line;   // the words after the program's name
    bool detailBefore;  // StartMode 1 in the registry
    int32_t offset;
    bool asian;
    bool detail;
    bool demo;
};

TEST(Startup, LanguageAndSwitchTable)
{
    // A switch is a whole word behind one dash or slash, in either case: "-D" counts, while "-DE",
    // "D" and "--D" do not. Where two conflict the later one wins, so "-D -N" leaves detail off
    // and "/J /E" gives 4000. The Asian font follows the language id alone: 0x411 with "/E" moves
    // to 4000 but keeps the font, and 0x409 with "/j" goes to 0 without it. Quotes around a switch
    // are dropped.
    const LanguageCase cases[] = {
        {0x411, "", false, 0, true, false, false},
        {0x407, "", false, 4000, false, false, false},  // German
        {0x412, "", false, 4000, true, false, false},   // Korean
        {0x812, "", false, 4000, true, false, false},
        {0x804, "", false, 4000, true, false, false},  // Chinese
        {0x404, "", false, 4000, true, false, false},
        {0xC04, "", false, 4000, true, false, false},
        {0x1004, "", false, 4000, true, false, false},
        {0x1404, "", false, 4000, true, false, false},
        {0x409, "/d", false, 4000, false, true, false},
        {0x409, "-d", false, 4000, false, true, false},
        {0x409, "-D", false, 4000, false, true, false},
        {0x409, "/D", false, 4000, false, true, false},
        {0x409, "-DE D --D", false, 4000, false, false, false},
        {0x409, "-D -N", false, 4000, false, false, false},
        {0x409, "-N", true, 4000, false, false, false},
        {0x409, "", true, 4000, false, true, false},
        {0x409, "/J /E", false, 4000, false, false, false},
        {0x411, "/E", false, 4000, true, false, false},
        {0x409, "/j", false, 0, false, false, false},
        {0x409, "-G", false, 8000, false, false, false},
        {0x409, "-F", false, 12000, false, false, false},
        {0x409, "-i", false, 16000, false, false, false},
        {0x409, "-SP", false, 20000, false, false, false},
        {0x409, "/sw", false, 24000, false, false, false},
        {0x409, "\"-demo\" -USB", false, 4000, false, false, true},
        {0x409, "x -J", false, 0, false, false, false},
        // Only ten words count: the eleventh switch is dropped.
        {0x409, "a b c d e f g h i j -D", false, 4000, false, false, false},
        {0x409, "a b c d e f g h i -D", false, 4000, false, true, false},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.langId << " '" << c.line << "'");
        // Without these resets a row could pass on the result of the row before. Detail starts
        // from the row's own value: "-N" has to turn true into false, and an empty line has to
        // keep it.
        ResIdOffset = 0;
        AsianFontUse = kFalse;
        DemoStart = kFalse;
        DetailMsg = ToVBool(c.detailBefore);
        core::LanguageAndSwitches(c.langId, core::SplitCommandLine(c.line, 10));
        EXPECT_EQ(ResIdOffset, c.offset);
        EXPECT_EQ(AsianFontUse != 0, c.asian);
        EXPECT_EQ(DetailMsg != 0, c.detail);
        EXPECT_EQ(DemoStart != 0, c.demo);
        // The id is kept as passed in, even when a switch has chosen another language.
        EXPECT_EQ(UserLangId, c.langId);
    }
}

// A second start finds the first instance's window and ends, also when the
// system refuses to bring that window forward: two copies would both write
// their settings at the end.
TEST(Startup, ASecondStartEndsWhenTheFirstWindowCannotComeForward)
{
    ResIdOffset = 4000;
    // Static, so that the lambda can store the handle without a capture.
    static HWND asked = nullptr;
    const core::ForegroundFn real = core::ForegroundHook();
    core::ForegroundHook() = [](HWND w) {
        asked = w;
        return false;
    };
    // Plays the first instance by its caption, string 3, which is read under the same offset as in
    // the check below.
    HWND first = CreateWindowExA(0, "STATIC", GetResString(3).c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(core::FirstWindowActivate());
    char title[64] = {};
    GetWindowTextA(asked, title, sizeof title);
    EXPECT_EQ(std::string(title), GetResString(3)) << "the window asked to come forward";
    DestroyWindow(first);
    core::ForegroundHook() = real;
}

class StartupWithFake : public testing::Test {
 protected:
    // The fake and the box recorder are members, so both exist before this runs.
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey);
        GlobalInit();
        DemoStart = kFalse;
        OffLine = kFalse;
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey); }
    // Returns void because ASSERT_EQ leaves the function with a plain return; a failure ends this
    // helper, not the calling test.
    static void SetOffLineInRegistry()
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Halvane\\Kestrune\\Option", &k), ERROR_SUCCESS);
        const DWORD one = 1;
        RegSetValueExA(k, "OffLine", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        RegCloseKey(k);
    }
    FakeQuorrane fake;
    BoxRecorder boxes;
};

TEST_F(StartupWithFake, QuorraneIsCalledInStepOrderAlsoOfflineAndUnderDemo)
{
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "DEMO" : "offline in the registry");
        core::QuorraneProc<void(WINAPI*)()>("FakeReset")();
        if (!demo) SetOffLineInRegistry();
        core::StartupPrepare(demo ? std::vector<std::string>{"", "-DEMO", "/E"}
                                  : std::vector<std::string>{""});
        const std::string log = fake.Log();
        const size_t lan = log.find("PJSetLanRecoveryParameter(3,500)");
        const size_t quality = log.find("PJSetImageQuality(");
        const size_t language = log.find("PJSetDllLanguage(");
        const size_t usb = log.find("USBStart()");
        // The two ends need their own check, the middle calls do not. A missing call gives npos,
        // the largest size_t, so a lost quality or language call fails as the left side of a
        // comparison below, but a lost USBStart would pass as the right side.
        ASSERT_NE(lan, std::string::npos) << log;
        ASSERT_NE(usb, std::string::npos) << log;
        EXPECT_LT(lan, quality);
        EXPECT_LT(quality, language);
        EXPECT_LT(language, usb);
        EXPECT_TRUE(OffLine);
        EXPECT_EQ(DemoStart != 0, demo);
        EXPECT_TRUE(UsbEnable);
        // Only this pass fixes the language by a switch, "/E", so only here is the argument known.
        if (demo) {
            EXPECT_NE(log.find("PJSetDllLanguage(0)"), std::string::npos) << log;
        }
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_GT(TwipsPerPixelX, 0);
    }
}

TEST_F(StartupWithFake, UsbCountFromTheLibrary)
{
    fake.Result("USBStart", 2);
    core::UsbStartStep();
    EXPECT_EQ(UsbPjCount, 2);
    ASSERT_EQ(UsbPjList.size(), 2u);
    EXPECT_TRUE(UsbPjList[0]);
    EXPECT_TRUE(UsbPjList[1]);
    EXPECT_TRUE(boxes.Boxes().empty());

    // Runs on the state left by the two projectors above, so the count and the list must really be
    // cleared on failure.
    fake.Result("USBStart", -1);
    // Selects the English strings, as the message is compared literally.
    ResIdOffset = 4000;
    core::UsbStartStep();
    EXPECT_EQ(UsbPjCount, 0);
    EXPECT_TRUE(UsbPjList.empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Controlling the USB device failed.");
    EXPECT_EQ(boxes.Boxes()[0].title, GetResString(3));
    EXPECT_TRUE(boxes.Boxes()[0].style & MB_ICONEXCLAMATION);
}

TEST_F(StartupWithFake, MissingQuorraneEndsWithOneMessageAndWritesNothing)
{
    // Must exist before Main runs, or the failed start would end the test process.
    EndRecorder end;
    core::SetQuorranePath(BinFile("NoSuchQuorrane.dll"));
    Main();
    // Put back before the first assertion that can leave the test, so later tests load the fake
    // again.
    core::SetQuorranePath(BinFile("QuorraneFake.dll"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const RecordedBox& box = boxes.Boxes()[0];
    EXPECT_FALSE(box.text.empty());
    EXPECT_EQ(box.title, GetResString(3));
    // The masks keep just the icon and button bits, so the foreground flag is checked separately.
    EXPECT_EQ(box.style & (MB_ICONMASK | MB_TYPEMASK), static_cast<uint32_t>(MB_ICONEXCLAMATION | MB_OK));
    EXPECT_TRUE(box.style & MB_SETFOREGROUND);
    EXPECT_EQ(EndRecorder::Calls(), 1);
    EXPECT_EQ(EndRecorder::Code(), 1u);
    HKEY k = nullptr;
    // SetUp deleted the key, so it can be opened only if the failed start created it.
    EXPECT_NE(RegOpenKeyA(HKEY_CURRENT_USER, kProgramKey, &k), ERROR_SUCCESS) << "a setting was written";
    if (k) RegCloseKey(k);
}

}  // namespace
