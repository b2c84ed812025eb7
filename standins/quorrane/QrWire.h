#pragma once
// The frames Quorrane exchanges with a projector (the layout Sorrix carries:
// c1 c2 id attr|lenHigh lenLow data checksum) and the command set it speaks.
#include <cstdint>
#include <vector>

namespace quorrane {

using Bytes = std::vector<std::uint8_t>;

enum : std::uint8_t {
    kGroupSet = 0x02,
    kGroupQuery = 0x03,
    kReplyOffset = 0x20,   // an answer's c1 is c1 + 20h
    kErrorOffset = 0xA0,   // an error reply's c1 is c1 + A0h
    kNotReadyCode = 0xFF,  // error number of the "not ready yet" reply
    kAnyId = 0xFF,
};

// Commands of group 02h (set) and 03h (query); see docs/standins-commands.md.
enum : std::uint8_t {
    kSetPower = 0x00,
    kSetInput = 0x01,
    kSetPictureMute = 0x02,
    kSetSoundMute = 0x03,
    kSetOsdMute = 0x04,
    kSetGain = 0x05,
    kSetName = 0x06,
    kSetSensor = 0x07,
};
enum : std::uint8_t {
    kGetStatus = 0x00,
    kGetRunning = 0x01,
    kGetGain = 0x02,
    kGetHourMeter = 0x03,
    kGetUsage = 0x04,
    kGetLampTime = 0x05,
    kGetSource = 0x06,
    kGetErrorStatus = 0x07,
    kGetTerminals = 0x08,
    kGetTerminalName = 0x09,
    kGetSetting = 0x0A,
    kGetName = 0x0B,
    kGetTestPattern = 0x0C,
    kGetSensorBlock = 0x0D,
};

constexpr int kFrameHeader = 5;
constexpr int kMaxData = 4095;
constexpr int kMaxFrame = kMaxData + 6;

std::uint8_t Checksum(const std::uint8_t* p, int length);
Bytes MakeFrame(std::uint8_t c1, std::uint8_t c2, std::uint8_t id, std::uint8_t attr, const Bytes& data);
// Total length promised by a frame's header; 0 when fewer than 5 bytes are given.
int FrameLength(const std::uint8_t* f, int have);

enum class ReplyKind { Foreign, Answer, Error, NotReady };
// What a received frame is to the command that was sent: its answer starts
// with answerC1, its error reply with errorC1 (-1: it has none), both with c2.
// expectId < 0 accepts any projector id.
struct Expect {
    int answerC1;
    int errorC1;
    std::uint8_t c2;
    int expectId;
};
Expect ExpectFor(std::uint8_t c1, std::uint8_t c2, int expectId);
ReplyKind ClassifyReply(const std::uint8_t* f, int length, const Expect& e);
// The result code of an error reply: -100 - error number.
int ErrorReplyCode(const std::uint8_t* f, int length);

// Little-endian readers over reply data, bounded by its length (missing bytes read 0).
std::int32_t ReadI32(const Bytes& d, std::size_t at);
std::int16_t ReadI16(const Bytes& d, std::size_t at);
std::uint8_t ReadU8(const Bytes& d, std::size_t at);

// Copies up to size - 1 bytes of text (stopping at a zero) and terminates it;
// never splits a double-byte character of the system code page.
void CopyText(char* dest, int size, const std::uint8_t* src, int srcLength);

}  // namespace quorrane
