/*
 * Turns projector records from PjInfoTbl into rows of the main window's list. PjListCellsMake
 * works out the texts and warning flags of a row, and RowStyle then puts icon, colours and weights
 * on the control. PjListItemAdd and PjListItemUpdate both go through these two steps, so a new row
 * and a refreshed one follow the same rules. A row leads back to its projector through its tag,
 * the index in PjInfoTbl, and is found by a key made from StoreIdx.
 */
#include "mainwindow/PjListRows.h"

#include <windows.h>

#include <stdexcept>

#include "command/DispStr.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/ResString.h"
#include "settings/Groups.h"
#include "ui/ListView.h"

namespace mainwindow {

// Same order as enum Col, whose values index this array and the cells of PjListCells.
const std::array<const char*, kPjListColumns> kPjListColumnKeys = {
    "KeyPjName", "KeySetName", "KeyDevice", "KeySetting", "KeyPort",        "KeyPjModel", "KeyStatus",
    "KeyLamp",   "KeyLamp2",   "KeyFilter", "KeyPjUsage", "KeyInputSignal", "KeyNote"};

namespace {

// The order carries meaning: a failed row fills kModel to kInput as one unbroken range.
enum Col {
    kName,
    kSetName,
    kDevice,
    kSetting,
    kPort,
    kModel,
    kStatus,
    kLamp,
    kLamp2,
    kFilter,
    kUsage,
    kInput,
    kNote
};
// Also serves as a test value: a filter text equal to it is not checked for a warning.
constexpr const char* kNotGiven = "---";
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWarnRed = RGB(255, 0, 0);

// Taking the array by reference lets the compiler supply its size, so the span cannot run past the
// field.
template <size_t N>
std::string Text(const uint8_t (&bytes)[N], int16_t maxLen)
{
    return ByteArrayToStr(std::span<const uint8_t>(bytes, N), maxLen);
}

// Lamp cell: kind 9 is not given, 0 seconds (the started hour dropped),
// 2 whole hours (lamp 1 only), anything else percent.
std::string LampText(uint8_t type, int32_t remain, int32_t pct, bool hoursKind, bool& warnable)
{
    warnable = type != 9;
    if (type == 9) return kNotGiven;
    // Whole division: 7199 seconds show as 1, and 3599 show as 0, which AtOrBelowZero then counts
    // as used up.
    if (type == 0) return std::to_string(remain / 3600);
    if (type == 2 && hoursKind) return std::to_string(remain);
    return std::to_string(pct) + " %";
}

// Judges the text as shown. stoll reads the leading number and ignores the rest, so "0 %" is true
// and "35 %" false; a text with no leading number throws and counts as false.
bool AtOrBelowZero(const std::string& shown)
{
    try {
        return std::stoll(shown) <= 0;
    } catch (const std::exception&) {
        return false;
    }
}

// The setting's row of SettingGroupTbl from its section name "Setting n"; -1 none.
int SettingGroupRow(const std::string& section)
{
    constexpr const char* kPrefix = "Setting ";
    if (section.rfind(kPrefix, 0) != 0) return -1;
    try {
        // The number starts after the 8 characters of the prefix and counts from 1: "Setting 3"
        // gives row 2.
        const int n = std::stoi(section.substr(8));
        if (n < 1 || static_cast<size_t>(n) > SettingGroupTbl.size()) return -1;
        return n - 1;
    } catch (const std::exception&) {
        return -1;
    }
}

// Picks the remark in order: the projector's own note, then the shown group. Under kAllProjectors
// it takes the setting's first other group instead, and stays blank if there is none.
std::string Remark(int16_t pjIndex, const PjInfo& pj, const std::string& groupKey)
{
    const std::string section = Text(pj.DevSet.SectoinName, 16);
    const int g = section.empty() ? -1 : SettingGroupRow(section);
    // Making the cell also changes the shared table: NoteText is emptied each time and filled
    // again only when a group name is taken from GroupKey below.
    if (g >= 0) SettingGroupTbl[g].NoteText.clear();
    std::string note = GetPjNoteStr(pjIndex, 1);
    if (note.empty()) {
        note = groupKey;
        if (note == kAllProjectors && g >= 0) {
            for (const std::string& k : SettingGroupTbl[g].GroupKey) {
                if (k.empty() || k == kAllProjectors) continue;
                note = k;
                SettingGroupTbl[g].NoteText = k;
                break;
            }
        }
    }
    return note == kAllProjectors ? std::string() : note;
}

}  // namespace

// Built from StoreIdx, not from the index itself: StoreIdx 4 gives "Key4". The at() call throws
// for an index outside the table.
std::string PjListRowKey(int16_t pjIndex)
{
    return "Key" + std::to_string(PjInfoTbl.at(pjIndex).StoreIdx);
}

// Two cases count as failed: a read that finished without success, and one stopped before it
// finished. A record not yet read and not stopped is no failure.
bool PjReadFailed(int16_t pjIndex)
{
    const PjAcqFlags& f = PjInfoTbl.at(pjIndex).AcqFlg;
    return (f.AcqDone && !f.AcqOk) || (!f.AcqDone && f.AcqStop);
}

PjListCells PjListCellsMake(int16_t pjIndex, const std::string& groupKey)
{
    const PjInfo& pj = PjInfoTbl.at(pjIndex);
    PjListCells c;
    c.text[kName] = Text(pj.DevSet.PjName, 256);
    c.text[kSetName] = pj.SetName;
    switch (pj.DevSet.DeviceSel) {
        case 0:
            c.text[kDevice] = GetResString(152);
            c.text[kSetting] = std::to_string(pj.DevSet.HistSpeed);
            // CommPort counts from 0, so 0 shows as COM1.
            c.text[kPort] = "COM" + std::to_string(pj.DevSet.CommPort + 1);
            break;
        case 1:
            c.text[kDevice] = GetResString(151);
            c.text[kSetting] =
                pj.DevSet.LanType != 0 ? Text(pj.DevSet.HostName, 256) : Text(pj.DevSet.IpAddress, 256);
            c.text[kPort] = std::to_string(pj.DevSet.PortNo);
            break;
        case 2:
            c.text[kDevice] = GetResString(153);
            c.text[kSetting] = kNotGiven;
            c.text[kPort] = std::to_string(pj.DevSet.PortNo);
            break;
        default:
            break;
    }
    // Tested after the connection cells are set, so a failed row still shows how the projector is
    // connected. Its name gives way to a message: 170 for a finished read, 171 for a stopped one.
    if (PjReadFailed(pjIndex)) {
        c.text[kName] = GetResString(pj.AcqFlg.AcqDone ? 170 : 171);
        c.state = kRowFailed;
        for (int col = kModel; col <= kInput; ++col) c.text[col] = kNotGiven;
        return c;
    }
    c.text[kModel] = GetPjModelStr(pjIndex);
    c.text[kStatus] = GetPjStatusStr(pjIndex);
    const PjTimeInfo& t = pj.TimeInfo;
    bool warnable = false;
    c.text[kLamp] = LampText(t.LampRemainType, t.LampRemain, t.LampRemainPct, true, warnable);
    c.tested[kLamp] = warnable;
    c.plain[kLamp] = !warnable;
    c.text[kLamp2] = LampText(t.Lamp2RemainType, t.Lamp2Remain, t.Lamp2RemainPct, false, warnable);
    c.tested[kLamp2] = warnable;
    c.plain[kLamp2] = !warnable;
    c.text[kFilter] = GetRemainTimeStr(pjIndex);
    c.tested[kFilter] = c.text[kFilter] != kNotGiven;
    // The flags come from the shown texts, so rounding counts: less than one hour left already
    // warns.
    for (int col : {kLamp, kLamp2, kFilter}) c.warn[col] = c.tested[col] && AtOrBelowZero(c.text[col]);
    if (c.warn[kLamp] || c.warn[kLamp2] || c.warn[kFilter]) c.state = kRowWarn;
    c.text[kUsage] = GetUsageTimeStr(pjIndex);
    c.text[kInput] = pj.Sts.Power != 0 ? GetInputSignalStr(pjIndex) : kNotGiven;
    c.text[kNote] = Remark(pjIndex, pj, groupKey);
    return c;
}

// Sets the icon, and for kRowOk and kRowFailed the colour of the whole row too. Any other state
// changes the icon alone, which lets a warning row keep its red cells. An unknown key does
// nothing.
void PjListIconKeyGet(ui::ListView& list, const std::string& itemKey, int16_t state)
{
    const int row = list.FindKey(itemKey);
    if (row < 0) return;
    try {
        switch (state) {
            case kRowOk:
                list.SetIcon(row, "KeyConnectOK");
                list.SetRowColor(row, kBlack);  // every cell; weights stay
                break;
            case kRowFailed:
                list.SetIcon(row, "KeyErr");
                list.SetRowColor(row, GetSysColor(COLOR_GRAYTEXT));
                break;
            default:
                list.SetIcon(row, "KeyConnectErr");
                break;
        }
    } catch (const std::exception&) {
        // a list without its image list: the row keeps what it has
    }
}

namespace {

// The row's cells as the rules of a filled row set them, in column order: the
// icon state first, then each tested cell, the warning flag of the row held
// from the first warning cell on. Weights not named here stay as they were.
void RowStyle(ui::ListView& list, int row, const std::string& key, const PjListCells& c)
{
    if (c.state == kRowFailed) {
        PjListIconKeyGet(list, key, kRowFailed);
        return;
    }
    // Clears the grey or red of an earlier state before the cells are coloured one by one.
    PjListIconKeyGet(list, key, kRowOk);
    bool warned = false;
    for (int col = 0; col < kPjListColumns; ++col) {
        if (c.plain[col] || (c.tested[col] && !c.warn[col])) {
            list.SetCellColor(row, col, kBlack);
            list.SetCellBold(row, col, false);
            // kRowOk blackens the whole row, so it must not run after a warning. With lamp "0 %"
            // and lamp 2 "40 %", the first cell stays red and the warning icon remains.
            if (c.tested[col] && !warned) PjListIconKeyGet(list, key, kRowOk);
        } else if (c.warn[col]) {
            list.SetCellColor(row, col, kWarnRed);
            list.SetCellBold(row, col, true);
            PjListIconKeyGet(list, key, kRowWarn);
            warned = true;
        }
    }
}

}  // namespace

// False means the index is invalid or the projector already has a row, so adding it twice makes no
// duplicate.
bool PjListItemAdd(ui::ListView& list, const std::string& groupKey, int16_t pjIndex)
{
    if (!PjIndexValid(pjIndex)) return false;
    const std::string key = PjListRowKey(pjIndex);
    if (list.FindKey(key) >= 0) return false;
    const PjListCells c = PjListCellsMake(pjIndex, groupKey);
    const int row = list.AddRow(key, c.text[0], pjIndex);
    for (int col = 1; col < kPjListColumns; ++col) list.SetText(row, kPjListColumnKeys[col], c.text[col]);
    RowStyle(list, row, key, c);
    // The list keeps the selection by position: an appended row starts unselected.
    return true;
}

void PjListItemUpdate(ui::ListView& list, int row, const std::string& groupKey)
{
    if (row < 0 || row >= list.Count()) return;
    const LONG_PTR tag = list.Tag(row);
    // Checked before the cut to 16 bits; a tag of 65537 would otherwise turn into index 1.
    if (!PjIndexValid(static_cast<int32_t>(tag))) return;
    const auto pjIndex = static_cast<int16_t>(tag);
    const PjListCells c = PjListCellsMake(pjIndex, groupKey);
    // Takes the key the row already has, since RowStyle finds the row for its icon by that key.
    const std::string key = list.Key(row);
    list.SetText(row, 0, c.text[0]);
    for (int col = 1; col < kPjListColumns; ++col) list.SetText(row, kPjListColumnKeys[col], c.text[col]);
    RowStyle(list, row, key, c);
}

}  // namespace mainwindow
