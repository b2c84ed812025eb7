#pragma once
// The command-completion poll of the single-projector window as a state
// machine over ticks and the projector's replies. Everything it reads, sends
// or shows goes through PollIo, so the rules run the same against the
// projector, offline, and against a script.
#include <cstdint>

// Poll states (RunStsProc).
inline constexpr int16_t kPollIdle = 0;
inline constexpr int16_t kPollStart = 1;
inline constexpr int16_t kPollPoll = 2;
inline constexpr int16_t kPollSettle = 3;
inline constexpr int16_t kPollLost = -2;
inline constexpr int16_t kPollReconnect = -3;
inline constexpr int16_t kPollReached = 10;
inline constexpr int16_t kPollMissed = 11;
inline constexpr int16_t kPollCommFailed = 99;
inline constexpr int16_t kPollNoProgress = -1;
inline constexpr int16_t kPollCancelled = -5;

// 1..9, -2 and -3: RunStsCheckStart keeps waiting.
constexpr bool PollWorking(int16_t state)
{
    return (state >= 1 && state <= 9) || state == kPollLost || state == kPollReconnect;
}

// What a tick sees of the record after a read.
struct PollRecord {
    uint8_t flags = 0;  // StsFlags
    uint8_t power = 0;
    uint8_t mute[3] = {};  // picture, sound, on-screen
    uint8_t family = 0;
    bool powerOffModel = false;
};

class PollIo {
 public:
    virtual ~PollIo() = default;
    // The projector's own connection is open.
    virtual bool Connected() = 0;
    // PjRunStsGet / PjStatusGet with the error mode; 0 or the negative code.
    virtual int32_t ReadRunSts(int16_t errMode) = 0;
    virtual int32_t ReadStatus(int16_t errMode) = 0;
    virtual PollRecord Record() = 0;
    // PjErrorShow for the projector (-99: no connection).
    virtual void ReportError(int32_t code) = 0;
    virtual void IdleReset() = 0;
    // Closes the connection and resets the record's connection fields.
    virtual void CloseConnection() = 0;
    // Opens it again with messages; the handle or a negative code.
    virtual int32_t Reopen() = 0;
    virtual void WaitOneSecond() = 0;
    virtual int BarValue() = 0;
    virtual void SetBar(int value, bool withTip) = 0;
    virtual void Message(int32_t stringId) = 0;
    virtual void DispUpdate() = 0;
    // ExecStopReq or AbortRequest; Clear lowers both.
    virtual bool StopRequested() = 0;
    virtual void ClearStop() = 0;
};

struct RunStsPoll {
    int16_t RunStsProc = kPollIdle;
    int16_t RunStsCmd = 0;
    int16_t NoProgressCount = 0;
    int16_t ReconnectCount = 0;
    int16_t SettleCount = 0;
    int16_t ErrCount = 0;
    int32_t FirstErrCode = 0;
    bool CoolingShown = false;
    int32_t powerOffWaitMs = 80000;  // PowerOffWaitTime at the start

    // Step 1 of RunStsCheckStart.
    void Start(int16_t cmd, int32_t powerOffWaitTime);
    // One tick of tmrRunSns; false when the timer is to stop (nothing done).
    bool Tick(PollIo& io);

 private:
    void Progress(PollIo& io);
    void EndOfTick(PollIo& io);
    void StopCheck(PollIo& io);
    void PowerOn(PollIo& io);
    void PowerOff(PollIo& io);
    void PowerOffWait(PollIo& io, const PollRecord& rec);
    void PowerOffFinal(PollIo& io);
    void Settle(PollIo& io);
    void Poll(PollIo& io);
};

// The one-second waits of a power-off model: PowerOffWaitTime / 1000, halves
// to even, bounded so that the count fits the 16-bit wait.
int32_t PowerOffWaitCount(int32_t powerOffWaitTime);
// PowerOffWaitTime within 0 .. 32,767,000 ms.
int32_t PowerOffWaitClamp(int32_t powerOffWaitTime);
