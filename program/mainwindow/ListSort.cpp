/*
 * Sorts the projector table by one list column. PjInfoTblSort first builds a key for each record,
 * lets ShellSortOrder arrange record indexes by comparing the keys, and only then moves the
 * records themselves. The offline table and the kept indexes are moved by the same order, so they
 * go on pointing at the same projectors. The table must not change between building the keys and
 * moving the records.
 */
#include "mainwindow/ListSort.h"

#include <span>

#include "command/DispStr.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "settings/Groups.h"

namespace mainwindow {

namespace {

template <size_t N>
std::span<const uint8_t> Bytes(const uint8_t (&b)[N])
{
    return {b, N};
}

int32_t Sign(int64_t d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Lamp kind order: not given, percent, time.
void LampKey(PjSortKey& k, uint8_t type, int32_t remain, int32_t pct)
{
    // Type 9 keeps the number 0, so such rows compare equal. Type 0 is rounded up to whole hours,
    // so 3601 gives 7200 / 3600 = 2; the sum is made in 64 bits and cannot overflow. Other time
    // types compare unrounded.
    k.kind = type == 9 ? 0 : (type == 1 ? 1 : 2);
    if (k.kind == 1) k.number = pct;
    if (k.kind == 2) k.number = type == 0 ? (int64_t{remain} + 3599) / 3600 : remain;
}

// Without a note of its own the record sorts by the note of its setting: section "Setting 3" reads
// SettingGroupTbl[2]. A section without a usable number, or with one beyond the table, gives an
// empty text.
std::string RemarkKey(int16_t pjIndex, const PjInfo& pj)
{
    std::string note = GetPjNoteStr(pjIndex, 1);
    if (!note.empty()) return note;
    const std::string section = ByteArrayToStr(Bytes(pj.DevSet.SectoinName), 16);
    if (section.rfind("Setting ", 0) != 0) return note;
    try {
        const int n = std::stoi(section.substr(8));
        if (n >= 1 && static_cast<size_t>(n) <= SettingGroupTbl.size())
            return SettingGroupTbl[n - 1].NoteText;
    } catch (const std::exception&) {
    }
    return note;
}

}  // namespace

PjSortKey PjSortKeyMake(int16_t pjIndex, int16_t col)
{
    // An index outside the table throws here.
    const PjInfo& pj = PjInfoTbl.at(pjIndex);
    const DevSettingRec& d = pj.DevSet;
    const PjTimeInfo& t = pj.TimeInfo;
    PjSortKey k;
    k.read = pj.AcqFlg.AcqOk;
    switch (col) {
        case 0:
            k.readTest = k.byText = true;
            k.text = BytesToLabelStr(Bytes(d.PjName), 0);
            break;
        case 1:
            k.byText = true;
            k.text = pj.SetName;
            break;
        case 2:
            k.number = d.DeviceSel;
            break;
        case 3:
            // Serial rows compare equal; USB rows by the number they show.
            k.kind = d.DeviceSel == 0 ? 0 : (d.DeviceSel == 1 ? (d.LanType == 0 ? 1 : 2) : 3);
            if (k.kind == 1 || k.kind == 2) {
                k.byText = true;
                k.text = k.kind == 1 ? BytesToStr(Bytes(d.IpAddress), 0) : BytesToStr(Bytes(d.HostName), 0);
            }
            if (k.kind == 3) k.number = d.PortNo;
            break;
        case 4:
            // The port column shows PortNo for LAN and USB rows, the COM port for serial.
            k.number = d.DeviceSel == 0 ? d.CommPort : d.PortNo;
            break;
        case 5:
            k.readTest = k.byText = true;
            k.text = GetPjModelStr(pjIndex);
            break;
        case 6:
            k.readTest = k.byText = true;
            k.text = GetPjStatusStr(pjIndex);
            break;
        case 7:
            k.readTest = true;
            LampKey(k, t.LampRemainType, t.LampRemain, t.LampRemainPct);
            break;
        case 8:
            k.readTest = true;
            LampKey(k, t.Lamp2RemainType, t.Lamp2Remain, t.Lamp2RemainPct);
            break;
        case 9:
            k.readTest = true;
            // Widened to 64 bits before the subtraction, then rounded up: a limit of 7200 with
            // 3700 used leaves 3500, which counts as 1 hour.
            k.number = (int64_t{t.FilterLimit} - t.FilterUsed + 3599) / 3600;
            break;
        case 10:
            k.readTest = true;
            k.number = (int64_t{t.PjUsage} + 3599) / 3600;
            break;
        case 11:
            k.readTest = k.byText = true;
            // A projector that was read but has power state 0 counts as unread in this column.
            k.read = pj.AcqFlg.AcqOk && pj.Sts.Power != 0;
            k.text = GetInputSignalStr(pjIndex);
            break;
        case 12:
            k.readTest = k.byText = true;
            k.text = RemarkKey(pjIndex, pj);
            break;
        default:
            // An unknown column leaves all keys equal, and the sort then keeps the present order.
            break;
    }
    return k;
}

int32_t PjSortKeyCompare(const PjSortKey& a, const PjSortKey& b, bool descending)
{
    int32_t r = Sign(a.kind - b.kind);
    if (r == 0) {
        // An unread record goes before a read one. Two unread ones give 1 whichever is passed
        // first, so this is no strict ordering as std::sort requires; the exchange loop in
        // ShellSortOrder ends by its index bounds in any case.
        if (a.readTest && (!a.read || !b.read)) {
            r = (!a.read && b.read) ? -1 : 1;
        } else if (a.byText) {
            r = Sign(a.text.compare(b.text));
        } else {
            r = Sign(a.number - b.number);
        }
    }
    // Descending turns round the whole result, the kind order and the place of the unread records
    // included.
    return descending ? -r : r;
}

// Exchanges indexes, not records. Keys 3, 1, 2 start as order 0, 1, 2; with gap 1 the first
// exchange gives 1, 0, 2 and the next 1, 2, 0. Equal keys can change places when a larger gap
// moves one past another.
std::vector<int16_t> ShellSortOrder(const std::vector<PjSortKey>& keys, bool descending)
{
    const int n = static_cast<int>(keys.size());
    std::vector<int16_t> order(n);
    for (int i = 0; i < n; ++i) order[i] = static_cast<int16_t>(i);
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = 0; i < gap; ++i) {
            for (int j = i + gap; j < n; j += gap) {
                for (int k = j - gap; k >= i; k -= gap) {
                    if (PjSortKeyCompare(keys[order[k + gap]], keys[order[k]], descending) >= 0) break;
                    std::swap(order[k + gap], order[k]);
                }
            }
        }
    }
    return order;
}

std::vector<int16_t> PjInfoTblSort(int16_t col, bool descending, const std::vector<int16_t*>& follow)
{
    const int n = std::min<int>(PjInfoCount, static_cast<int>(PjInfoTbl.size()));
    std::vector<PjSortKey> keys;
    keys.reserve(n);
    // All keys are built before a record moves, since PjSortKeyMake reads the table by index.
    for (int i = 0; i < n; ++i) keys.push_back(PjSortKeyMake(static_cast<int16_t>(i), col));
    const std::vector<int16_t> order = ShellSortOrder(keys, descending);

    std::vector<int16_t> newIndex(n);
    // The inverse of order: with order 1, 2, 0 the record once at 0 is now at 2, so newIndex[0] is
    // 2.
    for (int i = 0; i < n; ++i) newIndex[order[i]] = static_cast<int16_t>(i);
    std::vector<PjInfo> moved;
    moved.reserve(n);
    // The records go through a second vector, because writing them straight into place would
    // overwrite some not yet moved.
    for (int i = 0; i < n; ++i) moved.push_back(std::move(PjInfoTbl[order[i]]));
    for (int i = 0; i < n; ++i) PjInfoTbl[i] = std::move(moved[i]);
    // An offline table shorter than the sorted range is left alone, and CmdPjIndex with it.
    const bool demoFollows = DemoPjInfoTbl.size() >= static_cast<size_t>(n);
    if (demoFollows) {
        std::vector<DemoPjInfo> demo;
        demo.reserve(n);
        for (int i = 0; i < n; ++i) demo.push_back(std::move(DemoPjInfoTbl[order[i]]));
        for (int i = 0; i < n; ++i) DemoPjInfoTbl[i] = std::move(demo[i]);
    }
    auto remap = [&](int16_t& idx) {
        // Negative and out-of-range values, such as a marker for none, stay as they are.
        if (idx >= 0 && idx < n) idx = newIndex[idx];
    };
    remap(CurPjIndex);
    if (demoFollows) remap(CmdPjIndex);
    // Null pointers are passed over. An index must not be listed twice, nor CurPjIndex be listed
    // here: it would be mapped a second time and point at another record.
    for (int16_t* p : follow)
        if (p) remap(*p);
    return order;
}

}  // namespace mainwindow
