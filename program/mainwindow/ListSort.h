#pragma once
// Sorting the projector table by a list column: the comparison of two records
// and the Shell sort that moves whole records and carries the indexes kept
// beside them.
#include <cstdint>
#include <string>
#include <vector>

struct PjInfo;

namespace mainwindow {

// What one record sorts by in one column, built once per sort.
struct PjSortKey {
    bool read = true;  // for the columns that put unread records first
    bool readTest = false;
    int64_t kind = 0;  // compared before the read test (device kind, lamp kind)
    int64_t number = 0;
    std::string text;
    bool byText = false;
};

PjSortKey PjSortKeyMake(int16_t pjIndex, int16_t col);
// Negative when a goes before b; -1, 0 or 1 (never a difference that could wrap).
int32_t PjSortKeyCompare(const PjSortKey& a, const PjSortKey& b, bool descending);

// Shell sort of PjInfoTbl[0..PjInfoCount) by column col. Returns the order:
// element i is the former index of the record now at i. CurPjIndex, the
// offline table and every index in follow are moved with their records.
std::vector<int16_t> PjInfoTblSort(int16_t col, bool descending, const std::vector<int16_t*>& follow = {});

// The Shell sort itself over keys: the exchange order the table sort applies.
std::vector<int16_t> ShellSortOrder(const std::vector<PjSortKey>& keys, bool descending);

}  // namespace mainwindow
