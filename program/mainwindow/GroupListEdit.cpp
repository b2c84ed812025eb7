/*
 * Fills the projector list with the records of one group and carries out the edits that take
 * settings out of a group or bring them into another. The selected rows become setting numbers,
 * which travel through the shared zero-terminated GroupWorkTbl to the clipboard or to the second
 * step of a drop. A drop needs two calls of EntryGroupEdit: mode 4 or 5 stores the numbers, the
 * source group and the kind, and mode 6 uses them. After an edit that changes the shown group the
 * list is rebuilt, which also sets the selection flag, the menus and the status count.
 */
#include "mainwindow/GroupListEdit.h"

#include <windows.h>

#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "core/StatusPanels.h"
#include "mainwindow/GroupMenus.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "settings/DevSettingModel.h"
#include "settings/GroupMembers.h"
#include "settings/Groups.h"
#include "ui/ListView.h"

namespace {

// The settings of a drop's first step wait here for its second.
std::string g_dropSource;
bool g_dropMove = false;

// Numbers that do not fit are dropped. The last element is never written and stays 0, so
// WorkNumbers finds an end even in a full table.
void WorkSet(const std::vector<int32_t>& numbers)
{
    GroupWorkTbl.fill(0);
    std::size_t k = 0;
    for (const int32_t n : numbers)
        if (k < GroupWorkTbl.size() - 1) GroupWorkTbl[k++] = n;
}

// Reads up to the first 0: a table holding 4, 7, 0 gives 4 and 7.
std::vector<int32_t> WorkNumbers()
{
    std::vector<int32_t> numbers;
    for (const int32_t n : GroupWorkTbl) {
        if (n == 0) break;
        numbers.push_back(n);
    }
    return numbers;
}

// The marks come first, because GroupPjListMake asks GroupMemberFind which settings belong to the
// group.
void Refill(const std::string& groupKey, ui::ListView& list)
{
    GroupMemberMark(groupKey);
    GroupPjListMake(groupKey, list, GroupTbl, 9999);
}

}  // namespace

int32_t PjSettingNumber(int16_t pjIndex)
{
    // An index outside the table gives 0 like a missing section, so callers need to test for 0
    // alone.
    if (!PjIndexValid(pjIndex)) return 0;
    const PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(pjIndex)];
    const std::string section = ByteArrayToStr(pj.DevSet.SectoinName, 16);
    return section.empty() ? 0 : settings::SectionNumber(section);
}

void GroupPjListMake(const std::string& groupKey, ui::ListView& list, GroupTable& grpTbl, int16_t pjIndex)
{
    const bool all = pjIndex == 9999;
    // A record without a section is shown under "All Projectors" alone. One with a section needs a
    // setting number that is marked at this moment, whatever groupKey says, so stale marks would
    // give the wrong rows.
    auto belongs = [&](int16_t i) {
        const PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(i)];
        if (ByteArrayToStr(pj.DevSet.SectoinName, 16).empty()) return groupKey == kAllProjectors;
        int16_t number = static_cast<int16_t>(PjSettingNumber(i));
        return number != 0 && GroupMemberFind(number) != 0;
    };
    // Appending one record leaves the selection, the menus and the status count as they are; an
    // index out of range adds nothing.
    if (!all) {
        if (pjIndex >= 0 && pjIndex < PjInfoCount && belongs(pjIndex))
            mainwindow::PjListItemAdd(list, groupKey, pjIndex);
        return;
    }
    list.BeginUpdate(PjInfoCount);
    list.Clear();
    for (int16_t i = 0; i < PjInfoCount; ++i)
        if (belongs(i)) mainwindow::PjListItemAdd(list, groupKey, i);
    list.EndUpdate();
    // The rebuilt list may have no selected current row; then -1 is reported and the flag cleared.
    // The flag must be set before GroupMenuObjSet, which reads it from GroupTbl to enable Cut,
    // Copy and Delete.
    const int cur = list.Current();
    if (cur >= 0 && list.Selected(cur)) {
        mainwindow::PjListSelChange(static_cast<int16_t>(cur));
        grpTbl.PjListSelected = kTrue;
    } else {
        mainwindow::PjListSelChange(-1);
        grpTbl.PjListSelected = kFalse;
    }
    GroupMenuObjSet();
    ListCountStatusSet();
}

namespace mainwindow {

std::vector<int32_t> SelectedSettingNumbers(const ui::ListView& list)
{
    std::vector<int32_t> numbers;
    for (int i = list.NextSelected(-1); i >= 0; i = list.NextSelected(i)) {
        const LONG_PTR tag = list.Tag(i);
        // The tag is the record's index in the projector table; a row whose tag lies outside it is
        // left out.
        if (tag < 0 || tag >= PjInfoCount) continue;
        const int32_t n = PjSettingNumber(static_cast<int16_t>(tag));
        if (n != 0) numbers.push_back(n);
    }
    return numbers;
}

std::string EntryQuestion(const ui::ListView& list, bool deleting)
{
    const int count = list.SelectedCount();
    // One row is named in the question: a first column "Hall" and a set name "Room" give
    // "Hall(Room)" and the question on the next line. Several rows are given by their count.
    if (count == 1) {
        const int row = list.NextSelected(-1);
        return list.Text(row, 0) + "(" + list.Text(row, "KeySetName") + ")\r\n" +
               GetResString(deleting ? 2850 : 2851);
    }
    std::string text = GetResString(deleting ? 2853 : 2854);
    ReplaceParam(text, std::to_string(count));
    return text;
}

}  // namespace mainwindow

VBool EntryGroupEdit(int32_t mode, const std::string& groupKey, ui::ListView& list)
{
    using mainwindow::SelectedSettingNumbers;
    switch (mode) {
        case 0:
        case 3:
        case 4: {
            if (list.SelectedCount() == 0) return kTrue;
            // Every setting belongs to "All Projectors": nothing leaves it.
            if (groupKey == kAllProjectors) return kFalse;
            const int answer =
                core::ShowMessageBox(mainwindow::EntryQuestion(list, mode != 4), GetResString(3),
                                     MB_OKCANCEL | MB_ICONQUESTION | MB_SETFOREGROUND);
            // Cancel leaves before anything is stored or removed.
            if (answer != IDOK) return kFalse;
            const std::vector<int32_t> numbers = SelectedSettingNumbers(list);
            // The first step of a move removes nothing yet; the numbers and the source wait for
            // mode 6.
            if (mode == 4) {
                WorkSet(numbers);
                g_dropSource = groupKey;
                g_dropMove = true;
                return kTrue;
            }
            settings::GroupEntriesRemove(numbers, groupKey);
            GroupPjListMake(groupKey, list, GroupTbl, 9999);
            if (mode == 0) GroupTbl.GroupClipTbl = GroupWorkTbl;
            return kTrue;
        }
        case 1:
        case 5: {
            // Copying asks no question and is allowed from "All Projectors" too, as the source
            // group keeps its settings.
            WorkSet(SelectedSettingNumbers(list));
            if (mode == 1) {
                GroupTbl.GroupClipTbl = GroupWorkTbl;
            } else {
                g_dropSource = groupKey;
                g_dropMove = false;
            }
            return kTrue;
        }
        case 2: {
            bool added = false;
            if (!settings::GroupClipPaste(groupKey, &added)) return kFalse;
            // The list is rebuilt only when the paste really added a setting.
            if (added) Refill(groupKey, list);
            return kTrue;
        }
        case 6: {
            if (groupKey == kGroupRoot || groupKey == kAllProjectors) return kFalse;
            // The stored source and kind are taken over and cleared before the drop runs, so they
            // do not carry over to a later one.
            const std::string source = g_dropSource;
            const bool move = g_dropMove;
            g_dropSource.clear();
            g_dropMove = false;
            if (!settings::GroupDrop(WorkNumbers(), source, groupKey, move)) return kTrue;
            // The list still shows the source group, which loses rows in a move; a copy leaves it
            // as it was.
            if (move) Refill(source, list);
            return kTrue;
        }
        default:
            return kTrue;
    }
}
