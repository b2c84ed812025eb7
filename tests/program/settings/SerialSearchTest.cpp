// The serial search's steps over a scripted line-up of ports, and its window
// as a user drives it. What answers where is the table's; the road test runs
// the same search over simulated projectors on pseudo-terminals.
#include "SettingsFixture.h"

#include <map>
#include <utility>

#include "UserDriver.h"
#include "settings/SerialSearch.h"
#include "settings/frmAutoSearch.h"

namespace {

using settings::SerialSearch;
using testui::UserDriver;
using A = frmAutoSearchForm;

// port index -> speed -> result; a name for the 1s.
struct Line {
    int answerSpeed = 0;  // 0: never answers
    bool present = true;
    std::string name;
};
// Keys are zero-based port indexes, one below the COM number: Lines()[2] scripts COM3. The
// search's own port list holds COM numbers, so a case that scripts index 2 passes 3 to
// SerialSearch.
std::map<int16_t, Line>& Lines()
{
    static std::map<int16_t, Line> lines;
    return lines;
}
std::vector<std::pair<int16_t, int32_t>>& Probes()
{
    static std::vector<std::pair<int16_t, int32_t>> probes;
    return probes;
}
std::vector<std::pair<int32_t, int32_t>>& Acks()
{
    static std::vector<std::pair<int32_t, int32_t>> acks;
    return acks;
}
// Runs inside a probe, after it is recorded and before its result is worked out, so a case can
// change the search's state in the middle of a step. Null does nothing.
void (*g_duringProbe)() = nullptr;

// Stands in for the real port check with the same results: -1 the port cannot be opened, 0 no
// answer at this speed, 1 a projector answered. Only the name's characters are copied, with no
// terminating zero, so the caller's buffer must be zeroed beforehand.
int16_t Scripted(int16_t port, int32_t speed, uint8_t (&name)[257])
{
    Probes().push_back({port, speed});
    if (g_duringProbe) g_duringProbe();
    // Looked up with find, because operator[] would insert a default Line, which is present but
    // silent, and turn an unscripted port into one that costs pauses.
    auto it = Lines().find(port);
    if (it == Lines().end() || !it->second.present) return -1;
    if (it->second.answerSpeed != speed) return 0;
    std::copy(it->second.name.begin(), it->second.name.end(), name);
    return 1;
}
// One probe leaves two entries here: the short values set for the probe, then the configured ones
// put back.
void RecordAck(int32_t ms, int32_t resend)
{
    Acks().push_back({ms, resend});
}

// A setting that exists before the search. comIndex is zero-based like the script's keys, and the
// key is built from it alone, so two settings for one port would share a key.
DevSetting Serial(int comIndex, int32_t speed, const std::string& section)
{
    DevSetting d;
    d.DevSettingName = "Existing" + std::to_string(comIndex);
    d.DeviceSel = kDeviceSerial;
    d.CommPort = static_cast<uint8_t>(comIndex);
    d.HistSpeed = speed;
    d.SectoinName = section;
    d.Key = "existing" + std::to_string(comIndex);
    return d;
}

class SerialSearchSteps : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ResetSettingsState();
        DevSettingItems.Clear();
        ResIdOffset = 4000;
        Lines().clear();
        Probes().clear();
        Acks().clear();
        // Cleared before each case, since a hook left by an earlier one would act on a search that
        // no longer exists.
        g_duringProbe = nullptr;
        AbortRequest = kFalse;
        OffLine = kFalse;
        // The cases count on these three values: 600 ms gives the pause lengths, and 2500 with 2
        // is the pair expected back after a probe.
        AutoSearchWaitTime = 600;
        SerialAckTimeout = 2500;
        SerialReSendCount = 2;
    }
    void TearDown() override
    {
        ResetSettingsState();
        DevSettingItems.Clear();
        AbortRequest = kFalse;
        // The port list hook is global; left in place, it would replace the port list for later
        // tests.
        settings::SerialSearchPortsHook() = nullptr;
    }
    // Ticks until the search ends; returns the number of ticks.
    static int RunToEnd(SerialSearch& s, SerialSearch::Outcome* last = nullptr)
    {
        int ticks = 0;
        SerialSearch::Outcome o;
        // The cap makes a search that never ends come back as Going, so the case fails on its
        // expectations instead of hanging.
        do {
            o = s.Step();
            ++ticks;
        } while (o == SerialSearch::Outcome::Going && ticks < 10000);
        if (last) *last = o;
        return ticks;
    }
    BoxRecorder boxes;
};

// COM1 absent, COM3 answers only at 9600, COM4 stays silent.
TEST_F(SerialSearchSteps, SpeedOrderPausesAndSkipsOnOnePortAfterAnother)
{
    // COM1, COM3 and COM4 by their zero-based keys.
    Lines()[0] = {0, false, ""};
    Lines()[2] = {9600, true, "Lab"};
    Lines()[3] = {0, true, ""};
    SerialSearch s({1, 3, 4}, Scripted, RecordAck);
    SerialSearch::Outcome last;
    const int ticks = RunToEnd(s, &last);
    EXPECT_EQ(last, SerialSearch::Outcome::Ended);
    const std::vector<std::pair<int16_t, int32_t>> expected = {
        {0, 38400}, {0, 4800}, {0, 9600}, {0, 19200},  // absent: no pauses
        {2, 38400}, {2, 4800}, {2, 9600},              // found: 19200 skipped
        {3, 38400}, {3, 4800}, {3, 9600}, {3, 19200}};
    EXPECT_EQ(Probes(), expected);
    // Pauses of 600 ms (three ticks) after the silent probes below 19200 bit/s:
    // two on COM3, three on COM4.
    EXPECT_EQ(ticks, 11 + 5 * 3);
    // Two entries for each of the 11 probes, the absent port's four included.
    ASSERT_EQ(Acks().size(), 22u);
    for (std::size_t i = 0; i < Acks().size(); i += 2) {
        EXPECT_EQ(Acks()[i], (std::pair<int32_t, int32_t>{1000, 0}));
        EXPECT_EQ(Acks()[i + 1], (std::pair<int32_t, int32_t>{2500, 2})) << "configured values back at once";
    }
    // Items count from 1. The silent and the absent port leave no setting behind.
    ASSERT_EQ(DevSettingItems.Count(), 1u);
    const DevSetting& d = DevSettingItems.Item(1);
    EXPECT_EQ(d.PjName, "Lab");
    EXPECT_EQ(d.DeviceSel, kDeviceSerial);
    EXPECT_EQ(d.CommPort, 2);
    EXPECT_EQ(d.HistCommPort, 2);
    EXPECT_EQ(d.HistSpeed, 9600);
    EXPECT_EQ(d.PortNo, 7142);
    EXPECT_EQ(d.CurrentPj, 1);
    EXPECT_EQ(d.AutoSerch, 1);
    EXPECT_EQ(d.DevSettingName, "Setting1");
    EXPECT_EQ(d.SectoinName, "Setting 001");
    EXPECT_EQ(d.bytSectionNameType, 1);
    EXPECT_EQ(s.Found(), (std::vector<std::string>{"COM3"}));
    EXPECT_EQ(SectionAddedList, (std::vector<std::string>{"", "Setting 001"}));
    EXPECT_FALSE(s.SearchRunning());
    EXPECT_EQ(s.WaitRemaining(), 0);
}

// A port is known only with its speed: a projector answering where a serial
// setting has that port and that speed is listed and not added; on a port
// whose setting has another speed it becomes a second setting for that port.
TEST_F(SerialSearchSteps, AKnownPortAndSpeedIsListedButAnotherSpeedAddsASecondSetting)
{
    // COM3 is known at the speed where it will answer; COM7 is known at 38400 but will answer at
    // 4800. Sections 001 and 003 are taken, which leaves a gap for the first new setting.
    DevSettingItems.Add(Serial(2, 9600, "Setting 001"));
    DevSettingItems.Add(Serial(6, 38400, "Setting 003"));
    Lines()[2] = {9600, true, "Known"};
    Lines()[6] = {4800, true, "New"};
    Lines()[7] = {19200, true, ""};  // an error reply: a projector without a name
    SerialSearch s({3, 7, 8}, Scripted, RecordAck);
    AutoSearchWaitTime = 0;
    RunToEnd(s);
    EXPECT_EQ(s.Found(), (std::vector<std::string>{"COM3", "COM7", "COM8"}));
    // Two existing settings plus COM7 and COM8; COM3 matched on both port and speed, so it was
    // listed without being added.
    ASSERT_EQ(DevSettingItems.Count(), 4u);
    const DevSetting& second = DevSettingItems.Item(3);
    EXPECT_EQ(second.PjName, "New");
    EXPECT_EQ(second.CommPort, 6);
    EXPECT_EQ(second.HistSpeed, 4800);
    EXPECT_EQ(second.SectoinName, "Setting 002") << "the free number between 1 and 3";
    EXPECT_EQ(second.DevSettingName, "Setting1");
    EXPECT_EQ(DevSettingItems.Item(4).PjName, "");
    EXPECT_EQ(DevSettingItems.Item(4).HistSpeed, 19200);
    // With 001 to 003 now in use the next section is 004, while the display names run on their own
    // count and reach Setting2.
    EXPECT_EQ(DevSettingItems.Item(4).SectoinName, "Setting 004");
    EXPECT_EQ(DevSettingItems.Item(4).DevSettingName, "Setting2");
}

TEST_F(SerialSearchSteps, TheTwoThousandthSettingIsTheLast)
{
    // 1999 settings leave room for one. They are LAN settings, so none can match a scanned port.
    for (int i = 0; i < 1999; ++i) {
        DevSetting d;
        d.DeviceSel = kDeviceLan;
        d.Key = "k" + std::to_string(i);
        DevSettingItems.Add(d);
    }
    Lines()[0] = {38400, true, "A"};
    Lines()[1] = {38400, true, "B"};
    Lines()[2] = {38400, true, "C"};
    SerialSearch s({1, 2, 3}, Scripted, RecordAck);
    SerialSearch::Outcome last;
    RunToEnd(s, &last);
    EXPECT_EQ(last, SerialSearch::Outcome::Limit);
    EXPECT_EQ(DevSettingItems.Count(), 2000u);
    EXPECT_EQ(DevSettingItems.Item(2000).PjName, "A");
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, "Up to 2000 settings can be entered.");
    EXPECT_EQ(BoxRecorder::Boxes()[0].style & MB_ICONMASK, static_cast<uint32_t>(MB_ICONHAND));
    // COM1 fills place 2000, COM2 answers but finds no room, and COM3 is not tried.
    EXPECT_EQ(Probes().size(), 2u) << "the search ended at the limit";
    EXPECT_EQ(AbortRequest, kFalse);
}

TEST_F(SerialSearchSteps, AStopCutsThePauseShortAndOpensNothing)
{
    Lines()[0] = {0, true, ""};
    SerialSearch s({1, 2}, Scripted, RecordAck);
    // The first step probes and starts the pause; each later step takes 200 ms off it, so 600
    // becomes 400 on the second.
    EXPECT_EQ(s.Step(), SerialSearch::Outcome::Going);
    EXPECT_EQ(s.WaitRemaining(), 600);
    EXPECT_EQ(s.Step(), SerialSearch::Outcome::Going);
    EXPECT_EQ(s.WaitRemaining(), 400);
    AbortRequest = kTrue;
    EXPECT_EQ(s.Step(), SerialSearch::Outcome::Ended);
    EXPECT_EQ(Probes().size(), 1u) << "no port is opened after the stop";
    // The search takes the stop request back itself; left set, it would still stand when the next
    // search starts.
    EXPECT_EQ(AbortRequest, kFalse);
    EXPECT_EQ(s.AnimationFrame(), 0);
}

// A global because g_duringProbe is a plain function pointer, and a lambda that captured the
// search could not convert to one. It is valid only while that case's search lives.
SerialSearch* g_abandon = nullptr;

// The window closed while a probe ran: the port's answer adds nothing, and the
// serial values are back all the same.
TEST_F(SerialSearchSteps, AStepWhoseWindowClosedDuringTheProbeAddsNothing)
{
    Lines()[0] = {38400, true, "Late"};
    SerialSearch s({1}, Scripted, RecordAck);
    g_abandon = &s;
    // The window goes while the probe is still running, so the step gets a successful answer for a
    // search already abandoned.
    g_duringProbe = [] { g_abandon->Abandon(); };
    EXPECT_EQ(s.Step(), SerialSearch::Outcome::Ended);
    EXPECT_EQ(DevSettingItems.Count(), 0u);
    EXPECT_EQ(Acks().back(), (std::pair<int32_t, int32_t>{2500, 2}));
    EXPECT_TRUE(s.Found().empty());
}

TEST_F(SerialSearchSteps, OfflineOnlyTheFirstTwoPortsAreVisited)
{
    OffLine = kTrue;
    EXPECT_EQ(settings::SerialSearchPorts(), (std::vector<int>{1, 2}));
    uint8_t name[257]{};
    // Index 2 is COM3, the first port past the two visited offline, so it is reported as not
    // openable.
    EXPECT_EQ(settings::ComPortPjCheck(2, 38400, name), -1);
    // The hook wins over the offline pair, but its list is still tidied: 0 and 300 are dropped as
    // out of range, the second 5 is merged and the rest is sorted.
    settings::SerialSearchPortsHook() = [] { return std::vector<int>{0, 5, 3, 5, 300}; };
    EXPECT_EQ(settings::SerialSearchPorts(), (std::vector<int>{3, 5}));
}

// Passed as a function because the window does not exist until FormLoad runs; the driver asks for
// the handle when it needs it.
HWND SearchWindow()
{
    return frmAutoSearch.Hwnd();
}

// Puts the scripted probe into the global form and gives it three ports, COM101 to COM103. The
// base SetUp must run first, since it sets the 600 ms pause that is then turned off here.
class AutoSearchWindow : public SerialSearchSteps {
 protected:
    void SetUp() override
    {
        SerialSearchSteps::SetUp();
        frmAutoSearch.probe = Scripted;
        frmAutoSearch.ack = RecordAck;
        AutoSearchWaitTime = 0;
        settings::SerialSearchPortsHook() = [] { return std::vector<int>{101, 102, 103}; };
    }
    void TearDown() override
    {
        // The form outlives the test, so the real port check goes back in for whoever loads it
        // next.
        frmAutoSearch.probe = settings::ComPortPjCheck;
        frmAutoSearch.ack = nullptr;
        SerialSearchSteps::TearDown();
    }
};

TEST_F(AutoSearchWindow, StartRunsTheSearchAndTheWindowClosesAtItsEnd)
{
    // Index 101 is COM102, the middle port, so the search has to pass a port before the find and
    // go on to one after it.
    Lines()[101] = {4800, true, "Found"};
    std::string caption, status;
    // cancelShown and optShown start as the opposite of what is expected, so a look that never ran
    // would fail the case.
    bool startShown = false, cancelShown = true, optShown = true;
    RECT start{}, cancel{};
    std::vector<std::string> listed;
    UserDriver d(SearchWindow);
    d.Look([&](HWND w) {
         char buf[128];
         GetWindowTextA(w, buf, sizeof buf);
         caption = buf;
         cancelShown = IsWindowVisible(GetDlgItem(w, A::kCmdCancel));
         optShown = IsWindowVisible(GetDlgItem(w, A::kChkOpt));
         GetWindowRect(GetDlgItem(w, A::kCmdStart), &start);
         GetWindowRect(GetDlgItem(w, A::kCmdCancel), &cancel);
     })
        .Click(A::kCmdStart)
        .Look([&](HWND w) {
            char buf[128];
            GetDlgItemTextA(w, A::kLblStatus, buf, sizeof buf);
            status = buf;
            startShown = IsWindowVisible(GetDlgItem(w, A::kCmdStart));
        })
        .WaitUntil(
            [&] {
                HWND list = GetDlgItem(frmAutoSearch.Hwnd(), A::kLstIpAddress);
                // The condition is polled, so the list is read afresh each time and does not pile
                // up entries from earlier tries.
                listed.clear();
                for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
                    char buf[32] = {};
                    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
                    listed.push_back(buf);
                }
                return !listed.empty();
            },
            "a port listed");
    int16_t target = 0;
    // The steps queued above run while FormLoad holds the window open; nothing in them closes it,
    // so the return shows that the search's end did.
    const auto errors = d.Run([&] { frmAutoSearch.FormLoad(target, nullptr); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(caption, "Auto search( Serial )");
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(optShown);
    EXPECT_TRUE(EqualRect(&start, &cancel)) << "Start stands exactly where Cancel does";
    EXPECT_EQ(status, "COM101 Now searching...");
    EXPECT_FALSE(startShown);
    EXPECT_EQ(listed, (std::vector<std::string>{"COM102"}));
    ASSERT_EQ(DevSettingItems.Count(), 1u);
    EXPECT_EQ(DevSettingItems.Item(1).CommPort, 101);
    EXPECT_EQ(DevSettingItems.Item(1).HistSpeed, 4800);
    // COM101 and COM103 are absent and take all four speeds; COM102 answers at 4800, the second
    // one tried.
    EXPECT_EQ(Probes().size(), 4u + 2u + 4u);
}

// The close box is refused while the search runs and stops it at the next
// tick; Esc closes at once.
TEST_F(AutoSearchWindow, CloseBoxStopsARunningSearchAndEscClosesAtOnce)
{
    bool refused = false;
    UserDriver d(SearchWindow);
    d.Click(A::kCmdStart).WaitUntil([] { return Probes().size() >= 1; }, "the first probe").Look([&](HWND w) {
        // Sent rather than posted, so the refusal has been handled when the next line checks that
        // the form is still loaded and the stop is requested.
        SendMessageA(w, WM_CLOSE, 0, 0);
        refused = frmAutoSearch.IsLoaded() && AbortRequest == kTrue;
    });
    int16_t target = 0;
    auto errors = d.Run([&] { frmAutoSearch.FormLoad(target, nullptr); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(refused);
    // No port is scripted here, so a full run would make 3 x 4 = 12 probes.
    EXPECT_LT(Probes().size(), 12u) << "the search stopped early";
    EXPECT_EQ(AbortRequest, kFalse);

    // Emptied so that the second part can show that Esc, pressed without Start, leaves no probe
    // behind.
    Probes().clear();
    int16_t frameAtLoad = -1;
    UserDriver esc(SearchWindow);
    esc.Look([&](HWND) { frameAtLoad = frmAutoSearch.AnimationFrame(); }).Key(VK_ESCAPE);
    errors = esc.Run([&] { frmAutoSearch.FormLoad(target, nullptr); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(Probes().empty());
    EXPECT_EQ(frameAtLoad, 0);
}

}  // namespace
