// The registry class against the real (Wine) registry, and the program's
// registry settings with their defaults, ranges and write-back.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cmath>

#include "FakeQuorrane.h"
#include "TestPaths.h"
#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/RegEdit.h"
#include "core/RegSettings.h"

namespace {

// SetUp deletes the parent of this key, so the first write of a test has to create both levels.
const char* const kScratch = "Software\\KestruneTests\\core-regedit";

HKEY Hkcu()
{
    return HKEY_CURRENT_USER;
}

// Opens the key for reading and never creates it, so the check cannot cause what it looks for. Any
// failure to open counts as a missing key.
bool KeyExists(const std::string& sub)
{
    HKEY k;
    if (RegOpenKeyExA(Hkcu(), sub.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Goes past clsRegEdit, so a test can store types and sizes of its own choosing. A failed ASSERT
// returns from this helper alone and the calling test carries on.
void RawSet(const std::string& sub, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(Hkcu(), sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(k);
}

// The found flag tells a stored value of no bytes from a missing one; both leave data empty.
struct Raw {
    DWORD type = 0;
    std::vector<uint8_t> data;
    bool found = false;
};

Raw RawGet(const std::string& sub, const char* name)
{
    Raw r;
    std::vector<uint8_t> buf(8192);
    DWORD size = static_cast<DWORD>(buf.size());
    // RRF_RT_ANY accepts every value type, and RRF_NOEXPAND leaves variables in REG_EXPAND_SZ
    // texts as they are. The call takes size as the room in buf and returns the bytes used; a
    // value over 8192 bytes fails and counts as not found.
    if (RegGetValueA(Hkcu(), sub.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &r.type, buf.data(), &size) ==
        ERROR_SUCCESS) {
        r.found = true;
        r.data.assign(buf.begin(), buf.begin() + size);
    }
    return r;
}

// Sets both the root and the sub key, as an object without a root can neither read nor write (see
// NoRootNoAccess).
clsRegEdit Scratch(const std::string& sub = kScratch)
{
    clsRegEdit reg;
    reg.RegKey(clsRegEdit::kCurrentUser);
    reg.SubKey(sub);
    return reg;
}

class RegEditTest : public ::testing::Test {
 protected:
    // Also clears what an aborted run left behind. The result is ignored because normally there is
    // nothing to delete.
    void SetUp() override { RegDeleteTreeA(Hkcu(), "Software\\KestruneTests"); }
    void TearDown() override { RegDeleteTreeA(Hkcu(), "Software\\KestruneTests"); }
};

// A missing value leaves the caller's vectors as they were: bin keeps {1, 2} and names keeps
// "keep", although both calls return 0. A stored value that is too long or has no bytes empties
// the vector instead, as ValuesAreReadByBytesWhateverTheirType shows.
TEST_F(RegEditTest, ReadersGiveDefaultsWithoutCreatingAnything)
{
    const clsRegEdit reg = Scratch();
    EXPECT_EQ(reg.GetDWORD("x", 42), 42);
    EXPECT_EQ(reg.GetString("x", "def"), "def");
    EXPECT_EQ(reg.GetStringReadOnly("x", "def"), "def");
    std::vector<uint8_t> bin{1, 2};
    EXPECT_EQ(reg.GetBinary("x", bin), 0);
    EXPECT_EQ(bin, (std::vector<uint8_t>{1, 2}));
    std::vector<std::string> names{"keep"};
    EXPECT_EQ(reg.EnumValueName(names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"keep"});
    EXPECT_FALSE(reg.DeleteValueName("x"));
    EXPECT_FALSE(reg.DeleteSubKey("x"));
    // Checked last, so that it covers every reader and delete call above.
    EXPECT_FALSE(KeyExists(kScratch));
}

TEST_F(RegEditTest, WritersCreateEveryLevelAndRoundTrip)
{
    // Two levels below the scratch key, none of which exists yet, so the first SetDWORD has to
    // create the whole chain.
    const clsRegEdit reg = Scratch(std::string(kScratch) + "\\a\\b");
    // The registry holds -5 as the unsigned 0xFFFFFFFB; reading it back must restore the sign.
    EXPECT_TRUE(reg.SetDWORD("n", -5));
    EXPECT_EQ(reg.GetDWORD("n", 0), -5);
    const Raw dw = RawGet(reg.SubKey(), "n");
    EXPECT_EQ(dw.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(dw.data.size(), 4u);

    EXPECT_TRUE(reg.SetString("s", "Room A"));
    EXPECT_EQ(reg.GetString("s", "def"), "Room A");
    EXPECT_EQ(reg.GetStringReadOnly("s", "def"), "Room A");
    // An empty text is stored as its terminating zero alone, one byte. It therefore counts as
    // present and reads back as "" and not as the default.
    EXPECT_TRUE(reg.SetString("empty", ""));
    const Raw sz = RawGet(reg.SubKey(), "empty");
    EXPECT_EQ(sz.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(sz.data, std::vector<uint8_t>{0});
    EXPECT_EQ(reg.GetString("empty", "def"), "");

    const std::vector<uint8_t> bytes{0, 1, 2, 0xFF};
    // Length 3 of the four bytes: the last one, 0xFF, must stay out of the registry.
    EXPECT_TRUE(reg.SetBinary("b", bytes, 3));
    std::vector<uint8_t> back;
    EXPECT_EQ(reg.GetBinary("b", back), 3);
    EXPECT_EQ(back, (std::vector<uint8_t>{0, 1, 2}));
    // A length beyond the array, or an empty array, writes nothing.
    EXPECT_FALSE(reg.SetBinary("b2", bytes, 5));
    EXPECT_FALSE(reg.SetBinary("b2", {}, 0));
    EXPECT_FALSE(RawGet(reg.SubKey(), "b2").found);

    EXPECT_TRUE(reg.DeleteValueName("s"));
    EXPECT_EQ(reg.GetString("s", "gone"), "gone");
    // DeleteSubKey takes a name below the object's own key, so the parent "a" has to do it. Key
    // "b" still holds values at this point, and they go with it.
    EXPECT_TRUE(Scratch(std::string(kScratch) + "\\a").DeleteSubKey("b"));
    EXPECT_FALSE(KeyExists(reg.SubKey()));
}

// The readers look at the size and the bytes of a value, not at its registry type, so text can be
// read as a number and binary data as text.
TEST_F(RegEditTest, ValuesAreReadByBytesWhateverTheirType)
{
    // sizeof gives 8: "abc", the inner zero, "def" and the closing zero of the literal. GetString
    // must end at the inner zero although the value goes on.
    const char withTail[] = "abc\0def";
    RawSet(kScratch, "tail", REG_SZ, withTail, sizeof withTail);
    const char one[] = "1";
    RawSet(kScratch, "one", REG_SZ, one, sizeof one);
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    RawSet(kScratch, "six", REG_BINARY, six, sizeof six);
    const clsRegEdit reg = Scratch();
    EXPECT_EQ(reg.GetString("tail", "def"), "abc");
    // The text "1" is stored as the two bytes 0x31 and 0, which fill the low end of the number and
    // give 0x31, not 1. Six bytes do not fit into a DWORD, so the next line gets its default 7.
    EXPECT_EQ(reg.GetDWORD("one", 7), 0x31);
    EXPECT_EQ(reg.GetDWORD("six", 7), 7);

    // 4096 bytes is the largest value the readers take. The text has no terminating zero, so
    // GetString must end at the size of the value.
    std::vector<uint8_t> full(4096, 'x');
    RawSet(kScratch, "full", REG_BINARY, full.data(), 4096);
    EXPECT_EQ(reg.GetString("full", "def"), std::string(4096, 'x'));
    std::vector<uint8_t> bin;
    EXPECT_EQ(reg.GetBinary("full", bin), 4096);
    EXPECT_EQ(bin.size(), 4096u);

    // One byte above the limit. The text falls back to its default and is not cut to 4096
    // characters.
    std::vector<uint8_t> over(4097, 'y');
    RawSet(kScratch, "over", REG_BINARY, over.data(), 4097);
    EXPECT_EQ(reg.GetString("over", "def"), "def");
    // Filled beforehand to show that GetBinary empties the vector when the value exists but cannot
    // be delivered.
    bin = {1};
    EXPECT_EQ(reg.GetBinary("over", bin), 0);
    EXPECT_TRUE(bin.empty());

    RawSet(kScratch, "zero", REG_BINARY, nullptr, 0);
    bin = {1};
    EXPECT_EQ(reg.GetBinary("zero", bin), 0);
    EXPECT_TRUE(bin.empty());
}

TEST_F(RegEditTest, EnumerationStopsAtAnOverlongName)
{
    const clsRegEdit reg = Scratch();
    // Wine lists values by name, so the names sort in the order they are made.
    reg.SetDWORD("v1", 1);
    reg.SetDWORD("v2", 2);
    // Two characters and 78 more make a name of 80. Enumeration ends there and does not skip it,
    // so v4 is lost as well, while the two names already found are kept and counted.
    reg.SetDWORD("v3" + std::string(78, 'n'), 3);
    reg.SetDWORD("v4", 4);
    std::vector<std::string> names;
    EXPECT_EQ(reg.EnumValueName(names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"v1", "v2"}));

    // Writing a value is the way to make a key here, since the writers create missing levels. The
    // values v1 to v4 in the same parent must not turn up among the sub keys.
    Scratch(std::string(kScratch) + "\\k1").SetDWORD("v", 1);
    Scratch(std::string(kScratch) + "\\k2").SetDWORD("v", 1);
    std::vector<std::string> keys;
    EXPECT_EQ(reg.EnumSubKey(keys), 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"k1", "k2"}));
}

// Without a call of RegKey the root stays 0. Writers then report failure and readers give the
// default; nothing falls back to the current user's root.
TEST_F(RegEditTest, NoRootNoAccess)
{
    clsRegEdit reg;
    reg.SubKey(kScratch);
    EXPECT_EQ(reg.RegKey(), 0);
    EXPECT_FALSE(reg.SetDWORD("n", 1));
    EXPECT_EQ(reg.GetDWORD("n", 9), 9);
    EXPECT_FALSE(KeyExists(kScratch));
}

// ---- registry settings ----

class RegSettingsTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        Clear();
        GlobalInit();
        // A fixed 15 twips per pixel makes the expected positions independent of the screen: 800
        // pixels are always 12000.
        TwipsPerPixelX = TwipsPerPixelY = 15;
        // This hook reports that there is no window state to take. Setting it here also removes a
        // hook that an earlier test installed.
        core::MainWindowStateHook() = [](core::MainWindowState&) { return false; };
    }
    void TearDown() override { Clear(); }
    // Deletes the program's own settings of the current user, so run these tests under a user or
    // Wine prefix whose settings may be lost.
    static void Clear()
    {
        RegDeleteTreeA(Hkcu(), "Software\\Halvane\\Kestrune");
        HKEY k;
        if (RegOpenKeyExA(Hkcu(), core::kRegDevSetting, 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS) {
            // Only this one value is deleted and not its key, so other values in the key stay. If
            // the key is missing there is nothing to do.
            RegDeleteValueA(k, "AutoTimeOut");
            RegCloseKey(k);
        }
    }
    static void SetDword(const char* key, const char* name, DWORD v) { RawSet(key, name, REG_DWORD, &v, 4); }
    static void SetText(const char* key, const char* name, const std::string& v)
    {
        // The size includes the terminating zero, as REG_SZ data should.
        RawSet(key, name, REG_SZ, v.c_str(), static_cast<DWORD>(v.size() + 1));
    }
    // A missing value fails the test without ending it; -999 is a number that no test expects, so
    // the caller's comparison fails too.
    static int32_t Dword(const char* key, const char* name)
    {
        const Raw r = RawGet(key, name);
        EXPECT_TRUE(r.found) << name;
        return r.found ? BytesToLong(r.data, 0) : -999;
    }
    // Reads up to the first zero byte, so it suits only values stored with their terminator.
    static std::string Text(const char* key, const char* name)
    {
        const Raw r = RawGet(key, name);
        EXPECT_TRUE(r.found) << name;
        return r.found ? std::string(reinterpret_cast<const char*>(r.data.data())) : "<missing>";
    }
    // Built before SetUp runs, so the scripted library is in place with an empty call log before
    // any option is loaded.
    FakeQuorrane quorrane;
};

TEST_F(RegSettingsTest, FirstStartTakesTheDefaults)
{
    OptionSettingLoad();
    OtherSettingLoad();
    PositionSettingLoad();
    DevSettingTimeOutLoad();
    EXPECT_FALSE(OffLine);
    EXPECT_EQ(ImageQuality, 0);
    // Loading the options also passes the image quality on to the library, in exactly one call.
    EXPECT_EQ(quorrane.Log(), "PJSetImageQuality(0);");
    EXPECT_FALSE(DetailMsg);
    EXPECT_EQ(AutoTimeOut, 0);
    EXPECT_EQ(ThumbnailScale, 1);
    EXPECT_EQ(CaptureSavePath, "");
    EXPECT_EQ(StartPath, GetSpecialFolder(CSIDL_APPDATA) + "\\Halvane\\Orvantix\\");

    // The screen size in twips, the unit of the position settings.
    const double sw = GetSystemMetrics(SM_CXSCREEN) * 15.0, sh = GetSystemMetrics(SM_CYSCREEN) * 15.0;
    EXPECT_FLOAT_EQ(MainWidth, 800 * 15);
    EXPECT_FLOAT_EQ(MainHeight, 600 * 15);
    // The default window is centred. On a screen 1920 pixels wide, sw is 28800, less 12000 leaves
    // 16800, and half of that is 8400 twips, or 560 pixels.
    EXPECT_FLOAT_EQ(MainLeft, std::trunc(std::nearbyint(sw - 12000) / 2));
    EXPECT_FLOAT_EQ(MainTop, std::trunc(std::nearbyint(sh - 9000) / 2));
    EXPECT_FALSE(MainMaximum);
    EXPECT_FLOAT_EQ(TViewWidth, 260 * 15);
    EXPECT_FLOAT_EQ(TViewHeight, 240 * 15);
    // The load fills the Save values too, which supply the rectangle when a maximised window is
    // saved.
    EXPECT_FLOAT_EQ(SaveMainTop, MainTop);
    EXPECT_FLOAT_EQ(SaveTViewHeight, TViewHeight);
    EXPECT_FLOAT_EQ(MViewPjName, 120 * 15);
    EXPECT_FLOAT_EQ(MViewPort, 60 * 15);
    EXPECT_FLOAT_EQ(MViewInputSignal, 90 * 15);
    EXPECT_FLOAT_EQ(ISensorTop, 0);
}

TEST_F(RegSettingsTest, OutOfRangeValuesAreReplacedAndWrittenBack)
{
    // The stored number goes in before the load; written is what the save must put back after the
    // load has replaced it.
    struct Case {
        const char* key;
        const char* name;
        DWORD stored;
        int32_t written;
    };
    // There is no common rule for bad values: ImageQuality 7 becomes 2, ThumbnailScale 9 becomes 1
    // and CaptureRotate 4 becomes 0. OffLine 3 counts as a set flag and is saved as 1. CaptureMode
    // 1 is in range and must come through unchanged.
    const Case cases[] = {
        {core::kRegOption, "ImageQuality", 7, 2},    {core::kRegOption, "ThumbnailScale", 9, 1},
        {core::kRegOption, "Thumbnail", 5, 2},       {core::kRegOption, "CaptureRotate", 4, 0},
        {core::kRegOption, "CaptureMode", 1, 1},     {core::kRegOption, "OffLine", 3, 1},
        {core::kRegOther, "StartMode", 2, 0},        {core::kRegOther, "FileListSort", 4, 0},
        {core::kRegDevSetting, "AutoTimeOut", 5, 1},
    };
    for (const Case& c : cases) SetDword(c.key, c.name, c.stored);
    OptionSettingLoad();
    OtherSettingLoad();
    DevSettingTimeOutLoad();
    // The library gets the replaced value, not the stored 7.
    EXPECT_EQ(quorrane.Log(), "PJSetImageQuality(2);");
    // Thumbnail is one number in the registry but two flags in the program: 2 sets both, while 1
    // leaves ThumbnailMode2 off.
    EXPECT_TRUE(ThumbnailOn);
    EXPECT_TRUE(ThumbnailMode2);
    // Without this, numbers left from the first loop could pass for the result of the save.
    Clear();
    OptionSettingSave();
    OtherSettingSave();
    DevSettingTimeOutSave();
    for (const Case& c : cases) EXPECT_EQ(Dword(c.key, c.name), c.written) << c.name;
    // These two were never stored, yet the save writes them as well.
    EXPECT_EQ(Dword(core::kRegOption, "LogoQuality"), 0);
    EXPECT_EQ(Dword(core::kRegOption, "LogoColor"), 0);
}

// Saving takes the globals as they are at that moment, so changes made for a single run reach the
// registry. StartMode is the stored form of DetailMsg: 1 loads as true, and the cleared flag is
// saved as 0.
TEST_F(RegSettingsTest, FlagsSetForTheRunAreSaved)
{
    SetDword(core::kRegOption, "Thumbnail", 1);
    SetDword(core::kRegOther, "StartMode", 1);
    OptionSettingLoad();
    OtherSettingLoad();
    EXPECT_TRUE(DetailMsg);
    EXPECT_FALSE(ThumbnailMode2);
    OffLine = kTrue;     // a DEMO start
    DetailMsg = kFalse;  // the N switch
    OptionSettingSave();
    OtherSettingSave();
    EXPECT_EQ(Dword(core::kRegOption, "OffLine"), 1);
    EXPECT_EQ(Dword(core::kRegOption, "Thumbnail"), 1);
    EXPECT_EQ(Dword(core::kRegOther, "StartMode"), 0);
}

TEST_F(RegSettingsTest, StartPathMustNameAnExistingFolder)
{
    const std::string dir = MakeScratchDir("startpath");
    SetText(core::kRegOther, "StartPath", dir);
    OtherSettingLoad();
    EXPECT_EQ(StartPath, dir);
    RemoveTree(dir);
    // The registry still holds the path, but its folder is gone, so the load must go back to the
    // default folder.
    OtherSettingLoad();
    EXPECT_EQ(StartPath, core::OrvantixFolder());
}

TEST_F(RegSettingsTest, MaximumIsOnlyOffForZero)
{
    // Any stored text but "0" means maximised, even an empty one. A missing value means not
    // maximised, as FirstStartTakesTheDefaults shows.
    for (const char* text : {"1", "yes", ""}) {
        SetText(core::kRegPosition, "Maximum", text);
        PositionSettingLoad();
        EXPECT_TRUE(MainMaximum) << '"' << text << '"';
    }
    SetText(core::kRegPosition, "Maximum", "0");
    PositionSettingLoad();
    EXPECT_FALSE(MainMaximum);
}

TEST_F(RegSettingsTest, AValueThatIsNoNumberTakesItsDefaultAndTheRestLoads)
{
    // This value cannot be read as a number, so it alone takes its default of 12000 twips. The
    // others are good and must still load, with the fraction of 1234.5 kept.
    SetText(core::kRegPosition, "MainWidth", "wide");
    SetText(core::kRegPosition, "MainTop", "1234.5");
    SetText(core::kRegPosition, "MViewNote", "555");
    SetText(core::kRegPosition, "PJToolBarLeft", "77");
    PositionSettingLoad();
    EXPECT_FLOAT_EQ(MainWidth, 800 * 15);
    EXPECT_FLOAT_EQ(MainTop, 1234.5f);
    EXPECT_FLOAT_EQ(MViewNote, 555);
    EXPECT_FLOAT_EQ(PJToolBarLeft, 77);
}

TEST_F(RegSettingsTest, PositionsRoundTripAndMaximisedWindowsSaveTheirNormalRectangle)
{
    PositionSettingLoad();
    // The normal rectangle, which must be saved in place of the window's position while the window
    // is not normal.
    SaveMainTop = 300;
    SaveMainLeft = 450.5f;
    SaveMainWidth = 9000;
    MainMaximum = kTrue;
    ISensorTop = 15;
    // The state is not normal, so -60 must not reach the registry. The column widths count in
    // either state: the first column gets 100 and the thirteenth 1300.
    core::MainWindowStateHook() = [](core::MainWindowState& s) {
        s.normal = false;
        s.top = -60;
        s.left = -60;
        for (int i = 0; i < 13; ++i) s.columnWidth[i] = 100.0f * (i + 1);
        return true;
    };
    PositionSettingSave();
    EXPECT_EQ(Text(core::kRegPosition, "MainTop"), "300");
    EXPECT_EQ(Text(core::kRegPosition, "MainLeft"), "450.5");
    EXPECT_EQ(Text(core::kRegPosition, "Maximum"), "1");
    EXPECT_EQ(Text(core::kRegPosition, "MViewPjName"), "100");
    EXPECT_EQ(Text(core::kRegPosition, "MViewNote"), "1300");

    // A normal window supplies its own position. The hook leaves the width alone, and the 9000
    // from before must survive the save and the load below.
    core::MainWindowStateHook() = [](core::MainWindowState& s) {
        s.normal = true;
        s.top = 600;
        s.left = 750;
        return true;
    };
    PositionSettingSave();
    EXPECT_EQ(Text(core::kRegPosition, "MainTop"), "600");
    PositionSettingLoad();
    EXPECT_FLOAT_EQ(MainTop, 600);
    EXPECT_FLOAT_EQ(MainLeft, 750);
    EXPECT_FLOAT_EQ(MainWidth, 9000);
    EXPECT_TRUE(MainMaximum);
    EXPECT_FLOAT_EQ(ISensorTop, 15);
}

TEST_F(RegSettingsTest, MissingQuorraneEndsTheOptionLoad)
{
    SetDword(core::kRegOption, "CaptureMode", 1);
    // No library can be loaded from this path, so OptionSettingLoad throws. It must do so before
    // it takes over the stored CaptureMode of 1, which is why the global still reads 0 afterwards.
    core::SetQuorranePath(BinFile("NoSuchQuorrane.dll"));
    CaptureMode = 0;
    EXPECT_THROW(OptionSettingLoad(), core::QuorraneError);
    EXPECT_EQ(CaptureMode, 0);
}

}  // namespace
