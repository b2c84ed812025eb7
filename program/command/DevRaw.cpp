// The queries Quorrane offers no function for: the program frames them itself
// and sends them through PJAnyCommand.
#include <windows.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "command/DevCall.h"
#include "command/DevRule.h"
#include "command/Offline.h"
#include "core/Quorrane.h"

namespace {

using Frame = std::vector<uint8_t>;

struct Reply {
    std::array<uint8_t, kAnyReplyBuf> bytes{};
    int32_t length = 0;
    // Header (20h plus the group, then the command) and exact length.
    bool Is(uint8_t group, uint8_t command, int32_t len) const
    {
        return bytes[0] == 0x20 + group && bytes[1] == command && length == len;
    }
};

// group, command, 00 00, data length, data, checksum.
Frame MakeFrame(uint8_t group, uint8_t command, const std::vector<uint8_t>& data = {})
{
    Frame f;
    f.reserve(6 + data.size());
    for (uint8_t b : {group, command, uint8_t{0}, uint8_t{0}, static_cast<uint8_t>(data.size())})
        f.push_back(b);
    for (uint8_t b : data) f.push_back(b);
    uint8_t sum = 0;
    for (uint8_t b : f) sum = static_cast<uint8_t>(sum + b);
    f.push_back(sum);
    return f;
}

int32_t AnyCommand(int32_t h, const Frame& frame, Reply& reply)
{
    reply = Reply{};
    return core::QuorraneProc<int32_t(WINAPI*)(int32_t, const BYTE*, int32_t, BYTE*, int32_t*)>(
        "PJAnyCommand")(h, frame.data(), static_cast<int32_t>(frame.size()), reply.bytes.data(),
                        &reply.length);
}

// Sends the frame under the rule; read() takes the answer from a reply that
// passes accept(). A reply that fails it gives misfit: a receive error for the
// status queries of group 00h; 0 for the lamp and busy-time queries, whose
// output then stays as it was, so one odd reply does not fail a whole read.
template <class Accept, class Read>
int32_t RawQuery(int32_t& handle, const Frame& frame, int32_t misfit, Accept&& accept, Read&& read)
{
    return command::TrappedRuled(handle, [&](int32_t h) {
        Reply reply;
        const int32_t r = AnyCommand(h, frame, reply);
        if (r != 0) return r;
        if (!accept(reply)) return misfit;
        read(reply);
        return 0;
    });
}

uint8_t LampByte(int32_t lamp)
{
    if (lamp < 0 || lamp > 255) throw std::out_of_range("lamp number");
    return static_cast<uint8_t>(lamp);
}

int32_t Le32(const Reply& r, int at)
{
    return static_cast<int32_t>(r.bytes[at] | r.bytes[at + 1] << 8 | r.bytes[at + 2] << 16 |
                                static_cast<uint32_t>(r.bytes[at + 3]) << 24);
}

}  // namespace

int32_t DevGetStatusByte(int32_t& handle, uint8_t& status)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetStatusByte(status); });
    // Replies of group 00h are checked by their length only.
    return RawQuery(
        handle, MakeFrame(0x00, 0x81), kRcReceiveError, [](const Reply& r) { return r.length == 7; },
        [&](const Reply& r) { status = r.bytes[5]; });
}

int32_t DevGetBasicInfo(int32_t& handle, uint8_t& first, uint8_t& second, int32_t& third, int32_t& fourth)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetBasicInfo(first, second, third, fourth); });
    return RawQuery(
        handle, MakeFrame(0x00, 0xC0), kRcReceiveError, [](const Reply& r) { return r.length > 128; },
        [&](const Reply& r) {
            fourth = r.bytes[35];
            first = r.bytes[70];
            second = r.bytes[80];
            third = Le32(r, 81);
        });
}

int32_t DevGetLampRemainTime(int32_t& handle, int32_t lamp, int32_t& seconds)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetLampRemainTime(lamp, seconds); });
    return command::Trapped([&] {
        const Frame frame = MakeFrame(0x03, 0x96, {LampByte(lamp), 0x08});
        return RawQuery(
            handle, frame, 0, [](const Reply& r) { return r.Is(0x03, 0x96, 12); },
            [&](const Reply& r) { seconds = Le32(r, 7); });
    });
}

int32_t DevGetLampRemainPercent(int32_t& handle, int32_t lamp, int32_t& percent)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetLampRemainPercent(lamp, percent); });
    const bool first = lamp == 0;
    const Frame frame = first ? MakeFrame(0x03, 0x94) : MakeFrame(0x03, 0x96, {0x01, 0x04});
    return RawQuery(
        handle, frame, 0, [&](const Reply& r) { return first ? r.Is(0x03, 0x94, 11) : r.Is(0x03, 0x96, 12); },
        [&](const Reply& r) { percent = static_cast<int8_t>(r.bytes[first ? 9 : 10]); });
}

int32_t DevImageSensorExec(int32_t& handle)
{
    if (OffLine) return command::Trapped([&] { return OfflineImageSensorExec(); });
    return RawQuery(
        handle, MakeFrame(0x03, 0xB0, {0x28, 0x00}), 0, [](const Reply&) { return true; },
        [](const Reply&) {});
}

int32_t DevGetInfo8D(int32_t& handle, int32_t& seconds)
{
    if (OffLine) return command::Trapped([&] { return OfflineGetInfo8D(seconds); });
    return RawQuery(
        handle, MakeFrame(0x03, 0x8D), 0, [](const Reply& r) { return r.Is(0x03, 0x8D, 8); },
        [&](const Reply& r) {
            const int32_t v = r.bytes[5] + 256 * r.bytes[6];
            if (v <= 32767) seconds = v;
        });
}
