/*
 * Builds the setting for a found projector in two steps: FoundSetting returns defaults with a free
 * section number, the caller fills in the rest, and FoundSettingAdd stores it.
 */
#include "settings/SearchFinds.h"

#include <cstdio>
#include <vector>

#include "settings/DevSettingModel.h"

namespace settings {

int FreeSectionNumber()
{
    std::vector<bool> used(2257, false);
    for (std::size_t i = 1; i <= DevSettingItems.Count(); ++i) {
        const int n = SectionNumber(DevSettingItems.Item(i).SectoinName);
        if (n > 0 && n < 2256) used[static_cast<std::size_t>(n)] = true;
    }
    // The lowest gap wins: with 1, 2 and 4 used the result is 3.
    int n = 1;
    while (n < 2256 && used[static_cast<std::size_t>(n)]) ++n;
    return n;
}

DevSetting FoundSetting()
{
    DevSetting d;
    d.DevSettingName = DevSettingNameUnique("Setting", 1);
    d.bytSectionNameType = 1;
    char section[16];
    std::snprintf(section, sizeof section, "Setting %03d", FreeSectionNumber());
    d.SectoinName = section;
    d.HistSpeed = 38400;
    d.PortNo = 7142;
    d.CurrentPj = 1;
    d.AutoSerch = 1;
    d.Key = NewDevSettingKey();
    return d;
}

void FoundSettingAdd(DevSetting d)
{
    // Copied first, because d is moved from below.
    const std::string key = d.Key;
    const std::string section = d.SectoinName;
    DevSettingItems.Add(std::move(d));
    DevListItemAdd(key);
    // An empty entry takes index 0, so names start at 1.
    if (SectionAddedList.empty()) SectionAddedList.emplace_back();
    SectionAddedList.push_back(section);
}

}  // namespace settings
