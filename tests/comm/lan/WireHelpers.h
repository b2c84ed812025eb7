#pragma once
// Helpers shared by the LAN and USB transport tests.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Sorrix.h"

using Bytes = std::vector<std::uint8_t>;

// Polls until done() holds or ms pass.
inline bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(2);
    }
    return true;
}

// A projector frame with its checksum (attribute nibble 0).
inline Bytes Frame(std::uint8_t c1, std::uint8_t c2, std::uint8_t id, const Bytes& data)
{
    Bytes f{c1, c2, id, static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())};
    for (std::uint8_t b : data) f.push_back(b);
    f.push_back(static_cast<std::uint8_t>(CheckSumCal(f.data(), static_cast<int>(f.size()))));
    return f;
}
