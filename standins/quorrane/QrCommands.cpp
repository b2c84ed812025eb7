// The projector commands: each export builds its command, and on an answer
// copies what it carries into the caller's outputs, bounded by their sizes.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "Quorrane.h"
#include "QrLines.h"

using namespace quorrane;

namespace {

// The answer's data bytes.
Bytes DataOf(const Bytes& frame)
{
    // A frame of fewer than 6 bytes gives an empty result, which keeps the range below from
    // running backwards on an empty or cut frame. The header and the closing byte are left out.
    if (frame.size() < 6) return {};
    return Bytes(frame.begin() + kFrameHeader, frame.end() - 1);
}

// Runs one query through Command and hands back only the data part. data stays as it was unless
// the result is QR_OK, so callers test the code before they read it.
int Query(int handle, std::uint8_t c2, const Bytes& args, Bytes& data)
{
    Bytes answer;
    int rc = Command(handle, kGroupQuery, c2, args, answer);
    if (rc == QR_NOT_READY) rc = QR_NO_RESPONSE;  // only a raw command reports it
    if (rc == QR_OK) data = DataOf(answer);
    // Command may carry out a close that was asked for during its wait, so the line is looked up
    // afresh and may be gone by now. The stored code is what PJGetFunctionResult returns.
    if (Line* l = FindLine(handle)) l->functionResult = rc;
    return rc;
}

// A query whose answer is a row of 32-bit values, one per output.
int QueryInts(int handle, std::uint8_t c2, const Bytes& args, std::initializer_list<int*> outs)
{
    Bytes d;
    const int rc = Query(handle, c2, args, d);
    if (rc != QR_OK) return rc;
    std::size_t at = 0;
    for (int* out : outs) {
        // The offset moves on for a null output too, so each value keeps its place: with the
        // second pointer null, the third is still read from offset 8.
        if (out) *out = ReadI32(d, at);
        at += 4;
    }
    return rc;
}

// A query whose answer is one text, cut to the caller's buffer.
int QueryText(int handle, std::uint8_t c2, const Bytes& args, char* out, int size)
{
    Bytes d;
    const int rc = Query(handle, c2, args, d);
    // The whole data part is the text, so its length is passed on rather than searched for.
    if (rc == QR_OK) CopyText(out, size, d.data(), static_cast<int>(d.size()));
    return rc;
}

Bytes Byte(int v)
{
    // Only the low 8 bits go out: 300 (0x12C) is sent as 0x2C.
    return {static_cast<std::uint8_t>(v & 0xFF)};
}

template <typename T>
void Put(T* out, T value)
{
    // A null output is skipped, so a caller can leave out the values it does not need.
    if (out) *out = value;
}

// No export may let an exception or a fault of ours reach the program.
template <typename F>
int Guard(F f)
{
    try {
        return f();
    } catch (...) {
        // Running out of memory while a frame is built, for instance, ends here, with the same
        // code Command gives when Sorrix cannot be used.
        return QR_NOT_INITIALISED;
    }
}

// Texts of an answer: zero-terminated, one after another.
const std::uint8_t* NextText(const Bytes& d, std::size_t& pos, int& length)
{
    const std::uint8_t* start = d.data() + std::min(pos, d.size());
    // For the bytes "AB", 0, "C", 0 the first call gives length 2 and leaves pos at 3; the second
    // gives length 1 from there and leaves pos at 5.
    std::size_t end = pos;
    while (end < d.size() && d[end] != 0) ++end;
    length = static_cast<int>(end - std::min(pos, d.size()));
    pos = end + 1;
    return start;
}

}  // namespace

extern "C" {

// Any non-zero value is sent as 1. Like the other setters here it goes through SetCommand, so
// QR_ALL_HANDLES addresses every open line in one call.
int WINAPI PJSetPower(int handle, int on)
{
    return Guard([&]() -> int { return SetCommand(handle, kSetPower, Byte(on ? 1 : 0)); });
}
int WINAPI PJSetInput(int handle, int inputCode)
{
    return Guard([&]() -> int { return SetCommand(handle, kSetInput, Byte(inputCode)); });
}
int WINAPI PJSetPictureMute(int handle, int on)
{
    return Guard([&]() -> int { return SetCommand(handle, kSetPictureMute, Byte(on ? 1 : 0)); });
}
int WINAPI PJSetSoundMute(int handle, int on)
{
    return Guard([&]() -> int { return SetCommand(handle, kSetSoundMute, Byte(on ? 1 : 0)); });
}
int WINAPI PJSetOsdMute(int handle, int on)
{
    return Guard([&]() -> int { return SetCommand(handle, kSetOsdMute, Byte(on ? 1 : 0)); });
}

int WINAPI PJSetGain(int handle, int gainId, int subId, int mode, int value)
{
    return Guard([&]() -> int {
        // The value travels as 16 bits, low byte first: 300 becomes 2C 01 and -2 becomes FE FF.
        // The other three arguments are cut to their low 8 bits.
        Bytes d{static_cast<std::uint8_t>(gainId), static_cast<std::uint8_t>(subId),
                static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(value & 0xFF),
                static_cast<std::uint8_t>((value >> 8) & 0xFF)};
        return SetCommand(handle, kSetGain, d);
    });
}

int WINAPI PJSetProjectorName(int handle, const char* name)
{
    return Guard([&]() -> int {
        Bytes d;
        // The null test must come first, before name[i] is read. At most QR_NAME_BUF - 1
        // characters are sent, without a terminator; a null name sends an empty data part.
        for (int i = 0; name && i < QR_NAME_BUF - 1 && name[i]; ++i)
            d.push_back(static_cast<std::uint8_t>(name[i]));
        return SetCommand(handle, kSetName, d);
    });
}

int WINAPI PJSetImageSensorControl(int handle, int value)
{
    return Guard([&]() -> int { return SetCommand(handle, kSetSensor, Byte(value)); });
}

int WINAPI PJGetStatus(int handle, int* power, int* input, int* pictureMute, int* soundMute, int* osdMute)
{
    return Guard([&]() -> int {
        Bytes d;
        const int rc = Query(handle, kGetStatus, {}, d);
        if (rc != QR_OK) return rc;
        // The answer holds one byte per state, in the order of the parameters. On a failed query
        // none of the outputs is written.
        Put(power, int(ReadU8(d, 0)));
        Put(input, int(ReadU8(d, 1)));
        Put(pictureMute, int(ReadU8(d, 2)));
        Put(soundMute, int(ReadU8(d, 3)));
        Put(osdMute, int(ReadU8(d, 4)));
        return rc;
    });
}

int WINAPI PJGetRunningStatus(int handle, int* v1, int* v2, int* v3, int* v4)
{
    return Guard([&]() -> int { return QueryInts(handle, kGetRunning, {}, {v1, v2, v3, v4}); });
}

int WINAPI PJGetGain2(int handle, int gainId, int subId, short* value, short* upper, short* lower, int* step,
                      int* hasDefault, short* defaultValue)
{
    return Guard([&]() -> int {
        Bytes d;
        const int rc =
            Query(handle, kGetGain, {static_cast<std::uint8_t>(gainId), static_cast<std::uint8_t>(subId)}, d);
        if (rc != QR_OK) return rc;
        // The fields are packed without padding: three 16-bit values at 0, 2 and 4, a 32-bit step
        // at 6, one byte at 10 and the last 16-bit value at 11, so it starts on an odd offset.
        Put(value, short(ReadI16(d, 0)));
        Put(upper, short(ReadI16(d, 2)));
        Put(lower, short(ReadI16(d, 4)));
        Put(step, int(ReadI32(d, 6)));
        Put(hasDefault, int(ReadU8(d, 10)));
        Put(defaultValue, short(ReadI16(d, 11)));
        return rc;
    });
}

int WINAPI PJGetHourMeter(int handle, int* v1, int* v2, int* v3, int* v4, int* v5)
{
    return Guard([&]() -> int { return QueryInts(handle, kGetHourMeter, {}, {v1, v2, v3, v4, v5}); });
}

int WINAPI PJGetUsageInformation(int handle, int* lampUsed, int* lampWarn, int* lampLimit, int* filterUsed,
                                 int* filterLimit, int* pjUsage)
{
    return Guard([&]() -> int {
        // The list order is the wire order: lampUsed comes from offset 0, pjUsage from offset 20.
        return QueryInts(handle, kGetUsage, {},
                         {lampUsed, lampWarn, lampLimit, filterUsed, filterLimit, pjUsage});
    });
}

int WINAPI PJGetLampTimeInformation(int handle, int lamp, int* used, int* warn, int* limit)
{
    return Guard([&]() -> int { return QueryInts(handle, kGetLampTime, Byte(lamp), {used, warn, limit}); });
}

int WINAPI PJGetSourceInformation2(int handle, int language, char* signal, char* hFreq, char* vFreq,
                                   char* sync)
{
    return Guard([&]() -> int {
        Bytes d;
        const int rc = Query(handle, kGetSource, Byte(language), d);
        if (rc != QR_OK) return rc;
        // pos carries over from one text to the next, so the outputs must stay in the order in
        // which the answer sends them. Each buffer is filled up to QR_TEXT_BUF.
        std::size_t pos = 0;
        for (char* out : {signal, hFreq, vFreq, sync}) {
            int n = 0;
            const std::uint8_t* t = NextText(d, pos, n);
            CopyText(out, QR_TEXT_BUF, t, n);
        }
        return rc;
    });
}

int WINAPI PJGetErrorStatus(int handle, BYTE* status)
{
    return Guard([&]() -> int {
        Bytes d;
        const int rc = Query(handle, kGetErrorStatus, {}, d);
        // With a null status the query is still sent and its result recorded; otherwise the
        // caller's buffer must hold QR_ERROR_STATUS_SIZE bytes.
        if (rc != QR_OK || !status) return rc;
        for (int i = 0; i < QR_ERROR_STATUS_SIZE; ++i) status[i] = ReadU8(d, i);
        return rc;
    });
}

int WINAPI PJGetInputTerminalInformation(int handle, BYTE* codes)
{
    return Guard([&]() -> int {
        Bytes d;
        const int rc = Query(handle, kGetTerminals, {}, d);
        if (rc != QR_OK) return rc;
        const int n = static_cast<int>(std::min<std::size_t>(d.size(), QR_TERMINAL_BUF));
        if (codes) std::memcpy(codes, d.data(), n);
        // Success returns the number of codes instead of QR_OK, so 0 means an answer without
        // codes. PJGetFunctionResult still reports QR_OK for it.
        return n;
    });
}

int WINAPI PJGetInputTerminalName(int handle, int code, int language, char* name)
{
    return Guard([&]() -> int {
        return QueryText(handle, kGetTerminalName,
                         {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(language)}, name,
                         QR_TERMINAL_BUF);
    });
}

int WINAPI PJGetPjSettingInformation(int handle, PjSettingInfo* info)
{
    return Guard([&]() -> int {
        Bytes d;
        const int rc = Query(handle, kGetSetting, {}, d);
        if (rc != QR_OK || !info) return rc;
        // A short answer leaves the rest of the structure zero and a longer one is cut, so the
        // caller's structure is overwritten in full either way.
        BYTE block[sizeof(PjSettingInfo)] = {};
        std::memcpy(block, d.data(), std::min(d.size(), sizeof block));
        std::memcpy(info, block, sizeof block);
        return rc;
    });
}

int WINAPI PJGetProjectorName(int handle, char* name)
{
    return Guard([&]() -> int { return QueryText(handle, kGetName, {}, name, QR_NAME_BUF); });
}

int WINAPI PJGetTestPatternInformation(int handle, int* value)
{
    return Guard([&]() -> int {
        Bytes d;
        const int rc = Query(handle, kGetTestPattern, {}, d);
        if (rc == QR_OK) Put(value, int(ReadU8(d, 0)));
        return rc;
    });
}

int WINAPI PJGetImageSensorPicture(int handle, int block, int* blockOut, int* lengthOut, BYTE* buffer)
{
    return Guard([&]() -> int {
        Bytes d;
        const int rc = Query(
            handle, kGetSensorBlock,
            {static_cast<std::uint8_t>(block & 0xFF), static_cast<std::uint8_t>((block >> 8) & 0xFF)}, d);
        if (rc != QR_OK) return rc;
        const int n = static_cast<int>(std::min<std::size_t>(d.size(), QR_SENSOR_DATA));
        // The block number is the caller's own argument, not one read from the answer.
        Put(blockOut, block);
        Put(lengthOut, n);
        if (buffer) {
            // Header: the block number and the picture byte count, little-endian.
            std::memset(buffer, 0, QR_SENSOR_HEADER);
            // Block 258 gives 02 01 here, and a full 960-byte block gives C0 03 in the next two
            // bytes. The caller's buffer must hold QR_SENSOR_HEADER + QR_SENSOR_DATA bytes.
            buffer[0] = static_cast<BYTE>(block & 0xFF);
            buffer[1] = static_cast<BYTE>((block >> 8) & 0xFF);
            buffer[2] = static_cast<BYTE>(n & 0xFF);
            buffer[3] = static_cast<BYTE>((n >> 8) & 0xFF);
            std::memcpy(buffer + QR_SENSOR_HEADER, d.data(), n);
            // The caller reads all 960 picture bytes: a short block must not
            // show the previous block's bytes.
            std::memset(buffer + QR_SENSOR_HEADER + n, 0, QR_SENSOR_DATA - n);
        }
        return rc;
    });
}

int WINAPI PJAnyCommand(int handle, const BYTE* command, int length, BYTE* reply, int* replyLength)
{
    return Guard([&]() -> int {
        // These refusals come before any line is looked up, so they do not change the stored
        // function result.
        if (!command || length < 6 || length > kMaxFrame) return QR_SEND_ERROR;
        Bytes frame(command, command + length);
        Bytes answer;
        const int rc = RawCommand(handle, frame, answer);
        if (Line* l = FindLine(handle)) l->functionResult = rc;
        if (rc != QR_OK) return rc;
        // Unlike the queries, this hands back the whole frame, header and closing byte included.
        // replyLength is the count after the cut to QR_ANY_REPLY_BUF.
        const int n = static_cast<int>(std::min<std::size_t>(answer.size(), QR_ANY_REPLY_BUF));
        if (reply) std::memcpy(reply, answer.data(), n);
        Put(replyLength, n);
        return rc;
    });
}

int WINAPI PJGetFunctionResult(int handle)
{
    // The result belongs to the line and goes with it: once the handle is closed,
    // QR_INVALID_HANDLE comes back.
    const Line* l = FindLine(handle);
    return l ? l->functionResult : QR_INVALID_HANDLE;
}

}  // extern "C"
