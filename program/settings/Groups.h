#pragma once
// The group table: group paths as user.lst stores them, the sorted list the
// tree is built from, and each setting's group memberships, with the rules
// every change of groups obeys.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Globals.h"

inline constexpr int kGroupSlots = 256;    // slots written to the file
inline constexpr int kSettingRows = 2256;  // rows used, one per section number
inline constexpr int kGroupKeys = 11;      // "All Projectors" and up to 10 groups
inline constexpr const char* kAllProjectors = "All Projectors";
inline constexpr const char* kGroupRoot = "Group";

struct GroupTable {
    std::array<int32_t, 257> EditFlag{};  // 0 unchanged, 1 added, 2 renamed, 3 deleted
    std::array<std::string, 257> GroupPath;
    int32_t SortCount = 0;
    std::array<std::string, 257> SortPath;
    VBool LabelEditIdle = kTrue;
    VBool PjListSelected = kFalse;
    std::array<int32_t, 2257> GroupMemberTbl{};
    std::array<int32_t, 2257> GroupClipTbl{};
};

struct SettingGroup {
    int32_t ListFlag = 0;  // 0 unchanged, 1 added, 2 renamed, 3 removed
    int32_t KeyCount = 0;
    std::string NoteText;
    std::array<std::string, kGroupKeys> GroupKey;
};

extern GroupTable GroupTbl;
extern std::vector<SettingGroup> SettingGroupTbl;  // 2257 rows

VBool GroupTableCheck(GroupTable& grpTbl);
// mode 1: text order without regard to case (user locale); 0: exact.
void GroupSort(std::vector<std::string>& list, int32_t low, int32_t high, int32_t mode);
int16_t PathDepth(const std::string& path, const std::string& separator);
int32_t ByteLen(const std::string& text);
// False when an add found no free slot (the table is full), or a rename or
// delete names no group.
bool GroupTableEdit(GroupTable& grpTbl, const std::string& oldKey, const std::string& newKey);
int16_t GroupSettingAdd(std::vector<SettingGroup>& tbl, int16_t row, const std::string& oldKey,
                        const std::string& newKey);
int16_t GroupListFind(const SettingGroup& rowRecord, const std::string& key, int16_t length);
VBool GroupListDataMove(int16_t fromRow, int16_t toRow);
void GroupListDataSet(const std::string& list, int16_t row);
int32_t GroupListDataGet(std::string& list, int16_t row);
// Resets the group state and the memberships before a read.
void GroupDataReset();

namespace settings {
// Slot of each group key, first slot winning, as the save looks them up.
std::vector<std::pair<std::string, int>> GroupKeyIndex();
int32_t GroupListDataGet(std::string& list, int16_t row,
                         const std::vector<std::pair<std::string, int>>* index);
}  // namespace settings
