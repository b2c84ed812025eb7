#pragma once
// Each test starts from a freshly loaded library, as after DLL load.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Frames.h"
#include "SimClient.h"
#include "SorrixCore.h"

using Bytes = std::vector<uint8_t>;

// A projector frame with its checksum.
inline Bytes MakeFrame(uint8_t c1, uint8_t c2, uint8_t id, uint8_t attr, const Bytes& data = {})
{
    Bytes f = {c1, c2, id, static_cast<uint8_t>((attr & 0xF0) | ((data.size() >> 8) & 0x0F)),
               static_cast<uint8_t>(data.size() & 0xFF)};
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(sorrix::CheckSum(f.data(), static_cast<int>(f.size())));
    return f;
}

class SorrixTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        sorrix::LibraryUnload(false);
        sorrix::LibraryLoad();
        sorrix::TickCount = [] { return GetTickCount(); };
    }
    void TearDown() override
    {
        sorrix::LibraryUnload(false);
        sorrix::TickCount = [] { return GetTickCount(); };
    }
};

// A clock the test drives, for the timing rules.
struct FakeClock {
    static inline DWORD now = 0;
    static DWORD Tick() { return now; }
    FakeClock() { sorrix::TickCount = &FakeClock::Tick; }
};

// A fresh library beside a reset projector simulator (run under with-sim).
class SorrixSimTest : public SorrixTest {
 protected:
    SimClient sim;
    void SetUp() override
    {
        SorrixTest::SetUp();
        ASSERT_TRUE(sim.Connected()) << sim.LastError();
        ASSERT_TRUE(sim.Reset());
    }
    void TearDown() override
    {
        SorrixTest::TearDown();  // closes the devices before their lines go
        sim.Reset();
    }
};
