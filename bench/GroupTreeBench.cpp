// The group work of the main window with 2000 projectors: a node click's list
// fill (the members marked, then one row per member) for "All Projectors" and
// for a group of half the fleet, a paste of 2000 settings into a group, and a
// moving drop of 1000 settings between two groups.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "BenchForm.h"
#include "BenchTimes.h"
#include "command/PjInfo.h"
#include "core/ByteText.h"
#include "core/Globals.h"
#include "mainwindow/GroupListEdit.h"
#include "mainwindow/PjListRows.h"
#include "settings/GroupMembers.h"
#include "settings/Groups.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Pump.h"

namespace {

using bench::Clock;
using bench::MsSince;


// Builds a fresh fleet of n records, half of them in a group. StoreIdx counts from 0 but the names
// count from 1, so record 0 is "Setting 1".
void FleetMake(int n)
{
    PjInfoTbl.assign(static_cast<std::size_t>(n), PjInfo{});
    GroupDataReset();
    SettingGroupTbl.assign(2257, {});
    GroupTbl.GroupPath[0] = "Half";
    GroupTbl.GroupPath[1] = "Target";
    for (int i = 0; i < n; ++i) {
        PjInfo& pj = PjInfoTbl[static_cast<std::size_t>(i)];
        pj.StoreIdx = static_cast<int16_t>(i);
        pj.SetName = "Setting " + std::to_string(i + 1);
        const std::string name = "PJ-" + std::to_string(i);
        StrToByteArray(std::span<uint8_t>(pj.DevSet.PjName), name);
        const std::string section = "Setting " + std::to_string(i + 1);
        StrToByteArray(std::span<uint8_t>(pj.DevSet.SectoinName), section);
        pj.AcqFlg = {true, true, false};
        // Even indexes get the group list "1" and odd ones an empty one: with n = 500, records 0,
        // 2 ... 498 carry it, 250 in all.
        GroupListDataSet(i % 2 == 0 ? "1" : "", static_cast<int16_t>(i));
    }
    PjInfoCount = static_cast<int16_t>(n);
}

struct Click {
    double filled = 0;   // members marked and rows made
    double painted = 0;  // and the list drawn
};

// Both figures run from the same start, so painted includes filled and their difference is the
// drawing. The paint messages are handled only when PumpPending runs, which is why the first
// reading comes before it.
Click NodeClick(ui::ListView& list, const std::string& key)
{
    const auto t = Clock::now();
    GroupMemberMark(key);
    GroupPjListMake(key, list, GroupTbl, 9999);
    Click c;
    c.filled = MsSince(t);
    ui::PumpPending();
    c.painted = MsSince(t);
    return c;
}

}  // namespace

int main()
{
    GlobalInit();
    ResIdOffset = 4000;
    bench::BenchForm form{"KestruneGroupTreeBench"};
    if (!form.Open()) return 1;
    ui::ListView list;
    if (!list.Create(form, 100, 0, 0, 980, 660)) return 1;
    for (const char* key : mainwindow::kPjListColumnKeys) list.AddColumn(key, key, 70);
    // The form has to be visible, as a hidden window gets no paint messages and the painted
    // figures would then hold no drawing.
    form.Show();
    std::printf("group tree work (GroupTreeBench), ms\n");
    for (int n : {500, 1000, 2000}) {
        // Made anew for each size, because the paste and the drop below change the groups.
        FleetMake(n);
        const Click all = NodeClick(list, kAllProjectors);
        const Click half = NodeClick(list, "Group\\Half");
        std::vector<int32_t> everyone;
        for (int i = 1; i <= n; ++i) everyone.push_back(i);
        settings::GroupClipSet(everyone);
        // The clock starts after the clip is filled, so the figure holds the paste alone.
        auto t = Clock::now();
        settings::GroupClipPaste("Group\\Target");
        const double paste = MsSince(t);
        std::vector<int32_t> halfOfThem;
        // These numbers count from 1, so 1, 3 ... 499 for n = 500 are the records at the even
        // indexes 0, 2 ... 498, the ones FleetMake gave the group list "1".
        for (int i = 1; i <= n; i += 2) halfOfThem.push_back(i);
        t = Clock::now();
        // Runs after the whole fleet was pasted into the same target, so the order of the two
        // steps is part of what is measured.
        settings::GroupDrop(halfOfThem, "Group\\Half", "Group\\Target", true);
        const double drop = MsSince(t);
        std::printf(
            "n=%4d  click All Projectors %5.1f (painted %5.1f)  click a group of n/2 %5.1f (painted %5.1f)"
            "  paste n %4.1f  move n/2 %4.1f\n",
            n, all.filled, all.painted, half.filled, half.painted, paste, drop);
    }
    return 0;
}
