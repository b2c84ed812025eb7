// The one-setting dialog driven as a user does, and the helpers behind it.
// Cases name only the inputs they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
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
