#pragma once
// The per-projector state machine of a multi operation: after the executor has
// sent the command, tmrMulti takes one slot per 100 ms tick, asks its projector
// how far it has come and moves the slot on until it reached the requested
// state, failed or ran out of polls. It only observes; the projector calls and
// what is shown go through MultiIo, so tables of replies drive it in tests.
#include <cstdint>
#include <string>
#include <vector>

// Slot states.
inline constexpr int16_t kSlotNew = 1;
inline constexpr int16_t kSlotSent = 2;     // waiting for the projector to carry it out
inline constexpr int16_t kSlotReached = 3;  // counting confirmations
inline constexpr int16_t kSlotOver10 = 10;
inline constexpr int16_t kSlotOver11 = 11;
inline constexpr int16_t kSlotNotCommanded = 19;
inline constexpr int16_t kSlotFinished = 50;
inline constexpr int16_t kSlotReadFailed = 51;
inline constexpr int16_t kSlotFailed = 99;
inline constexpr int16_t kSlotOutOfPolls = -1;
inline constexpr int16_t kSlotCommError = -2;
inline constexpr int16_t kSlotReopen = -3;
inline constexpr int16_t kSlotStopped = -5;

inline constexpr uint32_t kSlotSpacingMs = 500;
inline constexpr int16_t kSlotPollLimit = 40;  // polls of state 2 (or silent ones of 3) without progress
inline constexpr int kMultiBarStart = 10000;
inline constexpr int kMultiBarMax = 30000;

struct MultiSlot {
    int16_t MultiState = kSlotNew;
    int16_t MultiListNo = 0;  // MultiPjList entry + 1, its row in lvwMultiList
    int16_t MultiRetry = 0;
    int16_t MultiPoll = 0;
    int16_t MultiSilent = 0;  // unanswered polls in a row in state 3
    int16_t MultiReadCount = 0;
    bool MultiCoolSeen = false;
    int16_t MultiProg = 0;
    uint32_t MultiLastTick = 0;
};

struct MultiRunState {
    std::vector<MultiSlot> slots;
    int16_t MultiCurSlot = 0;
    int32_t MultiCmd = 0;
    int16_t MultiShare = 0;
    uint32_t MultiNowTick = 0;
    bool MultiDone = false;
    bool MultiCompleted = false;  // every slot reached a final state (not stopped or closed)
    bool MultiStopped = false;    // ended by Stop or Close (not by a failure)
    int32_t PowerOffWaitDone = 0;
    int16_t ExecInput = 0;  // the requested input code of a multi input selection
};

// Seconds counted by tmrUsbCnt since the run began commanding USB projectors.
extern int16_t UsbCntSec;

// What a tick asks of the projectors and of the window.
class MultiIo {
 public:
    virtual ~MultiIo() = default;
    virtual uint32_t TickCount() = 0;
    // The queries write the record as PjRunStsGet / PjStatusGet do.
    virtual int32_t RunStsGet(int16_t pjIndex, int16_t errMode, int32_t& handle) = 0;
    virtual int32_t StatusGet(int16_t pjIndex, int16_t errMode, int32_t& handle) = 0;
    virtual int16_t InfoGetAll(int16_t pjIndex, int32_t& handle, int16_t row, int16_t step) = 0;
    virtual void Close(int32_t handle) = 0;
    virtual int32_t Open(int16_t pjIndex) = 0;  // >= 0 open, the handle in CurCommHandle
    virtual void ListItemUpdate(int16_t listRow) = 0;
    // Row (from 1) of lvwMultiList; the row is scrolled into view.
    virtual void RowText(int16_t row, const std::string& text) = 0;
    virtual int BarValue() = 0;
    virtual void BarSet(int value, bool tip) = 0;
    virtual void WaitSec(int16_t sec) = 0;
    virtual bool WindowClosing() = 0;
    // tmrMulti off, and tmrWait too when asked.
    virtual void StopTimers(bool alsoWait) = 0;
    // Every slot final: the closing message, tmrUsbCnt off.
    virtual void RunEnded() = 0;
};

// One slot per MultiPjList entry with MultiSts 1 or more; no slots when none.
void MultiRunPrepare(MultiRunState& run, int32_t code, int16_t execInput, uint32_t now);
void MultiTick(MultiRunState& run, MultiIo& io);
// "Normal exit" when the record shows what cmd asked for, else "Process was not ended normally.".
std::string GetMultiResultStr(int16_t pjIndex, int32_t cmd, int16_t execInput);
