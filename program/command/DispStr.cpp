/*
 * Turns projector record fields and input codes into the texts that windows and menus show. An
 * index outside the table throws, while data not known yet becomes a placeholder text. Model,
 * status and input names fall through a series of sources or tests, so the order of those steps
 * decides the result. The menu numbering alone keeps state between calls, so one menu's captions
 * must be finished before the next is started.
 */
#include "command/DispStr.h"

#include <algorithm>
#include <stdexcept>

#include "command/ErrStatus.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/ResString.h"

namespace {

constexpr const char* kNotGiven = "---";
constexpr const char* kUnknown = "Unknown";

struct ModelName {
    int32_t code;  // Family * 65536 + Variant * 256 + SubType
    const char* name;
};
// Variant and subType must stay below 256, or they would spill into the next field. Code(2, 3, 1)
// is 131072 + 768 + 1 = 131841, the row of VC-313.
constexpr int32_t Code(int family, int variant, int subType)
{
    return family * 65536 + variant * 256 + subType;
}
const ModelName kModelNames[36] = {
    {Code(0, 0, 0), "VA-100"}, {Code(0, 0, 1), "VA-110"}, {Code(0, 1, 1), "VA-115"},
    {Code(0, 0, 2), "VA-120"}, {Code(0, 1, 2), "VA-125"}, {Code(1, 0, 0), "VB-200"},
    {Code(1, 0, 1), "VB-210"}, {Code(1, 1, 1), "VB-215"}, {Code(1, 0, 2), "VB-220"},
    {Code(1, 1, 2), "VB-225"}, {Code(1, 0, 4), "VB-240"}, {Code(2, 0, 0), "VC-300"},
    {Code(2, 0, 1), "VC-310"}, {Code(2, 1, 1), "VC-311"}, {Code(2, 2, 1), "VC-312"},
    {Code(2, 3, 1), "VC-313"}, {Code(2, 0, 2), "VC-320"}, {Code(2, 0, 4), "VC-340"},
    {Code(3, 0, 0), "VD-400"}, {Code(3, 0, 1), "VD-410"}, {Code(3, 0, 2), "VD-420"},
    {Code(3, 0, 3), "VD-430"}, {Code(3, 1, 3), "VD-435"}, {Code(4, 0, 0), "VE-500"},
    {Code(4, 0, 1), "VE-510"}, {Code(4, 1, 1), "VE-515"}, {Code(4, 1, 2), "VE-525"},
    {Code(5, 0, 0), "VF-600"}, {Code(5, 0, 1), "VF-610"}, {Code(5, 0, 2), "VF-620"},
    {Code(5, 1, 2), "VF-625"}, {Code(6, 0, 0), "VG-700"}, {Code(6, 0, 1), "VG-710"},
    {Code(6, 0, 2), "VG-720"}, {Code(6, 1, 2), "VG-725"}, {Code(6, 0, 4), "VG-740"},
};

// The maker's two-letter series codes, as the model picture table names them.
struct SeriesName {
    uint8_t family;
    const char* code;
};
// Family 18 has no row in kModelNames, so without a stored name it shows as VR whatever its
// variant.
const SeriesName kSeriesNames[8] = {{0, "VA"}, {1, "VB"}, {2, "VC"}, {3, "VD"},
                                    {4, "VE"}, {5, "VF"}, {6, "VG"}, {18, "VR"}};

// Terminal names by kind (input code (kind - 1) * 5 + number); nullptr: kind without names.
const char* const kKindNames[9] = {"COMPUTER", "VIDEO", "S-VIDEO", "COMPONENT", nullptr,
                                   "DIGITAL",  nullptr, "SLOT1-",  "SLOT2-"};

const PjInfo& Record(int16_t pjIndex)
{
    if (!PjIndexValid(pjIndex)) throw std::out_of_range("projector record index outside the table");
    return PjInfoTbl[static_cast<size_t>(pjIndex)];
}

// State of the menu numbering, kept for the life of the program.
uint8_t g_lastCode = 0;
uint8_t g_itemNo = 0;

}  // namespace

std::string GetPjNameStr(int16_t pjIndex)
{
    const PjInfo& pj = Record(pjIndex);
    if (!pj.RunInfo.NameRead) return kNotGiven;
    return ByteArrayToStr(pj.DevSet.PjName, 256);
}

std::string GetPjModelStr(int16_t pjIndex)
{
    return GetModelNameStr(Record(pjIndex).SetInfo);
}

std::string GetModelNameStr(const PjSettingInfo& setInfo)
{
    std::string name = ByteArrayToStr(setInfo.ModelName, 32);
    if (!name.empty()) return name;
    const int32_t code = Code(setInfo.Family, setInfo.Variant, setInfo.SubType);
    for (const ModelName& m : kModelNames)
        if (m.code == code) return m.name;
    // An unlisted variant still shows its series: family 2, variant 9 gives VC. An unlisted family
    // such as 9 ends in an empty string.
    for (const SeriesName& s : kSeriesNames)
        if (s.family == setInfo.Family) return s.code;
    return {};
}

std::string GetPjStatusStr(int16_t pjIndex)
{
    const PjInfo& pj = Record(pjIndex);
    const uint8_t run = pj.RunInfo.RunSts;
    int kind = 0;
    if (run >= 1 && run <= 5) kind = 1;
    if (run == 6) kind = 2;
    // Tested last so that an error beats the run state: RunSts 3 with a nonzero error word shows
    // text 156, not 155.
    if (BytesToLong(pj.ErrSts, 0) != 0) kind = 2;
    if (kind == 1) return GetResString(155);
    if (kind == 2) return GetResString(156);
    return GetStandbyStr();
}

std::string GetRemainTimeStr(int16_t pjIndex)
{
    const PjTimeInfo& t = Record(pjIndex).TimeInfo;
    if (t.FilterUsed < 0) return kNotGiven;
    // 64-bit: a limit near the top of the range must not wrap the difference.
    const int64_t d = static_cast<int64_t>(t.FilterLimit) - t.FilterUsed;
    // Adding 3599 rounds a positive rest up: 3600 s gives 1, 3601 s gives 2. An overrun is cut
    // toward zero, so -3599 s gives 0 and -3600 s gives -1.
    const int64_t hours = d > 0 ? (d + 3599) / 3600 : d / 3600;
    return std::to_string(hours);
}

std::string GetUsageTimeStr(int16_t pjIndex)
{
    const int32_t usage = Record(pjIndex).TimeInfo.PjUsage;
    if (usage < 0) return kNotGiven;
    return std::to_string(usage / 3600);
}

std::string GetInputSignalStr(int16_t pjIndex)
{
    const PjInfo& pj = Record(pjIndex);
    const int32_t code = PjInputCode(pj.Sts);
    if (pj.TestPattern) return GetResString(173);
    const PjTermInfo& term = pj.TermInfo;
    // TermCount comes from the projector: only entries both arrays hold are read.
    const size_t count = std::min({static_cast<size_t>(std::max<int16_t>(term.TermCount, 0)),
                                   term.TermCode.size(), term.TermName.size()});
    // The first entry with the code wins. A negative TermCount was clamped to 0, so the loop is
    // skipped.
    for (size_t i = 0; i < count; ++i)
        if (term.TermCode[i] == code) return term.TermName[i];
    return kUnknown;
}

std::string GetPjNoteStr(int16_t pjIndex, int16_t lineMode)
{
    return GetErrStsText(pjIndex, lineMode);
}

// After a reset, codes 1, 6, 6 give "&1. COMPUTER1 (RGB1)", "&2. VIDEO1" and a bare "VIDEO1": a
// code that does not rise gets no number and restarts the count. From the tenth item on, the
// prefix stays "&0. ".
std::string MakeInputMenuStr(uint8_t code, int16_t reset)
{
    if (reset != 0) g_lastCode = g_itemNo = 0;
    std::string prefix;
    if (g_lastCode >= code) {
        g_itemNo = 0;
    } else {
        ++g_itemNo;
        prefix = g_itemNo < 10 ? "&" + std::to_string(g_itemNo) + ". " : "&0. ";
    }
    g_lastCode = code;
    return prefix + GetInputCodeName(code);
}

std::string GetInputCodeName(uint8_t code)
{
    // Codes 31 to 33 lie in kind 7, which has no base name, so they must be caught before the kind
    // lookup.
    if (code == 31) return "VIEWER";
    if (code == 32) return "LAN";
    if (code == 33) return "TEST PATTERN";
    // 45 is nine kinds of five, the last index kKindNames holds. Code 27 is kind 6, number 2:
    // DIGITAL2.
    if (code < 1 || code > 45) return kUnknown;
    const int kind = (code - 1) / 5 + 1;
    const int number = (code - 1) % 5 + 1;
    const char* base = kKindNames[kind - 1];
    if (!base) return kUnknown;
    if (kind == 1) return "COMPUTER" + std::to_string(number) + " (RGB" + std::to_string(number) + ")";
    return base + std::to_string(number);
}

std::string GetStandbyStr()
{
    return GetResString(154);
}
