/*
 * Builds command frames and judges received ones, working only on the bytes it is given and
 * keeping no state. ClassifyReply is the gate for received bytes: it measures the frame, verifies
 * its sum and matches it to the command sent. ErrorReplyCode and the little-endian readers then
 * take values out, and CopyText takes text.
 */
#include "QrWire.h"

#include <windows.h>

namespace quorrane {

std::uint8_t Checksum(const std::uint8_t* p, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) sum += p[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

Bytes MakeFrame(std::uint8_t c1, std::uint8_t c2, std::uint8_t id, std::uint8_t attr, const Bytes& data)
{
    // The length field has 12 bits, so data beyond 4095 bytes is dropped without a report.
    const int n = static_cast<int>(data.size() > kMaxData ? kMaxData : data.size());
    Bytes f;
    f.reserve(n + 6);
    f.push_back(c1);
    f.push_back(c2);
    f.push_back(id);
    // Attribute and length bits 8 to 11 share this byte: attr 1 with 300 data bytes (12Ch) gives
    // 11h here and 2Ch next.
    f.push_back(static_cast<std::uint8_t>(((attr & 0x0F) << 4) | ((n >> 8) & 0x0F)));
    f.push_back(static_cast<std::uint8_t>(n & 0xFF));
    f.insert(f.end(), data.begin(), data.begin() + n);
    f.push_back(Checksum(f.data(), static_cast<int>(f.size())));
    return f;
}

int FrameLength(const std::uint8_t* f, int have)
{
    if (have < kFrameHeader) return 0;
    return (((f[3] & 0x0F) << 8) | f[4]) + 6;
}

Expect ExpectFor(std::uint8_t c1, std::uint8_t c2, int expectId)
{
    return {static_cast<std::uint8_t>(c1 + kReplyOffset), static_cast<std::uint8_t>(c1 + kErrorOffset), c2,
            expectId};
}

ReplyKind ClassifyReply(const std::uint8_t* f, int length, const Expect& e)
{
    const int total = FrameLength(f, length);
    if (total == 0 || total > length) return ReplyKind::Foreign;
    if (Checksum(f, total - 1) != f[total - 1]) return ReplyKind::Foreign;
    if (f[1] != e.c2) return ReplyKind::Foreign;
    if (e.expectId >= 0 && f[2] != e.expectId) return ReplyKind::Foreign;
    if (f[0] == e.answerC1) return ReplyKind::Answer;
    if (e.errorC1 < 0 || f[0] != e.errorC1) return ReplyKind::Foreign;
    // A total of 7 means one data byte. In a 6-byte frame f[5] would be the checksum.
    if (total >= 7 && f[5] == kNotReadyCode) return ReplyKind::NotReady;
    return ReplyKind::Error;
}

int ErrorReplyCode(const std::uint8_t* f, int length)
{
    const int total = FrameLength(f, length);
    // An error reply without its number still is a refusal.
    int e = (total >= 7 && total <= length) ? f[5] : 0;
    // The cap keeps every refusal within -100..-199.
    if (e > 99) e = 99;
    return -100 - e;
}

std::int32_t ReadI32(const Bytes& d, std::size_t at)
{
    std::uint32_t v = 0;
    // Highest byte first, so 10h 27h 00h 00h yields 10000.
    for (int i = 3; i >= 0; --i) v = (v << 8) | ReadU8(d, at + i);
    return static_cast<std::int32_t>(v);
}

std::int16_t ReadI16(const Bytes& d, std::size_t at)
{
    return static_cast<std::int16_t>(ReadU8(d, at) | (ReadU8(d, at + 1) << 8));
}

std::uint8_t ReadU8(const Bytes& d, std::size_t at)
{
    return at < d.size() ? d[at] : 0;
}

void CopyText(char* dest, int size, const std::uint8_t* src, int srcLength)
{
    if (!dest || size <= 0) return;
    int n = 0;
    while (n < srcLength && src[n] != 0) ++n;
    if (n > size - 1) {
        // Cut before a lead byte whose trail byte would not fit.
        int i = 0;
        // With size 3, a single byte followed by a double-byte character stops at i = 1, because 1
        // + 2 exceeds 2.
        while (i < size - 1) {
            int step = IsDBCSLeadByte(src[i]) ? 2 : 1;
            if (i + step > size - 1) break;
            i += step;
        }
        n = i;
    }
    for (int i = 0; i < n; ++i) dest[i] = static_cast<char>(src[i]);
    dest[n] = 0;
}

}  // namespace quorrane
