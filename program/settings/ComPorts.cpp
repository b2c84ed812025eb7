#include "settings/ComPorts.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "command/DevCall.h"
#include "core/ByteText.h"
#include "core/Globals.h"

namespace settings {

namespace {

// "COM12" -> 12; 0 for anything else.
int ComNumber(const char* name)
{
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, 3, "COM", 3) != CSTR_EQUAL) return 0;
    const char* digits = name + 3;
    if (*digits < '1' || *digits > '9') return 0;
    for (const char* p = digits; *p; ++p)
        if (*p < '0' || *p > '9' || p - digits > 2) return 0;
    const int n = std::atoi(digits);
    return n >= 1 && n <= kComPortCount ? n : 0;
}

int32_t ProbePort(int port)
{
    uint8_t path[257]{};
    uint8_t baud[31]{};
    StrToByteArray(path, "\\\\.\\COM" + std::to_string(port));
    StrToByteArray(baud, "38400");
    try {
        return DevCommOpen(0, path, baud, 1);
    } catch (const std::exception&) {
        return -1;  // no communication library: the port cannot be told apart from an absent one
    }
}

void ClosePort(int32_t handle)
{
    DevCommClose(handle);
}

}  // namespace

std::vector<int> SystemComPorts()
{
    std::vector<int> ports;
    std::vector<char> names(1 << 16);
    for (;;) {
        const DWORD n = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
        if (n != 0) {
            for (const char* p = names.data(); *p; p += std::strlen(p) + 1)
                if (const int c = ComNumber(p)) ports.push_back(c);
            break;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= (1u << 22)) break;
        names.resize(names.size() * 2);
    }
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            char value[256];
            char data[256];
            DWORD valueLen = sizeof value, dataLen = sizeof data - 1, type = 0;
            if (RegEnumValueA(key, i, value, &valueLen, nullptr, &type, reinterpret_cast<BYTE*>(data),
                              &dataLen) != ERROR_SUCCESS)
                break;
            if (type != REG_SZ) continue;
            data[dataLen] = '\0';
            if (const int c = ComNumber(data)) ports.push_back(c);
        }
        RegCloseKey(key);
    }
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

std::array<int32_t, kComPortCount> ComPortStates(const std::vector<int>& existing, ComProbeFn probe,
                                                 ComCloseFn close)
{
    std::array<int32_t, kComPortCount> states;
    states.fill(709);
    for (const int port : existing) {
        if (port < 1 || port > kComPortCount) continue;
        const int32_t rc = probe(port);
        if (rc >= 0) {
            states[static_cast<std::size_t>(port - 1)] = 707;
            close(rc);
        } else if (rc == -3) {
            states[static_cast<std::size_t>(port - 1)] = 708;
        }
    }
    return states;
}

std::array<int32_t, kComPortCount> ComPortStatesOf(const std::vector<int>& existing)
{
    return ComPortStates(existing, ProbePort, ClosePort);
}

std::array<int32_t, kComPortCount> ComPortStatesNow()
{
    if (OffLine) {
        std::array<int32_t, kComPortCount> all;
        all.fill(707);
        return all;
    }
    return ComPortStatesOf(SystemComPorts());
}

}  // namespace settings
