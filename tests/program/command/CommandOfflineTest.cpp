// The offline answers: state through the set answers, the sample projectors by
// index, and times that move with the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "TextsFixture.h"
#include "command/DevCall.h"
#include "command/ErrStatus.h"
#include "command/Offline.h"
#include "core/Wait.h"

namespace {

// Kept at namespace scope so that the clock hook, a lambda without captures, can read it. A test
// sets the time of day simply by assigning here.
double g_secondsOfDay = 0;

// Fixture that gives each test a fresh offline table and a clock standing at 0 seconds, and puts
// back the previous table afterwards. The tests choose the simulated projector through CmdPjIndex,
// which the offline calls read instead of taking an index.
class Offline : public RecordTableTest {
 protected:
    void SetUp() override
    {
        RecordTableTest::SetUp();
        GainItemTblInit();
        m_savedDemo = DemoPjInfoTbl;
        // Sixteen default entries make 0 to 15 the indexes with state of their own. Index 16 is
        // the first one outside, which other tests rely on.
        DemoPjInfoTbl.assign(16, DemoPjInfo{});
        core::Clock().secondsOfDay = [] { return g_secondsOfDay; };
        g_secondsOfDay = 0;
    }
    void TearDown() override
    {
        // The clock hook goes first and the base class last, the reverse of SetUp, so the base
        // finds the table as it left it.
        core::ResetClock();
        DemoPjInfoTbl = m_savedDemo;
        RecordTableTest::TearDown();
    }
    // The fields start at -7, a value no test expects, so an output that the query leaves
    // unwritten makes the comparison fail.
    struct Status {
        int32_t power = -7, input = -7, picture = -7, sound = -7, osd = -7;
        bool operator==(const Status&) const = default;
    };
    static Status ReadStatus()
    {
        Status s;
        EXPECT_EQ(OfflineGetStatus(s.power, s.input, s.picture, s.sound, s.osd), 0);
        return s;
    }
    static std::string ReadName()
    {
        // 49 bytes hold a name of up to 48 characters and its terminator.
        std::array<uint8_t, 49> buf{};
        EXPECT_EQ(OfflineGetProjectorName(buf), 0);
        return BufText(buf);
    }

 private:
    std::vector<DemoPjInfo> m_savedDemo;
};

TEST_F(Offline, SetAnswersChangeWhatTheQueriesGiveBack)
{
    CmdPjIndex = 3;
    EXPECT_EQ(ReadStatus(), (Status{0, 0, 0, 0, 0}));
    // Each setter writes into the entry of CmdPjIndex, and the queries below work out their
    // answers from that same entry. The status comes back as power, input, picture mute, sound
    // mute, OSD mute, so the expected {1, 21, 0, 1, 0} shows that sound did not land in the
    // picture field.
    OfflineSetPower(1);
    OfflineSetSoundMute(1);
    OfflineSetInput(21);
    EXPECT_EQ(ReadStatus(), (Status{1, 21, 0, 1, 0}));
    uint8_t byte = 0xEE;
    int32_t run[4] = {-7, -7, -7, -7};
    OfflineGetStatusByte(byte);
    OfflineGetRunningStatus(run[0], run[1], run[2], run[3]);
    // Power on is seen in three places: 1 in the status, 0x02 in the status byte and 4 in the
    // first running value. After power off the last two must both read 0.
    EXPECT_EQ(byte, 0x02);
    EXPECT_EQ(run[0], 4);
    EXPECT_EQ(run[3], 0);

    OfflineSetOsdMute(1);
    OfflineSetPictureMute(1);
    // The outputs are prefilled with 9 so that those the simulation leaves alone can be told from
    // those it writes.
    uint8_t first = 9, second = 9;
    int32_t third = 9, fourth = 9;
    OfflineGetBasicInfo(first, second, third, fourth);
    EXPECT_EQ(fourth, 1);
    EXPECT_EQ(first, 9);  // not simulated: untouched
    EXPECT_EQ(third, 9);

    // Only the value 1 switches on.
    OfflineSetPower(2);
    // Power was on before the 2, so the status below shows that 2 switches off rather than being
    // ignored. The input and the other two mutes keep their values across both calls.
    OfflineSetOsdMute(0);
    EXPECT_EQ(ReadStatus(), (Status{0, 21, 1, 1, 0}));
    OfflineGetStatusByte(byte);
    OfflineGetRunningStatus(run[0], run[1], run[2], run[3]);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(run[0], 0);

    // A code that is not a byte is not stored.
    OfflineSetInput(256);
    // Cut down to a byte, 256 would become 0 and -1 would become 255. Input still reading 21
    // proves that the range is checked before the store, while the 0 set afterwards is in range
    // and does get stored.
    OfflineSetInput(-1);
    EXPECT_EQ(ReadStatus().input, 21);
    OfflineSetInput(0);
    EXPECT_EQ(ReadStatus().input, 0);
}

TEST_F(Offline, GainsByIdWithTheirLimits)
{
    CmdPjIndex = 4;
    // The value to store is the last argument: -7 is read back below, and the 99 before it leaves
    // no trace in the answer.
    ASSERT_EQ(OfflineSetGain(2, 0, 99, -7), 0);
    ASSERT_EQ(OfflineSetGain(5, 0, 0, 40), 0);
    OfflineSetGain(9, 0, 0, 11);     // no such adjustment
    OfflineSetGain(0, 1, 0, 11);     // sub id does not match
    // 40000 is above the 16-bit maximum of 32767 and would turn into -25536 if it were cut down.
    // The gain must stay at 0 instead.
    OfflineSetGain(1, 0, 0, 40000);  // beyond 16 bits
    // Gain 5 runs from 0 to 64, the others listed here from -31 to 31. Id 9 has no stored gain, so
    // its value output keeps the 1234 it was given, yet its limits are still filled in.
    struct {
        int32_t gainId;
        int16_t value, upper, lower;
    } cases[] = {{2, -7, 31, -31}, {5, 40, 64, 0}, {0, 0, 31, -31}, {1, 0, 31, -31}, {9, 1234, 31, -31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gainId);
        // The limits, the step and the default start at values that differ from the expected ones,
        // so passing means that the query wrote them.
        int16_t value = 1234, upper = 0, lower = 0, def = 5;
        int32_t step = 0, hasDefault = 0;
        EXPECT_EQ(OfflineGetGain2(c.gainId, 0, value, upper, lower, step, hasDefault, def), 0);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(step, 1);
        EXPECT_EQ(hasDefault, 1);
        EXPECT_EQ(def, 0);
    }
}

TEST_F(Offline, ProjectorName)
{
    CmdPjIndex = 5;
    // An entry whose stored name is empty answers with this default text. Index 6 gives it again
    // at the end, which shows that a name belongs to one entry only.
    EXPECT_EQ(ReadName(), "PJ Name");
    std::array<uint8_t, 49> in{};
    // Six characters are copied without a terminator; the zeroed array supplies it.
    std::memcpy(in.data(), "Hall 7", 6);
    OfflineSetProjectorName(in);
    EXPECT_EQ(ReadName(), "Hall 7");
    // 49 bytes without a terminator come back terminated inside the buffer.
    in.fill('z');
    // All 49 bytes are 'z', so the last one has to give way to the terminator and 48 characters
    // come back.
    OfflineSetProjectorName(in);
    EXPECT_EQ(ReadName(), std::string(48, 'z'));
    CmdPjIndex = 6;
    EXPECT_EQ(ReadName(), "PJ Name");
}

TEST_F(Offline, OnlyTheEntryOfCmdPjIndexChanges)
{
    CmdPjIndex = 2;
    OfflineSetPower(1);
    OfflineSetInput(6);
    OfflineSetGain(0, 0, 0, 12);
    // The whole table is walked, not just the neighbours, so a setter that wrote to a wrong index
    // would be caught wherever it landed.
    for (size_t i = 0; i < DemoPjInfoTbl.size(); ++i) {
        SCOPED_TRACE(i);
        const DemoPjInfo& e = DemoPjInfoTbl[i];
        EXPECT_EQ(e.Power, i == 2 ? kTrue : kFalse);
        EXPECT_EQ(e.Input, i == 2 ? 6 : 0);
        EXPECT_EQ(e.Gain[0], i == 2 ? 12 : 0);
    }
}

TEST_F(Offline, IndexOutsideTheOfflineTableChangesNothing)
{
    // One below the first entry, one past the last of the sixteen, and one far outside. The
    // setters answer 0 for these too, so a caller cannot tell from the result that nothing was
    // stored.
    for (int16_t bad : {int16_t{-1}, int16_t{16}, int16_t{2000}}) {
        SCOPED_TRACE(bad);
        CmdPjIndex = bad;
        EXPECT_EQ(OfflineSetPower(1), 0);
        EXPECT_EQ(OfflineSetPictureMute(1), 0);
        EXPECT_EQ(OfflineSetInput(9), 0);
        EXPECT_EQ(OfflineSetGain(0, 0, 0, 3), 0);
        std::array<uint8_t, 49> name{};
        name[0] = 'q';
        EXPECT_EQ(OfflineSetProjectorName(name), 0);

        uint8_t byte = 0xEE;
        EXPECT_EQ(OfflineGetStatusByte(byte), 0);
        EXPECT_EQ(byte, 0xEE);
        int32_t run[4] = {-7, -7, -7, -7};
        EXPECT_EQ(OfflineGetRunningStatus(run[0], run[1], run[2], run[3]), 0);
        EXPECT_EQ(run[0], -7);
        name.fill(0xAB);
        EXPECT_EQ(OfflineGetProjectorName(name), 0);
        EXPECT_EQ(name[0], 0xAB);
        std::array<uint8_t, 257> sig{};
        sig[0] = 'k';
        EXPECT_EQ(OfflineGetSourceInformation2(1, sig, sig, sig, sig), 0);
        EXPECT_EQ(sig[0], 'k');
        // The limits do not depend on the entry: upper is written as 31 even here, while value,
        // which would come from the entry, keeps its 77.
        int16_t value = 77, upper = 0, lower = 0, def = 0;
        int32_t step = 0, hasDefault = 0;
        EXPECT_EQ(OfflineGetGain2(0, 0, value, upper, lower, step, hasDefault, def), 0);
        EXPECT_EQ(value, 77);
        EXPECT_EQ(upper, 31);
        // No trap behind the status wrapper: the caller's trap gets it.
        int32_t p = 0, in = 0, m1 = 0, m2 = 0, m3 = 0;
        EXPECT_THROW(OfflineGetStatus(p, in, m1, m2, m3), std::out_of_range);
    }
    // Checked after all three indexes, so a write that had been redirected to some valid entry
    // would show up here.
    for (const DemoPjInfo& e : DemoPjInfoTbl) {
        EXPECT_EQ(e.Power, kFalse);
        EXPECT_EQ(e.Input, 0);
        EXPECT_TRUE(e.Name.empty());
    }
}

// Offline the handle does not widen a set command: every connection, or none,
// changes the entry of CmdPjIndex alone.
TEST_F(Offline, SetThroughEveryConnectionChangesOnlyTheCurrentEntry)
{
    // This fixture does not save the OffLine flag, so the test puts it back itself at the end. The
    // checks in between are EXPECTs, which do not leave the function when they fail, so that line
    // is still reached.
    const VBool savedOffLine = OffLine;
    OffLine = kTrue;
    for (int32_t handle : {kAllConnections, kNoHandle}) {
        SCOPED_TRACE(handle);
        // A fresh table for each handle keeps the result of the first pass from satisfying the
        // checks of the second.
        DemoPjInfoTbl.assign(16, DemoPjInfo{});
        CmdPjIndex = 4;
        int32_t h = handle;
        EXPECT_EQ(DevSetPower(h, 1), 0);
        EXPECT_EQ(DevSetOsdMute(h, 1), 0);
        EXPECT_EQ(h, handle);
        for (size_t i = 0; i < DemoPjInfoTbl.size(); ++i) {
            EXPECT_EQ(DemoPjInfoTbl[i].Power, i == 4 ? kTrue : kFalse) << i;
            EXPECT_EQ(DemoPjInfoTbl[i].Mute[2], i == 4 ? kTrue : kFalse) << i;
        }
    }
    OffLine = savedOffLine;
}

TEST_F(Offline, SeededFromTheRecordsWhenSwitchedOn)
{
    PjInfoTbl.assign(3, PjInfo{});
    PjInfoCount = 3;
    PjInfo& a = PjInfoTbl[0];
    // Kind 2 and number 3 must become the single input code 8, which fits (kind - 1) * 5 + number
    // = 5 + 3.
    a.Sts = {1, 3, 2, 0, 1, 1};  // power, InputNo, InputKind, mutes
    a.Gain[0].GainValue = -4;
    a.Gain[5].GainValue = 30;
    PjInfo& b = PjInfoTbl[1];  // never read: kind and number 0
    PjInfo& c = PjInfoTbl[2];
    // By the same rule this gives 59 * 5 + 5 = 300, which does not fit in a byte, and the entry
    // gets input 0.
    c.Sts.InputKind = 60;  // a code beyond a byte
    c.Sts.InputNo = 5;
    // Seeding takes a mute of 7 as on, unlike the offline setters, for which only 1 switches on.
    c.Sts.PictureMute = 7;
    DemoPjInfoTblSeed();
    // Seeding replaces the sixteen entries from SetUp with one for each record; it does not
    // append.
    ASSERT_EQ(DemoPjInfoTbl.size(), 3u);
    EXPECT_EQ(DemoPjInfoTbl[0].Power, kTrue);
    EXPECT_EQ(DemoPjInfoTbl[0].Input, 8);
    EXPECT_EQ(DemoPjInfoTbl[0].Mute[0], kFalse);
    EXPECT_EQ(DemoPjInfoTbl[0].Mute[1], kTrue);
    EXPECT_EQ(DemoPjInfoTbl[0].Mute[2], kTrue);
    EXPECT_EQ(DemoPjInfoTbl[0].Gain[0], -4);
    EXPECT_EQ(DemoPjInfoTbl[0].Gain[5], 30);
    EXPECT_EQ(DemoPjInfoTbl[1].Power, kFalse);
    // A record that was never read still gets input code 1, so the simulation shows a usable
    // input. The conversion works on the entry and leaves the zeros in the record, as the next
    // checks on b confirm.
    EXPECT_EQ(DemoPjInfoTbl[1].Input, 1);
    EXPECT_EQ(b.Sts.InputKind, 0);  // the record keeps what was read
    EXPECT_EQ(b.Sts.InputNo, 0);
    EXPECT_EQ(DemoPjInfoTbl[2].Input, 0);
    EXPECT_EQ(DemoPjInfoTbl[2].Mute[0], kTrue);
    for (const DemoPjInfo& e : DemoPjInfoTbl) EXPECT_TRUE(e.Name.empty());
    CmdPjIndex = 0;
    EXPECT_EQ(ReadStatus(), (Status{1, 8, 0, 1, 1}));
    EXPECT_EQ(ReadName(), "PJ Name");
}

TEST_F(Offline, EmptyTableSeedsOneEntry)
{
    PjInfoTbl.assign(1, PjInfo{});
    // The count says there are no records. One entry is made all the same, so index 0 has state
    // that can be set and read, with input 1 as for a record never read.
    PjInfoCount = 0;
    DemoPjInfoTblSeed();
    ASSERT_EQ(DemoPjInfoTbl.size(), 1u);
    CmdPjIndex = 0;
    OfflineSetPower(1);
    EXPECT_EQ(ReadStatus().power, 1);
    EXPECT_EQ(ReadStatus().input, 1);
}

// Expected answers for one value of CmdPjIndex. warn, limit and usedOffset are in seconds, and
// usedOffset is what the simulated lamp has on top of the time of day. sensor says whether
// starting the image sensor succeeds.
struct SampleRow {
    int16_t index;
    uint8_t family, variant, subType;
    uint16_t caps[5];
    std::vector<uint8_t> terms;
    int32_t warn, limit, usedOffset;
    bool sensor;
    int32_t testPattern;
};

TEST_F(Offline, SampleProjectorsByIndex)
{
    // Terminal lists shared by several rows. The comparison is by order as well as content, so t0
    // and t1 are different answers, and tDefault must keep 7 and 12 at its end.
    const std::vector<uint8_t> t0 = {1, 2, 26, 6, 11, 31, 32}, t1 = {1, 2, 26, 18, 6, 11, 31, 32},
                               t6 = {1, 2, 6, 11, 31, 32}, t7 = {1, 2, 6, 11, 26, 31, 32},
                               tDefault = {1, 6, 11, 26, 2, 31, 7, 12};
    // Indexes 0 to 13 have samples of their own; 14, 20, -1 and 32767 must all fall back to the
    // same default. The times are whole hours: 5400000 s is 1500 h and 7200000 s is 2000 h, with
    // the limit 100 h above the warning. Samples 9 and 11 start exactly at their warning time.
    const SampleRow rows[] = {
        {0, 18, 0, 9, {0x3CFF, 0x3003, 0x00C0, 0, 0}, t0, 7200000, 7560000, 0, false, 0},
        {1, 18, 0, 8, {0x3CFF, 0x3003, 0x00C0, 0, 0}, t1, 7200000, 7560000, 0, false, 0},
        {2, 18, 0, 8, {0x3CFF, 0x3003, 0x00C0, 0, 0}, t1, 7200000, 7560000, 0, false, 0},
        {3, 1, 0, 6, {0x3CFF, 0x3003, 0x00C0, 0, 0}, t1, 7200000, 7560000, 0, false, 0},
        {4, 2, 0, 6, {0x7CFF, 0, 0, 0, 0}, t1, 7200000, 7560000, 0, false, 0},
        {5, 6, 0, 5, {0x3CFF, 0x30C3, 0, 0, 0}, {1, 26, 2, 6, 11, 31, 32, 33}, 5400000, 5760000, 0, false, 0},
        {6, 2, 0, 5, {0x30FF, 0x3003, 0, 0, 0}, t6, 7200000, 7560000, 0, false, 0},
        {7, 1, 2, 3, {0x3CFF, 0x30C3, 0, 0, 0}, t7, 5400000, 5760000, 0, true, 0},
        {8,
         3,
         0,
         4,
         {0x30FF, 0x00C3, 0x00C0, 0, 0x000C},
         {1, 2, 18, 6, 11, 31},
         7200000,
         7560000,
         0,
         false,
         0},
        {9, 2, 0, 3, {0x30FF, 0x3000, 0, 0, 0}, t6, 5400000, 5760000, 5400000, false, 0},
        {10, 1, 0, 3, {0x3CFF, 0x30C3, 0, 0, 0}, t7, 5400000, 5760000, 0, true, 0},
        {11, 2, 2, 3, {0x30FF, 0x3000, 0, 0, 0}, t6, 5400000, 5760000, 5400000, false, 0},
        {12, 6, 0, 3, {0x3CFF, 0x30C3, 0, 0, 0}, {1, 6, 11, 26, 2, 31, 32}, 5400000, 5760000, 0, false, 0},
        {13,
         4,
         0,
         3,
         {0x7CFF, 0x74C3, 0x4401, 0x403D, 0x0003},
         {1, 2, 26, 6, 11, 31, 32, 7, 12, 36, 37, 41, 42},
         5400000,
         5760000,
         0,
         false,
         1},
        {14, 4, 0, 2, {0x3CFF, 0x00FF, 0, 0, 0}, tDefault, 5400000, 5760000, 0, false, 0},
        {20, 4, 0, 2, {0x3CFF, 0x00FF, 0, 0, 0}, tDefault, 5400000, 5760000, 0, false, 0},
        {-1, 4, 0, 2, {0x3CFF, 0x00FF, 0, 0, 0}, tDefault, 5400000, 5760000, 0, false, 0},
        {32767, 4, 0, 2, {0x3CFF, 0x00FF, 0, 0, 0}, tDefault, 5400000, 5760000, 0, false, 0},
    };
    g_secondsOfDay = 1000;
    for (const SampleRow& r : rows) {
        SCOPED_TRACE(r.index);
        CmdPjIndex = r.index;
        PjSettingInfo info;
        // Filling the struct with 0xEE first exposes fields and name padding that the call fails
        // to set.
        std::memset(&info, 0xEE, sizeof info);
        ASSERT_EQ(OfflineGetSettingInfo(info), 0);
        EXPECT_EQ(info.Family, r.family);
        EXPECT_EQ(info.Variant, r.variant);
        EXPECT_EQ(info.SubType, r.subType);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(info.TerminalCaps[k], r.caps[k]) << k;
        // The default projector has no model name, so an empty one is expected outside 0 to 13.
        // The bytes after the name must be zero up to all 32.
        const bool own = r.index >= 0 && r.index < 14;
        const size_t nameLen = strnlen(reinterpret_cast<const char*>(info.ModelName), 32);
        EXPECT_EQ(nameLen > 0, own);
        for (size_t k = nameLen; k < 32; ++k) EXPECT_EQ(info.ModelName[k], 0);

        std::array<uint8_t, 129> codes{};
        const int32_t n = OfflineGetInputTerminalInformation(codes);
        // A negative result is clamped to 0, which turns an error into an empty list and a failed
        // comparison instead of a range that ends before it begins.
        EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.begin() + std::max(n, 0)), r.terms);
        // Every listed terminal has a name in both languages.
        for (uint8_t code : r.terms) {
            std::array<uint8_t, 129> name{};
            EXPECT_EQ(OfflineGetInputTerminalName(code, 0, name), 0) << int{code};
            EXPECT_NE(name[0], 0) << int{code};
            // Cleared between the two languages, or the first name would satisfy the check for the
            // second.
            name = {};
            EXPECT_EQ(OfflineGetInputTerminalName(code, 1, name), 0) << int{code};
            EXPECT_NE(name[0], 0) << int{code};
        }
        int32_t used = 0, warn = 0, limit = 0;
        OfflineGetLampTimeInformation(0, used, warn, limit);
        EXPECT_EQ(used, 1000 + r.usedOffset);
        EXPECT_EQ(warn, r.warn);
        EXPECT_EQ(limit, r.limit);
        EXPECT_EQ(OfflineImageSensorExec(), r.sensor ? 0 : -101);
        int32_t pattern = -1;
        OfflineGetTestPatternInformation(pattern);
        EXPECT_EQ(pattern, r.testPattern);
    }
}

TEST_F(Offline, TerminalNamesOutsideTheSetAnswerMinusOne)
{
    CmdPjIndex = 9;
    std::array<uint8_t, 129> name{};
    // Code 16 is not in the list of sample 9 and is named all the same, so the names cover more
    // than the listed terminals.
    ASSERT_EQ(OfflineGetInputTerminalName(16, 0, name), 0);
    EXPECT_EQ(BufText(name), "Component");
    name.fill(0x5A);
    // The name depends on the sample: 18 has one for samples 1 to 4 and 8, which list it, but not
    // for sample 9. On -1 the buffer stays as it was.
    EXPECT_EQ(OfflineGetInputTerminalName(18, 0, name), -1);
    EXPECT_EQ(name[0], 0x5A);
    CmdPjIndex = 13;
    ASSERT_EQ(OfflineGetInputTerminalName(42, 7, name), 0);  // any language but 1: English
    EXPECT_EQ(BufText(name), "SLOT2-2");
    // A buffer shorter than the list takes only what fits.
    std::array<uint8_t, 4> few{};
    // Sample 13 lists 13 terminals starting 1, 2, 26, 6. The answer is the number stored, 4, not
    // the full length.
    EXPECT_EQ(OfflineGetInputTerminalInformation(few), 4);
    EXPECT_EQ(few[3], 6);
}

TEST_F(Offline, SignalInformationByInputKind)
{
    // The codes sit at the edges of the groups: 15 beside 16, 25 beside 26, 45 beside 46.
    // Frequencies are padded to six characters, hence the leading blank in " 15.00". On -1 the
    // four texts stay empty.
    struct {
        uint8_t input;
        int32_t result;
        const char* signal;
        const char* hFreq;
        const char* vFreq;
    } cases[] = {
        {0, 0, "XGA 50[Hz]", "128.00[kHz]", " 50.00[Hz]"},
        {1, 0, "XGA 50[Hz]", "128.00[kHz]", " 50.00[Hz]"},
        {6, 0, "NTSC3.58", " 15.00[kHz]", " 60.00[Hz]"},
        {15, 0, "PAL", " 15.00[kHz]", " 50.00[Hz]"},
        {16, 0, "XGA 50[Hz]", "128.00[kHz]", " 50.00[Hz]"},
        {21, -1, "", "", ""},
        {25, -1, "", "", ""},
        {26, 0, "Digital", " 80.00[kHz]", " 70.00[Hz]"},
        {31, 0, "PC Card Viewer", " 45.00[kHz]", " 60.00[Hz]"},
        {36, 0, "Option Board 1", " 60.00[kHz]", " 75.00[Hz]"},
        {45, 0, "Option Board 2", " 60.00[kHz]", " 75.00[Hz]"},
        {46, -1, "", "", ""},
        {255, -1, "", "", ""},
    };
    CmdPjIndex = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.input});
        // The query takes no input argument; it reads the input stored in the entry, so the setter
        // has to run first.
        OfflineSetInput(c.input);
        std::array<uint8_t, 257> sig{}, h{}, v{}, sync{};
        EXPECT_EQ(OfflineGetSourceInformation2(1, sig, h, v, sync), c.result);
        EXPECT_EQ(BufText(sig), c.signal);
        EXPECT_EQ(BufText(h), c.hFreq);
        EXPECT_EQ(BufText(v), c.vFreq);
        EXPECT_EQ(BufText(sync), c.result == 0 ? "H:(+) V:(+)" : "");
    }
}

TEST_F(Offline, TimesMoveWithTheClock)
{
    int32_t m[5] = {}, u[6] = {};
    CmdPjIndex = 2;
    g_secondsOfDay = 1000.4;
    OfflineGetHourMeter(m[0], m[1], m[2], m[3], m[4]);
    // The first three meters are the rounded time of day times index + 1: 1000 * 3 = 3000 here,
    // and 1002 * 3 = 3006 after the next clock change.
    EXPECT_EQ((std::vector<int32_t>(m, m + 5)), (std::vector<int32_t>{3000, 3000, 3000, 0, 100}));
    g_secondsOfDay = 1001.6;  // rounded to 1002
    OfflineGetHourMeter(m[0], m[1], m[2], m[3], m[4]);
    EXPECT_EQ(m[0], 3006);
    OfflineGetUsageInformation(u[0], u[1], u[2], u[3], u[4], u[5]);
    EXPECT_EQ((std::vector<int32_t>(u, u + 6)),
              (std::vector<int32_t>{1002, 5400000, 5760000, 1002, 360000, 1002}));
    CmdPjIndex = 9;  // its filter is beyond its limit
    g_secondsOfDay = 86399.4;
    OfflineGetUsageInformation(u[0], u[1], u[2], u[3], u[4], u[5]);
    // The filter of sample 9 has its whole limit of 360000 s added to the clock. The lamp time in
    // u[0] is the bare clock, although the lamp query below adds 5400000 for the same sample.
    EXPECT_EQ(u[3], 86399 + 360000);
    EXPECT_EQ(u[0], 86399);
    int32_t used = 0, warn = 0, limit = 0;
    OfflineGetLampTimeInformation(1, used, warn, limit);
    EXPECT_EQ(used, 86399 + 5400000);  // beyond its warning time
    EXPECT_GT(used, warn);
    g_secondsOfDay = 0.2;  // past midnight the clock starts again
    OfflineGetLampTimeInformation(1, used, warn, limit);
    EXPECT_EQ(used, 5400000);
}

TEST_F(Offline, HourMeterOfAHugeIndexKeepsItsOutputs)
{
    // The meter would be 86399 * 32768 = 2831122432, above the 32-bit maximum of 2147483647. The
    // three products are then left unwritten, while the last two outputs still get their constants
    // and the result is still 0.
    g_secondsOfDay = 86399;
    CmdPjIndex = 32767;
    int32_t m[5] = {-3, -3, -3, -3, -3};
    EXPECT_EQ(OfflineGetHourMeter(m[0], m[1], m[2], m[3], m[4]), 0);
    EXPECT_EQ((std::vector<int32_t>(m, m + 5)), (std::vector<int32_t>{-3, -3, -3, 0, 100}));
}

TEST_F(Offline, RemainingLampTimeAndPercentBySample)
{
    // The failures differ in what they leave behind: -110 sets the time to 0, -100 leaves the
    // caller's 55 in place, and a failed percentage query sets 0. Sample 3 gives a percentage for
    // lamp 0 although it has no remaining time.
    struct {
        int16_t sample;
        int32_t lamp;
        int32_t timeResult;  // 0: a random value
        int32_t timeValue;   // when not random
        int32_t pctResult;
    } cases[] = {
        {13, 0, 0, 0, 0},       {13, 1, 0, 0, 0},    {7, 0, 0, 0, 0},        {7, 1, -110, 0, -100},
        {10, 1, -110, 0, -100}, {3, 0, -100, 55, 0}, {3, 1, -100, 55, -100}, {20, 0, -100, 55, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sample << " lamp " << c.lamp);
        CmdPjIndex = c.sample;
        int32_t seconds = 55, percent = 55;
        EXPECT_EQ(OfflineGetLampRemainTime(c.lamp, seconds), c.timeResult);
        if (c.timeResult == 0) {
            // The random time lies between -100 h and 2000 h, given in seconds. Negative values
            // stand for a lamp past its end.
            EXPECT_GE(seconds, -100 * 3600);
            EXPECT_LE(seconds, 2000 * 3600);
        } else {
            EXPECT_EQ(seconds, c.timeValue);
        }
        EXPECT_EQ(OfflineGetLampRemainPercent(c.lamp, percent), c.pctResult);
        if (c.pctResult == 0) {
            EXPECT_GE(percent, -10);
            EXPECT_LE(percent, 100);
        } else {
            EXPECT_EQ(percent, 0);
        }
    }
    // The sequence spreads over its whole range, negatives included.
    CmdPjIndex = 13;
    // Starting from the opposite extremes lets the first draw set both. If the 111 whole numbers
    // from -10 to 100 came up about equally often, 400 draws would practically never miss the ten
    // below 0 or the ten above 90.
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (int i = 0; i < 400; ++i) {
        int32_t pct = 0;
        OfflineGetLampRemainPercent(0, pct);
        lowest = std::min(lowest, pct);
        highest = std::max(highest, pct);
    }
    EXPECT_LT(lowest, 0);
    EXPECT_GT(highest, 90);
    int32_t busy = 0;
    EXPECT_EQ(OfflineGetInfo8D(busy), 0);
    EXPECT_EQ(busy, 60);
}

TEST_F(Offline, ErrorStatusFromTheRecordsLampTimes)
{
    // Negative remaining time for lamp 1 sets 0x80 in byte 0, and use beyond its limit sets 0x01
    // in byte 1. Lamp 2 has byte 2 alone, where 0x80 for use beyond the limit replaces the 0x40 of
    // a negative remainder. Equal use and limit, as 0 and 0, is no error. In the last row a 32-bit
    // subtraction would wrap to 1 for lamp 1 and -1 for lamp 2, reversing both verdicts, so the
    // values must be compared directly.
    struct {
        const char* what;
        int32_t remain, pct, remain2, pct2, used, limit, used2, limit2;
        std::array<uint8_t, 12> expected;
    } cases[] = {
        {"all well", 0, 0, 0, 0, 0, 10, 0, 10, {}},
        {"lamp 1 remaining negative, lamp 2 beyond its limit", -5, 0, 0, 0, 1, 9, 11, 10, {0x80, 0, 0x80}},
        {"lamp 2 both ways: beyond its limit wins", 0, 0, -1, 0, 0, 1, 11, 10, {0, 0, 0x80}},
        {"lamp 2 percentage negative", 0, 0, 0, -1, 0, 0, 0, 0, {0, 0, 0x40}},
        {"lamp 1 used beyond its limit, percentage negative", 0, -2, 0, 0, 5, 4, 0, 0, {0x80, 0x01, 0}},
        {"no wrap at the range ends", 0, 0, 0, 0, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, {0, 0, 0x80}},
    };
    CmdPjIndex = 13;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The error status is worked out from the lamp times in the record, not from the offline
        // table, so the test prepares the record.
        PjTimeInfo& t = Pj(13).TimeInfo;
        t.LampRemain = c.remain;
        t.LampRemainPct = c.pct;
        t.Lamp2Remain = c.remain2;
        t.Lamp2RemainPct = c.pct2;
        t.LampUsed = c.used;
        t.LampLimit = c.limit;
        t.Lamp2Used = c.used2;
        t.Lamp2Limit = c.limit2;
        std::array<uint8_t, 12> status;
        status.fill(0xCC);
        EXPECT_EQ(OfflineGetErrorStatus(status), 0);
        EXPECT_EQ(status, c.expected);
    }
    // What the remark of sample 13 then reads.
    Pj(13).TimeInfo.LampRemain = -5;
    Pj(13).TimeInfo.Lamp2RemainPct = 0;
    std::array<uint8_t, 12> status{};
    OfflineGetErrorStatus(status);
    // GetErrStsText is given an index and no status bytes, so the setting answer and the status
    // have to be put in the record before the call.
    OfflineGetSettingInfo(Pj(13).SetInfo);
    Pj(13).ErrSts = status;
    EXPECT_EQ(GetErrStsText(13, 1),
              "Lamp 1 has reached its end of life., Lamp 2 has been used beyond its limit.");
    CmdPjIndex = 16;  // no record
    status.fill(0xCC);
    EXPECT_EQ(OfflineGetErrorStatus(status), 0);
    // Without a record the twelve bytes are cleared, where the other queries leave their buffers
    // untouched for an index outside.
    EXPECT_EQ(status, (std::array<uint8_t, 12>{}));
}

}  // namespace
