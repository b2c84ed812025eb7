/*
 * Turns the settings in DevSettingItems into list rows and carries out the edits made on them. A
 * new setting is built complete, passed to the edit dialog or its hook, and joins the collection
 * only after confirmation; DevListItemAdd then makes its row from the key. Rows and settings are
 * linked by key, since their positions differ as soon as one setting has no row. Adding, updating
 * and deleting each refresh DevSetWorkCount from the collection and call the change hook. The
 * section names gathered on the way wait in the shared section lists until the session ends.
 */
#include "settings/DevSettingModel.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "settings/frmSetting.h"
#include "ui/Modal.h"

namespace settings {

DevListRows& DevList()
{
    static DevListRows rows;
    return rows;
}

DevSettingEditFn& DevSettingEditHook()
{
    static DevSettingEditFn fn = nullptr;
    return fn;
}

DevListChangedFn& DevListChangedHook()
{
    static DevListChangedFn fn = nullptr;
    return fn;
}

int DevListRows::Position(const std::string& key) const
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == key) return static_cast<int>(i + 1);
    return 0;
}

std::size_t DevSettingPosition(const std::string& key)
{
    for (std::size_t i = 1; i <= DevSettingItems.Count(); ++i)
        if (DevSettingItems.Item(i).Key == key) return i;
    return 0;
}

namespace {

// The leading number of a text, blanks before it skipped, as a whole number
// rounded half to even; 0 when the text starts with no number.
double LeadingValue(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    std::size_t j = i;
    // Only a sign, digits and one decimal point are taken, so an exponent is left out: "1e3" gives
    // 1.
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    }
    const std::string number = text.substr(i, j - i);
    if (number.find_first_of("0123456789") == std::string::npos) return 0;
    // The fraction is still there on return; both callers apply std::nearbyint, which in the
    // default rounding mode turns 2.5 into 2 and 3.5 into 4.
    return std::strtod(number.c_str(), nullptr);
}

int DigitCount(long m)
{
    // Four digits are enough, because the caller passes at most 2256.
    return m < 10 ? 1 : m < 100 ? 2 : m < 1000 ? 3 : 4;
}

void Changed()
{
    if (DevListChangedHook()) DevListChangedHook()();
}

void FillRow(DevListRow& row, const DevSetting& d)
{
    row.key = d.Key;
    row.text = d.DevSettingName;
    // A row is refilled in place after an edit, so old texts must go: the USB case sets no sub[1]
    // and would otherwise keep showing a former address or speed.
    row.sub = {};
    switch (d.DeviceSel) {
        case kDeviceSerial:
            row.sub[0] = GetResString(701);
            row.sub[1] = d.HistSpeed == 0 ? std::string() : std::to_string(d.HistSpeed);
            // CommPort counts from 0, so 0 is shown as COM1.
            row.sub[2] = "COM" + std::to_string(d.CommPort + 1);
            break;
        case kDeviceLan:
            row.sub[0] = GetResString(702);
            row.sub[1] = d.LanType == 0 ? d.IpAddress : d.HostName;
            row.sub[2] = std::to_string(d.PortNo);
            break;
        default:
            row.sub[0] = GetResString(718);
            row.sub[2] = std::to_string(d.PortNo);
            break;
    }
    row.sub[3] = d.PjName;
    row.checked = d.CurrentPj != 0;
    row.icon = "NoFilerIcon";
}

void RemoveEntry(std::vector<std::string>& list, const std::string& entry)
{
    // The search starts at 1 to keep the empty element 0 in place, even when entry is empty too.
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i] == entry) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void AppendOnce(std::vector<std::string>& list, const std::string& entry)
{
    // Element 0 must exist before the search, which starts at begin() + 1.
    if (list.empty()) list.emplace_back();
    if (std::find(list.begin() + 1, list.end(), entry) == list.end()) list.push_back(entry);
}

DevSetting NewSetting(const std::string& name)
{
    DevSetting d;
    d.DevSettingName = name;
    d.DeviceSel = kDeviceSerial;
    d.HistSpeed = 38400;
    d.PortNo = 7142;
    d.CurrentPj = 1;
    d.Key = NewDevSettingKey();
    return d;
}

}  // namespace

int SectionNumber(const std::string& section)
{
    if (section.size() <= 8) return 0;
    // The first eight characters are skipped without being compared, so "Setting 012" gives 12.
    // The range is tested on the double, before the cast, so a huge number yields 0 and not an
    // overflow.
    const double v = std::nearbyint(LeadingValue(section.substr(8)));
    return v >= 1 && v <= 2256 ? static_cast<int>(v) : 0;
}

}  // namespace settings

using namespace settings;

void DevListFill()
{
    DevListStore();
    DevList().Clear();
    for (std::size_t i = 1; i <= DevSettingItems.Count(); ++i) DevListItemAdd(DevSettingItems.Item(i).Key);
}

void DevListItemAdd(std::string key)
{
    const DevSetting* d = DevSettingItems.Find(key);
    // LAN settings of type 2 or 3 get no row but stay in the collection and in the count below. A
    // key already listed is not given a second row.
    if (d && !(d->DeviceSel == kDeviceLan && (d->LanType == 2 || d->LanType == 3)) &&
        DevList().Position(key) == 0) {
        DevListRow row;
        FillRow(row, *d);
        DevList().rows.push_back(std::move(row));
    }
    DevSetWorkCount = static_cast<int32_t>(DevSettingItems.Count());
    Changed();
}

void DevListItemUpdate(std::string key)
{
    const DevSetting* d = DevSettingItems.Find(key);
    const int pos = DevList().Position(key);
    if (d && pos > 0) FillRow(DevList().rows[static_cast<std::size_t>(pos - 1)], *d);
    DevSetWorkCount = static_cast<int32_t>(DevSettingItems.Count());
    Changed();
}

void DevListItemDelete(std::string key)
{
    DevListRows& list = DevList();
    const int p = list.selected;
    if (const int pos = list.Position(key); pos > 0) list.rows.erase(list.rows.begin() + (pos - 1));
    // The setting may exist without a row, so it is looked up separately from the row erased
    // above.
    if (const std::size_t at = DevSettingPosition(key); at > 0) {
        const DevSetting& d = DevSettingItems.Item(at);
        if (!d.SectoinName.empty()) {
            // A provisional section was never written: there is nothing in
            // user.lst to delete, and its number may go to another setting.
            if (d.bytSectionNameType != 1) AppendOnce(SectionDeleteList, d.SectoinName);
            // This list takes provisional sections too, because DevSettingAcceptWork uses it to
            // clear group rows. Taking the name out of SectionAddedList keeps that function from
            // setting up a row for a setting that is gone.
            AppendOnce(SectionDeletedList, d.SectoinName);
            RemoveEntry(SectionAddedList, d.SectoinName);
        }
        // Remove comes last: d refers to the stored setting and its section name is read until
        // here.
        DevSettingItems.Remove(at);
    }
    DevSetWorkCount = static_cast<int32_t>(DevSettingItems.Count());
    // The selection moves one row up: from row 3 it goes to 2. From row 1 it stays on 1 while rows
    // are left, and becomes 0 when the list is empty.
    if (p - 1 >= 1 && static_cast<std::size_t>(p - 1) <= list.rows.size())
        list.selected = p - 1;
    else
        list.selected = list.rows.empty() ? 0 : 1;
    Changed();
}

std::string DevSettingNameUnique(const std::string& base, int16_t)
{
    std::vector<bool> marked(2257, false);
    for (std::size_t i = 1; i <= DevSettingItems.Count(); ++i) {
        const std::string& name = DevSettingItems.Item(i).DevSettingName;
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
        const std::string rest = name.substr(base.size());
        const double v = LeadingValue(rest);
        if (!(v > 0 && v < 2256)) continue;
        const long m = std::lround(std::nearbyint(v));
        // The length test accepts only a rest that is nothing but the plain number. "Setting7"
        // marks 7, while "Setting07" has two characters for a one-digit value and marks nothing.
        if (m >= 1 && m <= 2256 && static_cast<int>(rest.size()) == DigitCount(m))
            marked[static_cast<std::size_t>(m)] = true;
    }
    // Takes the lowest gap: with Setting1, Setting2 and Setting4 present the result is Setting3.
    int n = 1;
    while (n < 2256 && marked[static_cast<std::size_t>(n)]) ++n;
    return base + std::to_string(n);
}

bool DevSettingEdit(DevSetting& dev)
{
    return DevSettingEditHook() ? DevSettingEditHook()(dev) : frmSetting.FormLoad(dev, ui::ModalOwner());
}

void DevSettingNew()
{
    if (DevSettingItems.Count() >= static_cast<std::size_t>(kMaxSettings)) {
        ResMsgDsp(755, 16);
        return;
    }
    DevSetting d = NewSetting(DevSettingNameUnique("Setting", 1));
    std::vector<bool> marked(2257, false);
    for (std::size_t i = 1; i <= DevSettingItems.Count(); ++i) {
        const int n = SectionNumber(DevSettingItems.Item(i).SectoinName);
        // Index 2256 is never marked, so the search below always stops inside the array.
        if (n >= 1 && n <= 2255) marked[static_cast<std::size_t>(n)] = true;
    }
    int n = 1;
    while (marked[static_cast<std::size_t>(n)]) ++n;
    char section[16];
    std::snprintf(section, sizeof section, "Setting %03d", n);
    d.SectoinName = section;
    // Marks the section name as provisional, so deleting this setting before the next write adds
    // nothing to SectionDeleteList.
    d.bytSectionNameType = 1;
    DevListRows& list = DevList();
    if (list.selected > 0 && static_cast<std::size_t>(list.selected) <= list.rows.size()) {
        const DevSetting* s =
            DevSettingItems.Find(list.rows[static_cast<std::size_t>(list.selected - 1)].key);
        // A selected serial or LAN setting serves as a template for the connection fields only;
        // name, key and section stay those of the new setting. A USB selection leaves the
        // defaults.
        if (s && (s->DeviceSel == kDeviceSerial || s->DeviceSel == kDeviceLan)) {
            d.DeviceSel = s->DeviceSel;
            d.CommPort = s->CommPort;
            d.HistSpeed = s->HistSpeed;
            d.LanType = s->LanType;
            d.IpAddress = s->IpAddress;
            d.HostName = s->HostName;
            d.PortNo = s->PortNo;
        }
    }
    if (!DevSettingEdit(d)) return;
    // The key is copied now because d is moved from in the next step.
    const std::string key = d.Key;
    DevSettingItems.Add(std::move(d));
    DevListItemAdd(key);
    // Becomes 0 when the setting was given no row, as with LAN type 2 or 3.
    list.selected = list.Position(key);
    AppendOnce(SectionAddedList, section);
    // DevListItemAdd has already called the hook, but before the selection changed, so it is
    // called again.
    Changed();
}

void DevSettingDelete(int16_t confirm)
{
    DevListRows& list = DevList();
    if (list.selected < 1 || static_cast<std::size_t>(list.selected) > list.rows.size()) return;
    const DevSetting* d = DevSettingItems.Find(list.rows[static_cast<std::size_t>(list.selected - 1)].key);
    if (!d) return;
    const std::string title = GetResString(3);
    // USB entries are refused even when confirm is 0; UsbDevListUpdate replaces them by calling
    // DevListItemDelete directly.
    if (d->DeviceSel == kDeviceUsb) {
        core::ShowMessageBox(GetResString(751), title, MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_OK);
        return;
    }
    if (confirm != 0) {
        std::string address;
        if (d->DeviceSel == kDeviceLan)
            address = d->LanType != 0 ? d->HostName : d->IpAddress;
        else
            address = "COM" + std::to_string(d->CommPort + 1);
        const std::string text = d->DevSettingName + "(" + address + ")\r" + GetResString(752);
        const int answer = core::ShowMessageBox(
            text, title, MB_ICONQUESTION | MB_OKCANCEL | MB_DEFBUTTON2 | MB_SETFOREGROUND);
        if (answer != IDOK) return;
    }
    DevListItemDelete(d->Key);
}

void UsbDevListUpdate()
{
    // Keys are collected first, because each deletion shifts the positions this loop walks over.
    std::vector<std::string> usb;
    for (std::size_t i = 1; i <= DevSettingItems.Count(); ++i)
        if (DevSettingItems.Item(i).DeviceSel == kDeviceUsb) usb.push_back(DevSettingItems.Item(i).Key);
    for (const std::string& key : usb) DevListItemDelete(key);
    // The entries are built afresh with new keys, numbered from 1. With 1999 other settings and
    // two USB projectors, only the first is added, since the limit is 2000.
    for (int n = 1; n <= UsbPjCount && DevSettingItems.Count() + 1 <= static_cast<std::size_t>(kMaxSettings);
         ++n) {
        DevSetting d = NewSetting("PnP(USB" + std::to_string(n) + ")");
        d.DeviceSel = kDeviceUsb;
        d.PortNo = n;
        const std::string key = d.Key;
        DevSettingItems.Add(std::move(d));
        DevListItemAdd(key);
    }
    DevListStore();
}
