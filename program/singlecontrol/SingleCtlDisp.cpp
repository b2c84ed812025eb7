/*
 * Turns a projector's record into what the window shows: info rows, remark text, button faces and
 * gain settings. The functions return values and leave it to the caller to put them on the window.
 * Button faces are tags whose last digit is the state: 0 plain, 1 current, 2 and 3 the same two
 * while pressed. OnOffFacesOf and InputFaceOf choose between 0 and 1 from the record, PressedFace
 * moves a tag to its pressed form and back, and FaceIsCurrent reads the digit.
 */
#include "singlecontrol/SingleCtlDisp.h"

#include <cstdlib>

#include "command/DispStr.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/ResString.h"
#include "settings/Groups.h"

namespace {

const char* const kDash = "---";
const char* const kCrLf = "\r\n";

const PjInfo& Rec(int16_t pjIndex)
{
    return PjInfoTbl.at(static_cast<std::size_t>(pjIndex));
}

// The hours shown by a text of the command layer: "---" stays, a number gets " [H]".
InfoText HoursText(const std::string& hours, bool colour)
{
    if (hours == kDash) return {hours, false, !colour};
    // Text that does not begin with a number reads as 0 in atol and so sets the flag when colour
    // is asked for.
    return {hours + GetResString(1237), colour && std::atol(hours.c_str()) <= 0, !colour};
}

}  // namespace

InfoText LampRemainText(uint8_t type, int32_t remain, int32_t pct)
{
    switch (type) {
        case 0:
            // Type 0 holds seconds and is cut to whole hours, so 3599 shows 0 and is flagged. Type
            // 2 is shown as it is, without the division.
            return {std::to_string(remain / 3600) + GetResString(1237), remain / 3600 <= 0};
        case 1:
            return {std::to_string(pct) + " %", pct <= 0};
        case 2:
            return {std::to_string(remain) + GetResString(1237), remain <= 0};
        default:
            // Never read: nothing to warn about.
            return {kDash, false};
    }
}

std::array<InfoText, kInfoRows> InfoRowsOf(int16_t pjIndex)
{
    const PjInfo& pj = Rec(pjIndex);
    const PjTimeInfo& t = pj.TimeInfo;
    std::array<InfoText, kInfoRows> rows;
    rows[0] = {GetPjNameStr(pjIndex), false, true};
    rows[1] = {GetPjModelStr(pjIndex), false, true};
    rows[2] = {GetPjStatusStr(pjIndex), false, true};
    rows[3] = LampRemainText(t.LampRemainType, t.LampRemain, t.LampRemainPct);
    rows[4] = LampRemainText(t.Lamp2RemainType, t.Lamp2Remain, t.Lamp2RemainPct);
    rows[5] = HoursText(GetRemainTimeStr(pjIndex), true);
    rows[6] = HoursText(GetUsageTimeStr(pjIndex), false);
    // With the power off the signal rows show dashes, whatever source values the record still
    // holds.
    const bool on = pj.Sts.Power != 0;
    rows[7] = {on ? pj.SrcInfo.SignalName : kDash, false, true};
    rows[8] = {on ? GetInputSignalStr(pjIndex) : kDash, false, true};
    rows[9] = {on ? pj.SrcInfo.HFreq : kDash, false, true};
    rows[10] = {on ? pj.SrcInfo.VFreq : kDash, false, true};
    rows[11] = {on ? pj.SrcInfo.SyncPolarity : kDash, false, true};
    return rows;
}

std::string RemarkTextOf(int16_t pjIndex)
{
    const PjInfo& pj = Rec(pjIndex);
    std::string text = GetPjNoteStr(pjIndex, 0);
    if (text.empty()) text = GetResString(1236) + kCrLf;
    text += kCrLf;
    text += kCrLf;
    const std::string section = ByteArrayToStr(pj.DevSet.SectoinName, 16);
    // The number starts at the ninth character, so a shorter name has none; this test also keeps
    // the offset of 8 below within the string.
    if (section.size() <= 8) return text;
    char* end = nullptr;
    const long n = std::strtol(section.c_str() + 8, &end, 10);
    // Not "Setting " and a number, or a number outside the rows: no groups.
    if (end == section.c_str() + 8 || *end != '\0' || n < 1 || n > static_cast<long>(SettingGroupTbl.size()))
        return text;
    // Rows count from 1 in the name and from 0 in the table: a name ending in 3 after its first
    // eight characters picks row 2.
    for (const std::string& g : SettingGroupTbl[static_cast<std::size_t>(n - 1)].GroupKey)
        if (!g.empty() && g != kAllProjectors) text += g + kCrLf;
    return text;
}

OnOffFaces OnOffFacesOf(const PjInfo& pj)
{
    OnOffFaces f;
    const bool on = pj.Sts.Power != 0;
    f.power = {on ? "ON_1" : "ON_0", on ? "OFF_0" : "OFF_1"};
    const uint8_t mutes[3] = {pj.Sts.PictureMute, pj.Sts.SoundMute, pj.Sts.OsdMute};
    for (int k = 0; k < 3; ++k) {
        // With the power off neither button of a pair is marked current. With it on, exactly one
        // is: muted gives ON_1 and OFF_0, unmuted ON_0 and OFF_1.
        const bool muted = on && mutes[k] != 0;
        f.mute[2 * k] = muted ? "ON_1" : "ON_0";
        f.mute[2 * k + 1] = !on ? "OFF_0" : (muted ? "OFF_0" : "OFF_1");
    }
    return f;
}

std::string InputFaceOf(const PjInfo& pj, int i, const std::string& currentTag)
{
    // The state digit is cut off and written anew, so a pressed face also returns to 0 or 1.
    const std::string stem = currentTag.empty() ? currentTag : currentTag.substr(0, currentTag.size() - 1);
    const PjTermInfo& t = pj.TermInfo;
    // An input is marked only while the power is on, no test pattern is shown and its code equals
    // the one PjInputCode gives for the status.
    const bool lit = pj.Sts.Power != 0 && !pj.TestPattern && i >= 0 &&
                     static_cast<std::size_t>(i) < t.TermCode.size() && t.TermCode[i] == PjInputCode(pj.Sts);
    return stem + (lit ? "1" : "0");
}

GainView GainViewOf(const PjInfo& pj, int g)
{
    const GainInfo& gi = pj.Gain.at(static_cast<std::size_t>(g));
    GainView v;
    v.min = gi.GainMin;
    v.max = gi.GainMax;
    // A tenth of the number of settings, rounded up: 0 to 63 has 64 settings and gives 7.
    v.largeChange = (gi.GainMax - gi.GainMin + 1 + 9) / 10;
    v.value = gi.GainValue;
    v.isDefault = gi.GainHasDefault && gi.GainDefault == gi.GainValue;
    return v;
}

std::string PressedFace(const std::string& tag, bool pressed)
{
    if (tag.size() < 2) return {};
    const char from0 = pressed ? '0' : '2';
    const char from1 = pressed ? '1' : '3';
    const char last = tag.back();
    if (last != from0 && last != from1) return {};
    // Pressing adds 2 to the digit and releasing takes it away: ON_1 becomes ON_3 and then ON_1
    // again, so the current mark survives a press.
    const char to = last == from0 ? (pressed ? '2' : '0') : (pressed ? '3' : '1');
    return tag.substr(0, tag.size() - 1) + to;
}

bool FaceIsCurrent(const std::string& tag)
{
    return !tag.empty() && (tag.back() == '1' || tag.back() == '3');
}
