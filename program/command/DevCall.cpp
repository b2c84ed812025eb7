/*
 * Gives the program one typed function for each Quorrane call it makes on a projector. Offline, a
 * call is answered by its Offline counterpart or by a plain 0, and no entry is looked up. Online,
 * most calls run as a lambda inside command::Ruled or command::TrappedRuled, which take the
 * caller's handle and pass the one to use as h. DevReOpen and DevErrClose at the end deal with a
 * broken connection and keep PjInfoTbl and CurCommHandle in step with it.
 */
#include "command/DevCall.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "command/CommDev.h"
#include "command/DevRule.h"
#include "command/Offline.h"
#include "core/Quorrane.h"

namespace {

using I = int32_t;
using core::QuorraneProc;

// The entry `name` with the signature Fn; throws core::QuorraneError when missing.
#define QR_CALL(name, Fn) QuorraneProc<Fn>(#name)

// The same memory under another type, not a copy: what Quorrane writes lands in the caller's
// buffer.
char* Chars(std::span<uint8_t> buf)
{
    return reinterpret_cast<char*>(buf.data());
}

// A buffer smaller than the call fills is a failing step, never an overrun.
void Need(std::span<const uint8_t> buf, std::size_t size)
{
    // Inside a TrappedRuled lambda the throw stays within that wrapper. DevCommOpen and
    // DevGetImageSensorPicture call this outside one, so there it reaches their caller.
    if (buf.size() < size) throw std::length_error("buffer too small for the call");
}

}  // namespace

int32_t DevCommOpen(int32_t kind, std::span<uint8_t> name, std::span<uint8_t> param, int32_t option)
{
    // Comes before the size checks on purpose: CommDevOpenMain passes empty buffers when offline.
    if (OffLine) return 0;
    Need(name, 1);
    Need(param, 1);
    return quorrane::PJCommDevOpen(kind, Chars(name), Chars(param), option);
}

// LanOpen polls this: 0 means connected and -1 still opening. Offline the 0 reports a connection
// at once.
int32_t DevCommCheckOpenStatus(int32_t handle)
{
    if (OffLine) return 0;
    return QR_CALL(PJCommDevCheckOpenStatus, I(WINAPI*)(I))(handle);
}

// Closes only the device side. Records and CurCommHandle stay as they are, which suits the probes
// of SerialBaudSearch; for a connection held by a record use CommDevClose.
int32_t DevCommClose(int32_t handle)
{
    if (OffLine) return 0;
    return quorrane::PJCommDevClose(handle);
}

int32_t DevGetStatus(int32_t& handle, int32_t& power, int32_t& input, int32_t& pictureMute,
                     int32_t& soundMute, int32_t& osdMute)
{
    if (OffLine) return OfflineGetStatus(power, input, pictureMute, soundMute, osdMute);
    // Ruled alone, and no Trapped on the offline way either, unlike DevGetRunningStatus: an
    // exception in here is not handed to Trapped.
    return command::Ruled(handle, [&](I h) {
        return QR_CALL(PJGetStatus, I(WINAPI*)(I, I*, I*, I*, I*, I*))(h, &power, &input, &pictureMute,
                                                                       &soundMute, &osdMute);
    });
}

// SerialBaudSearch takes a 0 from here as proof that a projector answers at the speed being tried.
int32_t DevGetRunningStatus(int32_t& handle, int32_t& v1, int32_t& v2, int32_t& v3, int32_t& v4)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetRunningStatus(v1, v2, v3, v4); });
    return command::TrappedRuled(handle, [&](I h) {
        return QR_CALL(PJGetRunningStatus, I(WINAPI*)(I, I*, I*, I*, I*))(h, &v1, &v2, &v3, &v4);
    });
}

int32_t DevGetGain2(int32_t& handle, int32_t gainId, int32_t subId, int16_t& value, int16_t& upper,
                    int16_t& lower, int32_t& step, int32_t& hasDefault, int16_t& defaultValue)
{
    if (OffLine)
        return command::Trapped([&] {
            return OfflineGetGain2(gainId, subId, value, upper, lower, step, hasDefault, defaultValue);
        });
    return command::TrappedRuled(handle, [&](I h) {
        using S = int16_t;
        // Value, both limits and the default are 16 bits wide, step and hasDefault 32. The types
        // must match what Quorrane writes, or it would overwrite neighbouring memory.
        return QR_CALL(PJGetGain2, I(WINAPI*)(I, I, I, S*, S*, S*, I*, I*, S*))(
            h, gainId, subId, &value, &upper, &lower, &step, &hasDefault, &defaultValue);
    });
}

int32_t DevGetHourMeter(int32_t& handle, int32_t& v1, int32_t& v2, int32_t& v3, int32_t& v4, int32_t& v5)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetHourMeter(v1, v2, v3, v4, v5); });
    return command::TrappedRuled(handle, [&](I h) {
        return QR_CALL(PJGetHourMeter, I(WINAPI*)(I, I*, I*, I*, I*, I*))(h, &v1, &v2, &v3, &v4, &v5);
    });
}

int32_t DevGetUsageInformation(int32_t& handle, int32_t& lampUsed, int32_t& lampWarn, int32_t& lampLimit,
                               int32_t& filterUsed, int32_t& filterLimit, int32_t& pjUsage)
{
    if (OffLine)
        return command::Trapped([&] {
            return OfflineGetUsageInformation(lampUsed, lampWarn, lampLimit, filterUsed, filterLimit,
                                              pjUsage);
        });
    return command::TrappedRuled(handle, [&](I h) {
        return QR_CALL(PJGetUsageInformation, I(WINAPI*)(I, I*, I*, I*, I*, I*, I*))(
            h, &lampUsed, &lampWarn, &lampLimit, &filterUsed, &filterLimit, &pjUsage);
    });
}

int32_t DevGetSourceInformation2(int32_t& handle, int32_t language, std::span<uint8_t> signal,
                                 std::span<uint8_t> hFreq, std::span<uint8_t> vFreq, std::span<uint8_t> sync)
{
    if (OffLine)
        return command::Trapped(
            [&] { return OfflineGetSourceInformation2(language, signal, hFreq, vFreq, sync); });
    return command::TrappedRuled(handle, [&](I h) {
        // All four buffers are checked before the call, so a short one stops it before anything
        // has been written. The check sits inside the lambda to be treated like any other failure
        // of the call.
        for (auto b : {signal, hFreq, vFreq, sync}) Need(b, kTextBuf);
        return QR_CALL(PJGetSourceInformation2, I(WINAPI*)(I, I, char*, char*, char*, char*))(
            h, language, Chars(signal), Chars(hFreq), Chars(vFreq), Chars(sync));
    });
}

int32_t DevGetErrorStatus(int32_t& handle, std::span<uint8_t> status)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetErrorStatus(status); });
    return command::TrappedRuled(handle, [&](I h) {
        Need(status, kErrStsSize);
        return QR_CALL(PJGetErrorStatus, I(WINAPI*)(I, BYTE*))(h, status.data());
    });
}

int32_t DevCommGetLastError(int32_t& handle)
{
    if (OffLine) return 0;
    return command::Ruled(handle, [&](I h) { return quorrane::PJCommDevGetLastError(h); });
}

// Takes the handle by value and uses Trapped without the handle rule, so the caller's handle
// cannot change here.
int32_t DevGetFunctionResult(int32_t handle)
{
    if (OffLine) return 0;
    return command::Trapped([&] { return QR_CALL(PJGetFunctionResult, I(WINAPI*)(I))(handle); });
}

namespace {
// Shared by the setters that send one number. The entry name is a run-time text, so QR_CALL does
// not fit: it would look up an entry called "name". Each entry passed must take a handle and one
// 32-bit value.
int32_t SetValue(const char* name, int32_t& handle, int32_t value)
{
    return command::TrappedRuled(handle, [&](I h) { return QuorraneProc<I(WINAPI*)(I, I)>(name)(h, value); });
}
}  // namespace

// Like the setters after it, offline it hands the value to the Offline functions, so that no
// projector is needed.
int32_t DevSetPower(int32_t& handle, int32_t value)
{
    if (OffLine) return command::Trapped([&] { return OfflineSetPower(value); });
    return SetValue("PJSetPower", handle, value);
}

int32_t DevSetPictureMute(int32_t& handle, int32_t value)
{
    if (OffLine) return command::Trapped([&] { return OfflineSetPictureMute(value); });
    return SetValue("PJSetPictureMute", handle, value);
}

int32_t DevSetSoundMute(int32_t& handle, int32_t value)
{
    if (OffLine) return command::Trapped([&] { return OfflineSetSoundMute(value); });
    return SetValue("PJSetSoundMute", handle, value);
}

int32_t DevSetOsdMute(int32_t& handle, int32_t value)
{
    if (OffLine) return command::Trapped([&] { return OfflineSetOsdMute(value); });
    return SetValue("PJSetOsdMute", handle, value);
}

int32_t DevSetInput(int32_t& handle, int32_t inputCode)
{
    if (OffLine) return command::Trapped([&] { return OfflineSetInput(inputCode); });
    return SetValue("PJSetInput", handle, inputCode);
}

// Has its own call, as SetValue sends only one number after the handle.
int32_t DevSetGain(int32_t& handle, int32_t gainId, int32_t subId, int32_t mode, int32_t value)
{
    if (OffLine) return command::Trapped([&] { return OfflineSetGain(gainId, subId, mode, value); });
    return command::TrappedRuled(handle, [&](I h) {
        return QR_CALL(PJSetGain, I(WINAPI*)(I, I, I, I, I))(h, gainId, subId, mode, value);
    });
}

int32_t DevGetInputTerminalInformation(int32_t& handle, std::span<uint8_t> codes)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetInputTerminalInformation(codes); });
    return command::TrappedRuled(handle, [&](I h) {
        // The call is given no buffer length, so the size has to be checked on this side.
        Need(codes, kTermBuf);
        return QR_CALL(PJGetInputTerminalInformation, I(WINAPI*)(I, BYTE*))(h, codes.data());
    });
}

int32_t DevGetInputTerminalName(int32_t& handle, int32_t inputCode, int32_t language, std::span<uint8_t> name)
{
    if (OffLine)
        return command::Trapped([&] { return OfflineGetInputTerminalName(inputCode, language, name); });
    return command::TrappedRuled(handle, [&](I h) {
        Need(name, kTermBuf);
        return QR_CALL(PJGetInputTerminalName, I(WINAPI*)(I, I, I, char*))(h, inputCode, language,
                                                                           Chars(name));
    });
}

// Quorrane fills the structure directly, so the layout of PjSettingInfo has to stay exactly as the
// library expects it.
int32_t DevGetSettingInfo(int32_t& handle, PjSettingInfo& info)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetSettingInfo(info); });
    return command::TrappedRuled(handle, [&](I h) {
        return QR_CALL(PJGetPjSettingInformation, I(WINAPI*)(I, PjSettingInfo*))(h, &info);
    });
}

int32_t DevGetProjectorName(int32_t& handle, std::span<uint8_t> name)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetProjectorName(name); });
    return command::TrappedRuled(handle, [&](I h) {
        Need(name, kNameBuf);
        return quorrane::PJGetProjectorName(h, Chars(name));
    });
}

int32_t DevSetProjectorName(int32_t& handle, std::span<const uint8_t> name)
{
    if (OffLine) return command::Trapped([&] { return OfflineSetProjectorName(name); });
    // Quorrane reads 49 bytes whatever the caller holds: a shorter name goes out zero padded.
    std::array<uint8_t, kNameBuf> buf{};
    // Copies at most kNameBuf - 1 bytes, so the last one stays zero; a longer name is cut. The
    // offline way above gets the name uncut.
    std::copy_n(name.begin(), std::min(name.size(), kNameBuf - 1), buf.begin());
    return command::TrappedRuled(
        handle, [&](I h) { return QR_CALL(PJSetProjectorName, I(WINAPI*)(I, const BYTE*))(h, buf.data()); });
}

int32_t DevSetImageSensorControl(int32_t& handle, int16_t value)
{
    if (OffLine) return 0;
    return command::Ruled(handle, [&](I h) {
        // The widening keeps the sign: -1 goes out as -1 and not as 65535.
        return QR_CALL(PJSetImageSensorControl, I(WINAPI*)(I, I))(h, static_cast<int32_t>(value));
    });
}

int32_t DevGetImageSensorPicture(int32_t& handle, int32_t block, int32_t v1, int32_t v2,
                                 std::span<uint8_t> picture)
{
    if (OffLine) return 0;
    // Checked before Ruled, so a short buffer throws straight to the caller. Offline the function
    // has already returned 0 and left the picture untouched.
    Need(picture, kSensorBuf);
    return command::Ruled(handle, [&](I h) {
        // Made anew in each run of the lambda, so a repeated call starts from v1 and v2 again.
        int32_t a = v1, b = v2;  // the call's copies: what it writes there stays here
        return QR_CALL(PJGetImageSensorPicture, I(WINAPI*)(I, I, I*, I*, BYTE*))(h, block, &a, &b,
                                                                                 picture.data());
    });
}

int32_t DevGetLampTimeInformation(int32_t& handle, int32_t lamp, int32_t& used, int32_t& warn, int32_t& limit)
{
    if (OffLine)
        return command::Trapped([&] { return OfflineGetLampTimeInformation(lamp, used, warn, limit); });
    return command::TrappedRuled(handle, [&](I h) {
        return QR_CALL(PJGetLampTimeInformation, I(WINAPI*)(I, I, I*, I*, I*))(h, lamp, &used, &warn, &limit);
    });
}

int32_t DevGetTestPatternInformation(int32_t& handle, int32_t& value)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetTestPatternInformation(value); });
    return command::TrappedRuled(
        handle, [&](I h) { return QR_CALL(PJGetTestPatternInformation, I(WINAPI*)(I, I*))(h, &value); });
}

// Closes the connection of a record and opens it again. On success the caller's handle is replaced
// by the new one; on failure it keeps the old value, which is closed by then.
int32_t DevReOpen(int32_t& handle)
{
    // Looked up before the close and the reset, while the record still names this handle.
    const int16_t index = PjIndexOfHandle(handle);
    command::CloseAllOnFailure([&] { quorrane::PJCommDevClose(handle); });
    // CommDevOpen starts an open only for a record marked closed, so the reset has to come before
    // it. It is a step of its own, apart from the close.
    command::CloseAllOnFailure([&] {
        if (PjIndexValid(index)) PjConnReset(PjInfoTbl[index]);
    });
    // No record holds it: nothing to reopen, and the call is not repeated.
    if (index < 0) return kRcInvalidHandle;
    // Stays the result if the open throws.
    int32_t r = kRcInvalidHandle;
    try {
        // Runs without a bar, a question or a message, since it happens in the middle of another
        // call.
        r = CommDevOpen(index, 0, nullptr, kFalse, kFalse);
        // The handle comes from the record, because r is 0 for any LAN connection.
        if (r >= 0 && PjIndexValid(index)) handle = PjInfoTbl[index].CommHandle;
    } catch (const std::exception&) {
    }
    return r;
}

// Drops a connection after an error, without a message. Closing and resetting are guarded one by
// one, and CurCommHandle is cleared between them whatever the close returned. The result is that
// of the close, or 0 if r was not set.
int32_t DevErrClose(int32_t handle)
{
    int32_t r = 0;
    command::CloseAllOnFailure([&] { r = quorrane::PJCommDevClose(handle); });
    if (handle == CurCommHandle) CurCommHandle = kNoHandle;
    command::CloseAllOnFailure([&] {
        const int16_t index = PjIndexOfHandle(handle);
        if (index >= 0) PjConnReset(PjInfoTbl[index]);
    });
    return r;
}
