#pragma once
// The built-in sample projectors of the offline simulation.
#include <cstdint>
#include <span>
#include <string>

namespace offline {

struct TermNameRec {
    uint8_t code;
    const char* english;
    const wchar_t* japanese;
};

struct Sample {
    uint8_t family;
    uint8_t variant;
    uint8_t subType;
    uint16_t terminalCaps[5];
    const char* modelName;  // at most 32 bytes; empty for the default sample
    std::span<const uint8_t> termCodes;
    std::span<const TermNameRec> termNames;
    int32_t lampWarn;
    int32_t lampLimit;
    int32_t lampUsedOffset;
};

inline constexpr int kSampleCount = 14;

// Samples 0 to 13 by index; any other index gives the default sample.
const Sample& SampleOf(int32_t index);

struct SignalRec {
    const char* signalName;
    const char* hFreq;
    const char* vFreq;
    const char* sync;
};
// Signal texts of an input kind; nullptr for a kind without signal information.
const SignalRec* SignalOfKind(int32_t kind);

// A text held as UTF-16 in the system code page (characters it lacks become "?").
std::string AnsiOf(const wchar_t* text);

}  // namespace offline
