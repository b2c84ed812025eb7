#pragma once
// The network adapters a LAN search can run on, and the one search at a time
// that runs through the LAN search library (Tessvik): its answers arrive on
// the library's thread and land in a fixed table that the window reads.
#include <windows.h>

#include <iphlpapi.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct NicInfo {
    std::string NicName;
    std::string IpAddress;
    std::string SubnetMask;
    std::string DefaultGateway;
};

// Ethernet and wireless adapters with their first address; false and an
// empty list when none qualifies, false and the list untouched when the
// system's query fails.
bool GetNicList(std::vector<NicInfo>& list);

bool PjSearchOpen(const std::string& ip, const std::string& mask, int32_t port);
bool PjSearchBegin();
bool PjSearchEnd();
bool PjSearchClose();
int32_t PjSearchCount();
void PjSearchResultGet(int32_t index, std::string& name, std::string& address, int32_t& status);
void PjSearchClear();
void CALLBACK PjSearchCallback(int32_t context, int32_t code, const uint8_t* info);

inline constexpr int32_t kPjSearchMax = 512;

namespace settings {

// Answers dropped because the table was full, since the last clear.
int32_t PjSearchDropped();
// Whether Tessvik has reported the end of the search.
bool PjSearchIsDone();

// The system's adapter query; tests give their own adapters (never the
// machine's: a search sends to the chosen adapter's broadcast address).
using AdaptersInfoFn = ULONG(WINAPI*)(PIP_ADAPTER_INFO info, PULONG size);
AdaptersInfoFn& AdaptersInfoHook();

// The four calls into Tessvik; by default bound by name from Tessvik.dll in
// the program's folder at the first call.
struct TessvikApi {
    int(WINAPI* create)(const void* nic) = nullptr;
    int(WINAPI* start2)(int handle, int version, int once, const void* dest, int intervalMs, int sendCount,
                        void(CALLBACK* callback)(int32_t, int32_t, const uint8_t*)) = nullptr;
    int(WINAPI* stop)(int handle) = nullptr;
    int(WINAPI* destroy)(int handle) = nullptr;
};
// Null: the library. Tests point it at their own calls.
const TessvikApi*& TessvikApiHook();

// A missing library or entry point; what() names it.
class TessvikError : public std::runtime_error {
 public:
    using std::runtime_error::runtime_error;
};

// The destination port of the LAN search window's searches (5320).
int32_t& LanSearchPort();

}  // namespace settings
