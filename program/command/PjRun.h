#pragma once
// The operation phase of the single-projector operations 3 to 6 of the
// execute-and-wait window: the step, the completion poll of the
// single-projector window, the re-read and the result the window hands back.
#include <cstdint>

#include "command/PjOp.h"

// What the runs need of the single-projector window.
struct SingleCtlCalls {
    int16_t (*RunStsCheckStart)(int16_t cmd) = nullptr;  // 10 reached, 11 answered, 99 lost
    bool (*isDoGainOut)(int32_t gdno) = nullptr;
    void (*ClearGainOutReq)(int32_t gdno) = nullptr;
    int16_t (*GainSliderValue)(int32_t gdno) = nullptr;            // fsbGain(i)
    void (*ShowGainValue)(int32_t gdno, int16_t value) = nullptr;  // lblGainVal(i)
    void (*SingleCtlDispUpdate)(int16_t pjIndex) = nullptr;
    // Whether input button i (picSelSignal) or mute button i (picMute) shows
    // its state as the current one: -1 no such button, 0 no, 1 yes.
    int (*InputFaceCurrent)(int16_t index) = nullptr;
    int (*MuteFaceCurrent)(int16_t index) = nullptr;
};

// Each returns ExecResult.
int32_t ExecPowerRun(int16_t pjNo, bool on, const SingleCtlCalls& single, const AcqView& view);
// inputIndex: index into the record's TermCode list.
int32_t ExecInputRun(int16_t pjNo, int16_t inputIndex, const SingleCtlCalls& single, const AcqView& view);
// muteCode 3 to 8.
int32_t ExecMuteRun(int16_t pjNo, int16_t muteCode, const SingleCtlCalls& single, const AcqView& view);
int32_t ExecGainRun(int16_t pjNo, const SingleCtlCalls& single, const AcqView& view);
