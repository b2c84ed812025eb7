#pragma once
// Connection settings: the fixed record, the data-only class, and the three
// places that hold them while the program runs (the STORE of record, the WORK
// copy of the device-setting window, and the keyed collection it edits).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct DevSettingRec {
    uint8_t PjName[257];
    uint8_t DeviceSel;  // 0 serial, 1 LAN, 2 USB
    int16_t CommPort;   // COM number - 1
    uint8_t HistCommPort;
    int32_t HistSpeed;
    uint8_t LanType;  // 0 IP, 1 host, 2 network, 3 range
    uint8_t IpAddress[31];
    uint8_t HostName[257];
    int32_t PortNo;  // LAN: TCP port; USB: projector number n
    uint8_t CurrentPj;
    uint8_t AutoSerch;
    uint8_t bytSectionNameType;  // 1: SectoinName is provisional until the next write
    uint8_t SectoinName[17];
};
static_assert(sizeof(DevSettingRec) == 584, "record layout is shared with the projector table");

inline constexpr uint8_t kDeviceSerial = 0;
inline constexpr uint8_t kDeviceLan = 1;
inline constexpr uint8_t kDeviceUsb = 2;
inline constexpr int32_t kMaxSettings = 2000;

struct DevSetting {
    std::string DevSettingName;
    std::string PjName;
    uint8_t DeviceSel = 0;
    uint8_t CommPort = 0;
    uint8_t HistCommPort = 0;
    int32_t HistSpeed = 0;
    uint8_t LanType = 0;
    std::string IpAddress;
    std::string HostName;
    int32_t PortNo = 0;
    uint8_t CurrentPj = 0;
    uint8_t AutoSerch = 0;
    std::string Key;
    uint8_t bytSectionNameType = 0;
    std::string SectoinName;
};
using DevSettingBakRec = DevSetting;

// Ordered by insertion, found by key or by 1-based position; refuses a key twice.
class DevSettingCollection {
 public:
    std::size_t Count() const { return m_items.size(); }
    DevSetting& Item(std::size_t position);  // 1-based; std::out_of_range
    DevSetting* Find(const std::string& key);
    // Throws std::invalid_argument for a key already held.
    DevSetting& Add(DevSetting item);
    void Remove(std::size_t position);  // 1-based
    void Clear();

 private:
    std::vector<std::unique_ptr<DevSetting>> m_items;
    std::unordered_map<std::string, DevSetting*> m_byKey;
};

// STORE
extern std::vector<std::string> DevSetStoreNames;
extern std::vector<DevSettingRec> DevSetStoreRecs;
extern int32_t DevSetStoreCount;
// WORK
extern std::vector<std::string> DevSetWorkNames;
extern std::vector<DevSettingRec> DevSetWorkRecs;
extern int32_t DevSetWorkCount;
extern DevSettingCollection DevSettingItems;
// Section lists: element 0 is always present and empty.
extern std::vector<std::string> SectionDeleteList;
extern std::vector<std::string> SectionDeleteListBak;
extern std::vector<std::string> SectionAddedList;
extern std::vector<std::string> SectionDeletedList;

int32_t DevStoreCount();
int32_t DevStoreGet(int16_t index, DevSettingRec& rec);
int32_t DevStoreGetName(int16_t index, std::span<uint8_t> name);
int32_t DevStoreSetAll(int16_t count, const DevSettingRec* recs);
int32_t DevStoreSet(int16_t index, const DevSettingRec& rec);
int32_t DevStoreSetName(int16_t index, std::span<const uint8_t> name);

void DevSettingClear();
void DevSettingLoad();
void DevListStore();
void DevSettingApply();

// A unique key for a new collection item (date, time and a sequence number).
std::string NewDevSettingKey();
// The record's connection defaults; the section fields are left alone.
void DevSettingDefaults(DevSettingRec& rec);
std::string RecText(std::span<const uint8_t> buf);
void SetRecText(std::span<uint8_t> buf, const std::string& text);
