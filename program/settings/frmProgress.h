#pragma once
// The small modal window shown while user.lst is read at start-up and written
// at the end; its one-shot timers run the work so the window paints meanwhile.
#include <cstdint>

#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Timer.h"

class frmProgressForm : public ui::Form {
 public:
    frmProgressForm();
    ~frmProgressForm() override;

    void pbrPrgBar_Move(int16_t step);
    // Return once the work is done and the window has closed.
    void LoadUserList();
    void SaveUserList();

    // For tests that drive the timers with WM_TIMER.
    UINT_PTR LoadTimerId() const { return tmrLoadSetting.Id(); }
    UINT_PTR SaveTimerId() const { return tmrSaveSetting.Id(); }
    int BarValue() const { return pbrPrgBar.Value(); }
    int BarMax() const { return pbrPrgBar.Max(); }
    HWND MessageLabel() const { return lblMsg.Hwnd(); }

 protected:
    void OnLoad() override;
    bool OnQueryUnload() override { return false; }  // it closes itself

 private:
    void Run(int max, int32_t msgId, ui::FormTimer& timer);
    void tmrLoadSetting_Timer();
    void tmrSaveSetting_Timer();
    void Finish();

    ui::FormTimer tmrLoadSetting{*this, 100};
    ui::FormTimer tmrSaveSetting{*this, 100};
    ui::Control lblMsg;
    ui::ProgressBar pbrPrgBar;
};

extern frmProgressForm frmProgress;
