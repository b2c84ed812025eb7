/*
 * Formats messages from loaded templates, cuts and splits paths by whole characters, and does the
 * arithmetic for the remaining time and the creeping bar. FormatText checks a template with
 * TemplateFits before vsnprintf sees it, and RemainingText builds on FormatText. SplitPath and
 * StringCutTail both go through BoundBytes, so a cut lands between characters of the system code
 * page. The functions keep no state between calls.
 */
#include "DispText.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace dapplin {
namespace {

bool IsLead(char c)
{
    return IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE;
}

// Width and precision of at most three digits keep any output small.
bool SkipDigits(const std::string& t, std::size_t& i)
{
    // No digits at all also passes, since width and precision are optional.
    std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - start <= 3;
}

// 'c' counts as 'd' because a char passes through the ellipsis as an int. Zero rejects the rest,
// which covers %n, '*', floating point and length modifiers such as 'l'.
char ConversionKind(char c)
{
    switch (c) {
        case 'd':
        case 'i':
        case 'c':
            return 'd';
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            return 'u';
        case 's':
            return 's';
        default:
            return 0;
    }
}

}  // namespace

bool TemplateFits(const std::string& tmpl, const char* sig)
{
    std::size_t arg = 0;
    const std::size_t argCount = std::char_traits<char>::length(sig);
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] != '%') continue;
        ++i;
        if (i < tmpl.size() && tmpl[i] == '%') continue;
        while (i < tmpl.size() && std::char_traits<char>::find("-+ #0", 5, tmpl[i])) ++i;
        if (!SkipDigits(tmpl, i)) return false;
        if (i < tmpl.size() && tmpl[i] == '.') {
            ++i;
            if (!SkipDigits(tmpl, i)) return false;
        }
        // Reached when the text ends inside a conversion, as in "50 %".
        if (i >= tmpl.size()) return false;
        char kind = ConversionKind(tmpl[i]);
        if (kind == 0 || arg >= argCount || sig[arg] != kind) return false;
        ++arg;
    }
    return true;
}

std::string FormatText(const std::string& loaded, const char* builtIn, const char* sig, ...)
{
    // An empty loaded text has no conversions, so it fits and gives an empty result; builtIn
    // replaces just the texts that do not fit.
    const char* tmpl = TemplateFits(loaded, sig) ? loaded.c_str() : builtIn;
    va_list args;
    va_start(args, sig);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures. It works on a copy because vsnprintf uses up the argument list,
    // which the second pass still needs. A negative result means failure and leaves the output
    // empty.
    int n = std::vsnprintf(nullptr, 0, tmpl, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), tmpl, args);
        out.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

std::string BoundBytes(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    std::size_t i = 0;
    while (i < maxBytes) {
        if (IsLead(text[i])) {
            // With maxBytes 3 and two double-byte characters, i stops at 2: the second lead byte
            // would be kept without its trail byte.
            if (i + 1 >= maxBytes) break;
            i += 2;
        } else {
            ++i;
        }
    }
    return text.substr(0, i);
}

std::string StringCutTail(const std::string& text, std::size_t n)
{
    if (text.size() <= n) return {};
    return BoundBytes(text, text.size() - n);
}

PathParts SplitPath(const std::string& path)
{
    PathParts p;
    std::size_t pos = 0;
    if (path.size() >= 2 && path[1] == ':' && !IsLead(path[0])) {
        p.drive = path.substr(0, 2);
        pos = 2;
    }
    // Walk by characters: a trail byte may equal '\' in double-byte code pages.
    std::size_t dirEnd = pos;
    std::size_t lastDot = std::string::npos;
    for (std::size_t i = pos; i < path.size();) {
        char c = path[i];
        if (IsLead(c) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/') {
            dirEnd = i + 1;
            // A dot before a separator belongs to a folder: "C:\a.b\c" gives dir "\a.b\", name "c"
            // and an empty ext.
            lastDot = std::string::npos;
        } else if (c == '.') {
            lastDot = i;
        }
        ++i;
    }
    p.dir = path.substr(pos, dirEnd - pos);
    std::size_t nameEnd = lastDot == std::string::npos ? path.size() : lastDot;
    p.name = path.substr(dirEnd, nameEnd - dirEnd);
    if (lastDot != std::string::npos) p.ext = path.substr(lastDot);
    for (std::string* s : {&p.drive, &p.dir, &p.name, &p.ext}) *s = BoundBytes(*s, 255);
    return p;
}

std::uint64_t RemainingSeconds(std::uint32_t elapsedMs, std::uint16_t total, std::uint16_t sent)
{
    if (sent == 0 || sent > total) return 0;
    // 64 bits: elapsed ms times remaining blocks overflows 32 bits within minutes.
    std::uint64_t num = std::uint64_t{elapsedMs} * (total - sent);
    std::uint64_t den = std::uint64_t{sent} * 1000;
    // Rounds up: 10000 ms for 30 of 100 blocks gives 729999 / 30000 = 24, where plain division
    // would give 23.
    return (num + den - 1) / den;
}

std::string RemainingText(std::uint64_t seconds, const TimeTemplates& t)
{
    int hours = static_cast<int>(seconds / 3600);
    int minutes = static_cast<int>(seconds % 3600 / 60);
    int secs = static_cast<int>(seconds % 60);
    const char* label = t.label.c_str();
    if (hours > 0) return FormatText(t.hms, "%s : %02d:%02d:%02d", "sddd", label, hours, minutes, secs);
    if (minutes > 0) return FormatText(t.ms, "%s : 00:%02d:%02d", "sdd", label, minutes, secs);
    return FormatText(t.s, "%s : 00:00:%02d", "sd", label, secs);
}

int CreepNext(int pos)
{
    static constexpr int kSteps[] = {200, 100, 50, 40, 25, 20, 10, 5};
    if (pos < 2000 || pos >= 10000) return pos;
    // The steps shrink with each thousand, and every step divides 1000, so a creep from 2000 lands
    // exactly on 10000. It takes 5 + 10 + 20 + 25 + 40 + 50 + 100 + 200 = 450 calls and then
    // stands still.
    return pos + kSteps[(pos - 2000) / 1000];
}

}  // namespace dapplin
