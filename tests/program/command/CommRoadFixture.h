#pragma once
// The command layer over the whole road: the program's wrappers call the real
// Quorrane stand-in, which talks through Sorrix to the simulated projector on a
// pseudo-terminal (COM60 and up) or on loopback TCP.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/BoxRecorder.h"
#include "QrWire.h"
#include "SimClient.h"
#include "command/CommDev.h"
#include "command/DevCall.h"
#include "command/PjInfo.h"
#include "core/Globals.h"
#include "core/Quorrane.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "ui/Pump.h"

// The projector's error reply with error number e, as the simulator sends it.
inline std::string ErrorReplyHex(uint8_t c1, uint8_t c2, int id, int e)
{
    return SimHex(
        quorrane::MakeFrame(static_cast<uint8_t>(0xA0 + c1), c2, static_cast<uint8_t>(id), 0, {uint8_t(e)}));
}

inline SimFault Fault(const char* kind, int cmd, int count = 0, std::string hex = "")
{
    SimFault f;
    f.kind = kind;
    f.cmd = cmd;
    f.count = count;
    f.hex = std::move(hex);
    return f;
}

// Time of the program driven by the test: every idle wait moves it on.
struct FakeClock {
    static uint32_t& Tick()
    {
        static uint32_t t = 0;
        return t;
    }
    static void Install(uint32_t start)
    {
        Tick() = start;
        core::Clock().tickCount = [] { return Tick(); };
        core::Clock().idle = [](uint32_t ms) {
            Tick() += ms ? ms : 1;
            Sleep(ms ? 1 : 0);
            return ui::PumpPending();
        };
    }
};

class CommRoad : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset()) << sim.LastError();
        GlobalInit();
        OffLine = kFalse;
        AbortRequest = ExecStopReq = kFalse;
        SerialAckTimeout = 2000;
        SerialReSendCount = 0;
        LanAckTimeout = 2000;
        LanReSendCount = 0;
        AutoSearchWaitTime = 6000;
        RunningConnectTime = 180;
        CurCommHandle = -1;
        quorrane::PJSetLanRecoveryParameter(0, 0);
        waits().clear();
        core::Clock().waitSec = [](int16_t s) { waits().push_back(s); };
        PjInfoTblClear();
        PjInfoTbl.clear();
    }
    void TearDown() override
    {
        core::ResetClock();
        CommDevCloseAll();
        PjInfoTblClear();
        AutoTimeOut = 0;
    }
    static std::vector<int16_t>& waits()
    {
        static std::vector<int16_t> w;
        return w;
    }
    // Appends a record; returns its index.
    int16_t AddSerial(int com, int32_t histSpeed)
    {
        PjInfo pj;
        DevSettingDefaults(pj.DevSet);
        pj.DevSet.DeviceSel = kDeviceSerial;
        pj.DevSet.CommPort = static_cast<int16_t>(com - 1);
        pj.DevSet.HistSpeed = histSpeed;
        return Add(std::move(pj));
    }
    int16_t AddLan(const std::string& addr, int port)
    {
        PjInfo pj;
        DevSettingDefaults(pj.DevSet);
        pj.DevSet.DeviceSel = kDeviceLan;
        SetRecText(pj.DevSet.IpAddress, addr);
        pj.DevSet.PortNo = port;
        return Add(std::move(pj));
    }
    int16_t Add(PjInfo pj)
    {
        pj.SetName = "pj" + std::to_string(PjInfoTbl.size());
        PjInfoTbl.push_back(std::move(pj));
        PjInfoCount = static_cast<int16_t>(PjInfoTbl.size());
        return static_cast<int16_t>(PjInfoTbl.size() - 1);
    }
    // A TCP projector of the simulator (id 1) and its record.
    int16_t LanProjector(const std::string& addr, std::string* target = nullptr)
    {
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, 4, ""}});
        EXPECT_GT(port, 0) << sim.LastError();
        if (target) *target = SimTcp(addr, port);
        if (target) sim.SetState(*target, 1, "warm_ms", "0");
        return AddLan(addr, port);
    }
    int32_t Open(int16_t index, VBool showError = kFalse)
    {
        return CommDevOpen(index, 0, nullptr, kFalse, showError);
    }
    static bool Closed(const PjInfo& pj) { return pj.OpenSts == kOpenClosed && pj.CommHandle == kNoHandle; }

    SimClient sim;
    BoxRecorder boxes;
};
