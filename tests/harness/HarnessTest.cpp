// Checks of the test machinery itself: the prefix must never reach a host
// serial device, and the export reader must understand both PE flavours.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PeExports.h"
#include "TestPaths.h"

TEST(Harness, NoComPortReachesAHostDevice)
{
    char target[1024];
    for (int n = 1; n <= 256; ++n) {
        std::string name = "COM" + std::to_string(n);
        DWORD len = QueryDosDeviceA(name.c_str(), target, sizeof target);
        if (len == 0) continue;
        std::string t(target);
        EXPECT_EQ(t.find("ttyS"), std::string::npos) << name << " -> " << t;
        EXPECT_EQ(t.find("ttyUSB"), std::string::npos) << name << " -> " << t;
        EXPECT_EQ(t.find("ttyACM"), std::string::npos) << name << " -> " << t;
    }
}

// scripts/test announces the build it runs; a 32-bit build must run in a
// 32-bit prefix (no WOW64 layer), as it would on the machines it ships for.
TEST(Harness, RunsTheAnnouncedBuildInAMatchingPrefix)
{
    const char* arch = std::getenv("KESTRUNE_TEST_ARCH");
    ASSERT_NE(arch, nullptr) << "scripts/test exports KESTRUNE_TEST_ARCH";
    EXPECT_STREQ(arch, sizeof(void*) == 4 ? "i686" : "x86_64");
    BOOL wow64 = TRUE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
}

TEST(Harness, ExportReaderRejectsNonImages)
{
    EXPECT_THROW(ReadPeExports(BinFile("does-not-exist.dll")), std::runtime_error);
}

TEST(Harness, ExportReaderReadsASystemDll)
{
    char sys[MAX_PATH];
    GetSystemDirectoryA(sys, MAX_PATH);
    auto exports = ReadPeExports(std::string(sys) + "\\kernel32.dll");
    bool found = false;
    for (const auto& e : exports) found = found || e.name == "GetTickCount";
    EXPECT_TRUE(found);
    EXPECT_EQ(ReadPeMachine(std::string(sys) + "\\kernel32.dll"),
              sizeof(void*) == 4 ? kPeMachineI386 : kPeMachineAmd64);
}
