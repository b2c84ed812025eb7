/*
 * Runs one pass against two simulated TCP projectors hosts, where each step needs the state left
 * by the one before: both devices open, the search fills the projector table, then device a loses
 * its connection and is refused a new one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LanTransport.h"
#include "SimClient.h"
#include "Sorrix.h"
#include "SorrixFixture.h"
#include "lan/WireHelpers.h"

using namespace sorrix;

using LanSimTest = SorrixSimTest;

// The whole road of a LAN projector against the simulator: open on the
// worker, the connect handshake over TCP, a dropped connection, a refusal.
TEST_F(LanSimTest, TcpProjectorsAreOpenedFoundAndLost)
{
    const int portA = sim.AddTcpProjector("127.0.0.5", 0, {SimProjector{3, 1, -1, ""}});
    const int portB =
        sim.AddTcpProjector("127.0.0.6", 0, {SimProjector{4, 0, -1, ""}, SimProjector{9, 0, -1, ""}});
    ASSERT_GT(portA, 0);
    ASSERT_GT(portB, 0);
    const int a = AppendDeviceData(KindLan, "127.0.0.5", std::to_string(portA).c_str());
    const int b = AppendDeviceData(KindLan, "127.0.0.6", std::to_string(portB).c_str());
    for (int dev : {a, b}) {
        // One device at a time: while an open without wait still runs on the worker, an open of
        // another LAN device is refused with 2011.
        ASSERT_EQ(OpenDevice(dev, 0), 2009);
        ASSERT_TRUE(WaitFor([&] { return OpenDeviceStsCheck(dev) != 2009; }));
        ASSERT_EQ(OpenDeviceStsCheck(dev), 0);
    }

    // One projector behind a plus two behind b make 3; entry 0 belongs to a, entries 1 and 2 to b.
    EXPECT_EQ(ConnectPj(0, 0), 3);
    EXPECT_EQ(PjInfoGet(0, 2), a);
    EXPECT_EQ(PjInfoGet(0, 1), 3);
    EXPECT_EQ(PjInfoGet(1, 2), b);
    EXPECT_EQ(PjInfoGet(2, 1), 9);

    // The projector drops the connection instead of answering the next query.
    SimFault close;
    close.kind = "close";
    ASSERT_TRUE(sim.SetFault(SimTcp("127.0.0.5", portA), close));
    const BYTE query[] = {0x00, 0x01, 0xFF, 0xF0, 0x00, 0xF0};
    EXPECT_EQ(TransferData(a, query, sizeof query), 0);
    BYTE out[4104];
    // The send itself succeeded, so the loss shows only here; receives that return before it
    // arrives are repeated.
    ASSERT_TRUE(WaitFor([&] { return ReceiveData(a, 0, out) == -5; }));
    EXPECT_EQ(DeviceTbl[a].errorCode, 2008);
    EXPECT_EQ(LastErrorGet(a), 10054);
    // The lost connection leaves the device open, so it must be closed before the reopen below.
    EXPECT_EQ(CloseDevice(a), 0);

    SimFault refuse;
    refuse.kind = "refuse";
    ASSERT_TRUE(sim.SetFault(SimTcp("127.0.0.5", portA), refuse));
    EXPECT_EQ(OpenDevice(a, 1), 2005);
    EXPECT_EQ(CloseDevice(b), 0);
}
