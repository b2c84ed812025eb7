/*
 * Holds the constant data behind the offline sample projectors and looks it up. Each Sample row
 * joins model data and lamp limits to a list of terminal codes and a set of terminal names, both
 * referenced as spans over the static arrays here. SampleOf picks a row by index and SignalOfKind
 * a signal row by input kind; both hand out references or pointers to static data, valid for the
 * whole run. AnsiOf converts the Japanese names when one is asked for.
 */
#include "command/OfflineSamples.h"

#include <windows.h>

namespace offline {
namespace {

// Name sets of the input terminals (code, English, Japanese).
const TermNameRec kSetA[] = {
    {1, "RGB1", L"ＲＧＢ１"},
    {2, "RGB2", L"ＲＧＢ２"},
    {26, "DVI( DIGITAL )", L"ＤＶＩ(デジタル)"},
    {6, "Video", L"ビデオ"},
    {11, "S-Video", L"Ｓ－ビデオ"},
    {31, "PC Card Viewer", L"ビューワ"},
    {32, "Lan", L"ＬＡＮ"},
    {7, "RGB1( VIDEO )", L"ＲＧＢ１(ビデオ)"},
    {12, "RGB1( S-VIDEO )", L"ＲＧＢ１(Ｓ－ビデオ)"},
    {36, "SLOT1-1", L"ＳＬＯＴ１－１"},
    {37, "SLOT1-2", L"ＳＬＯＴ１－２"},
    {41, "SLOT2-1", L"ＳＬＯＴ２－１"},
    {42, "SLOT2-2", L"ＳＬＯＴ２－２"},
};
// Rows are found by code, so their order does not matter, but a code must appear once per set: the
// search stops at the first match. Code 2 is the analog DVI input here and "RGB2" in kSetA.
const TermNameRec kSetB[] = {
    {1, "RGB1", L"ＲＧＢ１"},
    {6, "Video", L"ビデオ"},
    {11, "S-Video", L"Ｓ－ビデオ"},
    {26, "DVI( DIGITAL )", L"ＤＶＩ(デジタル)"},
    {2, "DVI( ANALOG )", L"ＤＶＩ(アナログ)"},
    {31, "PC Card Viewer", L"ビューワ"},
    {32, "Lan", L"ＬＡＮ"},
};
// Code 16 has a name here although kTerm6, paired with this set, does not report it; only a direct
// query by code reaches it.
const TermNameRec kSetC[] = {
    {1, "RGB1", L"ＲＧＢ１"}, {2, "RGB2", L"ＲＧＢ２"},       {16, "Component", L"Component"},
    {6, "Video", L"ビデオ"},  {11, "S-Video", L"Ｓ－ビデオ"}, {31, "Viewer", L"ビューワ"},
    {32, "Lan", L"ＬＡＮ"},
};
const TermNameRec kSetD[] = {
    {1, "RGB1", L"ＲＧＢ１"},
    {2, "RGB2", L"ＲＧＢ２"},
    {6, "Video", L"ビデオ"},
    {11, "S-Video", L"Ｓ－ビデオ"},
    {26, "DVI( DIGITAL )", L"ＤＶＩ(デジタル)"},
    {31, "PC Card Viewer", L"ビューワ"},
    {32, "Lan", L"ＬＡＮ"},
};
// Component is code 18 here, not 16 as in kSetC and kSetF. Both fall in kind 4, 17 / 5 + 1 and 15
// / 5 + 1, so they share one signal row.
const TermNameRec kSetE[] = {
    {1, "Computer1", L"コンピュータ１"},  {2, "Computer2", L"コンピュータ２"},
    {18, "Component", L"コンポーネント"}, {6, "Video", L"ビデオ"},
    {11, "S-Video", L"Ｓ－ビデオ"},       {31, "Viewer", L"ビューワ"},
};
const TermNameRec kSetF[] = {
    {1, "Computer1", L"コンピュータ１"},
    {2, "Computer2", L"コンピュータ２"},
    {16, "Component", L"コンポーネント"},
    {6, "Video", L"ビデオ"},
    {11, "S-Video", L"Ｓ－ビデオ"},
    {31, "Viewer", L"ビューワ"},
    {32, "Lan", L"ＬＡＮ"},
};
// The one set with code 33, matching kTerm5, the one list that reports it.
const TermNameRec kSetG[] = {
    {1, "Computer", L"コンピュータ"},
    {26, "DVI( DIGITAL )", L"ＤＶＩ(デジタル)"},
    {2, "DVI( ANALOG )", L"ＤＶＩ(アナログ)"},
    {6, "Video", L"ビデオ"},
    {11, "S-Video", L"Ｓ－ビデオ"},
    {31, "PC Card Viewer", L"ビューワ"},
    {32, "Lan", L"ＬＡＮ"},
    {33, "Test Pattern", L"テストパターン"},
};
const TermNameRec kSetH[] = {
    {1, "Computer1", L"コンピュータ１"},
    {2, "Computer2", L"コンピュータ２"},
    {26, "Computer3", L"コンピュータ３"},
    {18, "Component", L"コンポーネント"},
    {6, "Video", L"ビデオ"},
    {11, "S-Video", L"Ｓ－ビデオ"},
    {31, "Viewer", L"ビューワ"},
    {32, "Lan", L"ＬＡＮ"},
};
// Has the same codes as kSetH, so both can go with kTerm1; only the texts differ.
const TermNameRec kSetI[] = {
    {1, "COMPUTER1", L"コンピュータ１"},
    {2, "COMPUTER2", L"コンピュータ２"},
    {26, "COMPUTER3", L"コンピュータ３"},
    {18, "COMPONENT", L"コンポーネント"},
    {6, "VIDEO", L"ビデオ"},
    {11, "S-VIDEO", L"Ｓ－ビデオ"},
    {31, "VIEWER", L"ビューワ"},
    {32, "NETWORK", L"ネットワーク"},
};
const TermNameRec kSetJ[] = {
    {1, "COMPUTER1", L"コンピュータ１"}, {2, "COMPUTER2", L"コンピュータ２"},
    {26, "HDMI", L"ＨＤＭＩ"},           {6, "VIDEO", L"ビデオ"},
    {11, "S-VIDEO", L"Ｓ－ビデオ"},      {31, "VIEWER", L"ビューワ"},
    {32, "NETWORK", L"ネットワーク"},
};
// Goes with kTermDefault, so neither has code 32. Codes 7 and 12 belong to kinds 2 and 3, like
// Video and S-Video.
const TermNameRec kSetK[] = {
    {1, "RGB1", L"ＲＧＢ１"},
    {6, "Video", L"ビデオ"},
    {11, "S-Video", L"Ｓ－ビデオ"},
    {26, "DVI( DIGITAL )", L"ＤＶＩ(デジタル)"},
    {2, "DVI( ANALOG )", L"ＤＶＩ(アナログ)"},
    {31, "PC Card Viewer", L"ビューワ"},
    {7, "RGB( VIDEO )", L"ＲＧＢ(ビデオ)"},
    {12, "RGB( S-VIDEO )", L"ＲＧＢ(Ｓ－ビデオ)"},
};

// Terminal codes in the order the samples report them.
const uint8_t kTerm0[] = {1, 2, 26, 6, 11, 31, 32};
// The digit is the first sample using the list: samples 1 to 4 share this one. Each code in a list
// needs a row in the name set paired with it, or its name query fails.
const uint8_t kTerm1[] = {1, 2, 26, 18, 6, 11, 31, 32};
const uint8_t kTerm5[] = {1, 26, 2, 6, 11, 31, 32, 33};
const uint8_t kTerm6[] = {1, 2, 6, 11, 31, 32};
const uint8_t kTerm7[] = {1, 2, 6, 11, 26, 31, 32};
const uint8_t kTerm8[] = {1, 2, 18, 6, 11, 31};
const uint8_t kTerm12[] = {1, 6, 11, 26, 2, 31, 32};
const uint8_t kTerm13[] = {1, 2, 26, 6, 11, 31, 32, 7, 12, 36, 37, 41, 42};
const uint8_t kTermDefault[] = {1, 6, 11, 26, 2, 31, 7, 12};

// Lamp times in seconds: 2000 and 2100 hours here, 1500 and 1600 in the short pair.
constexpr int32_t kWarnLong = 7200000, kLimitLong = 7560000;
constexpr int32_t kWarnShort = 5400000, kLimitShort = 5760000;

// The position is the projector index, and Offline.cpp tests for 7, 9, 10 and 13 by number, so add
// rows at the end and raise kSampleCount with them. A count above the rows given would still
// compile, leaving rows with a null modelName that OfflineGetSettingInfo passes to strlen.
const Sample kSamples[kSampleCount] = {
    {18, 0, 9, {0x3CFF, 0x3003, 0x00C0, 0, 0}, "VR-X9100", kTerm0, kSetJ, kWarnLong, kLimitLong, 0},
    {18, 0, 8, {0x3CFF, 0x3003, 0x00C0, 0, 0}, "VR-X8100", kTerm1, kSetI, kWarnLong, kLimitLong, 0},
    {18, 0, 8, {0x3CFF, 0x3003, 0x00C0, 0, 0}, "VR-X8200", kTerm1, kSetI, kWarnLong, kLimitLong, 0},
    {1, 0, 6, {0x3CFF, 0x3003, 0x00C0, 0, 0}, "VB-W6300", kTerm1, kSetH, kWarnLong, kLimitLong, 0},
    {2, 0, 6, {0x7CFF, 0, 0, 0, 0}, "VC-W6400", kTerm1, kSetH, kWarnLong, kLimitLong, 0},
    {6, 0, 5, {0x3CFF, 0x30C3, 0, 0, 0}, "VG-S5500", kTerm5, kSetG, kWarnShort, kLimitShort, 0},
    {2, 0, 5, {0x30FF, 0x3003, 0, 0, 0}, "VC-S5600", kTerm6, kSetF, kWarnLong, kLimitLong, 0},
    {1, 2, 3, {0x3CFF, 0x30C3, 0, 0, 0}, "VB-L3700i", kTerm7, kSetD, kWarnShort, kLimitShort, 0},
    {3, 0, 4, {0x30FF, 0x00C3, 0x00C0, 0, 0x000C}, "VD-M4800", kTerm8, kSetE, kWarnLong, kLimitLong, 0},
    {2, 0, 3, {0x30FF, 0x3000, 0, 0, 0}, "VC-L3900", kTerm6, kSetC, kWarnShort, kLimitShort, 5400000},
    {1, 0, 3, {0x3CFF, 0x30C3, 0, 0, 0}, "VB-L3000i", kTerm7, kSetD, kWarnShort, kLimitShort, 0},
    {2, 2, 3, {0x30FF, 0x3000, 0, 0, 0}, "VC-L3100", kTerm6, kSetC, kWarnShort, kLimitShort, 5400000},
    {6, 0, 3, {0x3CFF, 0x30C3, 0, 0, 0}, "VG-L3200", kTerm12, kSetB, kWarnShort, kLimitShort, 0},
    {4,
     0,
     3,
     {0x7CFF, 0x74C3, 0x4401, 0x403D, 0x0003},
     "VE-P3300",
     kTerm13,
     kSetA,
     kWarnShort,
     kLimitShort,
     0},
};
// The model name is an empty text and not null, because its length is taken without a check.
const Sample kDefaultSample = {4,          0,           2, {0x3CFF, 0x00FF, 0, 0, 0}, "", kTermDefault, kSetK,
                               kWarnShort, kLimitShort, 0};

constexpr const char* kSync = "H:(+) V:(+)";
const SignalRec kSignalXga = {"XGA 50[Hz]", "128.00[kHz]", " 50.00[Hz]", kSync};
// Indexed by kind - 1. The null row holds the place of kind 5, which has no signal; removing it
// would shift kinds 6 to 9 onto the wrong texts.
const SignalRec kSignals[] = {
    kSignalXga,
    {"NTSC3.58", " 15.00[kHz]", " 60.00[Hz]", kSync},
    {"PAL", " 15.00[kHz]", " 50.00[Hz]", kSync},
    kSignalXga,
    {nullptr, nullptr, nullptr, nullptr},
    {"Digital", " 80.00[kHz]", " 70.00[Hz]", kSync},
    {"PC Card Viewer", " 45.00[kHz]", " 60.00[Hz]", kSync},
    {"Option Board 1", " 60.00[kHz]", " 75.00[Hz]", kSync},
    {"Option Board 2", " 60.00[kHz]", " 75.00[Hz]", kSync},
};

}  // namespace

const Sample& SampleOf(int32_t index)
{
    return index >= 0 && index < kSampleCount ? kSamples[index] : kDefaultSample;
}

const SignalRec* SignalOfKind(int32_t kind)
{
    // The range test must come first, as it guards the index. Its 9 is the row count of kSignals
    // and has to follow any change there.
    if (kind < 1 || kind > 9 || kSignals[kind - 1].signalName == nullptr) return nullptr;
    return &kSignals[kind - 1];
}

std::string AnsiOf(const wchar_t* text)
{
    // The length -1 makes the call measure up to and including the terminating zero, so three
    // characters of two bytes each give 7.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // 0 means the conversion failed and 1 that the text was empty; both give an empty string.
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
    // The second call wrote the terminating zero into the string as well, so it is cut off again:
    // 7 bytes become 6.
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

}  // namespace offline
