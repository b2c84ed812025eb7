#pragma once
// A user.lst of the benchmarks: the header, 100 groups and n LAN settings.
#include <cstdio>
#include <string>

namespace bench {

// 100 groups on two levels; setting n belongs to (n % 11) of them.
inline std::string GenerateUserList(int settings)
{
    std::string t = "[Header Info]\r\nMagicCode=417-3052-893-2-6C\r\nRevCode=Rev.1.0\r\n[Group]\r\n";
    char buf[256];
    for (int g = 1; g <= 100; ++g) {
        if (g <= 10)
            std::snprintf(buf, sizeof buf, "%03d=\"Floor %d\"\r\n", g, g);
        else
            std::snprintf(buf, sizeof buf, "%03d=\"Floor %d\\Room %d\"\r\n", g, (g - 1) % 10 + 1, g);
        t += buf;
    }
    for (int n = 1; n <= settings; ++n) {
        std::string groups;
        for (int k = 0; k < n % 11; ++k) {
            if (!groups.empty()) groups += ',';
            groups += std::to_string((n * 7 + k * 13) % 100 + 1);
        }
        std::snprintf(
            buf, sizeof buf,
            "[Setting %03d]\r\nSettingName=Projector %d\r\nDeviceType=LAN\r\nLanType=IP\r\n"
            "IPAddress=10.%d.%d.%d\r\nLanPort=7142\r\nEnabled=True\r\nLastPjName=PJ-%d\r\nGroupList=",
            n, n, n / 62500, n / 250 % 250, n % 250 + 1, n);
        t += buf + groups + "\r\n";
    }
    return t;
}

}  // namespace bench
