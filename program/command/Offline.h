#pragma once
// Offline answers of the projector-call wrappers: with OffLine set a wrapper
// calls its Offline... counterpart here instead of Quorrane and returns its
// result. State that commands change lives in DemoPjInfoTbl, entry CmdPjIndex;
// everything else comes from built-in sample projectors chosen by CmdPjIndex
// (0 to 13 have their own, any other index gets the default sample).
//
// DevCommOpen, DevCommCheckOpenStatus, DevCommClose, DevCommGetLastError,
// DevSetImageSensorControl and DevGetImageSensorPicture have no function here:
// offline they return 0 and touch nothing.
//
// The answers behind wrappers with an error trap never throw: an entry that
// CmdPjIndex does not name leaves that answer's outputs as they were and the
// result 0. OfflineGetStatus, behind a wrapper without a trap, throws
// std::out_of_range instead, for the caller's trap.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct PjSettingInfo;

struct DemoPjInfo {
    int16_t Power = 0;     // VBool
    int16_t Mute[3] = {};  // picture, sound, on-screen (VBool)
    uint8_t Input = 0;     // (kind - 1) * 5 + number
    int16_t Gain[6] = {};  // by GainItemTbl index
    std::string Name;      // empty = not set
};

// Entry i belongs to PjInfoTbl record i.
extern std::vector<DemoPjInfo> DemoPjInfoTbl;

// The Off Line switch turning offline on: one entry per record (one when the
// table is empty), seeded from each record's last known state. An InputKind or
// InputNo of 0 counts as 1 for the entry; the record is left as it is.
void DemoPjInfoTblSeed();

// Set commands: store into the entry.
int32_t OfflineSetPower(int32_t value);
int32_t OfflineSetPictureMute(int32_t value);
int32_t OfflineSetSoundMute(int32_t value);
int32_t OfflineSetOsdMute(int32_t value);
int32_t OfflineSetInput(int32_t inputCode);
int32_t OfflineSetGain(int32_t gainId, int32_t subId, int32_t mode, int32_t value);
int32_t OfflineSetProjectorName(std::span<const uint8_t> name);  // 49 bytes

// Queries answered from the entry.
int32_t OfflineGetStatus(int32_t& power, int32_t& inputCode, int32_t& pictureMute, int32_t& soundMute,
                         int32_t& osdMute);
int32_t OfflineGetStatusByte(uint8_t& status);
int32_t OfflineGetBasicInfo(uint8_t& first, uint8_t& second, int32_t& third, int32_t& fourth);
int32_t OfflineGetRunningStatus(int32_t& v1, int32_t& v2, int32_t& v3, int32_t& v4);
int32_t OfflineGetGain2(int32_t gainId, int32_t subId, int16_t& value, int16_t& upper, int16_t& lower,
                        int32_t& step, int32_t& hasDefault, int16_t& defaultValue);
int32_t OfflineGetProjectorName(std::span<uint8_t> name);  // 49 bytes
int32_t OfflineGetSourceInformation2(int32_t language, std::span<uint8_t> signal, std::span<uint8_t> hFreq,
                                     std::span<uint8_t> vFreq, std::span<uint8_t> sync);  // 257 each

// Queries answered from the sample projector and the clock.
int32_t OfflineGetSettingInfo(PjSettingInfo& info);
int32_t OfflineGetInputTerminalInformation(std::span<uint8_t> codes);  // 129 bytes; result = count
int32_t OfflineGetInputTerminalName(int32_t inputCode, int32_t language,
                                    std::span<uint8_t> name);  // 129 bytes
int32_t OfflineGetHourMeter(int32_t& v1, int32_t& v2, int32_t& v3, int32_t& v4, int32_t& v5);
int32_t OfflineGetUsageInformation(int32_t& lampUsed, int32_t& lampWarn, int32_t& lampLimit,
                                   int32_t& filterUsed, int32_t& filterLimit, int32_t& pjUsage);
int32_t OfflineGetLampTimeInformation(int32_t lamp, int32_t& used, int32_t& warn, int32_t& limit);
int32_t OfflineGetLampRemainTime(int32_t lamp, int32_t& seconds);
int32_t OfflineGetLampRemainPercent(int32_t lamp, int32_t& percent);
int32_t OfflineGetTestPatternInformation(int32_t& value);
int32_t OfflineImageSensorExec();
int32_t OfflineGetInfo8D(int32_t& seconds);

// Built from the record's lamp times (PjInfoTbl(CmdPjIndex).TimeInfo).
int32_t OfflineGetErrorStatus(std::span<uint8_t> status);  // 12 bytes
