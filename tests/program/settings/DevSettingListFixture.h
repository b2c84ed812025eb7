#pragma once
// The device-setting list under real input: two LAN settings, Hall and Stage,
// and one USB projector, and what the tests read back from the list.
#include "SettingsFixture.h"

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "command/PjInfo.h"
#include "settings/DevSettingModel.h"
#include "settings/frmDevSetting.h"

inline HWND ListWindow()
{
    return frmDevSetting.Hwnd();
}

inline HWND ListControl()
{
    return GetDlgItem(frmDevSetting.Hwnd(), frmDevSettingForm::kLvwDevList);
}

inline int RowOf(const std::string& text)
{
    for (int i = 0; i < frmDevSetting.List().Count(); ++i)
        if (frmDevSetting.List().Text(i) == text) return i;
    return -1;
}

// Row text -> check box, as the list control reports them.
inline std::map<std::string, bool> ShownChecks()
{
    std::map<std::string, bool> out;
    HWND list = ListControl();
    const int n = ListView_GetItemCount(list);
    for (int i = 0; i < n; ++i) {
        char text[64] = {};
        ListView_GetItemText(list, i, 0, text, sizeof text);
        out[text] = ListView_GetCheckState(list, i) != FALSE;
    }
    return out;
}

// Setting name -> enabled, as Connect left them in the STORE.
inline std::map<std::string, bool> AppliedChecks()
{
    std::map<std::string, bool> applied;
    for (int16_t i = 0; i < DevStoreCount(); ++i)
        applied[DevSetStoreNames[static_cast<std::size_t>(i)]] =
            DevSetStoreRecs[static_cast<std::size_t>(i)].CurrentPj != 0;
    return applied;
}

// The names of the settings the edit dialog was opened for, in order.
inline std::vector<std::string>& Edited()
{
    static std::vector<std::string> names;
    return names;
}
// An edit dialog that records the setting and is cancelled.
inline bool RecordEdit(DevSetting& dev)
{
    Edited().push_back(dev.DevSettingName);
    return false;
}

class DevSettingListTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ResetSettingsState();
        DevSettingItems.Clear();
        ResIdOffset = 4000;
        StoreAppend(LanRec("192.168.0.10", "Setting 001"), "Hall");
        StoreAppend(LanRec("192.168.0.11", "Setting 002"), "Stage");
        UsbPjCount = 1;
        UsbPjList.assign(1, kTrue);
        DevSettingLoad();
        PjInfoTblLoad();
        Edited().clear();
    }
    void TearDown() override
    {
        settings::DevSettingEditHook() = nullptr;
        ResetSettingsState();
        DevSettingItems.Clear();
    }
    BoxRecorder boxes;
};
