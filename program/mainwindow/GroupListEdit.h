#pragma once
// The projector list of one group, and the moves of the selected rows'
// settings between groups: cut, copy, paste, delete and the two steps of a drop.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

struct GroupTable;
namespace ui {
class ListView;
}

// Setting number of a record: its section "Setting n" gives n; 0 without a
// section (a USB projector) or with one that names no setting row.
int32_t PjSettingNumber(int16_t pjIndex);

// pjIndex 9999 refills the list with every record of the group (the group's
// members marked by GroupMemberMark beforehand); another index appends that
// record's row when it belongs to the group.
void GroupPjListMake(const std::string& groupKey, ui::ListView& list, GroupTable& grpTbl, int16_t pjIndex);

// Modes: 0 cut, 1 copy, 2 paste, 3 delete, 4 and 5 the first step of a moving
// and a copying drop (the shown group is groupKey), 6 the drop's second step
// (the target is groupKey). A moving drop takes the settings out of the shown
// group only in step 6, once the target has taken them: a drop completes or
// changes nothing.
VBool EntryGroupEdit(int32_t mode, const std::string& groupKey, ui::ListView& list);

namespace mainwindow {
// The question a cut, delete (deleting true) or move asks about the selected rows.
std::string EntryQuestion(const ui::ListView& list, bool deleting);
// Setting numbers of the selected rows in list order, rows without one left out.
std::vector<int32_t> SelectedSettingNumbers(const ui::ListView& list);
}  // namespace mainwindow
