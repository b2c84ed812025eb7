#pragma once
// One wrapper per Quorrane call. Offline (OffLine) a wrapper makes no call and
// answers from the simulation. Online, a result of -1 or -2 closes the
// connection, reopens it for the record that holds it and repeats the call
// once; -4 or -5 closes it. A reopen writes the new handle into the caller's
// handle variable.
//
// Handles: kNoHandle (-1) is "no connection" and never reaches Quorrane (the
// wrapper answers -2, invalid handle); only kAllConnections sends a set command
// to every open connection.
#include <cstdint>
#include <span>

#include "command/PjInfo.h"

inline constexpr int32_t kAllConnections = -1001;

// Buffer sizes of the calls.
inline constexpr std::size_t kTextBuf = 257;
inline constexpr std::size_t kTermBuf = 129;
inline constexpr std::size_t kNameBuf = 49;
inline constexpr std::size_t kSensorBuf = 971;
inline constexpr std::size_t kAnyReplyBuf = 513;

// Result codes of projector calls.
inline constexpr int32_t kRcNotInitialised = -1;
inline constexpr int32_t kRcInvalidHandle = -2;
inline constexpr int32_t kRcNoResponse = -3;
inline constexpr int32_t kRcSendError = -4;
inline constexpr int32_t kRcReceiveError = -5;

// No reopen rule on these three; a missing library throws core::QuorraneError.
int32_t DevCommOpen(int32_t kind, std::span<uint8_t> name, std::span<uint8_t> param, int32_t option);
int32_t DevCommCheckOpenStatus(int32_t handle);
int32_t DevCommClose(int32_t handle);

int32_t DevGetStatus(int32_t& handle, int32_t& power, int32_t& input, int32_t& pictureMute,
                     int32_t& soundMute, int32_t& osdMute);
int32_t DevGetBasicInfo(int32_t& handle, uint8_t& first, uint8_t& second, int32_t& third, int32_t& fourth);
int32_t DevGetRunningStatus(int32_t& handle, int32_t& v1, int32_t& v2, int32_t& v3, int32_t& v4);
int32_t DevGetGain2(int32_t& handle, int32_t gainId, int32_t subId, int16_t& value, int16_t& upper,
                    int16_t& lower, int32_t& step, int32_t& hasDefault, int16_t& defaultValue);
int32_t DevGetHourMeter(int32_t& handle, int32_t& v1, int32_t& v2, int32_t& v3, int32_t& v4, int32_t& v5);
int32_t DevGetUsageInformation(int32_t& handle, int32_t& lampUsed, int32_t& lampWarn, int32_t& lampLimit,
                               int32_t& filterUsed, int32_t& filterLimit, int32_t& pjUsage);
// Four 257-byte buffers.
int32_t DevGetSourceInformation2(int32_t& handle, int32_t language, std::span<uint8_t> signal,
                                 std::span<uint8_t> hFreq, std::span<uint8_t> vFreq, std::span<uint8_t> sync);
int32_t DevGetErrorStatus(int32_t& handle, std::span<uint8_t> status);  // 12 bytes
int32_t DevCommGetLastError(int32_t& handle);
// Outcome of the last broadcast on one connection; no reopen rule. Offline 0.
int32_t DevGetFunctionResult(int32_t handle);
int32_t DevSetPower(int32_t& handle, int32_t value);
int32_t DevSetPictureMute(int32_t& handle, int32_t value);
int32_t DevSetSoundMute(int32_t& handle, int32_t value);
int32_t DevSetOsdMute(int32_t& handle, int32_t value);
int32_t DevSetInput(int32_t& handle, int32_t inputCode);
int32_t DevSetGain(int32_t& handle, int32_t gainId, int32_t subId, int32_t mode, int32_t value);
int32_t DevGetInputTerminalInformation(int32_t& handle, std::span<uint8_t> codes);  // 129 bytes
int32_t DevGetInputTerminalName(int32_t& handle, int32_t inputCode, int32_t language,
                                std::span<uint8_t> name);  // 129 bytes
int32_t DevGetSettingInfo(int32_t& handle, PjSettingInfo& info);
int32_t DevGetProjectorName(int32_t& handle, std::span<uint8_t> name);        // 49 bytes
int32_t DevSetProjectorName(int32_t& handle, std::span<const uint8_t> name);  // 49 bytes
int32_t DevSetImageSensorControl(int32_t& handle, int16_t value);
// v1 and v2 are the wrapper's own copies: what Quorrane writes there never reaches the caller.
int32_t DevGetImageSensorPicture(int32_t& handle, int32_t block, int32_t v1, int32_t v2,
                                 std::span<uint8_t> picture);  // 971 bytes
int32_t DevGetLampTimeInformation(int32_t& handle, int32_t lamp, int32_t& used, int32_t& warn,
                                  int32_t& limit);
int32_t DevGetTestPatternInformation(int32_t& handle, int32_t& value);

// Raw frames sent through PJAnyCommand.
int32_t DevGetStatusByte(int32_t& handle, uint8_t& status);
int32_t DevGetLampRemainTime(int32_t& handle, int32_t lamp, int32_t& seconds);
int32_t DevGetLampRemainPercent(int32_t& handle, int32_t lamp, int32_t& percent);
int32_t DevImageSensorExec(int32_t& handle);
int32_t DevGetInfo8D(int32_t& handle, int32_t& seconds);

// The two halves of the rule.
int32_t DevReOpen(int32_t& handle);
int32_t DevErrClose(int32_t handle);
