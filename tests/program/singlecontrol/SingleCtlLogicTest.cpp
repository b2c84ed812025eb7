// The arithmetic of the single-projector window without a window: the input
// list of sub-type-0 models, the input grid, the panel layout for a table of
// models, what a record shows, the slider marks and the elapsed time.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "command/PjInfo.h"
#include "core/Globals.h"
#include "settings/Groups.h"
#include "singlecontrol/GainMarks.h"
#include "singlecontrol/SelSignal.h"
#include "singlecontrol/SingleCtlDisp.h"
#include "singlecontrol/SingleCtlFaces.h"
#include "singlecontrol/SingleCtlLayout.h"
#include "ui/Controls.h"

namespace {

// Functions that take a projector index read the global table, which the fixture fills with two
// blank records before a test and clears afterwards; others get a record from WithCodes or plain
// numbers. A test writes the fields it needs, calls the function and compares the returned texts,
// positions or indexes. The input tests follow one chain: capability bits make a list of codes, a
// code and its model choose a button face, the grid gives the buttons places and tab numbers, and
// the arrow keys walk along those numbers. Lengths are in twips, 15 to the pixel.
class SingleCtlLogic : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ResIdOffset = 4000;
        PjInfoTbl.assign(2, PjInfo{});
        // The count is a separate global and has to be kept equal to the table size by hand.
        PjInfoCount = 2;
    }
    void TearDown() override { PjInfoTblClear(); }
    // Refers into the global table, so the reference holds until the table is assigned again or
    // cleared.
    PjInfo& pj() { return PjInfoTbl[0]; }
};

// Builds a record whose count, codes and two name lists agree in length, as code that indexes them
// in parallel needs. The names are fillers; a test that depends on one replaces it.
PjInfo WithCodes(std::vector<uint8_t> codes, uint8_t subType = 0, uint8_t family = 1)
{
    PjInfo p;
    p.SetInfo.SubType = subType;
    p.SetInfo.Family = family;
    p.TermInfo.TermCount = static_cast<int16_t>(codes.size());
    p.TermInfo.TermCode = codes;
    p.TermInfo.TermName.assign(codes.size(), "n");
    p.TermInfo.TermNameEng.assign(codes.size(), "e");
    return p;
}

TEST_F(SingleCtlLogic, TerminalCapabilitiesMakeTheInputList)
{
    // terminal 1: kinds 1 and 2 both bits, kind 3 lower bit only, kind 4 upper bit only
    pj().SetInfo.TerminalCaps[0] = 0x3 | 0xC | 0x10 | 0x80;
    // A kind has a field of two bits: kind 1 in bits 0 and 1, kind 2 in bits 2 and 3, and so on,
    // with bits 12 and 13 shared by kinds 7, 8 and 9. Both bits give 1, the lower alone gives -2,
    // and the upper alone or a kind without a field gives -3. Terminals count from 1, so this
    // element is terminal 2.
    pj().SetInfo.TerminalCaps[1] = 0x3 | 0xC | 0x3000;  // terminal 2: kinds 1, 2 and the shared 7/8/9 field
    EXPECT_EQ(InputTerminalCheck(0, 1, 1), 1);
    EXPECT_EQ(InputTerminalCheck(0, 1, 3), -2);
    EXPECT_EQ(InputTerminalCheck(0, 1, 4), -3) << "only the upper bit";
    EXPECT_EQ(InputTerminalCheck(0, 1, 5), -3) << "kind 5 has no field";
    EXPECT_EQ(InputTerminalCheck(0, 2, 8), InputTerminalCheck(0, 2, 9));
    EXPECT_EQ(InputTerminalCheck(0, 1, 0), -3);
    EXPECT_THROW(InputTerminalCheck(0, 6, 1), std::out_of_range);

    SelSignalListMake(0);
    // Seven matches the kinds with both bits set: two on terminal 1, and on terminal 2 kinds 1 and
    // 2 plus the three that share a field.
    EXPECT_EQ(pj().TermInfo.TermCount, 7);
    EXPECT_EQ(pj().TermInfo.TermCode, (std::vector<uint8_t>{1, 2, 6, 7, 32, 37, 42}));
    EXPECT_EQ(pj().TermInfo.TermName[0], "COMPUTER1 (RGB1)");
    EXPECT_EQ(pj().TermInfo.TermName[4], "LAN");

    std::fill(std::begin(pj().SetInfo.TerminalCaps), std::end(pj().SetInfo.TerminalCaps), 0);
    // A leftover code is planted first, to show that the list is made anew and not added to.
    pj().TermInfo.TermCode = {9};
    SelSignalListMake(0);
    EXPECT_EQ(pj().TermInfo.TermCount, 0);
}

TEST_F(SingleCtlLogic, InputFacesByModel)
{
    // The same code can give different faces: code 1 is RGB1_0 for sub-types 3 and 4, but
    // COMPUTER1_0 in the last row, where sub-type 6 comes with an English name. Code 22 ends at
    // the fallback face.
    const struct {
        uint8_t code, subType, family;
        const char* eng;
        const char* tag;
    } cases[] = {
        {1, 3, 2, "", "RGB1_0"},
        {2, 4, 2, "", "COMPUTER2_0"},
        {1, 4, 4, "", "RGB1_0"},
        {37, 0, 1, "", "OPTION12_0"},
        {22, 0, 1, "", "UNKNOWN_0"},
        {11, 0, 1, "", "SVIDEO1_0"},
        {1, 6, 1, "Computer1", "COMPUTER1_0"},
    };
    for (const auto& c : cases) {
        PjInfo p = WithCodes({c.code}, c.subType, c.family);
        p.TermInfo.TermNameEng = {c.eng};
        EXPECT_EQ(SelSignalFaceTag(p, 0), c.tag) << int(c.code);
    }
    EXPECT_EQ(InputFaceList(false).Index("COMPO4_0"), -1) << "the list lacks it: the button shows UNKNOWN_0";
    EXPECT_EQ(InputFaceList(false).Count(), 142);
    EXPECT_EQ(InputFaceList(true).Count(), 186);
    EXPECT_GE(InputFaceList(true).Index("HDMI_3"), 0);
    EXPECT_EQ(InputFaceList(true).Index("UNKNOWN_1"), -1);
}

TEST_F(SingleCtlLogic, InputGridPlacesAndOrders)
{
    SelSignalArea area;
    // Six rows need 6 * 480 + 5 * 120 = 3480 twips and seven need 4080, which is more than the
    // 4000 given.
    area.roomTwips = 4000;  // 6 rows of 32 px with 8 px between fit, 7 do not
    area.areaTwips = 2550;  // 170 px
    PjInfo p = WithCodes({11, 1, 6});
    SelSignalGrid g = SelSignalGridMake(p, area, 9);
    EXPECT_EQ(g.rows, 6);
    // The outer margins are two gaps wide and the space between columns is one. One column of 930
    // leaves 2550 - 930 = 1620, shared by four gaps: 405.
    EXPECT_EQ(g.gap, 405) << "one column: 27 px";
    // Buttons are placed by code, not by list order: code 11 stands first in the list but gets
    // position 2. Tab numbers are the position plus the starting value 9.
    EXPECT_EQ(g.displayPos, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(g.tabIndex, (std::vector<int>{11, 9, 10}));
    const TwipsPoint at = SelSignalPlace(g, 0, 2550, 756, 930, 480, 15);
    // Two gaps from the left edge: 2550 + 2 * 405. The row pitch in the next check is 600, a 480
    // button plus 120 of space.
    EXPECT_DOUBLE_EQ(at.x, 3360);  // 224 px
    EXPECT_DOUBLE_EQ(at.y, 756 + 2 * 600);

    PjInfo many = WithCodes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17}, 6);
    g = SelSignalGridMake(many, area, 9);
    // Two columns leave 2550 - 2 * 930 = 690 for five gaps, which is 138 each.
    EXPECT_EQ(g.gap, 138) << "two columns: 9.2 px";
    // Sixteen inputs: no third column over the adjustments, two columns of
    // eight rows of which the area shows six.
    EXPECT_EQ(g.count, 16);
    EXPECT_EQ(g.rowsAll, 8);
    EXPECT_TRUE(g.Scrolls());
    EXPECT_DOUBLE_EQ(SelSignalPlace(g, 6, 2550, 756, 930, 480, 15).x, 2826);  // 188.4 px
    // Index 8 opens the second column, since a column holds eight rows: 2826 + 930 + 138 = 3894.
    EXPECT_DOUBLE_EQ(SelSignalPlace(g, 8, 2550, 756, 930, 480, 15).x, 3894);  // 259.6 px
    // Index 15 is row 7 of its column; scrolled by two rows it shows at row 5.
    EXPECT_DOUBLE_EQ(SelSignalPlace(g, 15, 2550, 756, 930, 480, 15, 2).y, 756 + 5 * 600);
    EXPECT_TRUE(SelSignalInView(g, 5, 0));
    EXPECT_FALSE(SelSignalInView(g, 6, 0));
    EXPECT_FALSE(SelSignalInView(g, 8, 1));
    // Scrolling moves no further than needed. Row 7 becomes the last of six visible rows when row
    // 2 is on top, index 8 is row 0 and needs the top, and index 12 is row 4, already in view from
    // row 1.
    EXPECT_EQ(SelSignalScrollTo(g, 7, 0), 2);
    EXPECT_EQ(SelSignalScrollTo(g, 8, 2), 0);
    EXPECT_EQ(SelSignalScrollTo(g, 12, 1), 1);
    EXPECT_EQ(g.tabIndex.front(), 9);
    EXPECT_EQ(g.tabIndex.back(), 24) << "sub-type 6: the list's order";
    // Twelve fill the two columns exactly: no scroll.
    g = SelSignalGridMake(WithCodes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6), area, 9);
    EXPECT_EQ(g.rowsAll, 6);
    EXPECT_FALSE(g.Scrolls());

    area.roomTwips = 10;  // no row fits: one row all the same, no division by zero
    g = SelSignalGridMake(p, area, 9);
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(g.count, 3);
    // One visible row still gets two columns, so three inputs take two rows and the second is
    // reached by scrolling.
    EXPECT_EQ(g.rowsAll, 2);

    EXPECT_EQ(SelSignalGridMake(WithCodes({}), area, 9).count, 0);
}

TEST_F(SingleCtlLogic, InputAndOnOffWalks)
{
    // The walk follows the tab numbers, not the indexes: from index 1 with tab 9 the next is tab
    // 10 at index 2. A key that is no arrow leaves the place unchanged.
    const std::vector<int> tabs = {11, 9, 10};
    const std::vector<bool> shown(3, true);
    EXPECT_EQ(SelSignalWalk(tabs, shown, 1, VK_RIGHT), 2);
    EXPECT_EQ(SelSignalWalk(tabs, shown, 0, VK_DOWN), 1) << "past the largest: the smallest";
    EXPECT_EQ(SelSignalWalk(tabs, shown, 1, VK_LEFT), 0) << "before the smallest: the largest";
    EXPECT_EQ(SelSignalWalk({9}, {true}, 0, VK_RIGHT), 0);
    EXPECT_EQ(SelSignalWalk(tabs, shown, 1, 'A'), 1);

    // The six buttons form three rows of two. Up and down move by two and wrap within the column,
    // so 0 goes up to 4 and 5 goes down to 1; left and right swap within the pair.
    EXPECT_EQ(MuteWalk(0, VK_UP), 4);
    EXPECT_EQ(MuteWalk(5, VK_DOWN), 1);
    EXPECT_EQ(MuteWalk(5, VK_RIGHT), 4);
    EXPECT_EQ(MuteWalk(0, VK_LEFT), 1);
    EXPECT_EQ(MuteWalk(3, VK_UP), 1);
    EXPECT_EQ(PowerWalk(0, VK_RIGHT), 1);
    EXPECT_EQ(PowerWalk(1, VK_UP), 1);

    // The digit at the end carries two facts: pressing adds 2 and releasing takes it off, while an
    // odd digit marks the current face. An empty result means there is nothing to change.
    EXPECT_EQ(PressedFace("ON_0", true), "ON_2");
    EXPECT_EQ(PressedFace("OFF_1", true), "OFF_3");
    EXPECT_EQ(PressedFace("ON_2", true), "") << "already pressed";
    EXPECT_EQ(PressedFace("RGB1_3", false), "RGB1_1");
    EXPECT_EQ(PressedFace("UNKNOWN_0", false), "");
    EXPECT_TRUE(FaceIsCurrent("VIDEO1_3"));
    EXPECT_FALSE(FaceIsCurrent("ON_2"));
}

// Positions of a window at 15 twips per pixel, as the design gives them.
TEST_F(SingleCtlLogic, PanelLayoutAtFifteenTwipsPerPixel)
{
    const struct {
        bool lamp2;
        // Without the second lamp the rows from 5 on move up by one line of 270. The extra 180 and
        // 360 are the spaces between the row groups above.
        double row5Top, row7Top, row11Top;
    } models[] = {{true, 444 + 270 * 5 + 180, 444 + 270 * 7 + 360, 444 + 270 * 11 + 360},
                  {false, 444 + 270 * 4 + 180, 444 + 270 * 6 + 360, 444 + 270 * 10 + 360}};
    for (const auto& m : models) {
        LayoutIn in;
        in.innerW = 9780;
        in.innerH = 6150;
        in.clientW = 9570;
        in.clientH = 5200;
        in.lamp2Shown = m.lamp2;
        const LayoutOut o = SingleCtlLayoutCalc(in);
        EXPECT_DOUBLE_EQ(o.picPower[0].left, 57 * 15);
        EXPECT_DOUBLE_EQ(o.picPower[1].left, 95 * 15);
        EXPECT_DOUBLE_EQ(o.picPower[0].top, 756);
        EXPECT_DOUBLE_EQ(o.linMainBlackH.top, 1371);
        EXPECT_DOUBLE_EQ(o.lblControl[1].top, 1611);
        EXPECT_DOUBLE_EQ(o.lblMute[2].top, 2127 + 2 * 540);
        EXPECT_DOUBLE_EQ(o.picMute[5].left, 125 * 15);
        EXPECT_DOUBLE_EQ(o.fraGain[0].left, 352 * 15);
        EXPECT_DOUBLE_EQ(o.fraGain[4].top, 756 + 4 * 456);
        EXPECT_DOUBLE_EQ(o.fraGain[5].top, 756 + 5 * 456 + 240) << "Volume below the picture group";
        EXPECT_DOUBLE_EQ(o.lblPjInfoName[0].top, 444);
        EXPECT_DOUBLE_EQ(o.lblPjInfoName[2].top, 444 + 2 * 270 + 180);
        EXPECT_DOUBLE_EQ(o.lblPjInfoName[5].top, m.row5Top);
        EXPECT_DOUBLE_EQ(o.lblPjInfo[7].top, m.row7Top);
        EXPECT_DOUBLE_EQ(o.lblPjInfoName[11].top, m.row11Top);
        EXPECT_DOUBLE_EQ(o.cmdRefresh.left + kCmdW + 180, o.cmdExit.left);
        EXPECT_DOUBLE_EQ(o.inputArea, 2550);
    }
}

TEST_F(SingleCtlLogic, WhatTheRecordShows)
{
    const struct {
        uint8_t type;
        int32_t remain, pct;
        const char* text;
        bool red;
    } lamps[] = {{0, 0, 0, "0 [H]", true},  {0, 3599, 0, "0 [H]", true}, {0, 3600, 0, "1 [H]", false},
                 {1, 0, 35, "35 %", false}, {2, 12, 0, "12 [H]", false}, {9, 0, 0, "---", false}};
    for (const auto& l : lamps) {
        const InfoText t = LampRemainText(l.type, l.remain, l.pct);
        EXPECT_EQ(t.text, l.text) << int(l.type) << " " << l.remain;
        EXPECT_EQ(t.red, l.red) << int(l.type) << " " << l.remain;
    }

    pj().Sts = {0, 1, 1, 1, 1, 1};
    OnOffFaces f = OnOffFacesOf(pj());
    EXPECT_EQ(f.power[1], "OFF_1");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.mute[i].back(), '0') << "power off: no mute lit";
    pj().Sts.Power = 1;
    pj().Sts.SoundMute = 0;
    f = OnOffFacesOf(pj());
    EXPECT_EQ(f.mute[0], "ON_1");
    EXPECT_EQ(f.mute[3], "OFF_1");

    PjInfo p = WithCodes({1, 6});
    p.Sts = {1, 1, 2, 0, 0, 0};
    EXPECT_EQ(InputFaceOf(p, 1, "VIDEO1_0"), "VIDEO1_1");
    // The old face ends in 1, so this checks that an input no longer current is put out, not
    // merely left alone.
    EXPECT_EQ(InputFaceOf(p, 0, "RGB1_1"), "RGB1_0");
    p.TestPattern = true;
    EXPECT_EQ(InputFaceOf(p, 1, "VIDEO1_1"), "VIDEO1_0") << "a test pattern lights no input";

    pj().Gain[2] = {0, 255, 0, 7, 0, true};
    // Both results fit a whole tenth of the range plus one: 255 gives 25 + 1 = 26, and -10 to 10
    // gives 2 + 1 = 3.
    EXPECT_EQ(GainViewOf(pj(), 2).largeChange, 26);
    EXPECT_FALSE(GainViewOf(pj(), 2).isDefault);
    pj().Gain[2] = {0, 10, -10, 0, 0, true};
    EXPECT_EQ(GainViewOf(pj(), 2).largeChange, 3);
    EXPECT_TRUE(GainViewOf(pj(), 2).isDefault);

    pj().Sts.Power = 0;
    pj().TimeInfo.FilterUsed = -1;
    const auto rows = InfoRowsOf(0);
    EXPECT_EQ(rows[5].text, "---");
    EXPECT_FALSE(rows[5].red);
    for (int i = 7; i <= 11; ++i) EXPECT_EQ(rows[i].text, "---") << i;
}

TEST_F(SingleCtlLogic, RemarkListsTheGroupsButAllProjectors)
{
    SettingGroupTbl.assign(2257, SettingGroup{});
    // Section numbers count from 1, so "Setting 005" belongs to element 4.
    SettingGroupTbl[4].GroupKey[0] = "All Projectors";
    SettingGroupTbl[4].GroupKey[1] = "Hall\\East";
    // The entry left out is matched by exact case, so this spelling stays in the list.
    SettingGroupTbl[4].GroupKey[2] = "all projectors";
    const char section[] = "Setting 005";
    // sizeof counts the closing null as well, so the copied name is terminated.
    std::copy(section, section + sizeof section, pj().DevSet.SectoinName);
    EXPECT_EQ(RemarkTextOf(0), "No errors occurred.\r\n\r\n\r\nHall\\East\r\nall projectors\r\n");
    // No number can be read from this name, so the remark lists no groups at all.
    const char odd[] = "Setting x";
    std::copy(odd, odd + sizeof odd, pj().DevSet.SectoinName);
    EXPECT_EQ(RemarkTextOf(0), "No errors occurred.\r\n\r\n\r\n");
}

TEST_F(SingleCtlLogic, SliderMarksSendAfterNineQuietTicks)
{
    GainMarks m;
    m.Changed(2, false);
    for (int t = 1; t <= 8; ++t) EXPECT_FALSE(m.Tick()) << t;
    // Slider 2 would be due at the next tick. A fresh change delays it, so both marks become ready
    // together on the ninth quiet tick.
    m.Changed(4, false);  // half a second later another slider
    for (int t = 1; t <= 8; ++t) EXPECT_FALSE(m.Tick()) << "slider 4 holds slider 2 back, tick " << t;
    EXPECT_TRUE(m.Tick());
    EXPECT_TRUE(m.isDoGainOut(2));
    EXPECT_TRUE(m.isDoGainOut(4));
    // 40000 ticks are more than a 16-bit count can hold; the mark must stay at 10.
    for (int t = 0; t < 40000; ++t) m.Tick();
    EXPECT_EQ(m.GainOutReq[2], 10) << "a waiting mark never overflows";
    // Indexes 6 and -1 lie outside the sliders; clearing and asking must tolerate them, and the
    // answer is false.
    m.ClearGainOutReq(6);
    m.ClearGainOutReq(2);
    EXPECT_FALSE(m.isDoGainOut(2));
    EXPECT_FALSE(m.isDoGainOut(6));
    EXPECT_FALSE(m.isDoGainOut(-1));
    m.ClearAll();
    m.Changed(1, true);
    EXPECT_FALSE(m.Tick()) << "a value set by the program is never sent";

    EXPECT_EQ(ElapseTimeOf(1500, 1000), 500);
    // The tick count wraps between the two readings: 10 steps up to the largest value, one over to
    // the smallest and 9 more make 20.
    EXPECT_EQ(ElapseTimeOf(-2147483647 - 1 + 9, 2147483647 - 10), 20);
    // The true difference is 2147484000, just too large for 32 bits, so it is held at the maximum
    // and does not turn negative.
    EXPECT_EQ(ElapseTimeOf(2147483000, -1000), 2147483647) << "not a wrap of the count: bounded";
    EXPECT_EQ(ElapseTimeOf(-1, 1), -2);
}

}  // namespace
