// The main window's commands that reach projectors, over the whole road:
// Quorrane's stand-in, Sorrix and the simulated projectors on loopback TCP and
// on pseudo-terminals linked as COM180 and up.
#include "PcViewerCommandsFixture.h"
#include "SimClient.h"
#include "command/CommDev.h"
#include "command/Offline.h"
#include "command/PjQuery.h"
#include "core/RegSettings.h"
#include "settings/DevSetting.h"

using namespace cmd_test;

namespace {

class CommandsRoad : public MainWindowCommands {
 protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset()) << sim.LastError();
        MainWindowCommands::SetUp();
        OffLine = kFalse;
        SerialAckTimeout = 2000;
        SerialReSendCount = 0;
        LanAckTimeout = 2000;
        LanReSendCount = 0;
        AutoTimeOut = 0;
        CurCommHandle = -1;
    }
    void TearDown() override
    {
        CommDevCloseAll();
        MainWindowCommands::TearDown();
    }
    PjInfo Record(int16_t storeIdx)
    {
        PjInfo pj;
        DevSettingDefaults(pj.DevSet);
        pj.StoreIdx = storeIdx;
        pj.SetName = "Set" + std::to_string(storeIdx);
        pj.AcqFlg = {true, true, false};
        return pj;
    }
    PjInfo SerialRecord(int16_t storeIdx, int com)
    {
        EXPECT_TRUE(sim.AddSerialLine(com, 9600, {{1, 0, 4, ""}})) << sim.LastError();
        sim.SetState(SimCom(com), 1, "warm_ms", "0");
        PjInfo pj = Record(storeIdx);
        pj.DevSet.DeviceSel = kDeviceSerial;
        pj.DevSet.CommPort = static_cast<int16_t>(com - 1);
        pj.DevSet.HistSpeed = 9600;
        return pj;
    }
    PjInfo LanRecord(int16_t storeIdx, const std::string& addr, std::string* target = nullptr)
    {
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, 4, ""}});
        EXPECT_GT(port, 0) << sim.LastError();
        if (target) *target = SimTcp(addr, port);
        sim.SetState(SimTcp(addr, port), 1, "warm_ms", "0");
        PjInfo pj = Record(storeIdx);
        pj.DevSet.DeviceSel = kDeviceLan;
        SetRecText(pj.DevSet.IpAddress, addr);
        pj.DevSet.PortNo = port;
        return pj;
    }
    void OpenAll()
    {
        for (int16_t i = 0; i < PjInfoCount; ++i)
            ASSERT_GE(CommDevOpen(i, 0, nullptr, kFalse, kFalse), 0) << i;
        // The tests give the connection timer's ticks themselves.
        frmPcViewer.tmrConnection.SetEnabled(false);
    }
    static bool Open(int i) { return PjInfoTbl[static_cast<size_t>(i)].OpenSts == kOpenOpen; }
    static bool Closed(int i)
    {
        const PjInfo& pj = PjInfoTbl[static_cast<size_t>(i)];
        return pj.OpenSts == kOpenClosed && pj.CommHandle == kNoHandle;
    }

    SimClient sim;
};

TEST_F(CommandsRoad, DisconnectClosesTheSelectedNetworkConnectionsButNotTheSensors)
{
    Fill({SerialRecord(20, 180), LanRecord(21, "127.0.0.2"), LanRecord(22, "127.0.0.3"),
          LanRecord(23, "127.0.0.4"), LanRecord(24, "127.0.0.5")});
    OpenAll();
    Seen().sensorBusyPj = 3;
    Select({0, 1, 2, 3});  // the last LAN projector is not selected
    mainwindow::ToolbarStateSet();
    ASSERT_TRUE(frmPcViewer.menuBar.Enabled("mnuPjCutConnect"));
    // The connection timer's tick during the command's second.
    core::Clock().waitSec = [](int16_t) { ConnectionIdleTick(); };
    const int32_t serialIdle = PjInfoTbl[0].IdleTime;  // the opens may have seen a tick
    Menu("mnuPjCutConnect");
    EXPECT_TRUE(Open(0));  // serial: counted, not marked
    EXPECT_EQ(PjInfoTbl[0].IdleTime, serialIdle + 1);
    EXPECT_TRUE(Closed(1));
    EXPECT_TRUE(Closed(2));
    EXPECT_TRUE(Open(3));  // the image sensor's
    EXPECT_TRUE(Open(4));
    // The closed ones open again on the next command.
    ASSERT_GE(CommDevOpen(1, 0, nullptr, kFalse, kFalse), 0);
    int32_t h = kCurHandle;
    EXPECT_EQ(PjStatusGet(1, 0, h), 0);
}

// A limit under the timer's counting ceiling: the mark still closes, with the
// idle time counted from the traffic or not.
TEST_F(CommandsRoad, DisconnectClosesUnderAShortConnectTimeToo)
{
    Fill({LanRecord(25, "127.0.0.7"), LanRecord(26, "127.0.0.8")});
    RunningConnectTime = 60;
    core::Clock().waitSec = [](int16_t) { ConnectionIdleTick(); };
    for (const int16_t autoTimeOut : {0, 1}) {
        SCOPED_TRACE(autoTimeOut);
        AutoTimeOut = autoTimeOut;
        OpenAll();
        Select({0});
        Menu("mnuPjCutConnect");
        EXPECT_TRUE(Closed(0));
        EXPECT_TRUE(Open(1));
    }
}

TEST_F(CommandsRoad, WorkOfflineClosesEveryConnectionAndSimulatesWhatWasRead)
{
    std::string lan;
    Fill({SerialRecord(30, 181), LanRecord(31, "127.0.0.6", &lan)});
    sim.SetState(lan, 1, "power", "1");
    sim.SetState(lan, 1, "input", "7");
    OpenAll();
    int32_t h = kCurHandle;
    ASSERT_EQ(PjStatusGet(1, 0, h), 0);
    ASSERT_EQ(PjInfoTbl[1].Sts.InputKind, 2);

    Menu("mnuFileOffLine");
    ASSERT_EQ(OffLine, kTrue);
    EXPECT_TRUE(Closed(0));
    EXPECT_TRUE(Closed(1));
    EXPECT_EQ(DemoPjInfoTbl[1].Power, kTrue);
    EXPECT_EQ(DemoPjInfoTbl[1].Input, 7);
    // Offline a command reaches no projector.
    sim.ReceivedFrames(lan, true);
    ASSERT_GE(CommDevOpen(1, 0, nullptr, kFalse, kFalse), 0);
    h = kCurHandle;
    EXPECT_EQ(PjStatusGet(1, 0, h), 0);
    EXPECT_TRUE(sim.ReceivedFrames(lan).empty());

    Menu("mnuFileOffLine");
    EXPECT_EQ(OffLine, kFalse);
    EXPECT_TRUE(Closed(1));
    OpenAll();
    h = kCurHandle;
    EXPECT_EQ(PjStatusGet(1, 0, h), 0);
    EXPECT_FALSE(sim.ReceivedFrames(lan).empty());
    EXPECT_EQ(PjInfoTbl[1].Sts.InputKind, 2);
}

}  // namespace
