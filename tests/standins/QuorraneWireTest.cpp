// How Quorrane reads a projector's frames: which frame answers a command, the
// error and not-ready replies, and texts cut to the caller's buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include "QrWire.h"

using namespace quorrane;

namespace {

Bytes Frame(std::uint8_t c1, std::uint8_t c2, std::uint8_t id, Bytes data = {})
{
    return MakeFrame(c1, c2, id, 0, data);
}

TEST(QuorraneWire, FrameLayoutAndChecksum)
{
    // The connect query as Sorrix's own tables give it.
    EXPECT_EQ(MakeFrame(0x00, 0x01, 0xFF, 0x0F, {}), (Bytes{0x00, 0x01, 0xFF, 0xF0, 0x00, 0xF0}));
    Bytes big(300, 0x01);
    Bytes f = MakeFrame(0x23, 0x0D, 7, 0, big);
    ASSERT_EQ(f.size(), 306u);
    EXPECT_EQ(f[3], 0x01);  // bits 11-8 of the length
    EXPECT_EQ(f[4], 0x2C);
    EXPECT_EQ(FrameLength(f.data(), 5), 306);
    EXPECT_EQ(FrameLength(f.data(), 4), 0);
}

TEST(QuorraneWire, ClassifiesRepliesToTheCommandSent)
{
    const Expect e = ExpectFor(0x03, 0x0B, 4);
    struct Case {
        const char* what;
        Bytes frame;
        ReplyKind kind;
    } cases[] = {
        {"answer", Frame(0x23, 0x0B, 4, {'A'}), ReplyKind::Answer},
        {"error reply", Frame(0xA3, 0x0B, 4, {24}), ReplyKind::Error},
        {"not ready", Frame(0xA3, 0x0B, 4, {0xFF}), ReplyKind::NotReady},
        {"other projector", Frame(0x23, 0x0B, 5, {'A'}), ReplyKind::Foreign},
        {"other command", Frame(0x23, 0x0A, 4), ReplyKind::Foreign},
        {"handshake answer", Frame(0x60, 0x01, 4), ReplyKind::Foreign},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyReply(c.frame.data(), static_cast<int>(c.frame.size()), e), c.kind) << c.what;
    Bytes broken = Frame(0x23, 0x0B, 4, {'A'});
    broken.back() ^= 1;
    EXPECT_EQ(ClassifyReply(broken.data(), static_cast<int>(broken.size()), e), ReplyKind::Foreign);
    Bytes cut = Frame(0x23, 0x0B, 4, {'A', 'B'});
    EXPECT_EQ(ClassifyReply(cut.data(), static_cast<int>(cut.size()) - 1, e), ReplyKind::Foreign);
    // A probe accepts whichever projector answers.
    Bytes any = Frame(0x23, 0x0B, 9);
    EXPECT_EQ(ClassifyReply(any.data(), static_cast<int>(any.size()), ExpectFor(0x03, 0x0B, -1)),
              ReplyKind::Answer);
}

TEST(QuorraneWire, ErrorRepliesMapToTheProjectorRange)
{
    struct {
        Bytes frame;
        int code;
    } cases[] = {
        {Frame(0xA2, 0x00, 1, {33}), -133}, {Frame(0xA2, 0x00, 1, {0}), -100},
        {Frame(0xA2, 0x00, 1, {99}), -199}, {Frame(0xA2, 0x00, 1, {0xC8}), -199},
        {Frame(0xA2, 0x00, 1), -100},  // no error number given
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorReplyCode(c.frame.data(), static_cast<int>(c.frame.size())), c.code);
}

TEST(QuorraneWire, ReadersStopAtTheEndOfTheData)
{
    Bytes d{0x10, 0x0E, 0x00, 0x00, 0xFE, 0xFF};
    EXPECT_EQ(ReadI32(d, 0), 3600);
    EXPECT_EQ(ReadI16(d, 4), -2);
    EXPECT_EQ(ReadI32(d, 4), 0xFFFE);  // missing bytes read 0
    EXPECT_EQ(ReadU8(d, 6), 0);
}

TEST(QuorraneWire, TextsFitTheBufferWithoutSplittingACharacter)
{
    // Run with the Japanese code page: 0x83 0x72 is one double-byte character.
    ASSERT_EQ(GetACP(), 932u);
    const std::uint8_t text[] = {'A', 'B', 0x83, 0x72, 'C'};
    char out[8];
    memset(out, 'x', sizeof out);
    CopyText(out, 4, text, 5);  // room for 3 bytes: "AB" and not half of the character
    EXPECT_STREQ(out, "AB");
    EXPECT_EQ(out[4], 'x');
    CopyText(out, 5, text, 5);
    EXPECT_EQ(std::string(out), std::string("AB\x83\x72"));
    const std::uint8_t stops[] = {'N', 0, 'Z'};
    CopyText(out, 8, stops, 3);
    EXPECT_STREQ(out, "N");
}

}  // namespace
