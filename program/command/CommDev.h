#pragma once
// Connections of the projector records: open by kind (serial with a search for
// the working speed, LAN with a wait for the connection, USB), close one, all or
// all but a list, the check of a record's setting before each command, and the
// idle counts by which the main window's connection timer closes connections.
#include <cstdint>
#include <string>

#include "command/PjInfo.h"
#include "ui/Controls.h"

// Open failures of this layer beside Quorrane's own codes (-1 .. -15).
inline constexpr int32_t kOpenInterrupted = -1;  // cancel, stop or abort
// A serial port that opened but where no projector answered at any speed.
inline constexpr int32_t kOpenNoProjector = -13;

// The bar an open steps, with its percentage tip; the execute-and-wait
// window hands its own.
class OpenProgress {
 public:
    virtual ~OpenProgress() = default;
    virtual int Value() const = 0;
    virtual int Max() const = 0;
    // Sets the value and the tip "(value \ 300)%".
    virtual void Set(int value) = 0;
    // Puts a value still waiting for its frame on the bar now.
    virtual void Flush() {}
};

// A progress bar of a window, with its tool tips (none: no tip). A position
// costs the control a repaint and the tip an update under Wine, about a
// millisecond a step: a read of thousands of projectors steps it tens of
// thousands of times. The bar therefore takes a new position at most once a
// frame (16 ms); the first and the full one of an object at once, and the last
// one when the object goes.
class BarProgress : public OpenProgress {
 public:
    BarProgress(ui::ProgressBar bar, ui::ToolTips* tips) : m_bar(bar), m_tips(tips) {}
    ~BarProgress() override;
    BarProgress(const BarProgress&) = delete;
    BarProgress& operator=(const BarProgress&) = delete;
    int Value() const override;
    int Max() const override;
    void Set(int value) override;
    void Flush() override;

 private:
    bool Held() const;
    void Show(int value);
    ui::ProgressBar m_bar;
    ui::ToolTips* m_tips;
    int m_tipShown = -1;
};

// Seconds of the running LAN wait (elapsed time).
extern int32_t DevOpenWaitSec;
// Enables the main window's connection timer; set by the main window.
extern void (*ConnectionTimerEnable)();
// Switches the main window's tmrDevOpnChk while a LAN open waits; set by the main window.
extern void (*DevOpenWaitTimerSet)(bool on);

int32_t CommDevOpen(int16_t pjIndex, int32_t openOption, OpenProgress* progressBar, VBool confirmStop,
                    VBool showError);
int32_t CommDevOpenMain(int16_t pjIndex, int32_t openOption, OpenProgress* progressBar, VBool confirmStop,
                        VBool showError);
// The working speed as text, or "0". noSpeedCode (optional) tells why there is
// none: kOpenInterrupted, a port that never opened (its open code), or
// kOpenNoProjector.
std::string SerialBaudSearch(int16_t pjIndex, const std::string& portName, OpenProgress* progressBar,
                             int32_t* noSpeedCode = nullptr);
int32_t CommDevClose(VBool showError, int32_t handle);
void CommDevCloseAll();
// keepList: handles as decimal text separated by commas or blanks.
void CommDevCloseList(const std::string& keepList);
void IdleTimeReset(int32_t pjIndex, int32_t handle);
void IdleTimeClear(int32_t pjIndex, int32_t handle);
void MultiIdleReset();
VBool CommDevParamSet(int16_t pjIndex, VBool showError);
VBool LanAddressCheck(int16_t pjIndex, VBool showError);

// One tick of the connection timer: counts idle time and closes what has been
// idle longer than RunningConnectTime. False when the timer should stop (no
// connection open, or offline).
bool ConnectionIdleTick();
// Whole seconds from the tick count last to now. A last reading after now (the
// connection's traffic came after the clock was read) is no idle time at all,
// not 49 days of it.
int32_t IdleSeconds(uint32_t now, uint32_t last);

// The port texts of an open.
std::string SerialPortText(int16_t commPort);
std::string LanAddressText(const DevSettingRec& rec);
