/*
 * Tests the USB transport from the settings file and the device list through open, send, receive
 * and close, with FakeHid as the driver except in the last test, which loads the built DLL. Most
 * tests go through the library's exported calls on a registered device; a few open a context
 * directly to watch the reader thread alone. The fixture installs the fake and an empty current
 * folder before the library starts, then undoes both after it ends. Since reader threads run on
 * their own, tests poll with WaitFor for a state before they check it. DuringPump adds calls
 * nested inside a library call that is still waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FakeHid.h"
#include "PjTable.h"
#include "Sorrix.h"
#include "SorrixFixture.h"
#include "TestPaths.h"
#include "UsbHid.h"
#include "lan/WireHelpers.h"

using namespace sorrix;

namespace {

// A report of the given length: id, payload count, payload, zero fill.
Bytes Report(std::uint8_t id, std::uint8_t n, const Bytes& payload, std::size_t length)
{
    // The count n is written as given and not checked against the payload, so a test can build
    // reports that claim too much or nothing. The length must be at least 2, or the subtraction
    // below wraps around.
    Bytes r(length, 0);
    r[0] = id;
    r[1] = n;
    std::copy_n(payload.begin(), std::min(payload.size(), length - 2), r.begin() + 2);
    return r;
}

// Use it while the device is open; the pointer must not be kept across a close.
UsbHidContext* ContextOf(int device)
{
    return reinterpret_cast<UsbHidContext*>(DeviceTbl[device].data.handle);
}

// Runs an action inside the library's next message pump, as a caller's
// message handler runs during a library call: a message posted to a window of
// the test's own.
class DuringPump {
 public:
    DuringPump()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SorrixUsbReentry";
        // The class is not unregistered, so a second DuringPump in the same process fails to
        // register it again, and the window is then made from the class already there.
        RegisterClassA(&wc);
        m_wnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                nullptr);
    }
    ~DuringPump() { DestroyWindow(m_wnd); }
    void Post(std::function<void()> action)
    {
        // The window belongs to the thread that made it, so the action runs when that same thread
        // pumps messages. Whatever the action captures by reference must live until then.
        s_action = std::move(action);
        s_ran = false;
        PostMessageA(m_wnd, WM_APP, 0, 0);
    }
    static bool Ran() { return s_ran; }

 private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l)
    {
        // Creating the window already sends messages here, and the default handling has to answer
        // them or the creation fails.
        if (msg != WM_APP || !s_action) return DefWindowProcA(h, msg, w, l);
        // The action is taken out before it runs, because it may call the library and pump again;
        // a nested message then finds nothing to repeat. The flag is set first too, so Ran tells
        // that the action has begun.
        auto action = std::move(s_action);
        s_action = nullptr;
        s_ran = true;
        action();
        return 0;
    }
    HWND m_wnd = nullptr;
    // Static because the window procedure gets no object, so one action can wait at a time.
    static inline std::function<void()> s_action;
    static inline bool s_ran = false;
};

class UsbTest : public SorrixTest {
 protected:
    FakeHid fake;
    std::string scratch;
    char savedDir[MAX_PATH] = {};

    void SetUp() override
    {
        // The fake and the scratch folder have to be in place before the base class sets up the
        // library, so that no step of it meets the real driver or a stray settings file.
        SetHidLayer(&fake);
        GetCurrentDirectoryA(MAX_PATH, savedDir);
        scratch = MakeScratchDir("usb");
        SetCurrentDirectoryA(scratch.c_str());  // no Ombrel.ini: the defaults hold
        SorrixTest::SetUp();
    }
    void TearDown() override
    {
        // The base class goes first, while the fake is still installed, so devices it closes are
        // closed in the fake. The current folder is changed back before the removal because
        // Windows does not remove a folder that a process is in.
        SorrixTest::TearDown();
        SetHidLayer(nullptr);
        SetCurrentDirectoryA(savedDir);
        RemoveTree(scratch);
    }
    // Readers that pause this long keep a close waiting (and pumping) for them.
    void SlowReaders()
    {
        // Write this before USBStart so that the readers opened later get the 40 ms wait.
        std::ofstream(scratch + "\\Ombrel.ini", std::ios::binary) << "[HID_INFO]\r\nREAD_WAIT=40\r\n";
    }
    // Numbers count from 1 in the order of the listed devices. Each call adds another table entry,
    // so two entries can name the same projector.
    int RegisterUsb(int n) { return AppendDeviceData(KindUsb, ("USB" + std::to_string(n)).c_str(), ""); }
    // Lists the one plugged device and opens it as "USB1".
    int OpenUsb1()
    {
        // EXPECT is used here because the ASSERT macros need a function that returns void.
        EXPECT_EQ(USBStart(), 1);
        const int dev = RegisterUsb(1);
        EXPECT_EQ(OpenDevice(dev, 1), 0);
        return dev;
    }
    // A freshly loaded library beside one newly plugged device "dev".
    std::shared_ptr<FakeHidDevice> Fresh()
    {
        // The library keeps its first list until an update, so each case starts it anew. Unloading
        // comes before the unplugging, and the plugged device has default settings and no sent
        // reports.
        LibraryUnload(false);
        LibraryLoad();
        fake.Unplug("dev");
        return fake.Plug("dev");
    }
};

}  // namespace

TEST(UsbHidInfoLoad, ReadsTheSectionWithDefaultsAndClamps)
{
    const std::string dir = MakeScratchDir("ombrel");
    const std::string ini = dir + "\\Ombrel.ini";
    // USAGEPAGE 65282 is FF02h. VID 70000 keeps its low 16 bits, 70000 - 65536 = 4464, and
    // REPORTID 259 its low 8, 259 - 256 = 3. A READ_WAIT of 0 becomes 1 and a huge one 1000.
    struct Case {
        const char* text;  // nullptr: no file
        UsbHidInfo expected;
    } cases[] = {
        {nullptr, {kUsbDefaultVid, 0xFF01, 1, 3, 5}},
        {"[HID_INFO]\r\nVID=4660\r\nUSAGEPAGE=65282\r\nUSAGE=2\r\nREPORTID=7\r\nREAD_WAIT=20\r\n",
         {4660, 0xFF02, 2, 7, 20}},
        {"[HID_INFO]\r\nREPORTID=9\r\n", {kUsbDefaultVid, 0xFF01, 1, 9, 5}},
        {"[OTHER]\r\nVID=1\r\n", {kUsbDefaultVid, 0xFF01, 1, 3, 5}},
        // Stored as 16 and 8 bits; the read wait can neither spin nor stall.
        {"[HID_INFO]\r\nVID=70000\r\nREPORTID=259\r\nREAD_WAIT=0\r\n", {4464, 0xFF01, 1, 3, 1}},
        {"[HID_INFO]\r\nREAD_WAIT=4000000000\r\n", {kUsbDefaultVid, 0xFF01, 1, 3, 1000}},
    };
    for (const Case& c : cases) {
        DeleteFileA(ini.c_str());
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the load reads it.
        if (c.text) std::ofstream(ini, std::ios::binary) << c.text;
        const UsbHidInfo got = UsbHidInfoLoad(ini);
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        EXPECT_EQ(got.vid, c.expected.vid);
        EXPECT_EQ(got.usagePage, c.expected.usagePage);
        EXPECT_EQ(got.usage, c.expected.usage);
        EXPECT_EQ(got.reportId, c.expected.reportId);
        EXPECT_EQ(got.readWait, c.expected.readWait);
    }
    RemoveTree(dir);
}

TEST_F(UsbTest, OnlyDevicesMatchingVendorProductUsagePageAndUsageAreListed)
{
    // The product id cases test the top four bits, which must be zero: 0FFFh passes, 1000h does
    // not, and F001h fails although its low bits equal those of the default 0001h.
    struct Case {
        const char* what;
        std::function<void(FakeHidDevice&)> change;
        int listed;
    } cases[] = {
        {"matching", [](FakeHidDevice&) {}, 1},
        {"product id 0FFFh", [](FakeHidDevice& d) { d.attributes.productId = 0x0FFF; }, 1},
        {"product id 1000h", [](FakeHidDevice& d) { d.attributes.productId = 0x1000; }, 0},
        {"product id F001h", [](FakeHidDevice& d) { d.attributes.productId = 0xF001; }, 0},
        {"other vendor", [](FakeHidDevice& d) { d.attributes.vendorId = 0x1234; }, 0},
        {"other usage page", [](FakeHidDevice& d) { d.caps.usagePage = 0xFF00; }, 0},
        {"other usage", [](FakeHidDevice& d) { d.caps.usage = 2; }, 0},
        {"caps unreadable", [](FakeHidDevice& d) { d.capsReadable = false; }, 0},
        {"cannot be opened", [](FakeHidDevice& d) { d.openable = false; }, 0},
    };
    for (const Case& c : cases) {
        // The change comes after the library has loaded and before USBStart takes the list, so the
        // listing sees it.
        c.change(*Fresh());
        EXPECT_EQ(USBStart(), c.listed) << c.what;
    }
}

TEST_F(UsbTest, VendorIdComesFromOmbrelIniInTheCurrentFolder)
{
    std::ofstream(scratch + "\\Ombrel.ini", std::ios::binary) << "[HID_INFO]\r\nVID=4660\r\n";
    fake.Plug("default-vid");
    fake.Plug("ini-vid")->attributes.vendorId = 4660;
    EXPECT_EQ(USBStart(), 1);
    const int dev = RegisterUsb(1);
    ASSERT_EQ(OpenDevice(dev, 1), 0);
    const Bytes frame = Frame(0, 1, 255, {});
    EXPECT_EQ(TransferData(dev, frame.data(), static_cast<int>(frame.size())), 0);
    // The device with the default vendor was plugged in first. That the frame reaches the other
    // one shows that USB1 counts matching devices and not all that are present.
    EXPECT_EQ(fake.devices["ini-vid"]->features.size(), 1u);
    EXPECT_TRUE(fake.devices["default-vid"]->features.empty());
}

TEST_F(UsbTest, ListIsTakenOnceAndReplacedOnlyByUpdate)
{
    // Before USBStart there is no list, and all three calls say so with -1 instead of 0.
    EXPECT_EQ(USBConnectPjGet(), -1);
    EXPECT_EQ(USBConnectPjChangeCheck(), -1);
    EXPECT_EQ(USBConnectPjUpdate(), -1);

    fake.Plug("a");
    EXPECT_EQ(USBStart(), 1);
    fake.Plug("b");
    // The second start returns the list already taken, so b shows up as a change and not in the
    // count.
    EXPECT_EQ(USBStart(), 1);
    EXPECT_EQ(USBConnectPjChangeCheck(), 1);
    EXPECT_EQ(USBConnectPjGet(), 1);

    const int dev = RegisterUsb(1);
    ASSERT_EQ(OpenDevice(dev, 1), 0);
    EXPECT_EQ(USBConnectPjUpdate(), 1);
    EXPECT_EQ(USBConnectPjGet(), 2);
    EXPECT_FALSE(DeviceOpen(dev)) << "an update closes the open USB devices";
    EXPECT_EQ(OpenDevice(dev, 1), 0) << "its number was freed with the close";

    // Out and in again under the same path: unchanged. Another order: changed.
    fake.Unplug("b");
    // The fake makes a new device object here, but the paths still read a, b. After a goes out and
    // in they read b, a, which counts as a change because the numbers follow the order.
    fake.Plug("b");
    EXPECT_EQ(USBConnectPjChangeCheck(), 0);
    EXPECT_EQ(USBConnectPjUpdate(), 0);
    EXPECT_TRUE(DeviceOpen(dev));
    fake.Unplug("a");
    fake.Plug("a");
    EXPECT_EQ(USBConnectPjChangeCheck(), 1);
}

TEST_F(UsbTest, OpenRefusesMissingOutOfRangeAndDoubleOpenedNumbers)
{
    EXPECT_EQ(USBStart(), 0);
    const int first = RegisterUsb(1);
    // An empty list gives 3001. With one projector listed, the numbers 0, 2 and 200 below give
    // 3002, and a number another entry holds open gives 3003.
    EXPECT_EQ(OpenDevice(first, 1), 3001);

    fake.Plug("a");
    ASSERT_EQ(USBConnectPjUpdate(), 1);
    for (int n : {0, 2, 200}) EXPECT_EQ(OpenDevice(RegisterUsb(n), 1), 3002) << "USB" << n;

    EXPECT_EQ(OpenDevice(first, 1), 0);
    const int twin = RegisterUsb(1);
    EXPECT_EQ(OpenDevice(twin, 1), 3003);
    EXPECT_EQ(CloseDevice(first), 0);
    EXPECT_EQ(OpenDevice(twin, 1), 0);
}

TEST_F(UsbTest, ListedProjectorThatCannotBeOpenedFailsTheOpenWithACode)
{
    auto a = fake.Plug("a");
    ASSERT_EQ(USBStart(), 1);
    const int dev = RegisterUsb(1);

    a->openable = false;  // unplugged after the listing
    EXPECT_EQ(OpenDevice(dev, 1), 3001);
    // The code of the failed open can still be asked for afterwards.
    EXPECT_EQ(OpenDeviceStsCheck(dev), 3001);
    EXPECT_FALSE(DeviceOpen(dev));

    a->openable = true;
    // Here the device itself opens and the failure comes later, from the reader, so the open has
    // more to undo.
    fake.prepareFails = true;  // the reader cannot start
    EXPECT_EQ(OpenDevice(dev, 1), 3001);
    EXPECT_FALSE(DeviceOpen(dev));

    fake.prepareFails = false;
    // A number still held by one of the failed opens would give 3003 here.
    EXPECT_EQ(OpenDevice(dev, 1), 0) << "the failed opens left the number free";
}

TEST_F(UsbTest, FramesGoOutAsFeatureReportsOfTheDevicesLength)
{
    auto a = fake.Plug("a");
    // Eight bytes less the report id and the count leave 6 for payload, so ten bytes go out as 6
    // and 4, and the second report is filled up with two zeros.
    a->caps.featureLength = 8;
    const int dev = OpenUsb1();

    const Bytes frame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(TransferData(dev, frame.data(), 10), 0);
    const std::vector<Bytes> expected = {{3, 6, 1, 2, 3, 4, 5, 6}, {3, 4, 7, 8, 9, 10, 0, 0}};
    EXPECT_EQ(a->features, expected);

    a->featureFails = true;
    EXPECT_EQ(TransferData(dev, frame.data(), 10), -6);
    EXPECT_EQ(TransferProcStsGet(dev), 3);
}

TEST_F(UsbTest, FeatureLengthsThatCannotCarryAFrameFailTheSend)
{
    // Two bytes of each report are id and count. Length 2 leaves no room for payload, 3 carries
    // one byte and needs 300 reports, 257 carries 255 and needs two (255 + 45). From 258 on the
    // payload would exceed what the one-byte count can tell, and nothing is sent.
    struct Case {
        std::uint16_t featureLength;
        int result;
        std::size_t reports;
    } cases[] = {{0, -6, 0}, {1, -6, 0}, {2, -6, 0}, {3, 0, 300}, {257, 0, 2}, {258, -6, 0}, {4000, -6, 0}};
    const Bytes data(300, 0x5A);
    for (const Case& c : cases) {
        auto a = Fresh();
        a->caps.featureLength = c.featureLength;
        const int dev = OpenUsb1();
        EXPECT_EQ(TransferData(dev, data.data(), 300), c.result) << "feature length " << c.featureLength;
        EXPECT_EQ(a->features.size(), c.reports) << "feature length " << c.featureLength;
        if (c.featureLength == 257 && a->features.size() == 2) {
            EXPECT_EQ(a->features[0][1], 255);
            EXPECT_EQ(a->features[1][1], 45);
        }
    }
}

TEST_F(UsbTest, InputReportsOfTheRightIdAndLengthReachReceiveData)
{
    auto a = fake.Plug("a");
    // Input reports of 16 bytes carry at most 14 of payload, so the 18-byte frame (5 header, 12
    // data, 1 checksum) is split into 14 and 4.
    a->caps.inputLength = 16;
    const int dev = OpenUsb1();

    const Bytes frame = Frame(0x20, 0x02, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});  // 18 bytes
    const Bytes head(frame.begin(), frame.begin() + 14), tail(frame.begin() + 14, frame.end());
    const Bytes junk(14, 0xEE);
    // The reports to be ignored lie between the two halves of the frame, so a single byte taken
    // from them would spoil the result. The last report also shows that its zero fill is not taken
    // as data.
    fake.Queue(a, Report(3, 14, head, 16));
    fake.Queue(a, Report(9, 14, junk, 16));  // foreign report id
    fake.Queue(a, Report(3, 15, junk, 16));  // n above the report length minus 2
    fake.Queue(a, Report(3, 0, junk, 16));   // no payload
    fake.Queue(a, Report(3, 4, tail, 16));

    BYTE out[4104] = {};
    int got = 0;
    // The reader thread brings the halves in on its own time, so the receive is repeated until it
    // returns something; 0 means no whole frame yet.
    ASSERT_TRUE(WaitFor([&] { return (got = ReceiveData(dev, 0, out)) != 0; }));
    ASSERT_EQ(got, static_cast<int>(frame.size()));
    EXPECT_EQ(Bytes(out, out + got), frame);
}

TEST_F(UsbTest, ReaderStopsReadingWhileTheRingIsFullAndLosesNothing)
{
    auto a = fake.Plug("a");
    Bytes stream;
    for (int r = 0; r < 100; ++r) {
        Bytes payload(62);
        // Each report starts 7 higher than the one before, modulo 256, so all 100 start with a
        // different byte and a lost, doubled or swapped report shows in the comparison.
        for (int i = 0; i < 62; ++i) payload[i] = static_cast<std::uint8_t>(r * 7 + i);
        stream.insert(stream.end(), payload.begin(), payload.end());
        fake.Queue(a, Report(3, 62, payload, 64));
    }
    UsbHidInfo info = UsbHidInfoDefaults();
    info.readWait = 1;
    // Opened without the device table, so nothing but this test takes bytes out of the ring.
    UsbHidContext* ctx = UsbHidOpen(fake, "a", info);
    ASSERT_NE(ctx, nullptr);

    // 66 reports fill 4092 bytes; the 67th would not fit, so the reader waits.
    ASSERT_TRUE(WaitFor([&] { return fake.Count("done") == 66; }));
    const int pausesThen = fake.Count("pause");
    // Several more pauses prove that the reader is alive and waiting, so the counts below belong
    // to a lasting state and not to a moment between two reads.
    ASSERT_TRUE(WaitFor([&] { return fake.Count("pause") > pausesThen + 5; }));
    EXPECT_EQ(fake.Count("done"), 66);
    EXPECT_EQ(fake.Count("start"), 66) << "no read is started without room for a whole report";

    Bytes received;
    std::uint8_t out[4096];
    while (received.size() < stream.size()) {
        std::uint32_t n = 0;
        ASSERT_TRUE(UsbHidRead(ctx, out, sizeof out, &n));
        received.insert(received.end(), out, out + n);
        // An empty read means that the reader has not refilled the ring yet; waiting here keeps
        // the loop from spinning meanwhile.
        if (n == 0) {
            ASSERT_TRUE(WaitFor([&] { return ctx->ring.count > 0 || fake.Count("done") == 100; }, 1000));
        }
    }
    EXPECT_EQ(received, stream);
    UsbHidClose(ctx);
}

TEST_F(UsbTest, CloseCancelsAPendingReadBeforeTheBufferIsFreed)
{
    fake.Plug("a");
    UsbHidContext* ctx = UsbHidOpen(fake, "a", UsbHidInfoDefaults());
    ASSERT_NE(ctx, nullptr);
    // No input is queued, so the one read started stays pending. A pause after it shows that the
    // reader has seen it pending before the close begins.
    ASSERT_TRUE(WaitFor([&] { return fake.Count("start") == 1 && fake.Count("pause") > 0; }));
    UsbHidClose(ctx);
    const auto log = fake.Log();
    const auto cancel = std::find(log.begin(), log.end(), "cancel");
    const auto release = std::find(log.begin(), log.end(), "release");
    // Both entries must exist before their places are compared, since a missing one would count as
    // the end of the log.
    ASSERT_NE(cancel, log.end());
    ASSERT_NE(release, log.end());
    EXPECT_LT(cancel - log.begin(), release - log.begin());
    EXPECT_FALSE(fake.releasedWhilePending);
}

TEST_F(UsbTest, FailedReadsAreSpacedByTheReadWait)
{
    // In this mode ReadStart logs start and fail together, so a spaced retry reads start, fail,
    // pause, start.
    fake.Plug("a")->readMode = FakeHidDevice::ReadMode::Fail;
    UsbHidContext* ctx = UsbHidOpen(fake, "a", UsbHidInfoDefaults());
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(WaitFor([&] { return fake.Count("fail") >= 5; }));
    UsbHidClose(ctx);
    const auto log = fake.Log();
    std::string previous;
    for (const std::string& e : log) {
        if (e == "start") {
            EXPECT_NE(previous, "fail") << "a failed read was retried without a pause";
        }
        // A release is skipped so that it cannot stand between a failure and the next start and
        // hide a missing pause.
        if (e != "release") previous = e;
    }
}

TEST_F(UsbTest, UnpluggedDeviceIsMarkedDeadAndFailsReceiveAndSend)
{
    auto a = fake.Plug("a");
    const int dev = OpenUsb1();
    {
        // The reader thread looks at the mode under this mutex, so the change is made under it
        // too.
        std::lock_guard<std::mutex> g(fake.m);
        a->readMode = FakeHidDevice::ReadMode::Gone;
    }
    // The mark alone is not enough: the reader must also have ended, or the count of starts taken
    // next could still grow.
    ASSERT_TRUE(WaitFor([&] { return ContextOf(dev)->dead.load() && ContextOf(dev)->ended.load(); }));
    const int starts = fake.Count("start");

    BYTE out[4104];
    EXPECT_EQ(ReceiveData(dev, 0, out), -5);
    const Bytes frame = Frame(0, 1, 255, {});
    EXPECT_EQ(TransferData(dev, frame.data(), static_cast<int>(frame.size())), -6);
    EXPECT_EQ(fake.Count("start"), starts) << "the reader of a dead device has stopped";
    // A dead device still has to be closed, and that close succeeds.
    EXPECT_EQ(CloseDevice(dev), 0);
}

TEST_F(UsbTest, UpdateDropsTheProjectorsOfNumbersThatNowNameAnotherDevice)
{
    auto a = fake.Plug("a");
    auto b = fake.Plug("b");
    ASSERT_EQ(USBStart(), 2);
    const int dev1 = RegisterUsb(1), dev2 = RegisterUsb(2);
    BYTE out[4104];
    for (auto [dev, d] : {std::pair{dev1, a}, std::pair{dev2, b}}) {
        ASSERT_EQ(OpenDevice(dev, 1), 0);
        // The frame is 22 bytes long and fits one report. Taking it in is what puts projector 5 on
        // the device's list, so the loop receives until the list holds one id.
        const Bytes frame = Frame(0x60, 0x01, 5, Bytes(16, 1));
        fake.Queue(d, Report(3, static_cast<std::uint8_t>(frame.size()), frame, 64));
        ASSERT_TRUE(WaitFor([&] {
            ReceiveData(dev, 0, out);
            int ids[kPjMax];
            return ConnectPjIdListGet(dev, ids) == 1;
        }));
    }

    // USB1 is now another projector; USB2 is still the same one.
    fake.Unplug("a");
    fake.Unplug("b");
    fake.Plug("c");
    fake.Plug("b");
    // The list goes from a, b to c, b. Number 1 changes its path and loses its projectors, while
    // number 2 keeps them even though b was unplugged in between.
    ASSERT_EQ(USBConnectPjUpdate(), 1);
    int ids[kPjMax];
    EXPECT_EQ(ConnectPjIdListGet(dev1, ids), 0);
    EXPECT_EQ(DeviceTbl[dev1].data.pjFound, 0);
    EXPECT_EQ(ConnectPjIdListGet(dev2, ids), 1);
}

// A handler run by the receive's pump may close the device, delete it, or
// close and open it again: the receive must not touch the context it had.
TEST_F(UsbTest, AReceiveOutlivesAHandlerThatClosesOrDeletesItsDevice)
{
    // The reopened device gives 0 and not -5, because after the pump the receive finds a live
    // context that has no data yet.
    struct Case {
        const char* what;
        std::function<int(int)> action;
        int received;
        bool openAfter;
    } cases[] = {
        {"closed", [](int d) { return CloseDevice(d); }, -5, false},
        {"deleted", [](int d) { return DeleteDeviceData(d); }, -5, false},
        {"closed and opened again", [](int d) { return CloseDevice(d) + OpenDevice(d, 1); }, 0, true},
    };
    DuringPump pump;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const int dev = OpenUsb1();
        // The value 99 is a result no action here gives, so a later 0 proves that the nested call
        // ran and succeeded.
        int nested = 99;
        pump.Post([&] { nested = c.action(dev); });
        BYTE out[4104];
        EXPECT_EQ(ReceiveData(dev, 0, out), c.received);
        ASSERT_TRUE(DuringPump::Ran());
        EXPECT_EQ(nested, 0);
        EXPECT_EQ(DeviceOpen(dev), c.openAfter);
        // A closed or deleted device must leave no handle behind, and the reopened one exactly the
        // new handle.
        EXPECT_EQ(fake.OpenHandles(), c.openAfter ? 1 : 0);
    }
}

// A second open gets the in-use code, a second close does nothing, a delete
// counts the device out once, and a list replaced meanwhile fails the open.
TEST_F(UsbTest, HandlersDuringAnOpenOrCloseWaitNeitherLeakNorFreeTwice)
{
    SlowReaders();
    fake.Plug("a");
    ASSERT_EQ(USBStart(), 1);
    const int dev = RegisterUsb(1), twin = RegisterUsb(1);
    DuringPump pump;
    int nested = 99;
    fake.prepareDelayMs = 50;  // the open waits for its reader, pumping
    // The nested open is tried with the entry being opened and with a second entry for the same
    // number; both must be refused.
    for (int second : {dev, twin}) {
        pump.Post([&] { nested = OpenDevice(second, 1); });
        ASSERT_EQ(OpenDevice(dev, 1), 0);
        ASSERT_TRUE(DuringPump::Ran());
        EXPECT_EQ(nested, 3003) << "the number is in use from the start of the open";
        EXPECT_EQ(fake.OpenHandles(), 1) << "no second context was opened";

        // The close waits for a reader that may be in its 40 ms pause, and it pumps messages
        // meanwhile, which lets the nested close run.
        pump.Post([&] { nested = CloseDevice(dev); });
        EXPECT_EQ(CloseDevice(dev), 0);
        ASSERT_TRUE(DuringPump::Ran());
        EXPECT_EQ(nested, -3) << "a device being closed is not closed again";
        EXPECT_EQ(fake.OpenHandles(), 0);
    }

    // Deleting a device whose close is running, from that close's pump.
    ASSERT_EQ(OpenDevice(dev, 1), 0);
    // Both deletes return 0, but two entries were registered and one is deleted, so the count must
    // end at 1.
    pump.Post([&] { nested = DeleteDeviceData(dev); });
    EXPECT_EQ(DeleteDeviceData(dev), 0);
    ASSERT_TRUE(DuringPump::Ran());
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(DeviceCount, 1) << "the device was counted out once";
    EXPECT_EQ(fake.OpenHandles(), 0);
    EXPECT_EQ(OpenDevice(twin, 1), 0) << "the number was freed";
    EXPECT_EQ(CloseDevice(twin), 0);

    // A plug change taken over during the open: USB1 now names another projector.
    pump.Post([&] {
        // The order becomes c, a, so while the open of a is still waiting, number 1 comes to mean
        // c. The open has to give up a's handle instead of leaving it under the wrong number.
        fake.Unplug("a");
        fake.Plug("c");
        fake.Plug("a");
        nested = USBConnectPjUpdate();
    });
    EXPECT_EQ(OpenDevice(twin, 1), 3001) << "the projector it was opening is no longer USB1";
    ASSERT_TRUE(DuringPump::Ran());
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(fake.OpenHandles(), 0);
    ASSERT_EQ(OpenDevice(twin, 1), 0);
    const Bytes frame = Frame(0, 1, 255, {});
    EXPECT_EQ(TransferData(twin, frame.data(), static_cast<int>(frame.size())), 0);
    // The frame arriving at c shows that the next open follows the new list.
    EXPECT_EQ(fake.devices["c"]->features.size(), 1u) << "USB1 is the new projector";
}

// Uses no fixture: the loaded DLL has its own state and talks to the real driver, so the test
// expects a machine without a matching projector.
TEST(UsbWin32, WithNoProjectorPluggedInNothingIsListedAndUsb1CannotOpen)
{
    HMODULE dll = LoadLibraryA(BinFile("Sorrix.dll").c_str());
    ASSERT_NE(dll, nullptr);
    auto start = reinterpret_cast<int(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(dll, "_USBStart")));
    auto get =
        reinterpret_cast<int(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(dll, "_USBConnectPjGet")));
    auto append = reinterpret_cast<int(WINAPI*)(int, const char*, const char*)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "AppendDeviceData")));
    auto open =
        reinterpret_cast<int(WINAPI*)(int, int)>(reinterpret_cast<void*>(GetProcAddress(dll, "OpenDevice")));
    // The exports are looked up by name, two of them with a leading underscore; a missing one
    // stops the test before a null pointer is called.
    ASSERT_TRUE(start && get && append && open);
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(start(), 0);
    // The list has now been taken and is empty, which differs from the -1 before the start.
    EXPECT_EQ(get(), 0);
    const int dev = append(KindUsb, "USB1", "");
    EXPECT_EQ(open(dev, 1), 3001);
    FreeLibrary(dll);
}
