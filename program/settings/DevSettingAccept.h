#pragma once
// How an editing session of the device-setting window ends: the OK sequence
// that makes the edits the program's settings, and the discard that puts the
// collection and the section lists back as they were when the window loaded.
#include <cstdint>
#include <vector>

#include "settings/DevSetting.h"

extern std::vector<DevSettingBakRec> DevSettingBakTbl;  // element 0 stays empty

bool WirelessAutoLanCheck();
void DevSettingBackup();
void DevSettingRestore();
void DevSettingBackupClear();

namespace settings {

// The window's load: list filled from the collection, backup taken, the
// delete list remembered for a discard.
void DevSettingEditBegin();
// Steps of OK up to the rebuilt projector table. False (and message 737)
// when the enabled settings are refused; then nothing but WORK has changed.
bool DevSettingAcceptWork(uint8_t autoTimeOut);
// The discard branch of the unload: collection and section lists as at load.
void DevSettingDiscard();

}  // namespace settings
