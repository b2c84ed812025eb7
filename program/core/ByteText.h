#pragma once
// ANSI texts and fixed byte buffers. Texts are std::string holding bytes of the
// system code page; a double-byte character is a lead byte plus its trail byte
// and is never split.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

int32_t BytesToLong(std::span<const uint8_t> buf, int32_t pos);
std::string BytesToStr(std::span<const uint8_t> buf, int32_t pos);
std::string BytesToLabelStr(std::span<const uint8_t> buf, int32_t pos);
std::string ByteArrayToStr(std::span<const uint8_t> buf, int16_t maxLen);
int16_t StrToByteArray(std::span<uint8_t> buf, const std::string& text);
int16_t GetAnsiByteLen(const std::string& text);
std::string LeftAnsiBytes(const std::string& text, int16_t maxBytes);
bool IsIntNumber(const std::string& text);

namespace core {

// Byte count of the character starting at text[i]: 2 for a lead byte with its
// trail byte present, else 1.
size_t AnsiCharLen(const std::string& text, size_t i);
bool IsLeadByte(uint8_t b);
// Searches that step over whole characters, so the trail byte of a double-byte
// character (which can equal "\\" or "[") is never taken for a character of
// its own. npos when not found.
size_t FindAnsi(const std::string& text, const std::string& part, size_t from = 0);
size_t FindLastAnsiChar(const std::string& text, char c);
// The last character of the text is the single-byte character c.
bool EndsWithAnsiChar(const std::string& text, char c);
// A character of the text starts at byte pos (the end of the text counts).
bool IsAnsiCharStart(const std::string& text, size_t pos);
// Non-overlapping occurrences of part that start on a whole character.
size_t CountAnsi(const std::string& text, const std::string& part);
// The parts between whole-character occurrences of the single-byte sep;
// an empty text gives one empty part.
std::vector<std::string> SplitAnsi(const std::string& text, char sep);

// The number rules of the program's texts. The locale variants accept blanks
// around the number, a sign, the user's decimal and thousands separators and an
// exponent, as the user's number format allows.
bool ParseLocaleNumber(const std::string& text, double& value);
// Locale number rounded half to even into the 16/32-bit range.
bool ParseInt16(const std::string& text, int16_t& value);
bool ParseInt32(const std::string& text, int32_t& value);
// Round half to even, whatever the floating-point rounding mode is.
double RoundHalfEven(double value);
// Leading number of a text, blanks/tabs/line feeds anywhere ignored, 0 without
// one (the loose reading of model numbers).
double LeadingNumber(const std::string& text);
// Hexadecimal digits only (either case); false for an empty or foreign text.
bool ParseHex(const std::string& text, uint32_t& value);
// Decimal text of a number in the user's locale (decimal separator), as
// numbers are stored in the registry.
std::string FormatLocaleNumber(double value);

}  // namespace core
