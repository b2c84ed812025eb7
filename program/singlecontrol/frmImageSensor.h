#pragma once
// The modeless image-sensor window: a brightness slider, Start, Stop and Save
// As, and the picture of one projector's image sensor, fetched and drawn by a
// 100 ms step machine (open, ready and set, ready again, fetch, draw; stop).
#include <cstdint>
#include <string>

#include "core/Globals.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Panel.h"
#include "ui/Timer.h"

class frmImageSensorForm : public ui::Form {
 public:
    enum ControlId : int {
        kCmdFocus1 = 101,
        kSdrImageCtl = 102,
        kCmdImgSensor = 103,  // 103 Start, 104 Stop, 105 Save As
        kCmdFocus2 = 106,
        kPicImageSensor = 107,
        kLblBrightness = 108,
        kFraCtlPanel = 109,
    };
    static constexpr int kCmdStart = kCmdImgSensor;
    static constexpr int kCmdStop = kCmdImgSensor + 1;
    static constexpr int kCmdSaveAs = kCmdImgSensor + 2;
    static constexpr ui::TimerId kTmrISensorPlay{1};

    frmImageSensorForm();
    ~frmImageSensorForm() override;

    // Opens the window for projector DevIdx of the projector table (or turns an
    // open one to it).
    void FormShow(int16_t DevIdx);
    // After the projector table was rebuilt: the window's projector found again
    // by its setting, or the window closed when no setting is left.
    void PjTableRebuilt(int32_t settingCount);

    void ButtonsSet(bool idle);  // ISensorButtonsSet's work on the controls
    void StartTimer();
    void PictureRefresh();
    int SliderPos() const { return sdrImageCtl.Value(); }
    void ButtonTipSet(int index, const std::string& text);  // the tips are the buttons' texts

    int16_t ISensDevNo = -1;
    int16_t ISensorStep = 0;
    int16_t ISensorTryCount = 0;
    VBool ISensorFocusSet = 0;

 protected:
    void OnLoad() override;
    bool OnQueryUnload() override;
    void OnUnload() override;
    void OnKeyDown(int& vk, int shift) override;

 private:
    void tmrISensorPlay_Timer();
    void RunStep();
    void ReadyStep(bool setControl);
    void StopStep();
    void cmdImgSensor_Click(int index);
    void cmdFocus1_GotFocus();
    void Layout();
    void Paint(HDC dc, const RECT& rc);
    void CaptionSet();
    void Place();
    void ButtonIconsSet();
    void EscKeysHook();

    ui::FormTimer tmrISensorPlay{*this, kTmrISensorPlay, 100};
    ui::Panel picImageSensor;
    ui::Control fraCtlPanel, lblBrightness;
    ui::Slider sdrImageCtl;
    ui::Button cmdImgSensor[3], cmdFocus1, cmdFocus2;
    ui::ImageList ilsPJImage;
    ui::ToolTips m_tips;
    HICON m_icons[3] = {};
    ui::Subclass m_escKeys[4];
    // What names the window's projector across a rebuild of the table: the
    // setting's section, or the record's name for a USB projector.
    std::string m_section, m_setName;
    bool m_usb = false;
};
extern frmImageSensorForm frmImageSensor;

void ImageSensorResSet();
