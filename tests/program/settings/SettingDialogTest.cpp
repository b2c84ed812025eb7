// The one-setting dialog driven as a user does, and the helpers behind it.
// Cases name only the inputs they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "RealInput.h"
#include "SettingsFixture.h"
#include "UserDriver.h"
#include "settings/ComPorts.h"
#include "settings/frmSetting.h"

namespace {

using testui::UserDriver;
using F = frmSettingForm;

HWND Dialog()
{
    return frmSetting.Hwnd();
}

DevSetting NewLan()
{
    DevSetting d;
    d.DevSettingName = "Setting1";
    d.DeviceSel = kDeviceLan;
    d.HistSpeed = 38400;
    d.PortNo = 7142;
    d.CurrentPj = 1;
    return d;
}

// Every box the case names is cleared and typed into, so the key filters run.
struct Input {
    std::string name = "P";
    std::vector<std::string> ip{"192", "168", "1", "20"};
    std::string port = "7142";
    std::string host;
    bool useHost = false;
    WPARAM packedChar = 0;  // a double-byte character typed after the name, lead byte high
};

struct Outcome {
    bool ok = false;
    std::vector<std::string> boxes;
};

Outcome Edit(DevSetting& dev, const Input& in, bool refused = false)
{
    BoxRecorder::Boxes().clear();
    UserDriver d(Dialog);
    d.Look([](HWND w) {
        SetDlgItemTextA(w, F::kTxtSetName, "");
        for (int i = 0; i < 4; ++i) SetDlgItemTextA(w, F::kTxtIpInp + i, "");
        SetDlgItemTextA(w, F::kTxtPort, "");
    });
    if (!in.name.empty()) d.Type(F::kTxtSetName, in.name);
    if (in.packedChar) {
        d.Look([&in](HWND w) { SendMessageA(GetDlgItem(w, F::kTxtSetName), WM_CHAR, in.packedChar, 1); });
    }
    if (!in.useHost) {
        for (int i = 0; i < 4; ++i)
            if (!in.ip[static_cast<std::size_t>(i)].empty())
                d.Type(F::kTxtIpInp + i, in.ip[static_cast<std::size_t>(i)]);
    } else {
        d.Click(F::kOptIpHost + 1);
        d.Look([](HWND w) { SetDlgItemTextA(w, F::kTxtIpHost, ""); });
        if (!in.host.empty()) d.Type(F::kTxtIpHost, in.host);
    }
    if (!in.port.empty()) d.Type(F::kTxtPort, in.port);
    d.Click(F::kCmdOk);
    // A refused OK leaves the window open: close it as the user would.
    if (refused) d.WaitUntil([] { return !BoxRecorder::Boxes().empty(); }, "refusal").Click(F::kCmdCancel);
    Outcome out;
    const auto errors = d.Run([&] { out.ok = frmSetting.FormLoad(dev, nullptr); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    for (const auto& b : BoxRecorder::Boxes()) out.boxes.push_back(b.text);
    return out;
}

class SettingDialogTest : public ::testing::Test {
 protected:
    BoxRecorder boxes;
};

TEST_F(SettingDialogTest, LanInputTable)
{
    struct Case {
        const char* what;
        Input in;
        int32_t msg;  // 0: accepted
        std::string ip;
        int32_t port = 7142;
    } cases[] = {
        {"plain address", {}, 0, "192.168.1.20"},
        {"leading zeros dropped", {.ip = {"007", "1", "1", "1"}}, 0, "7.1.1.1"},
        {"all four empty", {.ip = {"", "", "", ""}}, 1517, ""},
        {"one part empty", {.ip = {"10", "", "1", "1"}}, 1517, ""},
        {"part above 255", {.ip = {"256", "1", "1", "1"}}, 1517, ""},
        // Addresses the user.lst reader drops at the next start.
        {"all zero", {.ip = {"0", "0", "0", "0"}}, 1530, ""},
        {"loopback", {.ip = {"127", "0", "0", "1"}}, 1530, ""},
        {"broadcast", {.ip = {"10", "0", "0", "255"}}, 1530, ""},
        {"class E", {.ip = {"224", "1", "1", "1"}}, 1530, ""},
        {"port empty", {.port = ""}, 1516, ""},
        {"port 0", {.port = "0"}, 1518, ""},
        {"port 65536", {.port = "65536"}, 1518, ""},
        {"port too big for 32 bits", {.port = "9999999999"}, 1518, ""},
        {"port 65535", {.port = "65535"}, 0, "192.168.1.20", 65535},
        {"port letters refused by the box", {.port = "8a0"}, 0, "192.168.1.20", 80},
    };
    for (const auto& c : cases) {
        DevSetting dev = NewLan();
        const Outcome out = Edit(dev, c.in, c.msg != 0);
        SCOPED_TRACE(c.what);
        if (c.msg == 0) {
            EXPECT_TRUE(out.ok);
            EXPECT_TRUE(out.boxes.empty());
            EXPECT_EQ(dev.IpAddress, c.ip);
            EXPECT_EQ(dev.PortNo, c.port);
            EXPECT_EQ(dev.DevSettingName, "P");
        } else {
            EXPECT_FALSE(out.ok);
            ASSERT_EQ(out.boxes.size(), 1u);
            EXPECT_EQ(out.boxes[0], GetResString(c.msg));
            EXPECT_EQ(dev.IpAddress, "");
            EXPECT_EQ(dev.DevSettingName, "Setting1");
        }
    }
}

TEST_F(SettingDialogTest, HostNameAndNameLimits)
{
    DevSetting dev = NewLan();
    Outcome out = Edit(dev, {.host = "proj-1", .useHost = true});
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(dev.LanType, 1);
    EXPECT_EQ(dev.HostName, "proj-1");

    dev = NewLan();
    out = Edit(dev, {.host = "", .useHost = true}, true);
    ASSERT_EQ(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0], GetResString(1519));

    // A name of 33 bytes: the 33rd is refused with the message, OK stores 32.
    // Only the length counts: the name of another setting is taken as typed.
    DevSetting other = NewLan();
    other.DevSettingName = "Hall";
    other.Key = NewDevSettingKey();
    DevSettingItems.Clear();
    DevSettingItems.Add(other);
    struct NameCase {
        std::string typed, stored;
        std::size_t messages;
    } names[] = {{"", "", 0},
                 {"a", "a", 0},
                 {std::string(32, 'b'), std::string(32, 'b'), 0},
                 {std::string(33, 'c'), std::string(32, 'c'), 1},
                 {"Hall", "Hall", 0}};
    for (const auto& n : names) {
        dev = NewLan();
        out = Edit(dev, {.name = n.typed});
        EXPECT_TRUE(out.ok) << n.typed;
        EXPECT_EQ(dev.DevSettingName, n.stored);
        ASSERT_EQ(out.boxes.size(), n.messages);
        if (n.messages) {
            EXPECT_EQ(out.boxes[0], GetResString(753));
        }
    }
    EXPECT_EQ(DevSettingItems.Count(), 1u);
    EXPECT_EQ(DevSettingItems.Item(1).DevSettingName, "Hall");
    DevSettingItems.Clear();
}

TEST_F(SettingDialogTest, DoubleByteNameIsCutAtTheLimitWhole)
{
    const unsigned char lead = 0x82;  // code page 932: "あ" is 82 A0
    if (!IsDBCSLeadByte(lead)) GTEST_SKIP() << "needs a double-byte code page";
    const std::string a("\x82\xA0");
    DevSetting dev = NewLan();
    // 31 bytes, then a double-byte character that would make 33: refused.
    Outcome out = Edit(dev, {.name = std::string(31, 'x'), .packedChar = 0x82A0});
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(dev.DevSettingName, std::string(31, 'x'));
    ASSERT_EQ(out.boxes.size(), 1u);
    // 30 bytes and one double-byte character: exactly 32.
    dev = NewLan();
    out = Edit(dev, {.name = std::string(30, 'x'), .packedChar = 0x82A0});
    EXPECT_EQ(dev.DevSettingName, std::string(30, 'x') + a);
    EXPECT_TRUE(out.boxes.empty());
}

// The ways a finished double-byte character comes from an input method.
enum class ImePath {
    UnicodeKeys,      // SendInput KEYEVENTF_UNICODE: the system's VK_PACKET, a Unicode WM_CHAR
                      // that PeekMessageA hands to the program's pump as two WM_CHAR bytes
    ImeResult,        // the input-method manager completes a composition: WM_IME_COMPOSITION
                      // with the result string, which the default procedure sends on as WM_IME_CHAR
    ImeCharPosted,    // WM_IME_CHAR posted, lead byte high
    TwoCharsPosted,   // WM_CHAR posted twice, lead byte then trail byte
    UnicodeCharSent,  // a Unicode WM_CHAR sent, which the system converts for the ANSI box
};

std::string Ansi(const std::wstring& text)
{
    std::string out(text.size() * 2 + 1, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(),
                                      static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
}

void Deliver(ImePath path, HWND box, const std::wstring& text)
{
    SetFocus(box);
    if (path == ImePath::UnicodeKeys) {
        testui::RealUnicodeText(box, text);
    } else if (path == ImePath::UnicodeCharSent) {
        for (const wchar_t ch : text) SendMessageW(box, WM_CHAR, ch, 1);
    } else if (path == ImePath::ImeResult) {
        EXPECT_TRUE(testui::ImeResultText(box, text)) << "the name box has an input context";
    } else {
        for (const wchar_t ch : text) {
            const std::string bytes = Ansi(std::wstring(1, ch));
            const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
            if (bytes.size() == 1) {
                PostMessageA(box, WM_CHAR, b(0), 1);
            } else if (path == ImePath::ImeCharPosted) {
                PostMessageA(box, WM_IME_CHAR, static_cast<WPARAM>(b(0) << 8 | b(1)), 1);
            } else {
                PostMessageA(box, WM_CHAR, b(0), 1);
                PostMessageA(box, WM_CHAR, b(1), 1);
            }
        }
    }
}

// Typed Japanese in the setting name: every path gives the box whole
// characters, each counted as two bytes against the 32-byte limit.
TEST_F(SettingDialogTest, TypedJapaneseNameComesWholeByEveryInputPath)
{
    if (!IsDBCSLeadByte(0x89)) GTEST_SKIP() << "needs code page 932";
    const std::wstring kai = L"\u4F1A";                   // 89 EF
    const std::wstring meeting = L"\u4F1A\u8B70\u5BA4A";  // 89 EF 8B 63 8E BA 41
    std::wstring sixteen, seventeen;
    for (int i = 0; i < 16; ++i) sixteen += kai;
    seventeen = sixteen + kai;
    struct Case {
        const char* what;
        std::string before;  // already in the box, caret at its end
        std::wstring typed;
        std::string stored;
        std::size_t messages;
    } cases[] = {
        {"one character", "", kai, "\x89\xEF", 0},
        {"a mix", "", meeting, "\x89\xEF\x8B\x63\x8E\xBA\x41", 0},
        {"16 fill the 32 bytes", "", sixteen, Ansi(sixteen), 0},
        {"a 17th is refused whole", "", seventeen, Ansi(sixteen), 1},
        {"after 31 letters", std::string(31, 'x'), kai, std::string(31, 'x'), 1},
        {"after 30 letters", std::string(30, 'x'), kai, std::string(30, 'x') + "\x89\xEF", 0},
    };
    const std::pair<ImePath, const char*> paths[] = {{ImePath::UnicodeKeys, "Unicode keys (SendInput)"},
                                                     {ImePath::ImeResult, "input-method result"},
                                                     {ImePath::ImeCharPosted, "WM_IME_CHAR"},
                                                     {ImePath::TwoCharsPosted, "two WM_CHAR"},
                                                     {ImePath::UnicodeCharSent, "Unicode WM_CHAR sent"}};
    for (const auto& [path, pathName] : paths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pathName) + ": " + c.what);
            boxes.Boxes().clear();
            DevSetting dev = NewLan();
            dev.DeviceSel = kDeviceSerial;  // OK stores the name without further checks
            UserDriver d(Dialog);
            std::string shown;
            d.Look([&](HWND w) {
                HWND box = GetDlgItem(w, F::kTxtSetName);
                SetWindowTextA(box, c.before.c_str());
                SendMessageA(box, EM_SETSEL, c.before.size(), c.before.size());
                Deliver(path, box, c.typed);
            });
            d.WaitUntil(
                [&] {
                    shown = testui::TextOf(Dialog(), F::kTxtSetName);
                    return shown == c.stored && boxes.Boxes().size() == c.messages;
                },
                "the typed name");
            d.Click(F::kCmdOk);
            bool ok = false;
            const auto errors = d.Run([&] { ok = frmSetting.FormLoad(dev, nullptr); }, 5000);
            EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
            EXPECT_TRUE(ok);
            EXPECT_EQ(dev.DevSettingName, c.stored) << "shown: " << ::testing::PrintToString(shown);
            EXPECT_EQ(boxes.Boxes().size(), c.messages);
            if (c.messages && !boxes.Boxes().empty()) {
                EXPECT_EQ(boxes.Boxes()[0].text, GetResString(753));
            }
        }
    }
}

TEST_F(SettingDialogTest, SerialPortAndCancelKeepKindChoice)
{
    DevSetting dev = NewLan();
    dev.DeviceSel = kDeviceSerial;
    dev.CommPort = 2;
    UserDriver d(Dialog);
    std::string shownPort;
    d.Look([&](HWND w) { shownPort = testui::TextOf(w, F::kCboSelPort); });
    d.Look([](HWND w) {
        SendDlgItemMessageA(w, F::kCboSelPort, CB_SETCURSEL, 4, 0);
        SendMessageA(w, WM_COMMAND, MAKEWPARAM(F::kCboSelPort, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(w, F::kCboSelPort)));
    });
    d.Click(F::kCmdOk);
    bool ok = false;
    EXPECT_TRUE(d.Run([&] { ok = frmSetting.FormLoad(dev, nullptr); }).empty());
    EXPECT_TRUE(ok);
    EXPECT_EQ(shownPort, "COM3");
    EXPECT_EQ(dev.CommPort, 4);
    EXPECT_EQ(dev.DeviceSel, kDeviceSerial);

    // Switching to LAN and back fills the port states (offline: every port
    // available, none opened); Cancel returns false but the working copy keeps
    // the last kind chosen.
    const VBool wasOffline = OffLine;
    OffLine = kTrue;
    UserDriver c(Dialog);
    std::string com1State;
    c.Click(F::kOptSelDevice).Click(F::kOptSelDevice + 1);
    c.WaitUntil([] { return !frmSetting.ComStatusList().Text(0, 1).empty(); }, "port states");
    c.Look([&](HWND) { com1State = frmSetting.ComStatusList().Text(0, 1); });
    c.Click(F::kOptSelDevice).Click(F::kCmdCancel);
    const auto errors = c.Run([&] { ok = frmSetting.FormLoad(dev, nullptr); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_FALSE(ok);
    OffLine = wasOffline;
    EXPECT_EQ(dev.DeviceSel, kDeviceLan);
    EXPECT_EQ(com1State, GetResString(707));
}

TEST(SettingHelpersTest, IpAddressParseTable)
{
    struct Case {
        std::string text, p1, p2, p3, p4;
    } cases[] = {
        {"192.168.001.010", "192", "168", "1", "10"},
        {"10..2.3", "10", "", "2", "3"},
        {"1.2.3", "1", "2", "", ""},
        {"nodots", "", "", "", ""},
        {"", "", "", "", ""},
        {"a.2.3.4", "", "2", "3", "4"},
    };
    for (const auto& c : cases) {
        std::string p[4];
        IpAddressParse(c.text, p[0], p[1], p[2], p[3]);
        EXPECT_EQ((std::vector<std::string>{p[0], p[1], p[2], p[3]}),
                  (std::vector<std::string>{c.p1, c.p2, c.p3, c.p4}))
            << c.text;
    }
}

// Port probes: every port from COM1 to COM256 is tried in order; the states by result.
std::vector<int> g_probed;
std::vector<int32_t> g_closed;
int32_t Probe(int port)
{
    g_probed.push_back(port);
    return port == 1 ? 7 : port == 3 ? -3 : -5;
}
void Close(int32_t handle)
{
    g_closed.push_back(handle);
}

TEST(SettingHelpersTest, ComPortStatesTryEveryPort)
{
    g_probed.clear();
    g_closed.clear();
    const auto s = settings::ComPortStates(Probe, Close);
    ASSERT_EQ(g_probed.size(), 256u);
    for (std::size_t i = 0; i < g_probed.size(); ++i) EXPECT_EQ(g_probed[i], static_cast<int>(i + 1));
    EXPECT_EQ(g_closed, (std::vector<int32_t>{7}));
    EXPECT_EQ(s[0], 707);
    EXPECT_EQ(s[2], 708);
    EXPECT_EQ(s[3], 709);
    EXPECT_EQ(s[1], 709);
    EXPECT_EQ(s[255], 709);
}

}  // namespace
