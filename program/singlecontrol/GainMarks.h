#pragma once
// The send marks of the six adjustment sliders: a moved slider is marked, the
// marks age on the 100 ms timer, and the values go out in one command once
// every marked slider has rested for nine ticks.
#include <array>
#include <cstdint>

struct GainMarks {
    std::array<int16_t, 6> GainOutReq{};  // 0 nothing; else the mark's age in ticks + 1

    // A slider's value changed; stop: the program moved it (not marked).
    void Changed(int index, bool stop);
    // One tick: every mark grows (never past 10); true when the output is due.
    bool Tick();
    bool isDoGainOut(int32_t gdno) const;
    void ClearGainOutReq(int32_t gdno);
    void ClearAll() { GainOutReq.fill(0); }
};

// Milliseconds from the signed tick count baseTime to now, as the signed
// 32-bit difference; past the wrap of the count to negative values, the
// distance through 2^31, bounded to 2,147,483,647.
int32_t ElapseTimeOf(int32_t now, int32_t baseTime);
