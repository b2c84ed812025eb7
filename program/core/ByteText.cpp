/*
 * Handles text whose characters take one or two bytes in the system's ANSI code page, and converts
 * between text, numbers and byte buffers. Searching, splitting and cutting walk from the start of
 * the string with AnsiCharLen, because a second byte can have the value of an ordinary character
 * and cannot be recognised on its own. Integer parsing goes through ParseLocaleNumber, which
 * rewrites the user's number signs for strtod, then rounds and checks the range. The functions
 * that read text from a buffer stop at a zero byte or at their limit.
 */
#include "core/ByteText.h"

#include <windows.h>

#include <algorithm>
#include <cfenv>
#include <stdexcept>
#include <cmath>

namespace core {

bool IsLeadByte(uint8_t b)
{
    return b >= 0x80 && IsDBCSLeadByte(b);
}

size_t AnsiCharLen(const std::string& text, size_t i)
{
    // A lead byte at the very end counts as one byte, so that a walk never steps past the end.
    return (IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

size_t FindAnsi(const std::string& text, const std::string& part, size_t from)
{
    // Starts at 0 even when from is larger, since only the walk knows where characters begin. In
    // code page 932 the bytes 83 5C are one character, and a search for a backslash (5C) passes
    // over it.
    for (size_t i = 0; i < text.size(); i += AnsiCharLen(text, i))
        if (i >= from && text.compare(i, part.size(), part) == 0) return i;
    return std::string::npos;
}

size_t FindLastAnsiChar(const std::string& text, char c)
{
    size_t found = std::string::npos;
    for (size_t i = 0; i < text.size(); i += AnsiCharLen(text, i))
        if (text[i] == c && AnsiCharLen(text, i) == 1) found = i;
    return found;
}

bool EndsWithAnsiChar(const std::string& text, char c)
{
    // The empty test is needed: for an empty text both npos and size() - 1 are the largest size_t
    // and would compare equal.
    return !text.empty() && FindLastAnsiChar(text, c) == text.size() - 1;
}

// The end of the text counts as a start, a position beyond it does not. With a two-byte character
// in front the walk goes from 0 to 2, so position 1 gives false.
bool IsAnsiCharStart(const std::string& text, size_t pos)
{
    size_t i = 0;
    while (i < pos && i < text.size()) i += AnsiCharLen(text, i);
    return i == pos;
}

size_t CountAnsi(const std::string& text, const std::string& part)
{
    if (part.empty()) return 0;
    size_t n = 0;
    size_t next = 0;  // the end of the last occurrence counted
    for (size_t i = 0; i < text.size(); i += AnsiCharLen(text, i)) {
        // Occurrences do not overlap: "aa" is found once in "aaa", because the match at 0 sets
        // next to 2 and position 1 is skipped.
        if (i < next || text.compare(i, part.size(), part) != 0) continue;
        ++n;
        next = i + part.size();
    }
    return n;
}

std::vector<std::string> SplitAnsi(const std::string& text, char sep)
{
    // Starts with one part, so an empty text gives one empty string; "a,,b" split at the comma
    // gives three parts, the middle one empty.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size();) {
        const size_t len = AnsiCharLen(text, i);
        if (len == 1 && text[i] == sep)
            parts.emplace_back();
        else
            parts.back().append(text, i, len);
        i += len;
    }
    return parts;
}

namespace {

std::string LocaleInfo(LCTYPE type, const char* fallback)
{
    char buf[16] = {};
    // The count includes the closing zero, so 0 is a failure and 1 an empty sign; both take the
    // fallback.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) <= 1) return fallback;
    return buf;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool StartsWithAt(const std::string& s, size_t i, const std::string& part)
{
    // An empty sign would match everywhere without moving the parser on, and its loop would not
    // end.
    return !part.empty() && s.compare(i, part.size(), part) == 0;
}

}  // namespace

bool ParseLocaleNumber(const std::string& text, double& value)
{
    const std::string dec = LocaleInfo(LOCALE_SDECIMAL, ".");
    const std::string thou = LocaleInfo(LOCALE_STHOUSAND, ",");
    size_t i = 0, end = text.size();
    while (i < end && IsBlank(text[i])) ++i;
    while (end > i && IsBlank(text[end - 1])) --end;
    if (i == end) return false;

    std::string norm;  // C-locale form for strtod
    if (text[i] == '+' || text[i] == '-') norm += text[i++];
    bool digits = false, frac = false;
    while (i < end) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            norm += c;
            digits = true;
            ++i;
        } else if (!frac && StartsWithAt(text, i, dec) && dec != thou) {
            // Accepted once; after it neither sign is taken, so a second one ends the loop and the
            // text is refused below. With "." and "," as signs, "1,234.5" becomes "1234.5".
            norm += '.';
            frac = true;
            i += dec.size();
        } else if (!frac && digits && StartsWithAt(text, i, thou)) {
            i += thou.size();
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        norm += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) norm += text[i++];
        bool expDigits = false;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            norm += text[i++];
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    if (i != end) return false;
    char* stop = nullptr;
    value = std::strtod(norm.c_str(), &stop);
    // "1e400" overflows to infinity and returns false although value has been written, so callers
    // must go by the result.
    return std::isfinite(value);
}

double RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, so it is set for the call and then put back.
    // 2.5 gives 2 and 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    value = std::nearbyint(value);
    std::fesetround(mode);
    return value;
}

namespace {

bool ParseRounded(const std::string& text, double lo, double hi, double& out)
{
    double v = 0;
    if (!ParseLocaleNumber(text, v)) return false;
    // Rounded before the range check: for 16 bits "32767.4" passes as 32767, while "32767.5"
    // becomes 32768 and is refused.
    v = RoundHalfEven(v);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

bool ParseInt16(const std::string& text, int16_t& value)
{
    double v = 0;
    if (!ParseRounded(text, -32768.0, 32767.0, v)) return false;
    value = static_cast<int16_t>(v);
    return true;
}

bool ParseInt32(const std::string& text, int32_t& value)
{
    double v = 0;
    if (!ParseRounded(text, -2147483648.0, 2147483647.0, v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

double LeadingNumber(const std::string& text)
{
    std::string s;
    // Blanks are dropped everywhere, so "1 2" reads as 12. Reading stops at the first character
    // that does not fit: "12abc" gives 12.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    std::string norm;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        norm += c;
    }
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // A d is written as e, which strtod understands; a mark without digits after it is
        // dropped, so "1e" gives 1.
        std::string exp = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        size_t first = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++];
        if (j > first) norm += exp;
    }
    double v = std::strtod(norm.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

bool ParseHex(const std::string& text, uint32_t& value)
{
    // Eight digits fill 32 bits exactly, so the sum below cannot overflow.
    if (text.empty() || text.size() > 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    value = v;
    return true;
}

std::string FormatLocaleNumber(double value)
{
    char buf[64];
    // Seven significant digits: 1234567.8 becomes "1234568".
    snprintf(buf, sizeof buf, "%.7g", value);
    std::string s = buf;
    const size_t dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, LocaleInfo(LOCALE_SDECIMAL, "."));
    return s;
}

}  // namespace core

int32_t BytesToLong(std::span<const uint8_t> buf, int32_t pos)
{
    if (pos < 0 || static_cast<size_t>(pos) + 4 > buf.size()) throw std::out_of_range("BytesToLong");
    uint32_t v = 0;
    // The lowest byte comes first in the buffer: 01 02 00 00 gives 513.
    for (int k = 3; k >= 0; --k) v = (v << 8) | buf[pos + k];
    return static_cast<int32_t>(v);
}

namespace {

std::string ByteRun(std::span<const uint8_t> buf, int32_t pos, size_t maxBytes, size_t maxChars)
{
    std::string out;
    if (pos < 0) return out;
    for (size_t i = static_cast<size_t>(pos), n = 0; i < buf.size() && n < maxBytes && out.size() < maxChars;
         ++i, ++n) {
        const uint8_t b = buf[i];
        if (b == 0) break;
        // A lead byte converted on its own has no character: the code page's default.
        out += core::IsLeadByte(b) ? '?' : static_cast<char>(b);
    }
    return out;
}

}  // namespace

std::string BytesToStr(std::span<const uint8_t> buf, int32_t pos)
{
    return ByteRun(buf, pos, SIZE_MAX, 512);
}

std::string BytesToLabelStr(std::span<const uint8_t> buf, int32_t pos)
{
    std::string out;
    // The limit applies before doubling, so the result can be longer than 512. A label shows "&&"
    // as one "&".
    for (char c : ByteRun(buf, pos, 513, 512)) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

std::string ByteArrayToStr(std::span<const uint8_t> buf, int16_t maxLen)
{
    if (maxLen < 1) return {};
    const size_t limit = std::min<size_t>(static_cast<size_t>(std::min<int16_t>(maxLen, 1023)), buf.size());
    std::string out;
    size_t i = 0;
    while (i < limit && buf[i] != 0) {
        if (core::IsLeadByte(buf[i])) {
            if (i + 1 >= limit || buf[i + 1] == 0) break;  // half a character is no character
            out += static_cast<char>(buf[i]);
            out += static_cast<char>(buf[i + 1]);
            i += 2;
        } else {
            out += static_cast<char>(buf[i++]);
        }
    }
    return out;
}

int16_t StrToByteArray(std::span<uint8_t> buf, const std::string& text)
{
    // Capped so that the returned count fits int16_t.
    const size_t size = std::min<size_t>(buf.size(), 32767);
    if (size == 0) return 0;
    size_t w = 0;
    for (size_t i = 0; i < text.size() && w < size;) {
        const size_t len = core::AnsiCharLen(text, i);
        if (len == 2) {
            buf[w++] = static_cast<uint8_t>(text[i]);
            if (w == size) {
                // Only half of the character fitted, so its first byte is taken back: with 4 bytes
                // and 3 already used, buf[3] becomes 0 and the result is 3.
                buf[size - 1] = 0;
                return static_cast<int16_t>(size - 1);
            }
            buf[w++] = static_cast<uint8_t>(text[i + 1]);
        } else {
            buf[w++] = static_cast<uint8_t>(text[i]);
        }
        i += len;
    }
    const int16_t count = static_cast<int16_t>(w);
    // Clears the rest of the buffer; a text that fills it exactly leaves no closing zero.
    for (; w < buf.size(); ++w) buf[w] = 0;
    return count;
}

int16_t GetAnsiByteLen(const std::string& text)
{
    return static_cast<int16_t>(std::min<size_t>(text.size(), 32767));
}

std::string LeftAnsiBytes(const std::string& text, int16_t maxBytes)
{
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = core::AnsiCharLen(text, i);
        // Two two-byte characters cut at 3 bytes leave the first one; a limit of 0 or less leaves
        // nothing.
        if (static_cast<long>(i + len) > maxBytes) break;
        i += len;
    }
    return text.substr(0, i);
}

bool IsIntNumber(const std::string& text)
{
    int16_t v;
    // Goes by the rounded value: "12.4" is accepted, "40000" is not.
    return core::ParseInt16(text, v);
}
