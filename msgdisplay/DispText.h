#pragma once
// Text building without windows: checked formatting of loaded templates, path
// splitting and cutting (double-byte aware in the system code page), and the
// remaining-time estimate.
#include <cstdint>
#include <string>

namespace dapplin {

// Whether the template's conversions fit the arguments described by sig, one
// letter per argument: 'd' int, 'u' unsigned, 's' text. Using fewer arguments
// than given is fine (an empty text uses none); %n, '*' and sizes are not.
bool TemplateFits(const std::string& tmpl, const char* sig);

// Formats with the loaded template when it fits sig, else with builtIn, which
// must fit it; a text from the table can never crash the caller.
std::string FormatText(const std::string& loaded, const char* builtIn, const char* sig, ...);

// Keeps at most maxBytes bytes without leaving half a double-byte character.
std::string BoundBytes(const std::string& text, std::size_t maxBytes);
// Cuts n bytes off the end; one more when the cut would split a character.
std::string StringCutTail(const std::string& text, std::size_t n);

struct PathParts {
    std::string drive, dir, name, ext;
};
// Each part holds at most 255 bytes.
PathParts SplitPath(const std::string& path);

// Whole seconds left, rounded up; 0 when sent is 0.
std::uint64_t RemainingSeconds(std::uint32_t elapsedMs, std::uint16_t total, std::uint16_t sent);

struct TimeTemplates {
    std::string label, hms, ms, s;  // strings 1000, 3, 4, 5 as loaded
};
std::string RemainingText(std::uint64_t seconds, const TimeTemplates& t);

// Next bar position of the connecting creep, or pos itself outside 2000..9999.
int CreepNext(int pos);

}  // namespace dapplin
