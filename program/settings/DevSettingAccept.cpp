/*
 * Opens, accepts or discards an editing session on the device settings. DevSettingEditBegin copies
 * the collection to DevSettingBakTbl and the delete list to SectionDeleteListBak, and
 * DevSettingDiscard needs both copies to undo the edits. DevSettingAcceptWork instead applies the
 * settings and then brings the group rows in line with the section lists the edits left behind. A
 * refused check returns before that, with those lists still intact.
 */
#include "settings/DevSettingAccept.h"

#include <algorithm>

#include <windows.h>

#include "command/CommDev.h"
#include "command/PjInfo.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "settings/DevSettingModel.h"
#include "settings/Groups.h"
#include "singlecontrol/frmImageSensor.h"

std::vector<DevSettingBakRec> DevSettingBakTbl(1);

bool WirelessAutoLanCheck()
{
    // The smaller of array size and count limits the walk; a negative count is taken as 0.
    const std::size_t n =
        std::min(DevSetWorkRecs.size(), static_cast<std::size_t>(std::max(DevSetWorkCount, 0)));
    bool wireless = false;
    int lanCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const DevSettingRec& r = DevSetWorkRecs[i];
        if (r.DeviceSel != kDeviceLan || r.CurrentPj == 0) continue;
        ++lanCount;
        if (r.AutoSerch == 2) wireless = true;
    }
    // A single enabled LAN setting with AutoSerch 2 passes. A second enabled LAN setting beside
    // it, whatever its own AutoSerch, makes lanCount 2 and the result false.
    return !wireless || lanCount < 2;
}

void DevSettingBackup()
{
    DevSettingBakTbl.assign(1, DevSettingBakRec{});
    for (std::size_t i = 1; i <= DevSettingItems.Count(); ++i)
        DevSettingBakTbl.push_back(DevSettingItems.Item(i));
}

void DevSettingRestore()
{
    // Clear comes first because Add throws for a key already held.
    DevSettingItems.Clear();
    for (std::size_t i = 1; i < DevSettingBakTbl.size(); ++i) DevSettingItems.Add(DevSettingBakTbl[i]);
}

void DevSettingBackupClear()
{
    DevSettingBakTbl.assign(1, DevSettingBakRec{});
}

namespace settings {

namespace {
void Empty(std::vector<std::string>& list)
{
    list.assign(1, std::string());
}
}  // namespace

void DevSettingEditBegin()
{
    DevListFill();
    DevSettingBackup();
    SectionDeleteListBak = SectionDeleteList;
    if (SectionDeleteListBak.empty()) Empty(SectionDeleteListBak);
}

bool DevSettingAcceptWork(uint8_t autoTimeOut)
{
    DevListStore();
    if (!WirelessAutoLanCheck()) {
        core::ShowMessageBox(GetResString(737), GetResString(3), MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    CommDevCloseAll();
    AutoTimeOut = autoTimeOut;
    DevSettingTimeOutSave();
    DevSettingTimeOutLoad();
    DevSettingApply();
    // Deleted rows are cleared before added ones are handled, because a new setting can take a
    // deleted one's number. With "Setting 003" in both lists, the other order would clear row
    // index 2 after GroupListDataSet had been called for it.
    for (std::size_t i = 1; i < SectionDeletedList.size(); ++i) {
        const int n = SectionNumber(SectionDeletedList[i]);
        if (n < 1 || static_cast<std::size_t>(n) > SettingGroupTbl.size()) continue;
        SettingGroup& row = SettingGroupTbl[static_cast<std::size_t>(n - 1)];
        row.ListFlag = 0;
        row.GroupKey.fill(std::string());
        row.KeyCount = 0;
    }
    // The clipboard list ends at its first 0, so this empties it; it could still name a row
    // cleared above.
    GroupTbl.GroupClipTbl[0] = 0;
    Empty(SectionDeletedList);
    for (std::size_t i = 1; i < SectionAddedList.size(); ++i) {
        const int n = SectionNumber(SectionAddedList[i]);
        if (n >= 1) GroupListDataSet(std::string(), static_cast<int16_t>(n - 1));
    }
    Empty(SectionAddedList);
    PjInfoTblLoad();
    ManegerListSortCol = -1;
    frmImageSensor.PjTableRebuilt(DevSetWorkCount);
    return true;
}

void DevSettingDiscard()
{
    DevSettingRestore();
    Empty(SectionDeletedList);
    Empty(SectionAddedList);
    SectionDeleteList = SectionDeleteListBak;
    if (SectionDeleteList.empty()) Empty(SectionDeleteList);
    Empty(SectionDeleteListBak);
    DevSettingBackupClear();
}

}  // namespace settings
