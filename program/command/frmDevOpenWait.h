#pragma once
// The modal execute-and-wait window in which every operation runs:
// DevOpenAndExec queues a request behind a running one, shows the window and
// returns the request's result once the window has closed. The 200 ms tmrWait
// opens the connection (or every connection of the multi list) at its first
// tick and runs the operation at the next; a multi operation then follows each
// projector with tmrMulti, one row per projector in lvwMultiList. The refresh
// covers one projector or the selected tree node (1 with PjNo -1).
#include <array>
#include <cstdint>
#include <string>

#include "command/CommDev.h"
#include "command/MultiState.h"
#include "command/PjRun.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Texts.h"
#include "ui/Timer.h"

UI_KEY(KeyMultiSts);

class frmDevOpenWaitForm : public ui::Form {
 public:
    enum ControlId : int {
        kLblMsg = 101,
        kPbrPrgBar = 102,
        kCmdStop = 103,
        kCmdExec = 104,
        kCmdClose = 105,
        kLvwMultiList = 106,
    };
    static constexpr ui::TimerId kTmrWait{1};
    static constexpr ui::TimerId kTmrClose{2};
    static constexpr ui::TimerId kTmrMulti{3};
    static constexpr ui::TimerId kTmrUsbCnt{4};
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

    // Row (from 1) of lvwMultiList, column 1.
    void MultiRowText(int16_t row, const std::string& text, bool scroll = true);
    ui::ListView lvwMultiList;

 protected:
    void OnLoad() override;
    bool OnQueryUnload() override { return false; }  // no close box: Stop, Esc, Close
    void OnUnload() override;
    void OnKeyDown(int& vk, int shift) override;
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
    void tmrWait_Timer();
    void tmrClose_Timer();
    void tmrMulti_Timer();
    void cmdStop_Click();
    void cmdExec_Click();
    void cmdClose_Click();
    void EscPressed();
    // Esc that reached the window or one of its controls as a plain key.
    bool EscKey(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A held Esc sends its key-down again and again with bit 30 of lParam set
    // (the key was down already): those repeats press no button, so that the
    // one after Stop is not Close. Seen ahead of the form's key preview.
    struct EscRepeatFilter final : ui::MessageFilter {
        bool PreTranslate(MSG& msg) override;
    };
    void MultiListFill();
    // True: the window stays (next phase, or the continue question).
    bool ConnectionPhase();
    // True: the window stays with the results of a multi operation.
    bool OperationPhase();
    bool MultiOperation();
    int16_t MultiDevOpen();
    void MultiExecRun(int32_t code);
    void Message(const std::string& text);
    std::string MessageText() const;
    friend class DevOpenWaitMulti;
    friend void DevOpenWaitPlace(int16_t multi);

    ui::FormTimer tmrWait{*this, kTmrWait, 200};
    ui::FormTimer tmrClose{*this, kTmrClose, 10000};
    ui::FormTimer tmrMulti{*this, kTmrMulti, 100};
    ui::FormTimer tmrUsbCnt{*this, kTmrUsbCnt, 1000};
    ui::Control lblMsg;
    ui::ProgressBar pbrPrgBar;
    ui::Button cmdStop, cmdExec, cmdClose;
    ui::ToolTips m_tips;
    std::array<ui::Subclass, 4> m_escKeys;
    EscRepeatFilter m_escRepeat;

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
    MultiRunState m_run;
};
extern frmDevOpenWaitForm frmDevOpenWait;

void DevOpenWaitResSet();
// multi 0: the small window of one projector (no list, no Close); else the
// list, the message line, the bar and the buttons below. Continue stays hidden.
void DevOpenWaitPlace(int16_t multi);
