#pragma once
// Queries of one projector: each asks through the call wrappers and stores the
// answer in the record. handle kCurHandle (-999) hands CurCommHandle itself to
// the wrapper so that a reopen updates it. errMode 1 shows a failure through
// PjErrorShow; the result is 0 or the failing call's code.
//
// The full read (PjInfoGetAll) tests the stop before each query; a query of
// several projector calls tests it between them too and then ends with 0.
// A stopped query leaves every field either as the projector just reported
// it or as it was: a field whose call was not made keeps its value, and so
// do the running status and the status flags together. PjStatusGet and
// PjRunStsGet stop only when asked (stoppable): the completion poll and the
// multi runs act on a whole answer.
#include <cstdint>

inline constexpr int16_t kErrNone = 0;
inline constexpr int16_t kErrShow = 1;

// Language number handed to the projector for texts, from ResIdOffset.
int32_t PjTextLanguage();

int32_t PjSettingInfoGet(int16_t pjIndex, int16_t errMode, int32_t& handle);
int32_t PjStatusGet(int16_t pjIndex, int16_t errMode, int32_t& handle, bool stoppable = false);
// errMode also 2 (not -3, -4), 3 (silent reopen on -2), 22 (not -3, -4, -5).
int32_t PjRunStsGet(int16_t pjIndex, int16_t errMode, int32_t& handle, bool stoppable = false);
// gainNo 0..5, or -1 for all six.
int32_t PjGainGet(int16_t pjIndex, int32_t gainNo, int16_t errMode, int32_t& handle);
int32_t PjLampInfoGet(int16_t pjIndex, int16_t errMode, int32_t& handle);
int32_t PjSourceInfoGet(int16_t pjIndex, int16_t errMode, int32_t& handle);
int32_t PjErrStsGet(int16_t pjIndex, int16_t errMode, int32_t& handle);
int32_t PjInputTermGet(int16_t pjIndex, int16_t errMode, int32_t& handle);
int32_t PjNameGet(int16_t pjIndex, int16_t errMode, int32_t& handle);
// Shows nothing, whatever errMode asks; the outputs are written only on success.
int32_t PjRunFlagsGet(int32_t& powerOn, int32_t& cooling, int16_t errMode, int32_t& handle);
int32_t PjAnyCmdInfoGet(int16_t pjIndex, int16_t errMode, int32_t& handle);

// The parts of the answers that are arithmetic.
// Default of an adjustment that reports none (0x8000): the midpoint of its limits.
int16_t GainDefaultOf(int16_t reported, int16_t gainMax, int16_t gainMin);
// Remaining lamp hours of an hour-meter model before its warning time.
int32_t HourMeterRemain(int32_t lampUsed);
// A terminal count from the wire, bounded by the code buffer.
int32_t TermCountClamp(int32_t n);
