#pragma once
// The rows of the device-setting list and the edits behind them. Each edit
// keeps the row, the setting in DevSettingItems and the user.lst section
// lists in step; the window only draws DevList() and reports clicks.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/DevSetting.h"

namespace settings {

struct DevListRow {
    std::string key;
    std::string text;
    std::array<std::string, 4> sub;  // device, setting, port, projector name
    bool checked = false;
    std::string icon;
};

struct DevListRows {
    std::vector<DevListRow> rows;
    int selected = 0;                            // 1-based, 0 = none
    int Position(const std::string& key) const;  // 1-based, 0 = absent
    void Clear()
    {
        rows.clear();
        selected = 0;
    }
};

DevListRows& DevList();

// Replaces the one-setting dialog (which edits when this is empty); true when
// the user confirmed the edit.
using DevSettingEditFn = bool (*)(DevSetting& dev);
DevSettingEditFn& DevSettingEditHook();
// Called after the rows changed, so the window can redraw.
using DevListChangedFn = void (*)();
DevListChangedFn& DevListChangedHook();

// 1-based position of a setting in DevSettingItems, 0 when absent.
std::size_t DevSettingPosition(const std::string& key);
// "Setting 001" ... : the number behind "Setting ", 0 when there is none.
int SectionNumber(const std::string& section);

}  // namespace settings

void DevListFill();
void DevListItemAdd(std::string key);
void DevListItemUpdate(std::string key);
void DevListItemDelete(std::string key);
void UsbDevListUpdate();
void DevSettingNew();
std::string DevSettingNameUnique(const std::string& base, int16_t n);
void DevSettingDelete(int16_t confirm);
bool DevSettingEdit(DevSetting& dev);
