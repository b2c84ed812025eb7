/*
 * Turns the record of one setting into the keys of its section and back again. Both directions
 * branch on the device type and then, for LAN, on the LAN type, so the same case uses the same
 * keys when written and when read. Reading starts from default values and gives up at the first
 * key that fails its test, which leaves the record half filled: the result has to be looked at
 * before the record is used.
 */
#include "settings/UserListKeys.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "core/ByteText.h"
#include "core/InputCheck.h"
#include "settings/DevSetting.h"
#include "settings/ProfileFile.h"

namespace {

bool EqualNoCase(const std::string& a, const char* b)
{
    return lstrcmpiA(a.c_str(), b) == 0;
}

// Counts characters, not bytes, so a double-byte character is not cut in half and the result can
// be longer than count bytes. With count 2 and a two-byte character before "ab", i goes 0, 2, 3
// and three bytes come back.
std::string LeftChars(const std::string& text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < count; ++n) i += core::AnsiCharLen(text, i);
    return text.substr(0, i);
}

}  // namespace

void settings::WriteSettingKeys(ProfileFile& f, const std::string& section, const std::string& name,
                                const DevSettingRec& r)
{
    f.SetString(section, "SettingName", name);
    f.SetString(section, "DeviceType", r.DeviceSel == kDeviceSerial ? "Serial" : "LAN");
    if (r.DeviceSel == kDeviceSerial) {
        // The record counts ports from 0 and the file from 1: CommPort 4 is written as COM5.
        f.SetString(section, "CommPort", "COM" + std::to_string(r.CommPort + 1));
    } else {
        static const char* const kTypes[] = {"IP", "HOST", "Network", "RANGE"};
        if (r.LanType <= 3) {
            f.SetString(section, "LanType", kTypes[r.LanType]);
            // Types 2 and 3 share both the key Network and the field HostName; LanType alone tells
            // them apart.
            if (r.LanType == 0)
                f.SetString(section, "IPAddress", RecText(r.IpAddress));
            else
                f.SetString(section, r.LanType == 1 ? "HostName" : "Network",
                            LeftAnsiBytes(RecText(r.HostName), 32));
        }
        f.SetString(section, "LanPort", std::to_string(r.PortNo));
    }
    f.SetString(section, "Enabled", r.CurrentPj == 1 ? "True" : "False");
    f.SetString(section, "LastPjName", LeftAnsiBytes(ByteArrayToStr(r.PjName, 256), 48));
}

bool settings::ReadSettingKeys(const ProfileFile& f, const std::string& section, DevSettingRec& r,
                               std::string& name)
{
    DevSettingDefaults(r);
    name = LeftAnsiBytes(f.GetString(section, "SettingName", "", kValueBuffer), 32);
    std::string device = f.GetString(section, "DeviceType", "LAN", kValueBuffer);
    // An empty value counts as a missing key.
    if (device.empty()) device = "LAN";
    if (EqualNoCase(device, "Serial")) {
        r.DeviceSel = kDeviceSerial;
        std::string port = f.GetString(section, "CommPort", "COM1", kValueBuffer);
        if (port.empty()) port = "COM1";
        // COM1 to COM256 take 4 to 6 characters, so at least one character follows the prefix and
        // digits[0] below exists.
        if (port.size() < 4 || port.size() > 6 || lstrcmpiA(port.substr(0, 3).c_str(), "COM") != 0)
            return false;
        const std::string digits = port.substr(3);
        // COM05 is refused for its leading zero, and COM1x because atoi would stop at the x and
        // take it for port 1.
        if (digits[0] == '0' ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int n = std::atoi(digits.c_str());
        if (n < 1 || n > 256) return false;
        r.CommPort = static_cast<int16_t>(n - 1);
    } else if (EqualNoCase(device, "LAN")) {
        r.DeviceSel = kDeviceLan;
        const std::string type = f.GetString(section, "LanType", "IP", kValueBuffer);
        if (EqualNoCase(type, "IP")) {
            r.LanType = 0;
            const std::string ip = f.GetString(section, "IPAddress", "", kValueBuffer);
            if (!IpAddressCheck(ip, 0)) return false;
            SetRecText(r.IpAddress, ip);
        } else if (EqualNoCase(type, "HOST")) {
            r.LanType = 1;
            const std::string host = f.GetString(section, "HostName", "", kValueBuffer);
            if (host.empty()) return false;
            SetRecText(r.HostName, LeftChars(host, 32));
        } else if (EqualNoCase(type, "Network") || EqualNoCase(type, "RANGE")) {
            r.LanType = EqualNoCase(type, "RANGE") ? 3 : 2;
            const std::string net = f.GetString(section, "Network", "", kValueBuffer);
            // The second argument picks the form the text must have: 1 for a network, 2 for a
            // range.
            if (!IpAddressCheck(net, r.LanType == 2 ? 1 : 2)) return false;
            SetRecText(r.HostName, LeftChars(net, 32));
        } else {
            return false;
        }
        const int port = f.GetInt(section, "LanPort", 7142);
        if (port < 0 || port > 65535) return false;
        r.PortNo = port;
    } else {
        return false;
    }
    SetRecText(r.PjName, LeftChars(f.GetString(section, "LastPjName", "", kValueBuffer), 48));
    r.CurrentPj = EqualNoCase(f.GetString(section, "Enabled", "False", kValueBuffer), "True") ? 1 : 0;
    SetRecText(r.SectoinName, section);
    r.bytSectionNameType = 0;
    return true;
}
