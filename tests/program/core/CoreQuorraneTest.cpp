// Late binding of Quorrane: loaded by full path at the first call, entries
// looked up by name once, failures raised to the caller.
#include <gtest/gtest.h>

#include "FakeQuorrane.h"
#include "TestPaths.h"
#include "core/Quorrane.h"

namespace {

// Checks the path from a quorrane:: call through the look-up of its entry to the loaded library.
// FakeQuorrane supplies a library that returns preset results and logs the calls it receives. The
// library path is shared by the whole process, so each test sets it or creates a fake before it
// calls anything.
TEST(QuorraneBinding, DefaultsToTheProgramFolder)
{
    core::SetQuorranePath("");
    EXPECT_EQ(core::QuorranePath(), BinFile("Quorrane.dll"));
}

// Three results are preset; the other calls return 0. The log is compared as one text, so it
// proves the order of the calls as well as their arguments.
TEST(QuorraneBinding, PassesArgumentsAndResults)
{
    FakeQuorrane fake;
    fake.Result("USBStart", 2);
    fake.Result("PJCommDevOpen", 7);
    fake.Result("PJCommDevGetLastError", -3);
    EXPECT_EQ(quorrane::USBStart(), 2);
    EXPECT_EQ(quorrane::PJSetDllLanguage(5), 0);
    EXPECT_EQ(quorrane::PJSetImageQuality(2), 0);
    EXPECT_EQ(quorrane::PJSetLanRecoveryParameter(3, 500), 0);
    EXPECT_EQ(quorrane::PJCommDevSetAckTimeoutAndReSendCount(1, 12000, 1), 0);
    char port[] = "\\\\.\\COM3";
    char baud[] = "38400";
    EXPECT_EQ(quorrane::PJCommDevOpen(0, port, baud, 1), 7);
    EXPECT_EQ(quorrane::PJCommDevClose(7), 0);
    char name[49] = {};
    EXPECT_EQ(quorrane::PJGetProjectorName(7, name), 0);
    EXPECT_STREQ(name, "FakePJ");
    EXPECT_EQ(quorrane::PJCommDevGetLastError(7), -3);
    EXPECT_EQ(fake.Log(),
              "USBStart();PJSetDllLanguage(5);PJSetImageQuality(2);PJSetLanRecoveryParameter(3,500);"
              "PJCommDevSetAckTimeoutAndReSendCount(1,12000,1);PJCommDevOpen(0,'\\\\.\\COM3','38400',1);"
              "PJCommDevClose(7);PJGetProjectorName(7);PJCommDevGetLastError(7);");
}

TEST(QuorraneBinding, KeepsEachEntryOnceBound)
{
    FakeQuorrane fake;
    const FARPROC first = core::QuorraneEntry("USBStart");
    EXPECT_EQ(core::QuorraneEntry("USBStart"), first);
    // GetModuleHandleA finds only a library that is already loaded, so this has to follow the
    // first look-up. Equal addresses show that the entry comes from the fake.
    EXPECT_EQ(first, GetProcAddress(GetModuleHandleA(BinFile("QuorraneFake.dll").c_str()), "USBStart"));
}

TEST(QuorraneBinding, MissingLibraryOrEntryFailsTheCall)
{
    {
        FakeQuorrane fake;
        EXPECT_THROW(core::QuorraneEntry("PJNoSuchFunction"), core::QuorraneError);
        EXPECT_EQ(quorrane::USBStart(), 0);  // a failed look-up leaves the binding usable
    }
    // The fake's block has ended by now, so this path is the one in force.
    core::SetQuorranePath(BinFile("NoSuchQuorrane.dll"));
    // Written out instead of EXPECT_THROW, so that the message of the exception can be checked
    // too.
    try {
        quorrane::PJSetImageQuality(1);
        ADD_FAILURE() << "a missing library must fail the call";
    } catch (const core::QuorraneError& e) {
        EXPECT_STRNE(e.what(), "");
    }
    // Nothing is bound from a library found later on the search path.
    EXPECT_THROW(quorrane::USBStart(), core::QuorraneError);
}

}  // namespace
