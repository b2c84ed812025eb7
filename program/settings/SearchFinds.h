#pragma once
// What both searches do with a projector they found: a new enabled setting
// with a default name and a provisional section, added to the collection,
// its row and the list of sections added while the window is open.
#include <string>

#include "settings/DevSetting.h"

namespace settings {

// The smallest section number 1..2256 that no setting of the collection uses.
int FreeSectionNumber();

// A found projector's setting: name, section, key, enabled, AutoSerch 1.
// The caller fills the connection members before adding it.
DevSetting FoundSetting();

// Adds it under its key, shows its row and records its section.
void FoundSettingAdd(DevSetting d);

}  // namespace settings
