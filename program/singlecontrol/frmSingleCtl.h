#pragma once
// The modal window in which the user operates one projector of the list:
// power, input and mute picture buttons, six adjustment sliders whose values
// go out once they rest, the information page, Refresh and Exit. Commands run
// through PjCtlExec; the execute-and-wait window calls back RunStsCheckStart
// (the completion poll) and the slider marks through frmDevOpenWait.single.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "command/PjRun.h"
#include "core/Globals.h"
#include "singlecontrol/GainMarks.h"
#include "singlecontrol/RunStsPoll.h"
#include "singlecontrol/SelSignal.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/PictureButton.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

class frmSingleCtlForm : public ui::Form {
 public:
    enum ControlId : int {
        kTbsPjInfo = 101,
        kLblControl = 110,  // 4: POWER, MUTE, SOURCE SELECT, ADJUSTMENT
        kLblMute = 120,     // 3: picture, sound, on-screen
        kLinBlack = 130,    // 2
        kLinWhite = 132,    // 2
        kLinMainBlackH = 134,
        kLinMainWhiteH = 135,
        kLinInfoBlack = 136,  // 2
        kLinInfoWhite = 138,  // 2
        kShpFocus = 140,
        kPicPower = 200,      // 2: on, off
        kPicMute = 210,       // 6: 2k on, 2k + 1 off of kind k
        kVsbSelSignal = 290,  // scrolls the input buttons when two columns do not hold them
        kPicSelSignal = 300,  // one per input terminal
        kLblGain = 500,       // 6 each, by gain item
        kFsbGain = 510,
        kLblGainVal = 520,
        kLblPjInfoName = 600,  // 12 each
        kLblPjInfo = 620,
        kLblErrorTitle = 640,
        kTxtPjErrMsg = 641,
        kCmdRefresh = 650,
        kCmdExit = 651,
    };
    static constexpr int kInputButtonsMax = 129;  // the most terminals a projector reports
    static constexpr ui::TimerId kTmrRunSns{1};
    static constexpr ui::TimerId kTmrGain{2};

    frmSingleCtlForm();
    ~frmSingleCtlForm() override;

    // Public members in the order of the window's interface slots.
    VBool StopGainOut() const { return m_stopGainOut; }
    void StopGainOut(VBool New_StopGainOut) { m_stopGainOut = New_StopGainOut; }
    int16_t RunStsProc() const { return m_poll.RunStsProc; }
    void RunStsProc(int16_t New_RunStsProc) { m_poll.RunStsProc = New_RunStsProc; }
    int32_t ModelNo() const { return m_modelNo; }
    void ModelNo(int32_t New_ModelNo) { m_modelNo = New_ModelNo; }
    // Polls the projector until the command (PjCtlExec's code) has taken
    // effect: 10 reached, 11 missed, 99 communication failed, -1 no progress,
    // -5 stopped; the working state when AbortRequest ended it.
    int16_t RunStsCheckStart(int16_t RunStsCmd);
    // Shows the window modally for projector PjNo (message 1225 and 0 for an
    // index outside the table); -1 when the read at load failed, else 0.
    int16_t FormLoad(int16_t PjNo);
    bool isDoGainOut(int32_t gdno) const { return m_marks.isDoGainOut(gdno); }
    void ClearGainOutReq(int32_t gdno) { m_marks.ClearGainOutReq(gdno); }
    int32_t GetElapseTime(int32_t BaseTime) const;
    void FormReLoad();

    int16_t PjNo() const { return m_pjNo; }

    // Controls, for the layout, text and display routines beside the form.
    ui::TabStrip tbsPjInfo;
    ui::PictureButtons picPower, picMute, picSelSignal;
    std::array<ui::ScrollBar, 6> fsbGain;
    ui::ScrollBar vsbSelSignal;
    ui::TextBox txtPjErrMsg;
    ui::ToolTips tips;
    std::vector<int> selSignalTab;  // tab index of each input button
    std::array<int, 6> largeChange{1, 1, 1, 1, 1, 1};
    std::array<bool, 6> gainBold{};
    bool lamp2Shown = true;
    bool selSignal0Shown = false;  // button 0 has been placed for a terminal
    SelSignalGrid selSignalGrid;   // the input buttons' places, of the last layout
    int selSignalTop = 0;          // the grid's row at the top of the input area
    // The input area of the last layout (twips, page-relative).
    double inputRoom = 0, inputArea = 0, inputLeft = 0, powerTop = 0;

 protected:
    void OnLoad() override;
    void OnUnload() override;
    void OnActivate(bool active) override;
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
    void CreateWindowControls();
    void RouteEvents();
    void cmdExit_Click();
    void cmdRefresh_Click();
    void tmrRunSns_Timer();
    void tmrGain_Timer();
    void fsbGain_Scroll(int index, WPARAM wParam);
    void picPower_Click(int index);
    void picMute_Click(int index);
    void picSelSignal_Click(int index);
    void PictureKeyDown(ui::PictureButtons& group, int index, int vk);
    void PictureKeyUp(ui::PictureButtons& group, int index, int vk);
    void PictureLostFocus(ui::PictureButtons& group, int index);
    void ListRowUpdate();

    ui::FormTimer tmrRunSns{*this, kTmrRunSns, 500};
    ui::FormTimer tmrGain{*this, kTmrGain, 100, true};
    RunStsPoll m_poll;
    GainMarks m_marks;
    int16_t m_pjNo = 0;
    int32_t m_modelNo = 0;
    VBool m_stopGainOut = kFalse;
    VBool m_loadFailed = kFalse;
    VBool m_firstActivate = kFalse;
    VBool m_gainTimerBusy = kFalse;
    std::array<int, 6> m_dragFrom{-1, -1, -1, -1, -1, -1};  // a bar's value when its thumb was taken up
};
extern frmSingleCtlForm frmSingleCtl;

// The window's texts and the caption with the projector's setting name.
void SingleCtlResSet(int16_t pjIndex);
// Places every element for the record's model and terminals.
void SingleCtlLayout(int16_t pjIndex);
// The input buttons; tabIndex continues the tab order and is advanced.
void SelSignalButtonMake(int16_t pjIndex, int16_t& tabIndex);
// The input buttons shown from the grid's row firstRow on (the scroll bar's
// position); SelSignalScroll follows the bar, SelSignalMakeVisible scrolls
// button i into view.
void SelSignalShowFrom(int firstRow);
void SelSignalScroll(WPARAM wParam);
void SelSignalMakeVisible(int i);
// Faces, sliders, information rows and remark from the record: mode 0 all,
// 1 buttons and sliders, 2 the information page.
void SingleCtlDispUpdate(int16_t pjIndex, int16_t mode);
void SingleCtlGainSet(int16_t pjIndex, int16_t gainIndex);
void SingleCtlInfoTabShow();

// The read of every piece of information at load (the main window's
// PjOpenAndRefresh(pjIndex, True, True)); 0 on success.
extern int16_t (*SingleCtlInfoRead)(int16_t pjIndex);
