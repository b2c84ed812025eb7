/*
 * Checks the text and number helpers behind the dialogs by direct calls, without opening a window
 * or setting a clock. Templates go through a check against the argument kinds and fall back to a
 * built-in one when they do not fit, and the remaining-time text relies on the same rule. The
 * other tests cover path splitting, byte limits, the time estimate and the slowing progress steps,
 * mainly at their edges.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "DispText.h"

using namespace dapplin;

TEST(FormatText, LoadedTemplateUsedOnlyWhenItsConversionsFitTheArguments)
{
    struct Case {
        const char* loaded;
        const char* expected;
    } cases[] = {
        {"%d %% / %s", "42 % / a.jpg"},
        {"[%3d|%-6s]", "[ 42|a.jpg ]"},
        {"", ""},                      // a missing text stays empty
        {"only %d", "only 42"},        // fewer arguments used is harmless
        {"%s / %d", "42 % / a.jpg"},   // swapped kinds: built-in template
        {"%d %s %s", "42 % / a.jpg"},  // more conversions than arguments
        {"%n%d %s", "42 % / a.jpg"},
        {"%*d %s", "42 % / a.jpg"},
        {"%lld %s", "42 % / a.jpg"},
        {"%99999d %s", "42 % / a.jpg"},  // huge width
        {"%d %s %", "42 % / a.jpg"},     // dangling percent
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.loaded, "%d %% / %s", "ds", 42, "a.jpg"), c.expected) << c.loaded;
}

TEST(PathText, SplitsDriveDirectoryNameAndExtension)
{
    // Only the last dot of the last component starts the extension, so "a.b" stays whole in the
    // directory; a server path has no drive and keeps its leading backslashes in the directory.
    struct Case {
        const char* path;
        PathParts parts;
    } cases[] = {
        {"C:\\Images\\Projects\\photo.jpg", {"C:", "\\Images\\Projects\\", "photo", ".jpg"}},
        {"D:/a.b/name", {"D:", "/a.b/", "name", ""}},
        {"photo.tar.gz", {"", "", "photo.tar", ".gz"}},
        {"\\\\server\\share\\x", {"", "\\\\server\\share\\", "x", ""}},
        {"C:", {"C:", "", "", ""}},
        {"", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        PathParts p = SplitPath(c.path);
        EXPECT_EQ(p.drive, c.parts.drive) << c.path;
        EXPECT_EQ(p.dir, c.parts.dir) << c.path;
        EXPECT_EQ(p.name, c.parts.name) << c.path;
        EXPECT_EQ(p.ext, c.parts.ext) << c.path;
    }
    // The directory is 402 bytes with its two separators and the name 400; each is cut to 255 on
    // its own.
    PathParts longOne = SplitPath("C:\\" + std::string(400, 'd') + "\\" + std::string(400, 'n') + ".jpg");
    EXPECT_EQ(longOne.dir.size(), 255u);
    EXPECT_EQ(longOne.name.size(), 255u);
}

TEST(PathText, CutTailAndBound)
{
    EXPECT_EQ(StringCutTail("abcdef", 2), "abcd");
    // A cut as long as the text, or longer, gives an empty string.
    EXPECT_EQ(StringCutTail("ab", 2), "");
    EXPECT_EQ(StringCutTail("a", 2), "");
    EXPECT_EQ(BoundBytes("abcdef", 3), "abc");
    EXPECT_EQ(BoundBytes("abc", 10), "abc");
}

TEST(RemainingTime, RoundsUpAndSurvivesLongTransfers)
{
    EXPECT_EQ(RemainingSeconds(20000, 1000, 10), 1980u);  // 33 minutes
    // 99 ms for 99 blocks leaves 1 ms for the last one, which still counts as a full second.
    EXPECT_EQ(RemainingSeconds(99, 100, 99), 1u);         // rounded up
    EXPECT_EQ(RemainingSeconds(5000, 100, 100), 0u);
    // With nothing sent there is no rate to divide by, so the estimate is 0.
    EXPECT_EQ(RemainingSeconds(5000, 100, 0), 0u);
    // 100 minutes elapsed with one block of 65535 sent: the product needs 64 bits.
    EXPECT_EQ(RemainingSeconds(6000000, 65535, 1), std::uint64_t{6000} * 65534);
}

TEST(RemainingTime, TextPicksTheTemplateByMagnitude)
{
    TimeTemplates t{"Estimated Remaining Time", "%s : %02d:%02d:%02d", "%s : 00:%02d:%02d",
                    "%s : 00:00:%02d"};
    EXPECT_EQ(RemainingText(1980, t), "Estimated Remaining Time : 00:33:00");
    // 3725 s is 1 h, 2 min and 5 s, so the hours template is chosen; 1980 s has no full hour and
    // takes the minutes one.
    EXPECT_EQ(RemainingText(3725, t), "Estimated Remaining Time : 01:02:05");
    EXPECT_EQ(RemainingText(7, t), "Estimated Remaining Time : 00:00:07");
    EXPECT_EQ(RemainingText(0, t), "Estimated Remaining Time : 00:00:00");
    // None of these fits its arguments, so the built-in layouts step in, but the label "L" is
    // kept.
    TimeTemplates broken{"L", "%s %s %s %s", "%d", "%n"};
    EXPECT_EQ(RemainingText(3725, broken), "L : 01:02:05");
    EXPECT_EQ(RemainingText(65, broken), "L : 00:01:05");
    EXPECT_EQ(RemainingText(5, broken), "L : 00:00:05");
}

TEST(Creep, StepsSlowDownAndStopAtTenThousand)
{
    EXPECT_EQ(CreepNext(2000), 2200);
    // Below 2000 the position does not move.
    EXPECT_EQ(CreepNext(1999), 1999);
    int pos = 2000, ticks = 0;
    // The tick limit ends the loop should the position never settle; 8000 in 450 ticks averages
    // about 18 a step, against 200 for the first.
    while (CreepNext(pos) != pos && ticks < 1000) {
        pos = CreepNext(pos);
        ++ticks;
    }
    EXPECT_EQ(pos, 10000);
    EXPECT_EQ(ticks, 450);
}
