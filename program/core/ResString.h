#pragma once
// Localised texts from the program's string table and the language choice.
#include <cstdint>
#include <string>

// Text of string id + ResIdOffset in the system ANSI code page; empty when the
// id is missing, the sum overflows or leaves the resource id range. Never fails.
std::string GetResString(int32_t id);
// The same without ResIdOffset: the exact resource id.
std::string GetResStringRaw(int64_t resourceId);

// Replaces the first "[@]" by value, trims blanks (spaces only) at both ends,
// stores the result in text and returns it; without "[@]" text is unchanged.
std::string ReplaceParam(std::string& text, const std::string& value);

// Start-up language choice from the user's default language identifier: sets
// UserLangId, ResIdOffset (Japanese 0, any other 4000) and, for Japanese,
// Chinese and Korean, AsianFontUse. AsianFontUse is never cleared here.
void LanguageChoose(int32_t userLangId);

// Quorrane's language number for a block offset (any unknown offset gives 0).
int32_t DllLanguageNumber(int32_t resIdOffset);
// Tells Quorrane the language of ResIdOffset; its result and any failure,
// a missing library included, are ignored.
void DllLanguageSet();

// Version numbers of the running executable's version resource.
struct ProgramVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t revision = 0;
};
// False when the module has no readable version resource.
bool ProgramVersionGet(ProgramVersion& version);
