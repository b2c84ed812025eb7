#pragma once
// Each test starts from a freshly loaded library, as after DLL load.
#include <gtest/gtest.h>

#include "SorrixCore.h"

class SorrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        sorrix::LibraryUnload(false);
        sorrix::LibraryLoad();
        sorrix::TickCount = [] { return GetTickCount(); };
    }
    void TearDown() override {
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
