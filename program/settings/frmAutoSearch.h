#pragma once
// The serial auto search window: Start, then one probe per tick of its
// 200 ms timer over the system's COM ports at 38400, 4800, 9600 and 19200
// bit/s; every port where a projector answered is listed, and every new
// projector becomes a serial setting of the device-setting list.
#include <array>
#include <cstdint>
#include <memory>

#include "settings/SerialSearch.h"
#include "ui/Form.h"
#include "ui/Timer.h"

class frmAutoSearchForm : public ui::Form {
 public:
    enum ControlId : int {
        kCmdStart = 101,
        kCmdCancel = 102,
        kLstIpAddress = 103,
        kLblStatus = 104,
        kImgAnimation = 105,
        kChkOpt = 106,
    };
    static constexpr ui::TimerId kTmrAniImage{1};

    frmAutoSearchForm() = default;
    ~frmAutoSearchForm() override;

    // Modal, owned by `owner`; returns when the window has closed.
    void FormLoad(int16_t& target, HWND owner);
    // Closes the window as Esc does; nothing when it is not open.
    void FormCancel();

    // The probe and the serial time-out calls (tests: scripted ones).
    settings::SerialProbeFn probe = settings::ComPortPjCheck;
    settings::SerialAckFn ack = nullptr;

    // Shown animation image, 1 to 8 (0 before the first tick).
    int16_t AnimationFrame() const { return m_frame; }

 protected:
    void OnLoad() override;
    bool OnQueryUnload() override;
    void OnUnload() override;

 private:
    friend void AutoSearchResSet(int16_t& mode);
    void StartClick();
    void Tick();
    void ShowFrame(int16_t frame);
    void ShowStatus(const std::string& port);

    int16_t m_target = 0;
    int16_t m_frame = 0;
    bool m_formClosing = false;
    std::unique_ptr<settings::SerialSearch> m_search;
    std::size_t m_listed = 0;
    std::array<HICON, 8> m_images{};
    ui::FormTimer tmrAniImage{*this, kTmrAniImage, settings::kSearchTickMs};
};

extern frmAutoSearchForm frmAutoSearch;

void AutoSearchResSet(int16_t& mode);
