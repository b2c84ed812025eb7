/*
 * Keeps the group paths and the group memberships of the settings in step. GroupTbl stores paths
 * without the root, such as a\b, while memberships hold full keys such as Group\a\b, and the
 * functions convert between the two. On reading, the paths must be in place before
 * GroupListDataSet turns a row's slot numbers into keys; GroupTableCheck derives the sorted list
 * for the tree from the same paths. GroupTableEdit changes a path and passes renames and deletions
 * on to the memberships through GroupSettingAdd. GroupListDataGet turns the keys back into slot
 * numbers.
 */
#include "settings/Groups.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/ByteText.h"

GroupTable GroupTbl;
std::vector<SettingGroup> SettingGroupTbl(2257);

namespace {

// In mode 1, names that differ only in case are equal in rank, so neither is less; other modes
// compare the bytes.
bool Less(const std::string& a, const std::string& b, int32_t mode)
{
    if (mode == 1) {
        return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                              b.data(), static_cast<int>(b.size())) == CSTR_LESS_THAN;
    }
    return a < b;
}

// Six bytes are the root and its separator: Group\a\b gives a\b, and the bare root gives an empty
// text.
std::string AfterPrefix(const std::string& key)
{
    return key.size() > 6 ? key.substr(6) : std::string();
}

// `path` lies below `parent`: a whole separator follows it. In code page 932
// the byte 0x5C is also the trail byte of many double-byte characters.
bool IsBelow(const std::string& path, const std::string& parent)
{
    // With the parent a\b, the path a\b\c is below it, while a\bc and a\b itself are not.
    return path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 &&
           path[parent.size()] == '\\' && core::IsAnsiCharStart(path, parent.size());
}

// Plain digits, the usual content, without asking the locale.
bool PlainNumber(std::string_view s, double& v)
{
    // Fifteen digits fit a double exactly, so the conversion loses nothing. Longer texts, signs,
    // spaces and fractions are left to the caller's locale parser.
    if (s.empty() || s.size() > 15) return false;
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    v = static_cast<double>(n);
    return true;
}

bool RowInRange(int16_t row)
{
    return row >= 0 && row < kSettingRows;
}

}  // namespace

// Quicksort in place; low and high are both inclusive, so an empty list, passed with high = -1,
// does nothing. For c, a, b the middle entry a is the pivot and ends up first, giving a, c, b; the
// loop then goes on with the last two entries and gives a, b, c.
void GroupSort(std::vector<std::string>& list, int32_t low, int32_t high, int32_t mode)
{
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        // The pivot needs its own copy, because the entry at low is written over its place on the
        // next line.
        std::string pivot = list[static_cast<std::size_t>(mid)];
        list[static_cast<std::size_t>(mid)] = list[static_cast<std::size_t>(low)];
        int32_t last = low;
        for (int32_t i = low + 1; i <= high; ++i) {
            if (Less(list[static_cast<std::size_t>(i)], pivot, mode)) {
                ++last;
                std::swap(list[static_cast<std::size_t>(last)], list[static_cast<std::size_t>(i)]);
            }
        }
        // Entries low + 1 to last are now less than the pivot. The last of them fills the place at
        // low, and the pivot takes its final position, so neither side has to include it again.
        list[static_cast<std::size_t>(low)] = list[static_cast<std::size_t>(last)];
        list[static_cast<std::size_t>(last)] = std::move(pivot);
        // Recurse into the smaller side so the depth stays logarithmic.
        if (last - low < high - last) {
            GroupSort(list, low, last - 1, mode);
            low = last + 1;
        } else {
            GroupSort(list, last + 1, high, mode);
            high = last - 1;
        }
    }
}

int16_t PathDepth(const std::string& path, const std::string& separator)
{
    // This counts separators, not names: a\b has depth 1, and the same group with its root,
    // Group\a\b, has depth 2.
    return static_cast<int16_t>(core::CountAnsi(path, separator));
}

int32_t ByteLen(const std::string& text)
{
    return static_cast<int32_t>(text.size());
}

// Builds SortPath from those paths that form a proper tree: not too deep, each name 1 to 64 bytes
// long, and each parent present. It works on copies, so GroupPath keeps rejected paths, and slot
// numbers do not shift.
VBool GroupTableCheck(GroupTable& grpTbl)
{
    try {
        std::vector<std::string> work;
        for (int s = 0; s < kGroupSlots; ++s)
            if (!grpTbl.GroupPath[static_cast<std::size_t>(s)].empty())
                work.push_back(grpTbl.GroupPath[static_cast<std::size_t>(s)]);
        if (work.empty()) return kTrue;
        for (auto& e : work) {
            if (core::EndsWithAnsiChar(e, '\\')) e.pop_back();
            if (PathDepth(e, "\\") >= 5) {
                e.clear();
                continue;
            }
            for (const auto& part : core::SplitAnsi(e, '\\')) {
                // Rejected entries are blanked instead of erased, so the positions stay valid for
                // the later passes; the final copy skips the blanks.
                if (part.empty() || ByteLen(part) > 64) {
                    e.clear();
                    break;
                }
            }
        }
        const int32_t n = static_cast<int32_t>(work.size());
        // Sorting puts a parent ahead of the paths below it, which the backward search for parents
        // further down relies on.
        GroupSort(work, 0, n - 1, 1);
        // Of neighbouring equal paths the earlier ones are blanked and the last one stays, so the
        // group itself is not lost.
        for (int32_t i = 0; i + 1 < n; ++i)
            if (!work[static_cast<std::size_t>(i)].empty() &&
                work[static_cast<std::size_t>(i)] == work[static_cast<std::size_t>(i + 1)])
                work[static_cast<std::size_t>(i)].clear();
        // The upward order makes a loss spread downwards. If a is absent, a\b is blanked at its
        // turn, and a\b\c then finds no a\b and goes as well. A path without a separator needs no
        // parent.
        for (int32_t i = 0; i < n; ++i) {
            auto& e = work[static_cast<std::size_t>(i)];
            const std::size_t cut = core::FindLastAnsiChar(e, '\\');
            if (cut == std::string::npos) continue;
            const std::string parent = e.substr(0, cut);
            bool found = false;
            for (int32_t j = i - 1; j >= 0 && !found; --j)
                found = work[static_cast<std::size_t>(j)] == parent;
            if (!found) e.clear();
        }
        int32_t k = 0;
        for (const auto& e : work)
            if (!e.empty()) grpTbl.SortPath[static_cast<std::size_t>(k++)] = e;
        grpTbl.SortCount = k;
        return kTrue;
    } catch (const std::exception&) {
        return kFalse;
    }
}

// The empty key selects the action: no old key adds newKey, no new key deletes oldKey, and two
// keys rename. Deleting and renaming also cover the paths below the group and then the memberships
// in the rows; adding fills one slot and leaves the memberships alone. An old key with nothing
// behind the root prefix is refused.
bool GroupTableEdit(GroupTable& grpTbl, const std::string& oldKey, const std::string& newKey)
{
    const bool add = oldKey.empty();
    const bool del = !add && newKey.empty();
    const std::string path = add ? std::string() : AfterPrefix(oldKey);
    const std::string newPath = AfterPrefix(newKey);
    if (path.empty() && !add) return false;
    if (add) {
        for (int s = 0; s < kGroupSlots; ++s) {
            auto& slot = grpTbl.GroupPath[static_cast<std::size_t>(s)];
            // A slot is free when it is empty or when its path begins with a separator.
            if (!slot.empty() && slot[0] != '\\') continue;
            slot = newPath;
            auto& flag = grpTbl.EditFlag[static_cast<std::size_t>(s)];
            // A slot whose deletion is not saved yet must still reach the file
            // if the new group is deleted again before the save.
            flag = (flag == 3 || flag == 2) ? 2 : 1;
            return true;
        }
        return false;  // every slot is taken: the caller must not keep the group
    }
    for (int s = 0; s < kGroupSlots; ++s) {
        auto& slot = grpTbl.GroupPath[static_cast<std::size_t>(s)];
        auto& flag = grpTbl.EditFlag[static_cast<std::size_t>(s)];
        if (slot != path && !IsBelow(slot, path)) continue;
        if (del) {
            slot.clear();
            // A stored group (0) is marked deleted (3). An unsaved addition (1) falls back to 0,
            // as there is nothing to delete from the file. A slot already at 2 keeps that mark and
            // so still counts as changed.
            flag = flag == 0 ? 3 : flag == 1 ? 0 : flag;
        } else {
            // When a becomes x, a\b becomes x\b: the tail is taken with its separator. A group
            // still marked as added keeps that mark, because the file does not know its old name.
            slot = newPath + slot.substr(path.size());
            if (flag == 0) flag = 2;
        }
    }
    // Memberships carry the root, so the full keys are passed on here and not the shortened paths.
    // Row 9999 stands for all rows.
    GroupSettingAdd(SettingGroupTbl, 9999, oldKey, newKey);
    return true;
}

// Gives the position of the first matching entry, or kGroupKeys when there is none. An empty key
// with length -1 finds the first free entry. A positive length compares only that many leading
// bytes, without looking for a separator: key Group\a with length 7 matches Group\a\b and also
// Group\ab.
int16_t GroupListFind(const SettingGroup& rowRecord, const std::string& key, int16_t length)
{
    for (int16_t k = 0; k < kGroupKeys; ++k) {
        const std::string& e = rowRecord.GroupKey[static_cast<std::size_t>(k)];
        const std::size_t n = length > 0 ? std::min(e.size(), static_cast<std::size_t>(length)) : e.size();
        // A cut inside a double-byte character matches nothing.
        if (e.compare(0, n, key) == 0 && core::IsAnsiCharStart(e, n)) return k;
    }
    return kGroupKeys;
}

// Adds, removes or renames a membership in one row, or in all rows for 9999, choosing by the empty
// key as GroupTableEdit does. Returns 0 when done, -1 when the old key is the root itself, -3 when
// a row has no free entry, and -99 for a row out of range or an exception.
int16_t GroupSettingAdd(std::vector<SettingGroup>& tbl, int16_t row, const std::string& oldKey,
                        const std::string& newKey)
{
    try {
        if (!oldKey.empty() && oldKey == kGroupRoot) return -1;
        const int first = row == 9999 ? 0 : row;
        const int last = row == 9999 ? kSettingRows - 1 : row;
        if (first < 0 || last >= static_cast<int>(tbl.size())) return -99;
        if (oldKey.empty()) {
            // For a single row, a membership it already has counts as success and changes neither
            // the entries nor ListFlag.
            for (int r = first; r <= last; ++r)
                if (GroupListFind(tbl[static_cast<std::size_t>(r)], newKey, -1) < kGroupKeys) return 0;
            for (int r = first; r <= last; ++r) {
                auto& g = tbl[static_cast<std::size_t>(r)];
                const int16_t k = GroupListFind(g, "", -1);
                // Of the eleven entries one belongs to All Projectors, so a row already in ten
                // groups has none left.
                if (k >= kGroupKeys) return -3;
                g.GroupKey[static_cast<std::size_t>(k)] = newKey;
                ++g.KeyCount;
                g.ListFlag = 1;
            }
            return 0;
        }
        for (int r = first; r <= last; ++r) {
            auto& g = tbl[static_cast<std::size_t>(r)];
            if (newKey.empty()) {
                for (auto& e : g.GroupKey) {
                    const bool exact = e == oldKey;
                    // Taking one setting out of Group\a leaves its membership in Group\a\b. Only a
                    // call for all rows, as made when the group itself is deleted, removes the
                    // memberships below it too.
                    if (exact || (row == 9999 && IsBelow(e, oldKey))) {
                        e.clear();
                        --g.KeyCount;
                        g.ListFlag = 3;
                    }
                }
            } else {
                bool changed = false;
                for (auto& e : g.GroupKey) {
                    if (e == oldKey) {
                        e = newKey;
                        changed = true;
                    } else if (IsBelow(e, oldKey)) {
                        e = newKey + e.substr(oldKey.size());
                        changed = true;
                    }
                }
                // Keys were replaced in place, so KeyCount still holds, and rows without the old
                // key keep their flag.
                if (changed) g.ListFlag = 2;
            }
        }
        return 0;
    } catch (const std::exception&) {
        return -99;
    }
}

// Copies a row's memberships and note to another row. A target with a change still pending is
// refused, so that change is not overwritten. The source keeps its contents and loses only its
// flag, which leaves the pending change with the target alone.
VBool GroupListDataMove(int16_t fromRow, int16_t toRow)
{
    if (!RowInRange(fromRow) || !RowInRange(toRow)) return kFalse;
    auto& from = SettingGroupTbl[static_cast<std::size_t>(fromRow)];
    auto& to = SettingGroupTbl[static_cast<std::size_t>(toRow)];
    if (to.ListFlag != 0) return kFalse;
    to.ListFlag = from.ListFlag;
    to.KeyCount = from.KeyCount;
    to.NoteText = from.NoteText;
    // All eleven entries go: after removals a key can sit beyond KeyCount.
    to.GroupKey = from.GroupKey;
    from.ListFlag = 0;
    return kTrue;
}

// Turns a stored list of slot numbers, counted from 1, into group keys. For "3,1,3" with both
// slots in use, the row gets the key of slot 1, the key of slot 3 and then All Projectors, with
// KeyCount 3. GroupTbl.GroupPath must be filled first, as numbers of empty slots are skipped.
void GroupListDataSet(const std::string& list, int16_t row)
{
    if (!RowInRange(row)) return;
    auto& g = SettingGroupTbl[static_cast<std::size_t>(row)];
    g.ListFlag = 0;
    int k = 0;
    if (!list.empty()) {
        // Read without building a text per part: this runs for every row at start-up.
        int slots[10];
        int found = 0;
        std::size_t start = 0;
        // The bound of ten parts also protects slots[10]. Skipped parts count towards it, so an
        // eleventh part is not read even if an earlier one was invalid.
        for (int part = 0; part < 10 && start <= list.size(); ++part) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            const std::string_view p(list.data() + start, end - start);
            start = end + 1;
            double v = 0;
            if (!PlainNumber(p, v)) {
                if (!core::ParseLocaleNumber(std::string(p), v)) continue;
                v = core::RoundHalfEven(v);
            }
            // The whole number must name a slot: 1005 is no group 5.
            if (!(v >= 1 && v <= kGroupSlots)) continue;
            const int slot = static_cast<int>(v) - 1;
            // A number naming an empty slot would become a membership that the
            // next new group in that slot inherits.
            if (GroupTbl.GroupPath[static_cast<std::size_t>(slot)].empty()) continue;
            // At most ten: insertion keeps them ascending and drops repeats.
            int at = found;
            while (at > 0 && slots[at - 1] > slot) --at;
            if (at > 0 && slots[at - 1] == slot) continue;
            // Inserting 4 into 1, 6 stops at position 1; 6 moves up and the result is 1, 4, 6.
            for (int i = found; i > at; --i) slots[i] = slots[i - 1];
            slots[at] = slot;
            ++found;
        }
        for (int i = 0; i < found; ++i) {
            std::string& key = g.GroupKey[static_cast<std::size_t>(k++)];
            key.assign(kGroupRoot);
            key += '\\';
            key += GroupTbl.GroupPath[static_cast<std::size_t>(slots[i])];
        }
    }
    // All Projectors follows the groups and is the only entry for an empty list. With ten groups
    // it takes the eleventh and last place. The entries behind it are cleared so that no earlier
    // key of the row survives.
    g.GroupKey[static_cast<std::size_t>(k)] = kAllProjectors;
    g.KeyCount = k + 1;
    for (int e = k + 1; e < kGroupKeys; ++e) g.GroupKey[static_cast<std::size_t>(e)].clear();
}

std::vector<std::pair<std::string, int>> settings::GroupKeyIndex()
{
    std::vector<std::pair<std::string, int>> index;
    for (int s = 0; s < kGroupSlots; ++s)
        index.emplace_back(std::string(kGroupRoot) + "\\" + GroupTbl.GroupPath[static_cast<std::size_t>(s)],
                           s);
    // The stable sort keeps equal keys in slot order, so the binary search in GroupListDataGet
    // lands on the lowest slot.
    std::stable_sort(index.begin(), index.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return index;
}

// Writes the row's groups as slot numbers, in the order of its entries. A key without a matching
// slot is left out, and so is All Projectors; KeyCount is set to the count of numbers written. A
// caller with many rows can pass one index to avoid a sort per row, but it must be built anew
// after any change of the paths.
int32_t settings::GroupListDataGet(std::string& list, int16_t row,
                                   const std::vector<std::pair<std::string, int>>* index)
{
    list.clear();
    if (!RowInRange(row)) return 0;
    auto& g = SettingGroupTbl[static_cast<std::size_t>(row)];
    const auto own = index ? std::vector<std::pair<std::string, int>>() : GroupKeyIndex();
    const auto& idx = index ? *index : own;
    int32_t count = 0;
    for (const auto& e : g.GroupKey) {
        if (e.empty() || e == kAllProjectors) continue;
        auto it = std::lower_bound(idx.begin(), idx.end(), e,
                                   [](const auto& a, const std::string& key) { return a.first < key; });
        if (it == idx.end() || it->first != e) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(it->second + 1);
        ++count;
    }
    g.KeyCount = count;
    return count;
}

int32_t GroupListDataGet(std::string& list, int16_t row)
{
    return settings::GroupListDataGet(list, row, nullptr);
}

// Empties the paths, flags and sorted list of the 256 slots. The rows of SettingGroupTbl are not
// touched here; GroupListDataSet rewrites their keys row by row.
void GroupDataReset()
{
    GroupTbl.LabelEditIdle = kTrue;
    GroupTbl.PjListSelected = kFalse;
    GroupTbl.SortCount = 0;
    for (int s = 0; s < kGroupSlots; ++s) {
        GroupTbl.EditFlag[static_cast<std::size_t>(s)] = 0;
        GroupTbl.GroupMemberTbl[static_cast<std::size_t>(s)] = 0;
        GroupTbl.GroupClipTbl[static_cast<std::size_t>(s)] = 0;
        GroupTbl.SortPath[static_cast<std::size_t>(s)].clear();
        GroupTbl.GroupPath[static_cast<std::size_t>(s)].clear();
    }
}
