#pragma once
// The program ini file Kestrune.ini: read once at start-up, written with its
// defaults at shutdown only when it does not exist.
#include <cstdint>
#include <string>

void IniSettingLoad();
void IniSettingCreate();

namespace core {

// Full path of Kestrune.ini and its folder (with a final "\").
std::string IniFolder();
std::string IniFilePath();

// One key read by the file's rule: a 512-byte buffer, so at most 511 bytes;
// present when at least one byte was read.
struct IniValue {
    std::string text;
    bool present = false;
};
IniValue IniRead(const std::string& path, const char* section, const std::string& key, const char* def = "");

// The range rule of a numeric key: a 16-bit number in lo..hi is taken; below,
// above or absent (also not a number) give the stated value, or keep the
// current one with kIniKeep.
inline constexpr int32_t kIniKeep = INT32_MIN;
int32_t IniRangedNumber(const IniValue& v, int32_t current, int32_t lo, int32_t hi, int32_t below,
                        int32_t above, int32_t absent);

}  // namespace core
