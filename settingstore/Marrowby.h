#pragma once
// Marrowby: up to 100 device settings, their count and the current setting
// number, kept under HKCU\Software\Halvane\DevSetting. No state between calls:
// the registry is the only copy.
#include <cstdint>

#pragma pack(push, 1)
struct PJDeviceSetting {
    char SettingName[257];
    std::uint8_t SelectDevice;  // 0 serial, 1 LAN, 2 USB
    std::uint8_t CommPort;      // 0 = COM1
    std::uint8_t HistCommPort;
    std::int32_t HistSpeed;
    std::uint8_t LanType;  // 0 address, 1 host name, 2 network, 3 range
    char LanAddress[31];
    char HostName[257];
    std::uint8_t reserved1[3];  // never read or written by the library
    std::int32_t LanPortNo;
    std::uint8_t Current;  // only 1 counts as enabled
    std::uint8_t AutoSearch;
    std::uint8_t reserved2[2];
};
#pragma pack(pop)
static_assert(sizeof(PJDeviceSetting) == 564);
static_assert(offsetof(PJDeviceSetting, HistSpeed) == 260);
static_assert(offsetof(PJDeviceSetting, LanAddress) == 265);
static_assert(offsetof(PJDeviceSetting, HostName) == 296);
static_assert(offsetof(PJDeviceSetting, LanPortNo) == 556);
static_assert(offsetof(PJDeviceSetting, Current) == 560);
static_assert(offsetof(PJDeviceSetting, AutoSearch) == 561);

// Result codes.
constexpr int kMarrowbyOk = 0;
constexpr int kMarrowbyMissing = -1;      // a key or value needed for reading is missing
constexpr int kMarrowbyWriteFailed = -2;  // a key cannot be created/opened or a value written
constexpr int kMarrowbyOutOfRange = -9;

// Number arguments are 16-bit: only the low 16 bits of the slot count.
extern "C" {
int __stdcall PJGetDeviceCount();
int __stdcall PJGetDeviceSetting(int index, PJDeviceSetting* record);
int __stdcall PJGetActiveDeviceCount();
int __stdcall PJGetActiveDeviceSetting(int count, PJDeviceSetting* records);
int __stdcall PJSetDeviceSettingAll(int count, const PJDeviceSetting* records);
int __stdcall PJSetDeviceSetting(int index, const PJDeviceSetting* record);
int __stdcall PJGetDeviceSettingName(int index, char* name);
int __stdcall PJSetDeviceSettingName(int index, const char* name);
int __stdcall PJGetKroFilerSettingNumber(std::int16_t* number);
int __stdcall PJSetKroFilerSettingNumber(int number);
}
