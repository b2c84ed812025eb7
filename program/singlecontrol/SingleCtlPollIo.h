#pragma once
// The completion poll against the projector of one record: its own
// connection, the command layer's reads and messages, and the progress bar
// and message line of the execute-and-wait window.
#include <cstdint>

#include "singlecontrol/RunStsPoll.h"

class SingleCtlPollIo : public PollIo {
 public:
    explicit SingleCtlPollIo(int16_t pjNo) : m_pjNo(pjNo) {}
    bool Connected() override;
    int32_t ReadRunSts(int16_t errMode) override;
    int32_t ReadStatus(int16_t errMode) override;
    PollRecord Record() override;
    void ReportError(int32_t code) override;
    void IdleReset() override;
    void CloseConnection() override;
    int32_t Reopen() override;
    void WaitOneSecond() override;
    int BarValue() override;
    void SetBar(int value, bool withTip) override;
    void Message(int32_t stringId) override;
    void DispUpdate() override;
    bool StopRequested() override;
    void ClearStop() override;

 private:
    int32_t Handle() const;
    int16_t m_pjNo;
};
