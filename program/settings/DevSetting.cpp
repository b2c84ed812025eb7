/*
 * Holds the device settings in three forms and moves them between these: the STORE, the WORK
 * arrays and the collection of keyed objects. DevSettingLoad copies STORE to WORK, replaces the
 * USB records with fresh ones and builds the collection from WORK. The way back needs two calls in
 * order: DevListStore writes the collection to WORK, then DevSettingApply writes WORK to the STORE
 * and updates the USB flags. Names live in arrays parallel to the records, so the two must be
 * changed together.
 */
#include "settings/DevSetting.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "settings/UserList.h"

std::vector<std::string> DevSetStoreNames{"Setting"};
std::vector<DevSettingRec> DevSetStoreRecs(1);
// The count decides how many settings there are, not the array size: with a count of 0 the arrays
// still hold one element. The same goes for WORK.
int32_t DevSetStoreCount = 0;
std::vector<std::string> DevSetWorkNames{"Setting"};
std::vector<DevSettingRec> DevSetWorkRecs(1);
int32_t DevSetWorkCount = 0;
DevSettingCollection DevSettingItems;
std::vector<std::string> SectionDeleteList{""};
std::vector<std::string> SectionDeleteListBak{""};
std::vector<std::string> SectionAddedList{""};
std::vector<std::string> SectionDeletedList{""};

// Positions start at 1, so position 1 is element 0, and 0 is refused like one past the end.
DevSetting& DevSettingCollection::Item(std::size_t position)
{
    if (position < 1 || position > m_items.size()) throw std::out_of_range("DevSettingItems position");
    return *m_items[position - 1];
}

DevSetting* DevSettingCollection::Find(const std::string& key)
{
    auto it = m_byKey.find(key);
    return it == m_byKey.end() ? nullptr : it->second;
}

DevSetting& DevSettingCollection::Add(DevSetting item)
{
    if (m_byKey.count(item.Key)) throw std::invalid_argument("DevSettingItems: key already held");
    // Each object has its own allocation, so the pointers kept in m_byKey stay valid when the
    // vector grows.
    m_items.push_back(std::make_unique<DevSetting>(std::move(item)));
    DevSetting* p = m_items.back().get();
    m_byKey.emplace(p->Key, p);
    return *p;
}

void DevSettingCollection::Remove(std::size_t position)
{
    DevSetting& d = Item(position);
    // The map entry goes first, since d is destroyed with its vector element. Later items then
    // move down one position.
    m_byKey.erase(d.Key);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position - 1));
}

void DevSettingCollection::Clear()
{
    m_items.clear();
    m_byKey.clear();
}

std::string NewDevSettingKey()
{
    // The key is never stored; a run-wide sequence keeps it unique where the
    // clock and a random number alone could repeat.
    static uint32_t sequence = 0;
    SYSTEMTIME t;
    GetLocalTime(&t);
    char buf[64];
    // Two keys made within the same second still differ in the number after the colon, for
    // instance 1 and 2.
    wsprintfA(buf, "%04u%02u%02u%02u%02u%02u:%lu", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
              static_cast<unsigned long>(++sequence));
    return buf;
}

// SectoinName and bytSectionNameType are not touched, so a caller that wants a complete record
// zeroes it first, as DefaultRec does.
void DevSettingDefaults(DevSettingRec& rec)
{
    std::memset(rec.PjName, 0, sizeof rec.PjName);
    rec.DeviceSel = kDeviceLan;
    rec.CommPort = 0;
    rec.HistCommPort = 0;
    rec.HistSpeed = 38400;
    rec.LanType = 0;
    std::memset(rec.IpAddress, 0, sizeof rec.IpAddress);
    std::memset(rec.HostName, 0, sizeof rec.HostName);
    rec.PortNo = 7142;
    rec.CurrentPj = 0;
    rec.AutoSerch = 0;
}

std::string RecText(std::span<const uint8_t> buf)
{
    // The length is passed as a 16-bit value, so it is capped before the cast; longer buffers are
    // read up to 1023 bytes.
    return ByteArrayToStr(buf, static_cast<int16_t>(std::min<std::size_t>(buf.size(), 1023)));
}

void SetRecText(std::span<uint8_t> buf, const std::string& text)
{
    // Always leaves a terminating zero, and never half a double-byte character.
    std::fill(buf.begin(), buf.end(), uint8_t{0});
    // Without this the size minus one below would wrap around for an empty buffer.
    if (buf.empty()) return;
    // The text ends at its first zero byte, if it has one, and at one byte less than the buffer:
    // 257 bytes hold at most 256 of text.
    const std::string cut =
        LeftAnsiBytes(text.substr(0, text.find('\0')), static_cast<int16_t>(buf.size() - 1));
    std::memcpy(buf.data(), cut.data(), cut.size());
}

namespace {

DevSettingRec DefaultRec()
{
    DevSettingRec r{};
    DevSettingDefaults(r);
    return r;
}

void ResetList(std::vector<std::string>& list)
{
    // An emptied list keeps one empty string, the same shape the section lists have at program
    // start.
    list.assign(1, std::string());
}

bool InStore(int16_t index)
{
    return index >= 0 && index < DevSetStoreCount;
}

void GrowStore(int16_t index)
{
    if (index >= DevSetStoreCount) {
        // Setting index 4 in a STORE of 2 makes 5 entries; 2 and 3 in between become zeroed
        // records with empty names.
        DevSetStoreRecs.resize(static_cast<std::size_t>(index) + 1, DevSettingRec{});
        DevSetStoreNames.resize(static_cast<std::size_t>(index) + 1);
        DevSetStoreCount = index + 1;
    }
}

// Numbers start at 1 and are kept in PortNo, while UsbPjList starts at 0: unit 3 reads element 2.
// A unit beyond the end of the list counts as not current.
DevSettingRec UsbRec(int n)
{
    DevSettingRec r{};
    r.DeviceSel = kDeviceUsb;
    r.PortNo = n;
    const std::size_t i = static_cast<std::size_t>(n - 1);
    r.CurrentPj = (i < UsbPjList.size() && UsbPjList[i]) ? 1 : 0;
    return r;
}

// The numeric members the record and the object share, either way.
template <class From, class To>
void CopyNumbers(const From& f, To& t)
{
    t.bytSectionNameType = f.bytSectionNameType;
    t.DeviceSel = f.DeviceSel;
    // Cast to the target's own type, so one template serves both directions whatever type each
    // side gives the member.
    t.CommPort = static_cast<decltype(t.CommPort)>(f.CommPort);
    t.HistCommPort = f.HistCommPort;
    t.HistSpeed = f.HistSpeed;
    t.LanType = f.LanType;
    t.PortNo = f.PortNo;
    t.CurrentPj = f.CurrentPj;
    t.AutoSerch = f.AutoSerch;
}

std::string UsbName(int n)
{
    return "PnP(USB" + std::to_string(n) + ")";
}

}  // namespace

int32_t DevStoreCount()
{
    return DevSetStoreCount;
}

int32_t DevStoreGet(int16_t index, DevSettingRec& rec)
{
    if (!InStore(index)) return -1;
    rec = DevSetStoreRecs[static_cast<std::size_t>(index)];
    return 0;
}

int32_t DevStoreGetName(int16_t index, std::span<uint8_t> name)
{
    if (!InStore(index)) return -1;
    SetRecText(name, DevSetStoreNames[static_cast<std::size_t>(index)]);
    return 0;
}

int32_t DevStoreSetAll(int16_t count, const DevSettingRec* recs)
{
    if (count > 0) {
        DevSetStoreRecs.assign(recs, recs + count);
        // Names are only cut or extended here, so existing ones stay in place until
        // DevStoreSetName replaces them.
        DevSetStoreNames.resize(static_cast<std::size_t>(count));
        DevSetStoreCount = count;
    } else {
        // One element stays behind with the count at 0, and InStore then refuses every index.
        DevSetStoreRecs.resize(1);
        DevSetStoreNames.resize(1);
        DevSetStoreCount = 0;
    }
    return 0;
}

int32_t DevStoreSet(int16_t index, const DevSettingRec& rec)
{
    GrowStore(index);
    DevSetStoreRecs[static_cast<std::size_t>(index)] = rec;
    return 0;
}

int32_t DevStoreSetName(int16_t index, std::span<const uint8_t> name)
{
    GrowStore(index);
    DevSetStoreNames[static_cast<std::size_t>(index)] =
        ByteArrayToStr(name, static_cast<int16_t>(std::min<std::size_t>(name.size(), 256)));
    return 0;
}

// Resets the STORE as well as WORK, so after it the settings read earlier are gone from both.
void DevSettingClear()
{
    DevSetWorkRecs.assign(1, DefaultRec());
    DevSetWorkNames.assign(1, "Setting");
    DevSetWorkCount = 0;
    DevSetStoreRecs.assign(1, DefaultRec());
    DevSetStoreNames.assign(1, "Setting");
    DevSetStoreCount = 0;
    ResetList(SectionDeleteList);
    ResetList(SectionAddedList);
    ResetList(SectionDeletedList);
}

namespace {

// The STORE's first n records and names into WORK.
void WorkFromStore(int32_t n)
{
    DevSetWorkRecs.assign(static_cast<std::size_t>(n), DevSettingRec{});
    DevSetWorkNames.assign(static_cast<std::size_t>(n), std::string());
    uint8_t name[257];
    for (int32_t i = 0; i < n; ++i) {
        auto& rec = DevSetWorkRecs[static_cast<std::size_t>(i)];
        if (DevStoreGet(static_cast<int16_t>(i), rec) != 0) rec = DefaultRec();
        DevSetWorkNames[static_cast<std::size_t>(i)] =
            DevStoreGetName(static_cast<int16_t>(i), name) == 0 ? RecText(name) : "Setting";
    }
}

// USB records are made afresh from the connected projectors, never taken from the STORE.
void DropUsbFromWork()
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < DevSetWorkRecs.size(); ++i) {
        if (DevSetWorkRecs[i].DeviceSel == kDeviceUsb) continue;
        // Closes the gaps in place and keeps the order: for LAN, USB, serial the serial record
        // moves from 2 to 1 and two remain. The test also avoids moving a name onto itself.
        if (kept != i) {
            DevSetWorkRecs[kept] = DevSetWorkRecs[i];
            DevSetWorkNames[kept] = std::move(DevSetWorkNames[i]);
        }
        ++kept;
    }
    DevSetWorkRecs.resize(kept);
    DevSetWorkNames.resize(kept);
    DevSetWorkCount = static_cast<int32_t>(kept);
    // Restores the one element that the arrays keep when the count is 0.
    if (kept == 0) {
        DevSetWorkRecs.assign(1, DevSettingRec{});
        DevSetWorkNames.assign(1, std::string());
    }
}

void AppendUsbToWork()
{
    for (int u = 1; u <= UsbPjCount && DevSetWorkCount < kMaxSettings; ++u) {
        // Removes that leftover element, so the first USB record lands at index 0 and array and
        // count agree.
        if (DevSetWorkCount == 0) {
            DevSetWorkRecs.clear();
            DevSetWorkNames.clear();
        }
        DevSetWorkRecs.push_back(UsbRec(u));
        DevSetWorkNames.push_back(UsbName(u));
        ++DevSetWorkCount;
    }
}

// An empty STORE: the cleared state, then the USB records, the first of them
// on the default element the clearing left.
void WorkFromEmptyStore()
{
    DevSettingClear();
    if (UsbPjCount <= 0) return;
    DevSetWorkCount = 0;
    for (int u = 1; u <= UsbPjCount; ++u) {
        // The first record keeps the defaults of the cleared element, such as 38400 in HistSpeed;
        // the later ones start from zeros.
        DevSettingRec r = u == 1 ? DevSetWorkRecs[0] : DevSettingRec{};
        const DevSettingRec usb = UsbRec(u);
        r.DeviceSel = usb.DeviceSel;
        r.PortNo = usb.PortNo;
        r.CurrentPj = usb.CurrentPj;
        if (u == 1) {
            DevSetWorkRecs[0] = r;
            DevSetWorkNames[0] = UsbName(u);
        } else {
            DevSetWorkRecs.push_back(r);
            DevSetWorkNames.push_back(UsbName(u));
        }
        ++DevSetWorkCount;
    }
}

void CollectionFromWork()
{
    // Replaces the whole collection, so pointers and references to earlier items are invalid after
    // a load.
    DevSettingItems = DevSettingCollection();
    for (int32_t i = 0; i < DevSetWorkCount; ++i) {
        const auto& r = DevSetWorkRecs[static_cast<std::size_t>(i)];
        DevSetting d;
        d.DevSettingName = DevSetWorkNames[static_cast<std::size_t>(i)];
        d.PjName = ByteArrayToStr(r.PjName, 256);
        d.SectoinName = ByteArrayToStr(r.SectoinName, 16);
        CopyNumbers(r, d);
        // Overrides the value CopyNumbers has just taken from the record, so it does not survive a
        // load.
        d.bytSectionNameType = 0;
        d.IpAddress = RecText(r.IpAddress);
        d.HostName = RecText(r.HostName);
        d.Key = NewDevSettingKey();
        DevSettingItems.Add(std::move(d));
    }
}

}  // namespace

// LoadUserListFile runs outside the try block, so its exceptions reach the caller, while one from
// the later steps ends in cleared settings.
void DevSettingLoad()
{
    LoadUserListFile();
    try {
        // Settings beyond kMaxSettings are left out, and the USB records then fill only the room
        // that remains.
        const int32_t n = std::min(DevStoreCount(), kMaxSettings);
        DevSetWorkCount = n;
        if (n > 0) {
            WorkFromStore(n);
            DropUsbFromWork();
            AppendUsbToWork();
        } else {
            WorkFromEmptyStore();
        }
        CollectionFromWork();
    } catch (const std::exception&) {
        DevSettingClear();
    }
}

void DevListStore()
{
    const std::size_t n = DevSettingItems.Count();
    DevSetWorkCount = static_cast<int32_t>(n);
    // One element more than needed, so the arrays are never empty; the count stays at n and leaves
    // the spare one out.
    DevSetWorkRecs.assign(n + 1, DevSettingRec{});
    DevSetWorkNames.assign(n + 1, std::string());
    for (std::size_t i = 1; i <= n; ++i) {
        const DevSetting& d = DevSettingItems.Item(i);
        DevSettingRec& r = DevSetWorkRecs[i - 1];
        DevSetWorkNames[i - 1] = d.DevSettingName;
        SetRecText(r.PjName, d.PjName);
        SetRecText(r.SectoinName, d.SectoinName);
        SetRecText(r.IpAddress, d.IpAddress);
        SetRecText(r.HostName, d.HostName);
        // Unlike on loading, bytSectionNameType is written here as the object holds it.
        CopyNumbers(d, r);
    }
}

void DevSettingApply()
{
    DevSetWorkCount = std::min(DevSetWorkCount, kMaxSettings);
    // DevStoreSetAll reads as many records as the count says, so a count beyond the array is
    // reported and no records are copied.
    if (static_cast<std::size_t>(DevSetWorkCount) > DevSetWorkRecs.size()) {
        core::ShowMessageBox(GetResString(750), "Kestrune", MB_OK);
    } else {
        // Comes before the names, because it sets the STORE's size and the loop below then fills
        // entries that exist.
        DevStoreSetAll(static_cast<int16_t>(DevSetWorkCount), DevSetWorkRecs.data());
    }
    uint8_t name[257];
    for (int32_t i = 0; i < DevSetWorkCount && static_cast<std::size_t>(i) < DevSetWorkNames.size(); ++i) {
        SetRecText(name, DevSetWorkNames[static_cast<std::size_t>(i)]);
        DevStoreSetName(static_cast<int16_t>(i), name);
    }
    for (int32_t i = 0; i < DevSetWorkCount && static_cast<std::size_t>(i) < DevSetWorkRecs.size(); ++i) {
        const auto& r = DevSetWorkRecs[static_cast<std::size_t>(i)];
        // Only USB records carry a unit number in PortNo, and one below 1 has no element in the
        // list.
        if (r.DeviceSel != kDeviceUsb || r.PortNo < 1) continue;
        const std::size_t u = static_cast<std::size_t>(r.PortNo - 1);
        // For PortNo 3 and a list of one, the list grows to three: the skipped element 1 becomes
        // kTrue and element 2 gets its value on the next line.
        if (u >= UsbPjList.size()) UsbPjList.resize(u + 1, kTrue);
        UsbPjList[u] = ToVBool(r.CurrentPj > 0);
    }
}
