#pragma once
// The modal execute-and-wait window in which a single-projector operation
// runs: DevOpenAndExec queues a request behind a running one, shows the window
// and returns the request's result once the window has closed. The 200 ms
// tmrWait opens the connection at its first tick and runs the operation at the
// next. This window runs the refresh of one projector or of the selected tree
// node (1, PjNo -1) and operations 2 to 6; the multi operations (7 to 9) are
// refused with -1 before anything is shown.
#include <cstdint>
#include <string>

#include "command/CommDev.h"
#include "command/PjRun.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Timer.h"

class frmDevOpenWaitForm : public ui::Form {
 public:
    enum ControlId : int { kLblMsg = 101, kPbrPrgBar = 102, kCmdStop = 103, kCmdExec = 104, kCmdClose = 105 };
    static constexpr ui::TimerId kTmrWait{1};
    static constexpr ui::TimerId kTmrClose{2};
    frmDevOpenWaitForm();
    ~frmDevOpenWaitForm() override;

    int32_t FormUnload();
    int16_t DevOpenAndExec(int16_t PjNo, int32_t ProcMode, int16_t DevOpen, int16_t Data1,
                           const std::string& Data2);
    void AllExecTerminate();
    int16_t GetExecWaitCount() const { return ExecWaitCount; }

    // What the runs need of the single-projector window; it sets them.
    SingleCtlCalls single;
    // The bar with its percentage tip, for the single-projector window's poll.
    BarProgress PollBar() { return BarProgress(pbrPrgBar, &m_tips); }

    int16_t ExecState = 0;
    int32_t ExecResult = 0;

 protected:
    void OnLoad() override;
    bool OnQueryUnload() override { return false; }  // no close box: Stop, Esc, Close
    void OnUnload() override;
    void OnKeyDown(int& vk, int shift) override;

 private:
    void tmrWait_Timer();
    void tmrClose_Timer();
    void cmdStop_Click();
    void cmdClose_Click();
    bool ConnectionPhase();
    void OperationPhase();
    void Message(const std::string& text);

    ui::FormTimer tmrWait{*this, kTmrWait, 200};
    ui::FormTimer tmrClose{*this, kTmrClose, 10000};
    ui::Control lblMsg;
    ui::ProgressBar pbrPrgBar;
    ui::Button cmdStop, cmdExec, cmdClose;
    ui::ToolTips m_tips;

    int16_t ExecWaitCount = 0;
    bool ExecTerminate = false;
    bool WaitTimerBusy = false;
    bool WindowClosing = false;
    bool m_unloadAfterStep = false;  // tmrClose fell due while a step ran
    int16_t PjNo = 0;
    int32_t ProcMode = 0;
    int16_t DevOpen = 0;
    bool ExecOnOff = false;
    int16_t ExecInput = 0;
    int16_t ExecMuteCode = 0;
    uint8_t m_dataByte = 0;
    std::string m_dataText;
};
extern frmDevOpenWaitForm frmDevOpenWait;

void DevOpenWaitResSet();
