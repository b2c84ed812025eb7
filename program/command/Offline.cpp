/*
 * Answers projector commands from memory, with no device involved. DemoPjInfoTblSeed copies the
 * record table into DemoPjInfoTbl; after that the set functions change the entry CmdPjIndex names
 * and the matching queries read it back. Queries about model, terminals and lamp limits go through
 * CurSample to constant sample data, with used times taken from the clock and remaining lamp life
 * from a random sequence. OfflineGetErrorStatus alone reads the lamp times held in PjInfoTbl.
 * CmdPjIndex must be set before a call, since it picks both entry and sample.
 */
#include "command/Offline.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include "command/OfflineSamples.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/Wait.h"

// Seeding replaces the whole vector, so a pointer from Entry must not be kept across it. While it
// is empty, Entry finds nothing and set commands drop their value.
std::vector<DemoPjInfo> DemoPjInfoTbl;

namespace {

using offline::Sample;
using offline::SampleOf;

// Returned with the output buffers left as they were, so a caller must check the result before
// reading them.
constexpr int32_t kRcNoAnswer = -1;
constexpr int32_t kRcNoRemainSeconds = -100;
constexpr int32_t kRcNoSensor = -101;
constexpr int32_t kRcNoLamp2 = -110;

// The entry CmdPjIndex names, or nullptr: CmdPjIndex is checked before it indexes the table.
DemoPjInfo* Entry()
{
    if (CmdPjIndex < 0 || static_cast<size_t>(CmdPjIndex) >= DemoPjInfoTbl.size()) return nullptr;
    return &DemoPjInfoTbl[static_cast<size_t>(CmdPjIndex)];
}

// Needs no null check, unlike Entry: an index outside the samples, negative ones included, gives
// the default sample.
const Sample& CurSample()
{
    return SampleOf(CmdPjIndex);
}

int32_t Flag(int16_t vbool)
{
    return vbool != 0 ? 1 : 0;
}

// Only exactly 1 switches on; 0, 2 or -1 all store off. Flag, on the way out, takes any nonzero
// value as on.
void SetFlag(int16_t& field, int32_t value)
{
    field = ToVBool(value == 1);
}

// Seconds since midnight, read anew at each use.
int32_t ClockNow()
{
    return static_cast<int32_t>(core::RoundHalfEven(core::Clock().secondsOfDay()));
}

// Never seeded: the same sequence in every run, values in [0, 1).
double NextRandom()
{
    static std::minstd_rand generator;
    // Subtracting min makes the lowest draw 0, and the added 1.0 keeps the highest just below 1
    // while forcing floating-point division.
    return static_cast<double>(generator() - std::minstd_rand::min()) /
           (std::minstd_rand::max() - std::minstd_rand::min() + 1.0);
}

// The offset is added before the factor applies: a draw of 0.5 with 2100, -100, 3600 gives (1050 -
// 100) * 3600 = 3420000.
int32_t RoundedRandom(double scale, double offset, double factor)
{
    return static_cast<int32_t>(core::RoundHalfEven((NextRandom() * scale + offset) * factor));
}

// A text into a caller's buffer, always zero-terminated inside it.
void PutText(std::span<uint8_t> buf, const std::string& text)
{
    // An empty buffer has no last byte to hold the zero, and its size minus 1 would wrap around.
    if (buf.empty()) return;
    StrToByteArray(buf.first(buf.size() - 1), text);
    buf.back() = 0;
}

// Gives the index shared by GainItemTbl and DemoPjInfo::Gain. An unknown pair gives -1, which
// callers must test before indexing.
int GainIndexOf(int32_t gainId, int32_t subId)
{
    for (int i = 0; i < kGainCount; ++i)
        if (GainItemTbl[i].GainSubId == subId && GainItemTbl[i].GainId == gainId) return i;
    return -1;
}

// These are positions in kSamples, so reordering that table means changing them too, as well as
// the 9 and 13 used further down.
bool IsSensorSample(int32_t index)
{
    return index == 7 || index == 10;
}

}  // namespace

void DemoPjInfoTblSeed()
{
    // With no records there is still one entry, so index 0 can be commanded; it keeps the defaults
    // unless PjInfoTbl holds a placeholder to copy.
    const size_t count = PjInfoCount > 0 ? static_cast<size_t>(PjInfoCount) : 1;
    std::vector<DemoPjInfo> table(count);
    for (size_t i = 0; i < count && i < PjInfoTbl.size(); ++i) {
        const PjInfo& pj = PjInfoTbl[i];
        DemoPjInfo& e = table[i];
        e.Power = ToVBool(pj.Sts.Power != 0);
        e.Mute[0] = ToVBool(pj.Sts.PictureMute != 0);
        e.Mute[1] = ToVBool(pj.Sts.SoundMute != 0);
        e.Mute[2] = ToVBool(pj.Sts.OsdMute != 0);
        // The record keeps what the projector reported: only the simulation
        // takes input 1 for a kind or number never read.
        PjStatusInfo sts = pj.Sts;
        if (sts.InputKind == 0) sts.InputKind = 1;
        if (sts.InputNo == 0) sts.InputNo = 1;
        // Kind and number come from the projector: a code beyond a byte is not stored.
        const int32_t code = PjInputCode(sts);
        // A code that is not stored leaves Input at 0, which OfflineGetSourceInformation2 treats
        // as kind 1.
        if (code >= 0 && code <= 255) e.Input = static_cast<uint8_t>(code);
        for (int k = 0; k < kGainCount; ++k) e.Gain[k] = pj.Gain[static_cast<size_t>(k)].GainValue;
    }
    // The table is built aside and moved in last, so an exception while building leaves the old
    // entries whole. Changes made by earlier set commands end here.
    DemoPjInfoTbl = std::move(table);
}

int32_t OfflineSetPower(int32_t value)
{
    if (DemoPjInfo* e = Entry()) SetFlag(e->Power, value);
    return 0;
}

int32_t OfflineSetPictureMute(int32_t value)
{
    if (DemoPjInfo* e = Entry()) SetFlag(e->Mute[0], value);
    return 0;
}

int32_t OfflineSetSoundMute(int32_t value)
{
    if (DemoPjInfo* e = Entry()) SetFlag(e->Mute[1], value);
    return 0;
}

int32_t OfflineSetOsdMute(int32_t value)
{
    if (DemoPjInfo* e = Entry()) SetFlag(e->Mute[2], value);
    return 0;
}

int32_t OfflineSetInput(int32_t inputCode)
{
    DemoPjInfo* e = Entry();
    if (e && inputCode >= 0 && inputCode <= 255) e->Input = static_cast<uint8_t>(inputCode);
    return 0;
}

int32_t OfflineSetGain(int32_t gainId, int32_t subId, int32_t /*mode*/, int32_t value)
{
    DemoPjInfo* e = Entry();
    const int i = GainIndexOf(gainId, subId);
    // The entry holds 16-bit values: a value beyond them is not stored.
    if (e && i >= 0 && value >= INT16_MIN && value <= INT16_MAX) e->Gain[i] = static_cast<int16_t>(value);
    return 0;
}

int32_t OfflineSetProjectorName(std::span<const uint8_t> name)
{
    // Storing an empty name amounts to unsetting it: OfflineGetProjectorName then answers "PJ
    // Name".
    if (DemoPjInfo* e = Entry()) e->Name = ByteArrayToStr(name, 49);
    return 0;
}

int32_t OfflineGetStatus(int32_t& power, int32_t& inputCode, int32_t& pictureMute, int32_t& soundMute,
                         int32_t& osdMute)
{
    const DemoPjInfo* e = Entry();
    if (!e) throw std::out_of_range("no offline entry for the projector record");
    power = Flag(e->Power);
    inputCode = e->Input;
    pictureMute = Flag(e->Mute[0]);
    soundMute = Flag(e->Mute[1]);
    osdMute = Flag(e->Mute[2]);
    return 0;
}

int32_t OfflineGetStatusByte(uint8_t& status)
{
    if (const DemoPjInfo* e = Entry()) status = e->Power != 0 ? kStsPowerOn : 0;
    return 0;
}

int32_t OfflineGetBasicInfo(uint8_t& /*first*/, uint8_t& /*second*/, int32_t& /*third*/, int32_t& fourth)
{
    // Only the fourth output is written; the other three keep what the caller put in them.
    if (const DemoPjInfo* e = Entry()) fourth = Flag(e->Mute[2]);
    return 0;
}

int32_t OfflineGetRunningStatus(int32_t& v1, int32_t& v2, int32_t& v3, int32_t& v4)
{
    // Without an entry v1 stays as it was, yet the other three are still zeroed.
    if (const DemoPjInfo* e = Entry()) v1 = e->Power != 0 ? 4 : 0;
    v2 = v3 = v4 = 0;
    return 0;
}

int32_t OfflineGetGain2(int32_t gainId, int32_t subId, int16_t& value, int16_t& upper, int16_t& lower,
                        int32_t& step, int32_t& hasDefault, int16_t& defaultValue)
{
    const DemoPjInfo* e = Entry();
    const int i = GainIndexOf(gainId, subId);
    if (e && i >= 0) value = e->Gain[i];
    const bool volume = gainId == 5;
    // The limits, step and default are filled in even when no entry or gain matched and value was
    // left alone.
    upper = volume ? 64 : 31;
    lower = volume ? 0 : -31;
    step = 1;
    hasDefault = 1;
    defaultValue = 0;
    return 0;
}

int32_t OfflineGetProjectorName(std::span<uint8_t> name)
{
    if (const DemoPjInfo* e = Entry()) PutText(name, e->Name.empty() ? std::string("PJ Name") : e->Name);
    return 0;
}

int32_t OfflineGetSourceInformation2(int32_t /*language*/, std::span<uint8_t> signal,
                                     std::span<uint8_t> hFreq, std::span<uint8_t> vFreq,
                                     std::span<uint8_t> sync)
{
    const DemoPjInfo* e = Entry();
    if (!e) return 0;
    // Toward zero, so an Input of 0 counts as kind 1.
    const int32_t kind = (e->Input - 1) / 5 + 1;
    // Five input codes make one kind: Input 6 gives 5 / 5 + 1 = 2, and Input 32 gives 31 / 5 + 1 =
    // 7.
    const offline::SignalRec* s = offline::SignalOfKind(kind);
    if (!s) return kRcNoAnswer;
    PutText(signal, s->signalName);
    PutText(hFreq, s->hFreq);
    PutText(vFreq, s->vFreq);
    PutText(sync, s->sync);
    return 0;
}

int32_t OfflineGetSettingInfo(PjSettingInfo& info)
{
    const Sample& s = CurSample();
    PjSettingInfo block{};
    block.Family = s.family;
    block.Variant = s.variant;
    block.SubType = s.subType;
    for (int k = 0; k < 5; ++k) block.TerminalCaps[k] = s.terminalCaps[k];
    // The copy leaves out the terminating zero. A shorter name is ended by the zeroed block, but
    // one filling the field has no zero after it.
    std::memcpy(block.ModelName, s.modelName, std::min(std::strlen(s.modelName), sizeof block.ModelName));
    info = block;
    return 0;
}

int32_t OfflineGetInputTerminalInformation(std::span<uint8_t> codes)
{
    const Sample& s = CurSample();
    // The smaller size wins, so a short buffer gets the first codes only. No end mark is written:
    // the result is the sole sign of how many bytes count.
    const size_t n = std::min(codes.size(), s.termCodes.size());
    std::copy_n(s.termCodes.begin(), n, codes.begin());
    return static_cast<int32_t>(n);
}

int32_t OfflineGetInputTerminalName(int32_t inputCode, int32_t language, std::span<uint8_t> name)
{
    // The same code can carry another name in another sample: 26 is "HDMI" for sample 0 and
    // "Computer3" for sample 3.
    for (const offline::TermNameRec& t : CurSample().termNames) {
        if (t.code != inputCode) continue;
        PutText(name, language == 1 ? offline::AnsiOf(t.japanese) : std::string(t.english));
        return 0;
    }
    return kRcNoAnswer;
}

// The first three values grow with the clock and differ by record: at 10:00:00 ClockNow is 36000,
// so index 2 answers 36000 * 3 = 108000.
int32_t OfflineGetHourMeter(int32_t& v1, int32_t& v2, int32_t& v3, int32_t& v4, int32_t& v5)
{
    // A record index far beyond the table would overflow: those outputs stay.
    const int64_t hours = static_cast<int64_t>(ClockNow()) * (CmdPjIndex + 1);
    if (hours >= INT32_MIN && hours <= INT32_MAX) v1 = v2 = v3 = static_cast<int32_t>(hours);
    v4 = 0;
    v5 = 100;
    return 0;
}

int32_t OfflineGetUsageInformation(int32_t& lampUsed, int32_t& lampWarn, int32_t& lampLimit,
                                   int32_t& filterUsed, int32_t& filterLimit, int32_t& pjUsage)
{
    lampUsed = ClockNow();
    // In seconds, like ClockNow: 1500 hours to the warning and 1600 to the limit, whichever sample
    // is current.
    lampWarn = 5400000;
    lampLimit = 5760000;
    // The addition equals filterLimit, so sample 9 shows a filter at or past its limit at any time
    // of day.
    filterUsed = ClockNow() + (CmdPjIndex == 9 ? 360000 : 0);
    filterLimit = 360000;
    pjUsage = ClockNow();
    return 0;
}

int32_t OfflineGetLampTimeInformation(int32_t /*lamp*/, int32_t& used, int32_t& warn, int32_t& limit)
{
    const Sample& s = CurSample();
    // An offset of 5400000 equals the short warning level, so such a sample is past the warning
    // all day but, with at most 86400 added, stays below 5760000.
    used = ClockNow() + s.lampUsedOffset;
    warn = s.lampWarn;
    limit = s.lampLimit;
    return 0;
}

int32_t OfflineGetLampRemainTime(int32_t lamp, int32_t& seconds)
{
    // Sample 13 answers for any lamp number, the two sensor samples for lamp 0 only.
    if (CmdPjIndex == 13 || (IsSensorSample(CmdPjIndex) && lamp == 0)) {
        // Ranges from -360000 to 7200000 seconds, that is -100 to 2000 hours, so callers must
        // expect negative times.
        seconds = RoundedRandom(2100, -100, 3600);
        return 0;
    }
    // Only a lamp other than 0 gets this far, and it has its own result code. Samples failing both
    // tests leave seconds untouched.
    if (IsSensorSample(CmdPjIndex)) {
        seconds = 0;
        return kRcNoLamp2;
    }
    return kRcNoRemainSeconds;
}

int32_t OfflineGetLampRemainPercent(int32_t lamp, int32_t& percent)
{
    if (CmdPjIndex == 13 || lamp == 0) {
        // Ranges from -10 to 100; a draw of 0.5 gives 55 - 10 = 45.
        percent = RoundedRandom(110, -10, 1);
        return 0;
    }
    percent = 0;
    return kRcNoRemainSeconds;
}

int32_t OfflineGetTestPatternInformation(int32_t& value)
{
    value = CmdPjIndex == 13 ? 1 : 0;
    return 0;
}

int32_t OfflineImageSensorExec()
{
    return IsSensorSample(CmdPjIndex) ? 0 : kRcNoSensor;
}

int32_t OfflineGetInfo8D(int32_t& seconds)
{
    seconds = 60;
    return 0;
}

int32_t OfflineGetErrorStatus(std::span<uint8_t> status)
{
    // Cleared before the checks, so a short buffer or an invalid index reads as no error.
    std::fill(status.begin(), status.end(), uint8_t{0});
    if (status.size() < kErrStsSize || !PjIndexValid(CmdPjIndex)) return 0;
    const PjTimeInfo& t = PjInfoTbl[static_cast<size_t>(CmdPjIndex)].TimeInfo;
    // Zero remaining is not yet an error; either value has to drop below it.
    if (t.LampRemain < 0 || t.LampRemainPct < 0) status[0] = 0x80;
    if (t.Lamp2Remain < 0 || t.Lamp2RemainPct < 0) status[2] = 0x40;
    // Differences of 64-bit values: limits near the range ends must not wrap.
    if (static_cast<int64_t>(t.LampLimit) - t.LampUsed < 0) status[1] = 0x01;
    if (static_cast<int64_t>(t.Lamp2Limit) - t.Lamp2Used < 0) status[2] = 0x80;
    return 0;
}
