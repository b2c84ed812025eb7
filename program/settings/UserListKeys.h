#pragma once
// The keys of one setting's section in user.lst, read with the tests each key
// must pass and written in the order the file keeps them.
#include <cstddef>
#include <string>

class ProfileFile;
struct DevSettingRec;

namespace settings {

// Every value is read through a buffer of this size, as the profile functions would.
inline constexpr std::size_t kValueBuffer = 256;

void WriteSettingKeys(ProfileFile& f, const std::string& section, const std::string& name,
                      const DevSettingRec& r);
// False when a key fails its test: the section is skipped.
bool ReadSettingKeys(const ProfileFile& f, const std::string& section, DevSettingRec& r, std::string& name);

}  // namespace settings
