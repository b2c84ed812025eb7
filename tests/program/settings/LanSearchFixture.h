#pragma once
// Adapters and a LAN search library of the test's own: the program's search
// never sees the machine's adapters, and a scripted library lets a test hand
// answers to the program's callback as the library's thread would.
#include <windows.h>

#include <iphlpapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/LanSearch.h"

struct FakeNic {
    UINT type;
    std::string description, ip, mask, gateway;
};

inline std::vector<FakeNic>& FakeNics()
{
    static std::vector<FakeNic> nics;
    return nics;
}

// GetAdaptersInfo over FakeNics(): the size question first, then the chain.
inline ULONG WINAPI FakeAdaptersInfo(PIP_ADAPTER_INFO info, PULONG size)
{
    const auto& nics = FakeNics();
    const ULONG need = static_cast<ULONG>(std::max<std::size_t>(1, nics.size()) * sizeof(IP_ADAPTER_INFO));
    if (nics.empty()) return ERROR_NO_DATA;
    if (!info || *size < need) {
        *size = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(info, 0, need);
    for (std::size_t i = 0; i < nics.size(); ++i) {
        IP_ADAPTER_INFO& a = info[i];
        a.Next = i + 1 < nics.size() ? &info[i + 1] : nullptr;
        a.Type = nics[i].type;
        a.Index = static_cast<DWORD>(i + 1);
        lstrcpynA(a.Description, nics[i].description.c_str(), sizeof a.Description);
        lstrcpynA(a.IpAddressList.IpAddress.String, nics[i].ip.c_str(), 16);
        lstrcpynA(a.IpAddressList.IpMask.String, nics[i].mask.c_str(), 16);
        lstrcpynA(a.GatewayList.IpAddress.String, nics[i].gateway.c_str(), 16);
    }
    return ERROR_SUCCESS;
}

// The record the library hands to the callback, with the three fields read.
inline std::vector<uint8_t> SearchInfo(int32_t status, const std::string& address, const std::string& name)
{
    std::vector<uint8_t> info(0x88, 0);
    std::memcpy(info.data() + 0x14, &status, 4);
    std::memcpy(info.data() + 0x20, address.data(), std::min<std::size_t>(address.size(), 24));
    std::memcpy(info.data() + 0x60, name.data(), std::min<std::size_t>(name.size(), 40));
    return info;
}

// A scripted library: remembers what the program passed and lets the test call back.
struct FakeTessvik {
    static FakeTessvik& Get()
    {
        static FakeTessvik f;
        return f;
    }
    int creates = 0, starts = 0, stops = 0, destroys = 0;
    int createResult = 5;
    bool stopDeliversEnd = true;
    uint8_t nic[32]{};
    uint8_t dest[24]{};
    void(CALLBACK* callback)(int32_t, int32_t, const uint8_t*) = nullptr;
    int handle = 0;

    void Reset() { *this = FakeTessvik{}; }
    void Answer(int32_t status, const std::string& address, const std::string& name, int32_t code = 0)
    {
        const auto info = SearchInfo(status, address, name);
        callback(handle, code, info.data());
    }
    uint32_t DestAddress() const
    {
        uint32_t a;
        std::memcpy(&a, dest + 4, 4);
        return a;
    }

    static int WINAPI Create(const void* rec)
    {
        auto& f = Get();
        ++f.creates;
        std::memcpy(f.nic, rec, sizeof f.nic);
        f.handle = f.createResult;
        return f.createResult;
    }
    static int WINAPI Start2(int h, int, int, const void* d, int, int,
                             void(CALLBACK* cb)(int32_t, int32_t, const uint8_t*))
    {
        auto& f = Get();
        ++f.starts;
        f.handle = h;
        std::memcpy(f.dest, d, sizeof f.dest);
        f.callback = cb;
        return 1;
    }
    static int WINAPI Stop(int h)
    {
        auto& f = Get();
        ++f.stops;
        if (f.stopDeliversEnd && f.callback) {
            const auto info = SearchInfo(0, "", "");
            f.callback(h, 1, info.data());
        }
        return 1;
    }
    static int WINAPI Destroy(int)
    {
        ++Get().destroys;
        return 1;
    }
    static const settings::TessvikApi* Api()
    {
        static const settings::TessvikApi api{Create, Start2, Stop, Destroy};
        return &api;
    }
};
