#pragma once
// The rows of the projector list: one per PjInfoTbl record, 13 columns keyed
// KeyPjName..KeyNote, the row key "Key" + StoreIdx, the record index as tag.
#include <array>
#include <cstdint>
#include <string>

namespace ui {
class ListView;
}

namespace mainwindow {

inline constexpr int kPjListColumns = 13;
extern const std::array<const char*, kPjListColumns> kPjListColumnKeys;

// Row states of PjListIconKeyGet.
inline constexpr int16_t kRowOk = 0;
inline constexpr int16_t kRowFailed = 1;
inline constexpr int16_t kRowWarn = 2;

// What a row shows for one record: texts by column, the cells that took the
// warning test (lamp, lamp 2, filter with a number), those that warn (at or
// below zero), the lamp cells without data (black, not bold), and the row state.
struct PjListCells {
    std::array<std::string, kPjListColumns> text;
    std::array<bool, kPjListColumns> tested{};
    std::array<bool, kPjListColumns> warn{};
    std::array<bool, kPjListColumns> plain{};
    int16_t state = kRowOk;
};

std::string PjListRowKey(int16_t pjIndex);
// The last read failed or was interrupted.
bool PjReadFailed(int16_t pjIndex);
// The cells of record pjIndex under the group context groupKey. Writes the
// setting's remark group (SettingGroupTbl NoteText) as the remark column does.
PjListCells PjListCellsMake(int16_t pjIndex, const std::string& groupKey);

// Appends the record's row; false when its key is already listed (left out).
bool PjListItemAdd(ui::ListView& list, const std::string& groupKey, int16_t pjIndex);
// Rewrites row (0-based) from the record its tag names; a cell keeps its
// weight where the row's rules do not set it.
void PjListItemUpdate(ui::ListView& list, int row, const std::string& groupKey);
void PjListIconKeyGet(ui::ListView& list, const std::string& itemKey, int16_t state);

}  // namespace mainwindow
