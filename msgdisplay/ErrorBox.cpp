/*
 * Turns a function number and an error code into the text of an error box. The number picks a row
 * of kRows, FindCode looks the code up in that row, and BuildErrorText loads the matching string
 * and, on request, surrounds it with the function's title, the code and the function name. The
 * table holds string ids rather than texts, so the wording follows the language offset in force at
 * the time of the call. A pair without an entry leaves the caller's string as it was.
 */
#include "ErrorBox.h"

#include <cstddef>
#include <initializer_list>

#include "DispCore.h"
#include "DispText.h"
#include "res/resource.h"

namespace dapplin {
namespace {

// A code has a meaning only within its row: -2 leads to text 2051 for function 1, to 2059 through
// the common list and to 2087 for function 25.
struct CodeText {
    int code;
    int textId;
};

// The lists do not own their elements. The arrays behind them live as long as kRows because its
// own initializer creates them; a row assigned from temporary lists at run time would be left
// pointing at dead arrays.
struct ErrorRow {
    // Goes into the detailed text as it stands, in every language.
    const char* function;
    // 0 means there is no title string, and the detailed text then starts with an empty title.
    int titleId;
    std::initializer_list<CodeText> codes;
    std::initializer_list<CodeText> more;  // after the common list when common is set
    bool common;
};

// Codes most functions share: not initialised, invalid connection, no response,
// send error, receive error.
constexpr CodeText kCommon[] = {{-1, 2064}, {-2, 2059}, {-3, 2065}, {-4, 2066}, {-5, 2067}};

// The position in the array is the function number callers pass, so inserting or removing a row in
// the middle renumbers all that follow. Rows 18 and 20 hold no codes and do not use the common
// list, so a lookup in them fails for any code.
const ErrorRow kRows[] = {
    /* 0 */ {"", 0, {{0, 0}}, {}, false},
    /* 1 */
    {"PJCommDevOpen",
     2006,
     {{-2, 2051},
      {-3, 2052},
      {-4, 2053},
      {-5, 2054},
      {-6, 2055},
      {-7, 2056},
      {-8, 2057},
      {-9, 2058},
      {-10, 2059},
      {-11, 2060},
      {-12, 2061},
      {-13, 2057},
      {-14, 2057}},
     {},
     false},
    /* 2 */
    {"PJCommDevCheckOpenStatus",
     2007,
     {{-2, 2051},
      {-3, 2052},
      {-4, 2053},
      {-5, 2054},
      {-6, 2055},
      {-7, 2056},
      {-8, 2057},
      {-9, 2058},
      {-10, 2059}},
     {},
     false},
    /* 3 */ {"PJCommDevClose", 2008, {{-1, 2059}, {-2, 2062}, {-3, 2063}}, {}, false},
    /* 4 */ {"PJSetPower", 2009, {}, {}, true},
    /* 5 */ {"PJSetInput", 2010, {}, {}, true},
    /* 6 */ {"PJSetPictureMute", 2011, {}, {}, true},
    /* 7 */ {"PJSetSoundMute", 2012, {}, {}, true},
    /* 8 */ {"PJSetOsdMute", 2013, {}, {}, true},
    /* 9 */ {"PJSetGain", 2014, {}, {}, true},
    /* 10 */ {"PJGetStatus", 2015, {}, {}, true},
    /* 11 */ {"PJGetRunningStatus", 2016, {}, {}, true},
    /* 12 */ {"PJGetGain", 2017, {}, {}, true},
    /* 13 */ {"PJGetHourMeter", 2018, {}, {}, true},
    /* 14 */ {"PJGetSourceInformation", 2019, {}, {}, true},
    /* 15 */ {"PJGetErrorStatus", 2020, {}, {}, true},
    /* 16 */
    {"PJInitLogo",
     2021,
     {},
     {{-10, 2068}, {-11, 2069}, {-12, 2070}, {-13, 2071}, {-14, 2072}, {-19, 2073}},
     true},
    /* 17 */
    {"PJSetLogo",
     2022,
     {},
     {{-10, 2068},
      {-11, 2069},
      {-12, 2070},
      {-13, 2071},
      {-15, 2074},
      {-16, 2075},
      {-17, 2076},
      {-18, 2077},
      {-19, 2073}},
     true},
    /* 18 */ {"PJCommDevGetLastError", 0, {}, {}, false},
    /* 19 */ {"PJCommDevSetAckTimeout", 2026, {{-1, 2079}}, {}, false},
    /* 20 */ {"PJGetFunctionResult", 0, {}, {}, false},
    /* 21 */ {"PJCommDevSetErrorMessageDisplay", 2027, {{-1, 2081}}, {}, false},
    /* 22 */
    {"PJSetPcViewerFile",
     2023,
     {},
     {{-9, 2079},
      {-10, 2068},
      {-11, 2069},
      {-12, 2070},
      {-13, 2071},
      {-14, 2072},
      {-15, 2074},
      {-16, 2078},
      {-17, 2088},
      {-18, 2089},
      {-19, 2090},
      {-20, 2080},
      {-21, 2081},
      {-22, 2082}},
     true},
    /* 23 */ {"PJGetPcViewerInformation", 2024, {}, {{-20, 2080}}, true},
    /* 24 */ {"PJClearPcViewerCacheFile", 2025, {}, {{-20, 2080}}, true},
    /* 25 */
    {"PJCaptureWindow",
     2028,
     {{-2, 2087}, {-4, 2084}, {-9, 2079}, {-14, 2072}, {-16, 2085}, {-22, 2082}, {-23, 2086}, {-24, 2093}},
     {},
     false},
    /* 26 */
    {"PJCheckCaptureStatus",
     2029,
     {{-2, 2087}, {-4, 2084}, {-9, 2079}, {-16, 2085}, {-22, 2082}, {-24, 2093}},
     {},
     false},
    /* 27 */ {"PJSetImageQuality", 2030, {{-9, 2079}, {-22, 2082}}, {}, false},
    /* 28 */
    {"PJCommDevCheckOpenStatusDialog",
     2031,
     {{-2, 2051},
      {-3, 2052},
      {-4, 2053},
      {-5, 2054},
      {-6, 2055},
      {-7, 2056},
      {-8, 2057},
      {-9, 2058},
      {-10, 2059},
      {-17, 2088},
      {-21, 2081}},
     {},
     false},
    /* 29 */ {"PJAnyCommand", 2032, {}, {}, true},
    /* 30 */ {"PJCommDevSetDTR", 2033, {{-1, 2064}, {-2, 2059}, {-9, 2079}, {-10, 2094}}, {}, false},
    /* 31 */ {"PJCommDevSetRTS", 2034, {{-1, 2064}, {-2, 2059}, {-9, 2079}, {-10, 2094}}, {}, false},
    /* 32 */ {"PJAnyCommandEx", 2032, {}, {}, true},
    /* 33 */ {"PJGetPjSettingInformation", 2042, {}, {}, true},
    /* 34 */ {"PJGetInputTerminalInformation", 2044, {}, {}, true},
    /* 35 */ {"PJGetInputTerminalName", 2045, {}, {{-9, 2079}}, true},
    /* 36 */ {"PJGetUsageInformation", 2046, {}, {}, true},
    /* 37 */ {"PJGetProjectorName", 2047, {}, {}, true},
    /* 38 */ {"PJSetProjectorName", 2048, {}, {{-9, 2079}}, true},
    /* 39 */ {"PJGetGain2", 2049, {}, {}, true},
    /* 40 */ {"PJGetLogoAuthority", 2050, {}, {{-9, 2096}}, true},
    /* 41 */ {"PJSetViewerControl", 2098, {}, {}, true},
    /* 42 */ {"PJGetLampTimeInformation", 2099, {}, {}, true},
    /* 43 */ {"PJGetTestPatternInformation", 2019, {}, {}, true},
};
// Catches a lost or an extra row at compile time. Two swapped rows still pass, so the numbers
// beside the rows have to be kept right by hand.
static_assert(sizeof kRows / sizeof kRows[0] == 44);

// First pair with the code: the row's own list, else common then more.
const CodeText* FindCode(const ErrorRow& row, int code)
{
    for (const CodeText& c : row.codes)
        if (c.code == code) return &c;
    // For function 17 and code -12 the row's own list is empty, the common list ends at -5, and
    // the last list gives 2070. A row that sets common cannot redefine -1 to -5 in its last list,
    // because the common entry is found first.
    if (row.common)
        for (const CodeText& c : kCommon)
            if (c.code == code) return &c;
    for (const CodeText& c : row.more)
        if (c.code == code) return &c;
    return nullptr;
}

}  // namespace

bool BuildErrorText(int funcNo, int errCode, bool detailed, int note, std::string& body)
{
    // Both ends are checked because the number comes straight from the caller and is used as an
    // index.
    if (funcNo < 0 || funcNo >= static_cast<int>(sizeof kRows / sizeof kRows[0])) return false;
    const ErrorRow& row = kRows[funcNo];
    const CodeText* pair = FindCode(row, errCode);
    if (!pair) return false;
    // Function 0 with code 0 has text id 0: the message is empty but the lookup still counts as
    // found, so the short form gives an empty body and true.
    std::string message = pair->textId ? LoadStr(pair->textId) : std::string();
    if (detailed) {
        std::string title = row.titleId ? LoadStr(row.titleId) : std::string();
        // The letters in the signature must match the arguments in order and type, since the
        // compiler does not check them against it. A loaded layout that does not fit "sdss" is
        // replaced by the built-in one.
        body = FormatText(LoadStr(IDS_ERROR_DETAIL), "%s\n(%d) : %s\n\n%s", "sdss", title.c_str(), errCode,
                          row.function, message.c_str());
    } else {
        body = message;
    }
    // Appended after formatting, to the short and the detailed form alike, so a percent sign in
    // the note is not read as a conversion.
    if (note == 1) body += LoadStr(IDS_ERROR_NOTE);
    return true;
}

}  // namespace dapplin
