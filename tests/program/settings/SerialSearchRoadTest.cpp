// The serial search and the port list over the whole road: the program's
// wrappers, the Quorrane stand-in, Sorrix and simulated projectors on
// pseudo-terminals linked as COM78 and COM100 to COM112. Only those ports are opened.
#include "SettingsFixture.h"

#include "SimClient.h"
#include "UserDriver.h"
#include "core/Quorrane.h"
#include "settings/ComPorts.h"
#include "settings/SerialSearch.h"
#include "settings/frmAutoSearch.h"

namespace {

using testui::UserDriver;
using A = frmAutoSearchForm;

std::vector<int>& SearchPorts()
{
    static std::vector<int> ports;
    return ports;
}

class SerialSearchRoad : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset()) << sim.LastError();
        ResetSettingsState();
        DevSettingItems.Clear();
        ResIdOffset = 4000;
        OffLine = kFalse;
        AbortRequest = kFalse;
        AutoSearchWaitTime = 200;
        SerialAckTimeout = 1000;
        SerialReSendCount = 0;
        settings::SerialSearchPortsHook() = [] { return SearchPorts(); };
    }
    void TearDown() override
    {
        settings::SerialSearchPortsHook() = nullptr;
        ResetSettingsState();
        DevSettingItems.Clear();
    }
    void Named(int com, int baud, const std::string& name)
    {
        ASSERT_TRUE(sim.AddSerialLine(com, baud, {{0, 0, 1, ""}})) << sim.LastError();
        ASSERT_TRUE(sim.SetState(SimCom(com), 0, "name", name)) << sim.LastError();
    }
    static std::vector<std::string> RunSearch()
    {
        UserDriver d([] { return frmAutoSearch.Hwnd(); });
        d.Click(A::kCmdStart);
        int16_t target = 0;
        return d.Run([&] { frmAutoSearch.FormLoad(target, nullptr); }, 120000);
    }
    SimClient sim;
    BoxRecorder boxes;
};

// One projector per speed, a line where nobody answers and one that answers
// garbage: the four projectors become settings at their own speeds.
TEST_F(SerialSearchRoad, FindsOneProjectorPerSpeedAndSkipsSilentAndGarbagePorts)
{
    Named(100, 38400, "At38400");
    Named(101, 4800, "At4800");
    Named(102, 9600, "At9600");
    Named(103, 19200, "At19200");
    ASSERT_TRUE(sim.AddSerialLine(104, 38400, {})) << sim.LastError();
    Named(105, 38400, "Garbage");
    SimFault garbage;
    garbage.kind = "reply";
    garbage.hex = "5A5A0102030405";
    ASSERT_TRUE(sim.SetFault(SimCom(105), garbage)) << sim.LastError();
    SearchPorts() = {100, 101, 102, 103, 104, 105};

    const auto errors = RunSearch();
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    struct Want {
        int comIndex;
        int32_t speed;
        const char* name;
    } want[] = {
        {99, 38400, "At38400"}, {100, 4800, "At4800"}, {101, 9600, "At9600"}, {102, 19200, "At19200"}};
    ASSERT_EQ(DevSettingItems.Count(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const DevSetting& d = DevSettingItems.Item(i + 1);
        EXPECT_EQ(d.CommPort, want[i].comIndex);
        EXPECT_EQ(d.HistSpeed, want[i].speed);
        EXPECT_EQ(d.PjName, want[i].name);
        EXPECT_EQ(d.SectoinName, "Setting 00" + std::to_string(i + 1));
    }
    // The 19200 line heard the three slower attempts as noise, and nothing at 19200 after the find.
    const auto frames = sim.ReceivedFrames(SimCom(103));
    int unheard = 0;
    for (const SimFrame& f : frames) unheard += f.heard ? 0 : 1;
    EXPECT_GT(unheard, 0);

    // A second search on the 9600 port finds the same projector by its port.
    SearchPorts() = {102};
    const auto again = RunSearch();
    EXPECT_TRUE(again.empty()) << ::testing::PrintToString(again);
    EXPECT_EQ(DevSettingItems.Count(), std::size(want));
}

std::vector<int>& Asked()
{
    static std::vector<int> ports;
    return ports;
}
// Every port the list asks for is recorded; only this test's own lines are
// really opened, so no other test's serial line is touched.
int32_t OwnLinesOnly(int port)
{
    Asked().push_back(port);
    return port == 78 || port == 79 ? settings::ComPortProbe(port) : -1;
}

// The one-setting dialog's port list tries COM1 to COM256, not only the ports
// the system lists: Wine does not list a line linked into the prefix as COM78,
// yet it opens. (Wine does not refuse a second open of a pseudo-terminal port,
// so "Used" cannot be made on a real line here.)
TEST_F(SerialSearchRoad, PortListTriesEveryPortAlsoOnesTheSystemDoesNotList)
{
    ASSERT_TRUE(sim.AddSerialLine(78, 38400, {{0, 0, 1, ""}})) << sim.LastError();
    Asked().clear();
    settings::ComPortProbeHook() = OwnLinesOnly;
    const auto states = settings::ComPortStatesNow();
    settings::ComPortProbeHook() = settings::ComPortProbe;
    std::vector<int> every(256);
    for (int i = 0; i < 256; ++i) every[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(Asked(), every);
    EXPECT_EQ(states[77], 707) << "COM78 opens";
    EXPECT_EQ(states[78], 709) << "COM79 has no line";
    EXPECT_TRUE(sim.ReceivedFrames(SimCom(78)).empty()) << "a probe only opens the port";
}

}  // namespace
