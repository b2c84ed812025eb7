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
}
