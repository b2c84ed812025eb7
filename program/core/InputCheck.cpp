/*
 * Checks typed text for double-byte characters and dotted IPv4 addresses, and detaches the input
 * method from a window. IpAddressCheck first lets IsIpChars refuse foreign characters, then splits
 * the text at the dots and has PartValue convert the parts. Nothing is kept between calls.
 */
#include "core/InputCheck.h"

#include <imm.h>

#include "core/ByteText.h"

void ImeOff(HWND hWnd)
{
    ImmAssociateContext(hWnd, nullptr);
}

bool HasDoubleByteChar(const std::string& text)
{
    // Steps by whole characters, so a trail byte is never tested as a lead byte.
    for (size_t i = 0; i < text.size(); i += core::AnsiCharLen(text, i))
        if (core::AnsiCharLen(text, i) == 2) return true;
    return false;
}

// Tests the characters but not their order, so 1..2 passes here and is refused later by PartValue
// or the split.
bool IsIpChars(const std::string& text, int16_t kind)
{
    if (text.empty()) return false;
    for (char c : text) {
        const bool ok =
            (c >= '0' && c <= '9') || c == '.' || (kind == 1 && c == '/') || (kind == 2 && c == '-');
        if (!ok) return false;
    }
    return true;
}

namespace {

// A part is a run of decimal digits within 32 bits; anything else is no number.
bool PartValue(const std::string& part, int64_t& value)
{
    if (part.empty()) return false;
    value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Tested after each digit, so a long run of digits cannot overflow the 64-bit value.
        if (value > 0x7FFFFFFF) return false;
    }
    return true;
}

}  // namespace

bool IpAddressCheck(const std::string& text, int16_t kind)
{
    if (!IsIpChars(text, kind)) return false;
    std::string parts[4];
    std::string rest = text;
    for (int k = 0; k < 3; ++k) {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos) return false;
        parts[k] = rest.substr(0, dot);
        rest = rest.substr(dot + 1);
    }
    rest = rest.substr(0, rest.find('-'));
    rest = rest.substr(0, rest.find('/'));
    if (rest.empty() || rest.find('.') != std::string::npos) return false;
    parts[3] = rest;

    int64_t v[4];
    for (int k = 0; k < 4; ++k)
        if (!PartValue(parts[k], v[k]) || v[k] > 255) return false;
    if (v[0] < 1 || v[0] > 223 || v[3] < 1 || v[3] > 254) return false;
    if (v[0] == 127 && v[1] == 0 && v[2] == 0 && v[3] == 1) return false;
    return true;
}
