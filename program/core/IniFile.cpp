/*
 * Loads the settings of Kestrune.ini into the program's globals and, when the file does not exist,
 * writes one with defaults. IniRead fetches a key's text and IniRangedNumber turns it into a
 * number or a fallback. That fallback is often the global's current value, so GlobalInit must have
 * run before IniSettingLoad. IniSettingCreate repeats CreateOnce until it reports Done, and an
 * existing file is left untouched.
 */
#include "core/IniFile.h"

#include <windows.h>

#include <cstring>
#include <exception>

#include "core/ByteText.h"
#include "core/Globals.h"
#include "core/ModelTables.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "core/Quorrane.h"
#include "core/RegSettings.h"
#include "core/ResString.h"

namespace core {

std::string IniFolder()
{
    return OrvantixFolder();
}
std::string IniFilePath()
{
    return IniFolder() + "Kestrune.ini";
}

// A missing key yields def, so with a non-empty def present is true even for a key that is not in
// the file.
IniValue IniRead(const std::string& path, const char* section, const std::string& key, const char* def)
{
    char buf[512] = {};
    const DWORD n = GetPrivateProfileStringA(section, key.c_str(), def, buf, sizeof buf, path.c_str());
    IniValue v;
    // Up to the first zero byte: a cut double-byte character leaves a zero
    // inside the count the read returns.
    v.text.assign(buf, strnlen(buf, std::min<size_t>(n, sizeof buf - 1)));
    v.present = n >= 1;
    return v;
}

// With lo 0, hi 99, below 0 and above 99, -3 gives 0 and 150 gives 99. A text that ParseInt16
// refuses takes the absent choice, not above. Where hi is 32767 the above choice is never reached,
// as n has 16 bits.
int32_t IniRangedNumber(const IniValue& v, int32_t current, int32_t lo, int32_t hi, int32_t below,
                        int32_t above, int32_t absent)
{
    auto pick = [current](int32_t choice) { return choice == kIniKeep ? current : choice; };
    int16_t n = 0;
    if (!v.present || !ParseInt16(v.text, n)) return pick(absent);
    if (n < lo) return pick(below);
    if (n > hi) return pick(above);
    return n;
}

}  // namespace core

namespace {

using core::IniRangedNumber;
using core::kIniKeep;

const char* const kComm = "Communication Settings";

void ReadCommunication(const std::string& path)
{
    auto read = [&](const char* key, const char* def = "") { return core::IniRead(path, kComm, key, def); };
    LanReSendCount = IniRangedNumber(read("LanReSendCount"), LanReSendCount, 0, 99, 0, 99, kIniKeep);
    LanAckTimeout =
        IniRangedNumber(read("LanAckTimeout"), LanAckTimeout, 1, 32767, kIniKeep, kIniKeep, kIniKeep);
    SerialReSendCount = IniRangedNumber(read("SerialReSendCount"), SerialReSendCount, 0, 99, 0, 99, kIniKeep);
    SerialAckTimeout =
        IniRangedNumber(read("SerialAckTimeout"), SerialAckTimeout, 1, 32767, kIniKeep, kIniKeep, kIniKeep);
    // These two fall back to their defaults, not to the nearest limit: a count of 150 gives 3.
    const int32_t repeat = IniRangedNumber(read("LanRepeatReconnectCount"), 3, 1, 99, 3, 3, 3);
    const int32_t leastWait = IniRangedNumber(read("LanOpenWaitLeastTime"), 500, 1, 32767, 500, 500, 500);
    // Caught here so that a missing library does not stop the keys below from being read.
    try {
        quorrane::PJSetLanRecoveryParameter(repeat, leastWait);
    } catch (const core::QuorraneError&) {
        // Start-up reports a missing library at its next call into it.
    }
    MultiPowerOnDelay =
        static_cast<int16_t>(IniRangedNumber(read("MultiPowerOnDelay"), 0, 0, 32767, 0, 0, 0));
    USBReSendCount = IniRangedNumber(read("USBReSendCount"), USBReSendCount, 0, 99, 0, 99, kIniKeep);
    USBAckTimeout =
        IniRangedNumber(read("USBAckTimeout"), USBAckTimeout, 1, 32767, kIniKeep, kIniKeep, kIniKeep);
    // The idle count of a connection stops at 180, so a longer time would never close it.
    RunningConnectTime =
        static_cast<int16_t>(IniRangedNumber(read("RunningConnectTime"), 180, 0, 180, 180, 180, 180));
    // The default text makes a missing key give 6000, as a negative number does; a text that is no
    // number keeps the current value.
    AutoSearchWaitTime = IniRangedNumber(read("AutoSearchWaitTime", "6000"), AutoSearchWaitTime, 0, 32767,
                                         6000, kIniKeep, kIniKeep);
    // Read as 32 bits because 80000 does not fit the 16-bit number of IniRangedNumber. Zero,
    // negative and unreadable values give 80000.
    const core::IniValue off = read("PowerOffWaitTime", "80000");
    int32_t wait = 0;
    PowerOffWaitTime = off.present && core::ParseInt32(off.text, wait) && wait > 0 ? wait : 80000;
}

}  // namespace

void IniSettingLoad()
{
    MakeFolderTreeApi(core::IniFolder());
    const std::string path = core::IniFilePath();

    const core::IniValue exp = core::IniRead(path, "File Menu", "Export", "FALSE");
    // Only the exact upper-case TRUE switches this on; a missing key reads as FALSE and switches
    // it off.
    if (exp.present) FileMenuExport = ToVBool(exp.text == "TRUE");
    PanelWidth =
        static_cast<int16_t>(IniRangedNumber(core::IniRead(path, "Panel Size Settings", "PanelWidth"),
                                             PanelWidth, 1, 32767, kIniKeep, kIniKeep, kIniKeep));
    PanelHeight =
        static_cast<int16_t>(IniRangedNumber(core::IniRead(path, "Panel Size Settings", "PanelHeight"),
                                             PanelHeight, 1, 32767, kIniKeep, kIniKeep, kIniKeep));
    ReadCommunication(path);
    core::BuildModelImageTable(path);
    core::BuildPowerOffModelList(path);
}

namespace {

// The position sets the key: JPEG is Extension1 and DIC is Extension44. The count is repeated in
// CreateOnce's loop, so both must change together.
const char* const kExtensions[44] = {"JPEG", "JPG", "CMP", "TIFF", "TIF", "MPT", "BMP", "FPX", "ICO",
                                     "CUR",  "ANI", "PCT", "PICT", "WMF", "EMF", "CLP", "AVI", "PCX",
                                     "DCX",  "XPM", "IFF", "PBM",  "PGM", "PPM", "CUT", "PSD", "PNG",
                                     "TGA",  "EPS", "RAS", "WPG",  "XWD", "XBM", "FLC", "FLI", "ITG",
                                     "CAL",  "ICA", "WFX", "AWD",  "Mac", "MSP", "IMG", "DIC"};

// Fills the value with blanks to exactly 512 bytes, so 1024 is followed by 508 blanks; a longer
// value would be cut.
bool WritePadded(const std::string& path, const char* section, const std::string& key,
                 const std::string& value)
{
    std::string padded = value;
    padded.resize(512, ' ');
    return WritePrivateProfileStringA(section, key.c_str(), padded.c_str(), path.c_str()) != 0;
}

enum class CreateResult { Done, Retry };

// The first two writes decide whether the user is asked, and the second is not tried when the
// first fails. Cancel also gives Done, which ends the caller's loop.
CreateResult CreateOnce()
{
    MakeFolderTreeApi(core::IniFolder());
    const std::string path = core::IniFilePath();
    if (FileExists(path)) return CreateResult::Done;
    const bool ok = WritePadded(path, "File Menu", "Export", FileMenuExport ? "TRUE" : "FALSE") &&
                    WritePadded(path, "Panel Size Settings", "PanelWidth", std::to_string(PanelWidth));
    if (!ok) {
        const std::string text = "Kestrune.ini " + GetResString(1422);
        const int button =
            core::ShowMessageBox(text, GetResString(3), MB_RETRYCANCEL | MB_ICONEXCLAMATION | kMsgForeground);
        return button == IDRETRY ? CreateResult::Retry : CreateResult::Done;
    }
    WritePadded(path, "Panel Size Settings", "PanelHeight", std::to_string(PanelHeight));
    // Apart from BlockSize these repeat the values of GlobalInit, so a newly created file does not
    // alter them at the next start; change both together.
    const char* const fixed[][2] = {{"BlockSize", "1000"},        {"LanReSendCount", "1"},
                                    {"LanAckTimeout", "12000"},   {"SerialReSendCount", "2"},
                                    {"SerialAckTimeout", "3000"}, {"USBReSendCount", "5"},
                                    {"USBAckTimeout", "3000"},    {"AutoSearchWaitTime", "6000"}};
    for (const auto& kv : fixed) WritePadded(path, kComm, kv[0], kv[1]);
    for (int i = 0; i < 44; ++i)
        WritePadded(path, "Thumbnail Extension Settings", "Extension" + std::to_string(i + 1),
                    kExtensions[i]);
    return CreateResult::Done;
}

}  // namespace

// An exception ends the attempts and its own text is shown. The caption is a literal, so this
// branch needs no string lookup.
void IniSettingCreate()
{
    try {
        while (CreateOnce() == CreateResult::Retry) {}
    } catch (const std::exception& e) {
        core::ShowMessageBox(e.what(), "Kestrune", MB_OK | MB_ICONEXCLAMATION | kMsgForeground);
    }
}
