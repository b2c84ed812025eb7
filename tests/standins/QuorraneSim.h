#pragma once
// What the tests of the whole road (Quorrane over Sorrix over the line to the
// simulator) share: the simulator's control channel and frame builders.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QrWire.h"
#include "Quorrane.h"
#include "SimClient.h"
#include "StandinsBinding.h"

// The projector's error reply with its error number, as the simulator sends it.
inline std::string ErrorReplyHex(std::uint8_t c1, std::uint8_t c2, int id, int error)
{
    return SimHex(quorrane::MakeFrame(static_cast<std::uint8_t>(0xA0 + c1), c2, static_cast<std::uint8_t>(id),
                                      0, {static_cast<std::uint8_t>(error)}));
}

inline int Cmd(std::uint8_t c1, std::uint8_t c2)
{
    return (c1 << 8) | c2;
}

// A fault on every projector of the target for one command.
inline SimFault Fault(const char* kind, int cmd, int count = 0, int ms = 0, std::string hex = "")
{
    SimFault f;
    f.kind = kind;
    f.cmd = cmd;
    f.count = count;
    f.ms = ms;
    f.hex = std::move(hex);
    return f;
}

class QuorraneSim : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset()) << sim.LastError();
        QR(PJSetLanRecoveryParameter)(0, 0);
    }
    void TearDown() override
    {
        for (int h = 0; h <= QR_HANDLE_MAX; ++h) QR(PJCommDevClose)(h);
    }
    // Polls a LAN open as the program does, pumping messages, until it ends.
    // Bounded by time, not by a count of rounds: a loaded machine slows each round.
    static int WaitOpen(int h)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            const int s = QR(PJCommDevCheckOpenStatus)(h);
            if (s != QR_STILL_OPENING) return s;
            if (GetTickCount() - start > 30000) return 999;
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            Sleep(10);
        }
    }
    // Acknowledge time-outs: long where an answer is due, so that a loaded
    // machine is not taken for a silent projector; short where silence is.
    static constexpr int kAnswerMs = 2000;
    static constexpr int kSilenceMs = 300;
    SimClient sim;
};
