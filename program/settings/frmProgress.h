#pragma once
// The small modal window shown while user.lst is read at start-up and written
// at the end; its one-shot timers run the work so the window paints meanwhile.
#include <cstdint>

#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Timer.h"

class frmProgressForm : public ui::Form {
 public:
    // Control and timer ids (tests drive the window by them).
    enum ControlId : int { kLblMsg = 101, kPbrPrgBar = 102 };
    static constexpr ui::TimerId kTmrLoadSetting{1};
    static constexpr ui::TimerId kTmrSaveSetting{2};
    static constexpr ui::TimerId kTmrBarShow{3};

    frmProgressForm();
    ~frmProgressForm() override;

    void pbrPrgBar_Move(int16_t step);
    // Return once the work is done and the window has closed, on every path:
    // false when the work failed (the failure goes to ui::ReportHandlerError).
    // Without a window or with WM_QUIT pending the work still runs, unshown.
    bool LoadUserList();
    bool SaveUserList();

 protected:
    void OnLoad() override;
    bool OnQueryUnload() override { return false; }  // it closes itself

 private:
    using Work = void (*)();
    bool Run(int max, int32_t msgId, ui::FormTimer& timer, Work work);
    void RunWork(Work work);
    void SetBar(int value);
    void ShowBar();

    ui::FormTimer tmrLoadSetting{*this, kTmrLoadSetting, 100};
    ui::FormTimer tmrSaveSetting{*this, kTmrSaveSetting, 100};
    ui::FormTimer tmrBarShow{*this, kTmrBarShow, 40};
    ui::Control lblMsg;
    ui::ProgressBar pbrPrgBar;
    // The bar's value and maximum; the control shows the value at most every
    // 40 ms (a repaint of the bar costs about 10 ms under Wine, and the readers
    // step every 25 items), and always the last one.
    int m_barValue = 0;
    int m_barMax = 0;
    ULONGLONG m_barShownAt = 0;
    bool m_failed = false;
    bool m_ran = false;  // the work of this run has started
};

extern frmProgressForm frmProgress;

// The window's texts and fonts; called by its load.
void ProgressResSet();
