/*
 * Decides when moved sliders are due for sending, by ageing one mark per slider, and measures time
 * across the wrap of a signed tick count. Marks outlive Tick until a clear call.
 */
#include "singlecontrol/GainMarks.h"

#include <cstdint>
#include <limits>

namespace {

constexpr int16_t kDue = 10;

}  // namespace

void GainMarks::Changed(int index, bool stop)
{
    if (index < 0 || index >= static_cast<int>(GainOutReq.size()) || stop) return;
    GainOutReq[index] = 1;
}

bool GainMarks::Tick()
{
    bool any = false;
    for (int16_t& m : GainOutReq)
        if (m != 0 && m < kDue) ++m;
    // One younger mark holds back all: with ages 10 and 4 the result is false.
    for (int16_t m : GainOutReq) {
        if (m == 0) continue;
        if (m < kDue) return false;
        any = true;
    }
    return any;
}

bool GainMarks::isDoGainOut(int32_t gdno) const
{
    return gdno >= 0 && gdno < static_cast<int32_t>(GainOutReq.size()) && GainOutReq[gdno] != 0;
}

void GainMarks::ClearGainOutReq(int32_t gdno)
{
    if (gdno >= 0 && gdno < static_cast<int32_t>(GainOutReq.size())) GainOutReq[gdno] = 0;
}

int32_t ElapseTimeOf(int32_t now, int32_t baseTime)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    const int64_t d = static_cast<int64_t>(now) - baseTime;
    if (d >= std::numeric_limits<int32_t>::min() && d <= kMax) return static_cast<int32_t>(d);
    // Wrapped count: from 2147483000 to -2147483000, a is 647 and b 648, giving 1296 ms.
    if (baseTime > 0 && now < 0) {
        const int64_t a = kMax - baseTime;
        const int64_t b = static_cast<int64_t>(now) + 2147483648LL;
        if (a / 2 + b / 2 >= 2147483645LL) return static_cast<int32_t>(kMax);
        return static_cast<int32_t>(a + b + 1);
    }
    return static_cast<int32_t>(kMax);
}
