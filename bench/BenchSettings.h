#pragma once
// Settings and message boxes of the benchmarks that build a projector table.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "settings/DevSetting.h"

namespace bench {

// Answers every message box with OK and shows its text on standard error.
inline int NoBox(const std::string& text, const std::string&, uint32_t)
{
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return IDOK;
}

inline void StoreAll(const std::vector<DevSettingRec>& recs)
{
    DevSettingClear();
    DevStoreSetAll(static_cast<int16_t>(recs.size()), recs.data());
}

inline DevSettingRec Lan(const std::string& addr, int port)
{
    DevSettingRec r{};
    DevSettingDefaults(r);
    SetRecText(r.IpAddress, addr);
    r.PortNo = port;
    r.CurrentPj = 1;
    return r;
}

}  // namespace bench
