// The adapter list, the search table and the LAN search window, over adapters
// and a search library of the test's own: nothing is sent anywhere.
#include <winsock2.h>

#include "LanSearchFixture.h"
#include "SettingsFixture.h"

#include <atomic>
#include <functional>

#include "UserDriver.h"
#include "settings/DevSettingModel.h"
#include "settings/SearchDlg.h"

namespace {

using testui::UserDriver;
using W = SearchDlgForm;

// Checks the LAN search from the adapter list through the result table to the window, with a
// scripted library in place of the real one. SetUp hooks in the fake adapters and the fake
// library. Opening and beginning a search hands the library its records and a callback; a test
// then calls that callback through Answer, and the program's table fills. The window tests queue
// user steps on a UserDriver, which runs them while FormShow is open, and compare the captured
// values after it returns. The fakes are shared statics, so they are cleared before each test.
class LanSearch : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ResetSettingsState();
        DevSettingItems.Clear();
        ResIdOffset = 4000;
        FakeNics().clear();
        FakeTessvik::Get().Reset();
        settings::AdaptersInfoHook() = FakeAdaptersInfo;
        settings::TessvikApiHook() = FakeTessvik::Api();
        settings::LanSearchPort() = 5320;
    }
    void TearDown() override
    {
        // Ends and closes a search that a test left open. This has to come before the hooks
        // change, while the fake library that started the search is still in place.
        PjSearchEnd();
        PjSearchClose();
        settings::TessvikApiHook() = nullptr;
        settings::AdaptersInfoHook() = ::GetAdaptersInfo;
        ResetSettingsState();
        DevSettingItems.Clear();
    }
    BoxRecorder boxes;
};

TEST_F(LanSearch, AdapterListHoldsWiredAndWirelessAdaptersOnly)
{
    // Only the Ethernet and the IEEE 802.11 adapter qualify. The wired description ends in blanks
    // and a tab, which the list must trim.
    FakeNics() = {{MIB_IF_TYPE_LOOPBACK, "Loopback", "127.0.0.1", "255.0.0.0", ""},
                  {MIB_IF_TYPE_ETHERNET, "Wired NIC \t ", "10.0.0.5", "255.255.255.0", "10.0.0.1"},
                  {131, "Tunnel", "10.9.0.1", "255.255.255.255", ""},
                  {IF_TYPE_IEEE80211, "Wireless", "172.16.3.4", "255.255.0.0", "172.16.0.1"}};
    std::vector<NicInfo> list;
    ASSERT_TRUE(GetNicList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].NicName, "Wired NIC");
    EXPECT_EQ(list[0].IpAddress, "10.0.0.5");
    EXPECT_EQ(list[0].SubnetMask, "255.255.255.0");
    EXPECT_EQ(list[0].DefaultGateway, "10.0.0.1");
    EXPECT_EQ(list[1].NicName, "Wireless");

    FakeNics() = {{MIB_IF_TYPE_LOOPBACK, "Loopback", "127.0.0.1", "255.0.0.0", ""}};
    EXPECT_FALSE(GetNicList(list));
    EXPECT_TRUE(list.empty()) << "none qualifies: the list is none";

    list = {NicInfo{"kept", "", "", ""}};
    // With no adapters the fake returns ERROR_NO_DATA instead of a chain. Unlike a query that
    // succeeds and finds nothing suitable, this must not empty the caller's list.
    FakeNics().clear();  // the system query fails
    EXPECT_FALSE(GetNicList(list));
    ASSERT_EQ(list.size(), 1u) << "a failed query leaves the list as it was";
}

// The records handed to the library: the adapter and its directed broadcast.
TEST_F(LanSearch, RecordsCarryTheAdapterAndItsDirectedBroadcast)
{
    struct Case {
        const char *ip, *mask, *broadcast;
    } cases[] = {{"192.168.10.25", "255.255.255.0", "192.168.10.255"},
                 {"172.16.3.4", "255.255.0.0", "172.16.255.255"}};
    for (const Case& c : cases) {
        FakeTessvik::Get().Reset();
        ASSERT_TRUE(PjSearchOpen(c.ip, c.mask, 5320));
        ASSERT_TRUE(PjSearchBegin());
        const auto& f = FakeTessvik::Get();
        // 2 is AF_INET. The address is at offset 4 of the adapter record and the mask at offset
        // 24.
        EXPECT_EQ(f.nic[0], 2);
        uint32_t addr, mask;
        std::memcpy(&addr, f.nic + 4, 4);
        std::memcpy(&mask, f.nic + 24, 4);
        EXPECT_EQ(addr, inet_addr(c.ip));
        EXPECT_EQ(mask, inet_addr(c.mask));
        EXPECT_EQ(f.dest[0], 2);
        // 5320 is 0x14C8, so the high byte 0x14 comes first.
        EXPECT_EQ(f.dest[2], 0x14);  // 5320 in network byte order
        EXPECT_EQ(f.dest[3], 0xC8);
        EXPECT_EQ(f.DestAddress(), inet_addr(c.broadcast)) << c.ip;
        // The first search is still open, so a second open must fail until PjSearchClose. A close
        // with nothing open fails as well.
        EXPECT_FALSE(PjSearchOpen(c.ip, c.mask, 5320)) << "one search at a time";
        EXPECT_TRUE(PjSearchEnd());
        EXPECT_TRUE(PjSearchClose());
        EXPECT_FALSE(PjSearchClose());
    }
}

TEST_F(LanSearch, CallbackFillsTheTableWithinItsBounds)
{
    std::string name, address;
    // Starts at a value other than 0, so the check shows that the call really writes the status.
    int32_t status = 7;
    PjSearchResultGet(0, name, address, status);
    EXPECT_EQ(status, 0) << "no handle: empty";
    ASSERT_TRUE(PjSearchOpen("127.0.0.1", "255.0.0.0", 5320));
    ASSERT_TRUE(PjSearchBegin());
    auto& f = FakeTessvik::Get();
    // Negative codes neither add an entry nor end the search.
    for (int code : {-1, -2, -3, -4, -5}) f.Answer(1, "127.0.0.2", "ignored", code);
    EXPECT_EQ(PjSearchCount(), 0);
    EXPECT_FALSE(settings::PjSearchIsDone());

    // A peer that fills both fields: read within them, never beyond.
    f.Answer(2, std::string(24, '9'), std::string(40, 'N'));
    // Neither field had a terminating zero. The address may use its full 24 bytes, while the name
    // is cut to 39 of its 40. The name field ends where the record ends, so reading on would leave
    // the buffer.
    ASSERT_EQ(PjSearchCount(), 1);
    PjSearchResultGet(0, name, address, status);
    EXPECT_EQ(address, std::string(24, '9'));
    EXPECT_EQ(name, std::string(39, 'N'));
    EXPECT_EQ(status, 2);

    // With the first answer this makes 600. The addresses repeat after 250, yet the table fills to
    // its limit: it keeps duplicates, and the window is what drops them. Entry i holds "P" and i,
    // so the last one kept is P511 and 88 are dropped.
    for (int i = 1; i < 600; ++i) f.Answer(1, "127.0.1." + std::to_string(i % 250), "P" + std::to_string(i));
    EXPECT_EQ(PjSearchCount(), kPjSearchMax);
    EXPECT_EQ(settings::PjSearchDropped(), 600 - kPjSearchMax);
    PjSearchResultGet(kPjSearchMax - 1, name, address, status);
    EXPECT_EQ(name, "P511");
    PjSearchResultGet(kPjSearchMax, name, address, status);
    EXPECT_EQ(status, 0) << "entry 512 is never written";
    EXPECT_TRUE(address.empty());

    // The first argument is the context. The record carries a valid status and address, but with
    // context 0 it must only end the search, so the count below stays the same.
    f.callback(0, 77, SearchInfo(1, "x", "y").data());
    EXPECT_TRUE(settings::PjSearchIsDone()) << "context 0 ends the search";
    EXPECT_EQ(PjSearchCount(), kPjSearchMax);
    // Ending the search empties the table, so results have to be read before this call.
    EXPECT_TRUE(PjSearchEnd());
    EXPECT_EQ(PjSearchCount(), 0);
}

// A thread that calls the program's callback without pause, as a library that is slow to stop
// would. The test clears run to end it and reads sent to know that answers really are arriving;
// both are atomic because two threads use them.
struct LateAnswers {
    std::atomic<bool> run;
    std::atomic<int> sent;
    FakeTessvik* f;
    static DWORD WINAPI Run(void* p)
    {
        auto* l = static_cast<LateAnswers*>(p);
        const auto info = SearchInfo(1, "127.0.0.9", "old");
        while (l->run) {
            // Passes the handle of the search that was started, so the answers cannot be told from
            // current ones by their context.
            l->f->callback(l->f->handle, 0, info.data());
            ++l->sent;
        }
        return 0;
    }
};

// A library whose stop does not wait for its thread: answers still arrive
// while and after the table is emptied. None of them may land there.
TEST_F(LanSearch, AnswersAfterAStopNeverReachTheNextSearch)
{
    auto& f = FakeTessvik::Get();
    // Stop then returns without the end event, so PjSearchEnd has to give up waiting by itself.
    f.stopDeliversEnd = false;
    ASSERT_TRUE(PjSearchOpen("127.0.0.1", "255.0.0.0", 5320));
    ASSERT_TRUE(PjSearchBegin());
    // A Win32 thread, as the library's own would be.
    LateAnswers late{{true}, {0}, &f};
    HANDLE thread = CreateThread(nullptr, 0, LateAnswers::Run, &late, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    auto& sent = late.sent;
    while (sent < 1000) Sleep(1);
    EXPECT_TRUE(PjSearchEnd()) << "no end event: emptied after a second all the same";
    EXPECT_EQ(PjSearchCount(), 0);
    // Waiting for 1000 more calls proves that answers came in after the table was emptied; without
    // it a count of 0 could just mean that none had arrived.
    const int before = sent;
    while (sent < before + 1000) Sleep(1);
    EXPECT_EQ(PjSearchCount(), 0) << "answers of the stopped search were taken";
    late.run = false;
    // The thread must be gone before the next search begins, or its "old" answers would be taken
    // as that search's own.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    ASSERT_TRUE(PjSearchBegin());
    f.Answer(1, "127.0.0.10", "new");
    // The block on late answers must lift again when a new search begins.
    ASSERT_EQ(PjSearchCount(), 1);
    std::string name, address;
    int32_t status = 0;
    PjSearchResultGet(0, name, address, status);
    EXPECT_EQ(name, "new");
}

HWND DialogWindow()
{
    // Passed to the driver as a function because the window does not exist until FormShow runs.
    return SearchDlg.Hwnd();
}

std::function<bool()> Rows(int n)
{
    // Uses at least n, so an extra row does not leave the driver waiting; the tests compare the
    // exact rows afterwards.
    return [n] { return SearchDlg.List().Count() >= n; };
}

std::vector<std::string> RowTexts()
{
    std::vector<std::string> rows;
    for (int i = 0; i < SearchDlg.List().Count(); ++i)
        rows.push_back(SearchDlg.List().Text(i, 0) + "|" + SearchDlg.List().Text(i, 1) + "|" +
                       SearchDlg.List().Text(i, 2));
    return rows;
}

// Two adapters with one description: each entry searches its own adapter.
TEST_F(LanSearch, WindowSearchesTheAdapterThePositionNames)
{
    // The descriptions are equal, so only the position in the combo box tells the adapters apart.
    // The broadcast address then shows which one was searched.
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "Same NIC", "10.1.0.5", "255.255.0.0", ""},
                  {MIB_IF_TYPE_ETHERNET, "Same NIC", "10.2.0.5", "255.255.0.0", ""}};
    uint32_t first = 0, second = 0;
    UserDriver d(DialogWindow);
    d.Look([&](HWND) { first = FakeTessvik::Get().DestAddress(); })
        .Look([](HWND w) {
            SendDlgItemMessageA(w, W::kNicCmb, CB_SETCURSEL, 1, 0);
            // CB_SETCURSEL does not notify the parent window, so the change message a user's
            // choice would cause is sent by hand.
            SendMessageA(w, WM_COMMAND, MAKEWPARAM(W::kNicCmb, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(w, W::kNicCmb)));
        })
        .Look([&](HWND) { second = FakeTessvik::Get().DestAddress(); })
        .Click(W::kCancelBtn);
    const auto errors = d.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(first, inet_addr("10.1.255.255"));
    EXPECT_EQ(second, inet_addr("10.2.255.255"));
    // Only one search can be open at a time, so the first is destroyed when the adapter changes
    // and the second when Cancel closes the window.
    EXPECT_EQ(FakeTessvik::Get().destroys, 2) << "every way of closing destroys the search";
}

// A library without the create call: the window says so and closes; the
// program and its settings go on.
TEST_F(LanSearch, WindowClosesWithAMessageWhenTheLibraryCannotBeBound)
{
    // Static because the hook keeps the pointer until TearDown, which runs after this function has
    // returned.
    static const settings::TessvikApi broken{nullptr, FakeTessvik::Start2, FakeTessvik::Stop, FakeTessvik::Destroy};
    settings::TessvikApiHook() = &broken;
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "NIC", "127.0.0.1", "255.0.0.0", ""}};
    // No steps are queued: the window has to close by itself for FormShow to return.
    UserDriver d(DialogWindow);
    const auto errors = d.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_FALSE(SearchDlg.IsLoaded());
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u);
    // The message has to name the function that could not be bound.
    EXPECT_NE(BoxRecorder::Boxes()[0].text.find("PjSearchCreate"), std::string::npos);
}

TEST_F(LanSearch, WindowWithoutAdaptersSearchesNothing)
{
    FakeNics() = {{MIB_IF_TYPE_LOOPBACK, "Loopback", "127.0.0.1", "255.0.0.0", ""}};
    // All three start as true, so the false values expected below must have been read from the
    // window.
    bool comboShown = true, refresh = true, ok = true;
    UserDriver d(DialogWindow);
    d.Look([&](HWND w) {
         comboShown = IsWindowVisible(GetDlgItem(w, W::kNicCmb));
         refresh = IsWindowEnabled(GetDlgItem(w, W::kRefreshBtn));
         ok = IsWindowEnabled(GetDlgItem(w, W::kOkBtn));
     }).Key(VK_ESCAPE);
    const auto errors = d.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_FALSE(comboShown);
    EXPECT_FALSE(refresh);
    EXPECT_FALSE(ok);
    EXPECT_EQ(FakeTessvik::Get().creates, 0);
}

TEST_F(LanSearch, WindowListsEachAddressOnceAndTurnsSelectedRowsIntoSettings)
{
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "NIC", "127.0.0.1", "255.0.0.0", ""}};
    // An existing setting with number 1, so the finds have to continue with 2 and 3 in both the
    // name and the section.
    DevSetting old;
    old.DevSettingName = "Setting1";
    old.SectoinName = "Setting 001";
    old.Key = "old";
    DevSettingItems.Add(old);
    auto& f = FakeTessvik::Get();
    std::vector<std::string> shown, afterRefresh;
    bool okBefore = true;
    UserDriver d(DialogWindow);
    d.Look([&](HWND w) {
         okBefore = IsWindowEnabled(GetDlgItem(w, W::kOkBtn));
         // Five answers leave two rows. For a repeated address the first answer wins, so "Hall"
         // stays and "Renamed" is ignored; status 0 and an empty address give no row.
         f.Answer(1, "127.0.0.2", "Hall");
         f.Answer(2, "127.0.0.2", "Renamed");  // same address: no second row
         f.Answer(0, "127.0.0.3", "Zero status");
         f.Answer(1, "", "No address");
         f.Answer(2, "127.0.0.4", "Stage");
     })
        .WaitUntil(Rows(2), "two rows")
        .Tick(W::kListTimer.value)
        .Look([&](HWND) { shown = RowTexts(); })
        .Click(W::kRefreshBtn)
        .WaitUntil([&] { return f.starts == 2; }, "the search started again")
        .Look([&](HWND) {
            // Read before the new answers arrive, to show that a refresh clears the rows of the
            // previous search.
            afterRefresh = RowTexts();
            f.Answer(2, "127.0.0.4", "Stage");
            f.Answer(1, "127.0.0.5", "Lobby");
        })
        .WaitUntil(Rows(2), "two rows again")
        .Look([](HWND) {
            SearchDlg.List().SetSelected(0, true);
            SearchDlg.List().SetSelected(1, true);
            SearchDlg.List().SetCurrent(0);
        })
        .Click(W::kOkBtn);
    const auto errors = d.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_FALSE(okBefore);
    EXPECT_EQ(shown, (std::vector<std::string>{"Hall|127.0.0.2|Standby", "Stage|127.0.0.4|Displaying"}));
    EXPECT_TRUE(afterRefresh.empty());
    ASSERT_EQ(DevSettingItems.Count(), 3u);
    // Item counts from one and the old setting is item 1, so the finds are items 2 and 3 in row
    // order.
    const DevSetting& a = DevSettingItems.Item(2);
    const DevSetting& b = DevSettingItems.Item(3);
    EXPECT_EQ(a.PjName, "Stage");
    EXPECT_EQ(a.IpAddress, "127.0.0.4");
    EXPECT_EQ(a.DeviceSel, kDeviceLan);
    EXPECT_EQ(a.LanType, 0);
    EXPECT_EQ(a.PortNo, 7142);
    EXPECT_EQ(a.HistSpeed, 38400);
    EXPECT_EQ(a.CurrentPj, 1);
    EXPECT_EQ(a.AutoSerch, 1);
    EXPECT_EQ(a.bytSectionNameType, 1);
    EXPECT_EQ(a.DevSettingName, "Setting2");
    EXPECT_EQ(a.SectoinName, "Setting 002");
    EXPECT_EQ(b.PjName, "Lobby");
    EXPECT_EQ(b.DevSettingName, "Setting3");
    EXPECT_EQ(b.SectoinName, "Setting 003");
    // The list starts with an empty entry at index 0, so the added sections begin at index 1.
    EXPECT_EQ(SectionAddedList, (std::vector<std::string>{"", "Setting 002", "Setting 003"}));
    // The old setting was put straight into DevSettingItems and has no row here, which leaves the
    // two finds.
    EXPECT_EQ(settings::DevList().rows.size(), 2u) << "the finds have their rows";
}

TEST_F(LanSearch, OkRefusesMoreThan2000SettingsAndKeepsTheWindowOpen)
{
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "NIC", "127.0.0.1", "255.0.0.0", ""}};
    // Six finds on top of 1995 would make 2001, one too many; five make exactly 2000, which is
    // still allowed.
    for (int i = 0; i < 1995; ++i) {
        DevSetting s;
        s.Key = "k" + std::to_string(i);
        DevSettingItems.Add(s);
    }
    auto& f = FakeTessvik::Get();
    std::size_t afterRefusal = 0;
    bool openAfterRefusal = false;
    UserDriver d(DialogWindow);
    d.Look([&](HWND) {
         for (int i = 2; i < 8; ++i) f.Answer(1, "127.0.0." + std::to_string(i), "P" + std::to_string(i));
     })
        .WaitUntil(Rows(6), "six rows")
        .Look([](HWND) {
            for (int i = 0; i < 6; ++i) SearchDlg.List().SetSelected(i, true);
            SearchDlg.List().SetCurrent(0);
        })
        .Click(W::kOkBtn)
        .Look([&](HWND) {
            // The count must still be 1995: a refusal adds none of the selected rows, not just
            // those that would not fit.
            afterRefusal = DevSettingItems.Count();
            openAfterRefusal = SearchDlg.IsLoaded();
            SearchDlg.List().SetSelected(5, false);
        })
        .Click(W::kOkBtn);
    const auto errors = d.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(afterRefusal, 1995u);
    EXPECT_TRUE(openAfterRefusal);
    // One box in all, from the first OK; the second is accepted without a message.
    ASSERT_EQ(BoxRecorder::Boxes().size(), 1u) << BoxRecorder::Boxes().back().text;
    EXPECT_EQ(BoxRecorder::Boxes()[0].text, "Up to 2000 settings can be entered.");
    EXPECT_EQ(DevSettingItems.Count(), 2000u);
}

TEST_F(LanSearch, HeaderClicksSortBothWaysAndLaterRowsGoToTheEnd)
{
    FakeNics() = {{MIB_IF_TYPE_ETHERNET, "NIC", "127.0.0.1", "255.0.0.0", ""}};
    auto& f = FakeTessvik::Get();
    // Sends the notification the list would send for a click on the header of column 0, the name.
    auto click = [](HWND w) {
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = GetDlgItem(w, W::kProjectorList);
        nm.hdr.idFrom = W::kProjectorList;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iSubItem = 0;
        SendMessageA(w, WM_NOTIFY, W::kProjectorList, reinterpret_cast<LPARAM>(&nm));
    };
    std::vector<std::string> first, second, later;
    UserDriver d(DialogWindow);
    d.Look([&](HWND) {
         f.Answer(1, "127.0.0.2", "b");
         f.Answer(1, "127.0.0.3", "c");
         f.Answer(1, "127.0.0.4", "a");
     })
        .WaitUntil(Rows(3), "three rows")
        .Look([&](HWND w) {
            click(w);
            first = RowTexts();
            click(w);
            second = RowTexts();
            // In the ascending order now shown, "0" would sort before "a". It must still end up
            // last, because new rows are appended and the list is not sorted again until the next
            // click.
            f.Answer(1, "127.0.0.5", "0");
        })
        .WaitUntil(Rows(4), "the later row")
        .Look([&](HWND) { later = RowTexts(); })
        .Click(W::kCancelBtn);
    const auto errors = d.Run([] { SearchDlg.FormShow(); });
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // The first click sorts in descending order, the second in ascending order.
    EXPECT_EQ(first, (std::vector<std::string>{"c|127.0.0.3|Standby", "b|127.0.0.2|Standby",
                                               "a|127.0.0.4|Standby"}));
    EXPECT_EQ(second, (std::vector<std::string>{"a|127.0.0.4|Standby", "b|127.0.0.2|Standby",
                                                "c|127.0.0.3|Standby"}));
    ASSERT_EQ(later.size(), 4u);
    EXPECT_EQ(later.back().substr(0, 2), "0|");
    EXPECT_TRUE(DevSettingItems.Count() == 0) << "Cancel adds nothing";
}

}  // namespace
