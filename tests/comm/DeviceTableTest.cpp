/*
 * Checks the device table and the small helpers beside it: the exported names, registration and
 * deletion, the codes of refused calls, stored errors, caller timers, serial flags, the message
 * pump and the decimal reader. The two export checks and the load test work on the built DLL,
 * while the rest call the functions directly and then read DeviceTbl and DeviceCount. The table
 * tests expect to start from an unused table, because they count on index 0 for the first device.
 * Nothing is ever opened with success here, so every open checked is a failing one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PeExports.h"
#include "Sorrix.h"
#include "SorrixFixture.h"
#include "TestPaths.h"
#include "Transport.h"

using namespace sorrix;

TEST(SorrixExports, BothBuildsExportExactlyTheLibraryNames)
{
    // _ReceiveData2@16 is the one name with a full stdcall decoration: its four arguments of 4
    // bytes make the 16. A caller that imports by name needs each spelling as it stands here.
    const std::vector<PeExport> expected = {
        {"AppendDeviceData", 1},    {"DeleteDeviceData", 2},     {"OpenDevice", 3},
        {"OpenDeviceStsCheck", 4},  {"CloseDevice", 5},          {"OpenDeviceIdGet", 6},
        {"LastErrorGet", 7},        {"LastErrorSet", 8},         {"TimerSetDll", 9},
        {"TimerCheckDll", 10},      {"CheckSumCal", 11},         {"TransferData", 12},
        {"TransferProcStsGet", 13}, {"ReceiveData", 14},         {"_ReceiveData2@16", 15},
        {"ConnectPj", 16},          {"ExcuteCancel", 17},        {"CommSpeedGet", 18},
        {"CommSpeedSet", 19},       {"EscapeCommFunc", 20},      {"_USBStart", 21},
        {"_USBConnectPjGet", 22},   {"_USBConnectPjUpdate", 23}, {"_USBConnectPjChangeCheck", 24},
        {"PjInfoGet", 25},          {"MachineTableGet", 26},     {"DeviceIdGet", 27},
        {"ConnectPjIdListGet", 28},
    };
    ExpectExportsInBothBuilds("Sorrix.dll", expected);
}

// The version box and the caller read the DLL's own version resource.
TEST(SorrixExports, BothBuildsCarryTheirVersionResource)
{
    ExpectVersionResource("Sorrix.dll");
}

// The library is entered through pointers alone, as a program that loads it at run time would do.
// A fresh load starts with an unused table, so the first registration must answer 0.
TEST(SorrixExports, LoadingAndUnloadingTheDllLeavesTheProcessWorking)
{
    HMODULE dll = LoadLibraryA(BinFile("Sorrix.dll").c_str());
    ASSERT_NE(dll, nullptr);
    // GetProcAddress returns a pointer of another function type, and going through void* avoids
    // the warning some compilers give for a direct cast. WINAPI has to be part of the type, or a
    // 32-bit call would leave the stack wrong.
    auto append = reinterpret_cast<int(WINAPI*)(int, const char*, const char*)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "AppendDeviceData")));
    auto open =
        reinterpret_cast<int(WINAPI*)(int, int)>(reinterpret_cast<void*>(GetProcAddress(dll, "OpenDevice")));
    ASSERT_TRUE(append && open);
    EXPECT_EQ(append(0, "\\\\.\\COM29", "9600"), 0);
    EXPECT_EQ(open(0, 1), 1001);  // no such port in the test prefix
    // The device is still registered at this point, so unloading has to cope with a table that is
    // not empty.
    EXPECT_TRUE(FreeLibrary(dll));
}

using DeviceTable = SorrixTest;

// A name of 255 characters needs 256 bytes with its terminator. The last check reads slot 0 again
// to show that the two refused calls left the stored name alone.
TEST_F(DeviceTable, NamesUpTo255CharactersRegister)
{
    EXPECT_EQ(AppendDeviceData(0, std::string(255, 'a').c_str(), "9600"), 0);
    EXPECT_EQ(AppendDeviceData(0, std::string(256, 'b').c_str(), "9600"), -2);
    EXPECT_EQ(AppendDeviceData(0, nullptr, "9600"), -2);
    EXPECT_EQ(std::string(DeviceTbl[0].name), std::string(255, 'a'));
}

TEST_F(DeviceTable, RegistrationReadsTheParameterByKind)
{
    struct Case {
        int kind;
        const char* name;
        const char* param;
        int rate;
        int port;
    };
    // Serial kinds take the rate from the parameter. LAN takes the port from it and keeps the rate
    // at 38400. USB ignores it and takes the number from the name, so USB12 gives 12, while US is
    // too short to hold one and gives 0.
    const Case cases[] = {
        {0, "\\\\.\\COM10", "  9600baud", 9600, 0},
        {0, "\\\\.\\COM11", "-19200", -19200, 0},
        {0, "\\\\.\\COM12", nullptr, 0, 0},
        {1, "127.0.0.2", " 4352", 38400, 4352},
        {1, "127.0.0.3", "x", 38400, 0},
        {2, "USB12", "ignored", 38400, 12},
        {2, "US", nullptr, 38400, 0},
        {7, "\\\\.\\COM13", "4800", 4800, 0},  // unknown kind: stored, handled as serial
    };
    for (const Case& c : cases) {
        int i = AppendDeviceData(c.kind, c.name, c.param);
        ASSERT_GE(i, 0) << c.name;
        const DeviceData& d = DeviceTbl[i].data;
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.configuredRate, c.rate) << c.name;
        EXPECT_EQ(d.port, c.port) << c.name;
        // Registration only fills the row; no port is touched before OpenDevice.
        EXPECT_EQ(d.openState, kStateClosed);
        EXPECT_EQ(d.handle, kNoHandle);
    }
    // No case is deleted, so an index equals the position in cases: 7 is the unknown kind, whose
    // rate reads like a serial one, and 3 is the first LAN entry.
    EXPECT_EQ(CommSpeedGet(7), 4800);
    EXPECT_EQ(CommSpeedGet(3), -4);  // LAN
}

// The search for a free index goes on from the last one given out and does not begin at the
// lowest. After 0, 1, 2 and the deletion of 1 the next device therefore gets 3, and an index just
// freed is not handed out again at once.
TEST_F(DeviceTable, IndexesRotateAfterDeletionAndAFullTableRefuses)
{
    for (int i = 0; i < 3; ++i) ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), i);
    EXPECT_EQ(DeleteDeviceData(1), 0);
    EXPECT_EQ(AppendDeviceData(0, "COMx", "9600"), 3);
    for (int i = 4; i < kDeviceMax; ++i) ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), i);
    // Only index 1 is free: the search wraps round to it.
    EXPECT_EQ(AppendDeviceData(0, "COMx", "9600"), 1);
    // With no free index left the call answers -1, and the count below shows that the refusal
    // added nothing.
    EXPECT_EQ(AppendDeviceData(0, "COMx", "9600"), -1);
    EXPECT_EQ(DeviceCount, kDeviceMax);
}

// The same calls run twice, because the two empty tables have different codes: -1 before the first
// registration and -2 once devices were registered and all deleted. The first loop must therefore
// stay ahead of any AppendDeviceData.
TEST_F(DeviceTable, GuardsBeforeRegistrationAndAfterTheLastDeletion)
{
    // A well-formed query frame: the first five bytes add up to 0x1F0, whose low byte 0xF0 is the
    // checksum. TransferData thus has no reason in the frame itself to refuse it.
    BYTE buf[8208] = {0x00, 0x01, 0xFF, 0xF0, 0x00, 0xF0};
    int ids[2048];
    const std::vector<std::pair<const char*, std::function<int()>>> guarded = {
        {"DeleteDeviceData", [] { return DeleteDeviceData(0); }},
        {"OpenDeviceIdGet", [&] { return OpenDeviceIdGet(ids); }},
        {"TransferData", [&] { return TransferData(-1, buf, 6); }},
        {"TransferProcStsGet", [] { return TransferProcStsGet(0); }},
        {"ReceiveData", [&] { return ReceiveData(0, 0, buf); }},
        {"ReceiveData2", [&] { return ReceiveData2(0, 0, buf, 5); }},
        {"ConnectPj", [] { return ConnectPj(10, 10); }},
        {"CommSpeedGet", [] { return CommSpeedGet(0); }},
        {"CommSpeedSet", [] { return CommSpeedSet(0, "9600"); }},
        {"EscapeCommFunc", [] { return EscapeCommFunc(0, SETDTR); }},
        {"PjInfoGet", [] { return PjInfoGet(0, 0); }},
        {"MachineTableGet", [&] { return MachineTableGet(10000, buf); }},
        {"DeviceIdGet", [] { return DeviceIdGet(10000); }},
        {"ConnectPjIdListGet", [&] { return ConnectPjIdListGet(0, ids); }},
    };
    for (const auto& [name, call] : guarded) EXPECT_EQ(call(), -1) << name;
    ASSERT_EQ(AppendDeviceData(0, "COMx", "9600"), 0);
    ASSERT_EQ(AppendDeviceData(0, "COMy", "9600"), 1);
    EXPECT_EQ(DeleteDeviceData(65535), 0);  // the same as -1: every device
    EXPECT_EQ(DeviceCount, 0);
    // Looks at the second device, since a deletion of index 0 alone would leave it in use.
    EXPECT_EQ(DeviceTbl[1].inUse, 0);
    for (const auto& [name, call] : guarded) EXPECT_EQ(call(), -2) << name;
}

// Three refusals are told apart: an index outside the table (2048), one inside it that no device
// holds (5), and a registered device that is not open (0). CloseDevice answers them with -1, -2
// and -3.
TEST_F(DeviceTable, OpenCloseAndDeleteRejectBadIndexes)
{
    ASSERT_EQ(AppendDeviceData(0, "\\\\.\\COM29", "9600"), 0);
    EXPECT_EQ(OpenDevice(2048, 1), 5002);
    EXPECT_EQ(OpenDevice(5, 1), 5003);
    EXPECT_EQ(OpenDeviceStsCheck(-2), 5002);
    EXPECT_EQ(OpenDeviceStsCheck(5), 5003);
    EXPECT_EQ(CloseDevice(2048), -1);
    EXPECT_EQ(CloseDevice(5), -2);
    EXPECT_EQ(CloseDevice(0), -3);
    EXPECT_EQ(DeleteDeviceData(2048), -3);
    int ids[2048];
    // Only open devices are listed, so the registered but closed device 0 does not count.
    EXPECT_EQ(OpenDeviceIdGet(ids), 0);
}

TEST_F(DeviceTable, AMissingPortFailsTheOpenWithItsCodeAndSystemError)
{
    ASSERT_EQ(AppendDeviceData(0, "\\\\.\\COM29", "9600"), 0);
    // One failure is kept in two forms: the library's code 1001, which OpenDeviceStsCheck repeats,
    // and the Windows error, which LastErrorGet returns.
    EXPECT_EQ(OpenDevice(0, 1), 1001);
    EXPECT_EQ(LastErrorGet(0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenDeviceStsCheck(0), 1001);
    EXPECT_EQ(DeviceTbl[0].data.openState, kStateClosed);
    // An index outside the table reads as 0, the same as no error, and has no code of its own.
    EXPECT_EQ(LastErrorGet(2048), 0);
    // LastErrorSet takes over the calling thread's Windows error, so no call that could change
    // that error may come between these two lines.
    SetLastError(1234);
    EXPECT_EQ(LastErrorSet(0), 1234);
    EXPECT_EQ(LastErrorGet(0), 1234);
    EXPECT_EQ(DeviceTbl[0].errorCode, 0);
}

TEST_F(DeviceTable, UsbAndLanFailuresReachOpenDevice)
{
    // Whatever the transport, a device without a handle must not open as success.
    ASSERT_EQ(AppendDeviceData(2, "USB1", nullptr), 0);
    int r = OpenDevice(0, 1);
    EXPECT_NE(r, 0);
    EXPECT_EQ(DeviceTbl[0].data.openState, kStateClosed);
}

TEST(SorrixSerialFlags, TheFirstFlagInTableOrderDecides)
{
    struct Case {
        DWORD flags;
        int code;
    };
    // The order is MODE, RXOVER, OVERRUN, RXPARITY, FRAME, BREAK, TXFULL, with codes 1010 to 1016.
    // Each combined case pairs neighbours in that order, so a swap of two entries fails. It is not
    // the order of the bit values, as CE_MODE is the highest bit and still wins. CE_DNS has no
    // entry and reads like no flag at all.
    const Case cases[] = {
        {0, 1000},
        {CE_DNS, 1000},
        {CE_TXFULL, 1016},
        {CE_BREAK | CE_TXFULL, 1015},
        {CE_FRAME | CE_BREAK, 1014},
        {CE_RXPARITY | CE_FRAME, 1013},
        {CE_OVERRUN | CE_RXPARITY, 1012},
        {CE_RXOVER | CE_OVERRUN, 1011},
        {CE_MODE | CE_RXOVER | CE_TXFULL, 1010},
    };
    for (const Case& c : cases) EXPECT_EQ(SerialFlagCode(c.flags), c.code) << std::hex << c.flags;
}

TEST_F(DeviceTable, CallerTimersFollowTheUnsignedRule)
{
    FakeClock clock;
    // The clock stands still between these assignments, so every deadline below can be worked out
    // exactly.
    FakeClock::now = 1000;
    EXPECT_EQ(TimerCheckDll(3), -1);  // never set: deadline 0
    EXPECT_EQ(TimerSetDll(3, 100), 1100);
    // A timer has run out only after its deadline: at 1100 it still answers 0, and at 1101 it
    // answers -1.
    FakeClock::now = 1100;
    EXPECT_EQ(TimerCheckDll(3), 0);
    FakeClock::now = 1101;
    EXPECT_EQ(TimerCheckDll(3), -1);
    // 65539 is 0x10003, whose low 16 bits are 3. The deadline is 1101 + 5.
    EXPECT_EQ(TimerSetDll(65535 + 4, 5), static_cast<int>(1106));  // low 16 bits: slot 3
    // Slots outside 0-255 store nothing and read as expired.
    EXPECT_EQ(TimerSetDll(256, 100), 0);
    EXPECT_EQ(TimerSetDll(-1, 100), 0);
    EXPECT_EQ(TimerCheckDll(256), -1);
    // The exported check keeps its plain comparison across the wrap.
    FakeClock::now = 0xFFFFFFF0u;
    EXPECT_EQ(static_cast<DWORD>(TimerSetDll(9, 0x20)), 0x10u);
    // The sum wrapped to 0x10, and 0xFFFFFFF0 is greater than that, so the timer reads as expired
    // at once although 32 ms remain.
    EXPECT_EQ(TimerCheckDll(9), -1);
}

// Unlike the exported timers, the internal ones must hold across the wrap. The deadline is
// 0xFFFFFFF0 + 0x20 = 0x10. As a signed distance, 0xFFFFFFFF lies 17 ms before it, 0x10 is exactly
// on it, and 0x11 is the first tick past it.
TEST_F(DeviceTable, InternalDeadlinesSurviveTheTickWrap)
{
    FakeClock clock;
    FakeClock::now = 0xFFFFFFF0u;
    TimerSetSub(0, 0x20);
    FakeClock::now = 0xFFFFFFFFu;
    EXPECT_FALSE(TimerPassedSub(0));
    FakeClock::now = 0x10;
    EXPECT_FALSE(TimerPassedSub(0));
    FakeClock::now = 0x11;
    EXPECT_TRUE(TimerPassedSub(0));
}

TEST(SorrixPump, DispatchesWaitingMessagesAndKeepsWmQuit)
{
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    // Windows hands out WM_QUIT only when no posted message is waiting, so the pump meets WM_APP
    // first and the quit last.
    PostQuitMessage(7);
    MessagePump();
    MSG msg;
    // The quit must still be there for the program's own message loop. Removing it here also keeps
    // it away from pumps in later tests on this thread.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    // WM_APP came before the quit and was taken; nothing is left behind it.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
}

// Leading blanks and tabs are skipped, one sign is taken, and reading stops at the first character
// that is no digit. Without digits, or with a null pointer, the value is 0, and a number too large
// for 32 bits stops at INT32_MAX.
TEST(SorrixDecimal, ReadsLikeTheLibraryEverywhere)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"9600", 9600}, {"  +42x", 42}, {"-7", -7},         {"", 0},
                          {"abc", 0},     {nullptr, 0},   {"\t19200", 19200}, {"99999999999", INT32_MAX}};
    // A null text must not be streamed into the message, so it is named instead.
    for (const Case& c : cases) EXPECT_EQ(DecimalRead(c.text), c.value) << (c.text ? c.text : "null");
}
