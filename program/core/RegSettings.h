#pragma once
// User options, window geometry and start-up choices kept in the registry.
#include <cstdint>
#include <string>

#include "core/Globals.h"

void OptionSettingLoad();
void OptionSettingSave();
void PositionSettingLoad();
void PositionSettingSave();
void OtherSettingLoad();
void OtherSettingSave();
void DevSettingTimeOutLoad();
void DevSettingTimeOutSave();

// Key Option
extern int16_t ImageQuality;
extern int16_t CaptureMode;
extern int16_t CaptureScreen;
extern int16_t CaptureRotate;
extern std::string CaptureSavePath;
extern int16_t LogoQuality;
extern int16_t LogoColor;

// Key Position (twips)
extern float MainTop, MainLeft, MainWidth, MainHeight;
extern VBool MainMaximum;
extern float TViewWidth, TViewHeight;
extern float SaveMainTop, SaveMainLeft, SaveMainWidth, SaveMainHeight, SaveTViewWidth, SaveTViewHeight;
extern float MViewPjName, MViewSetName, MViewDevice, MViewSetting, MViewPort, MViewPjModel, MViewStatus,
    MViewLamp, MViewLamp2, MViewFilter, MViewPjUsage, MViewInputSignal, MViewNote;
extern float ISensorTop, ISensorLeft;
extern float PJToolBarTop, PJToolBarLeft;

// Key Other and DevSetting
extern std::string StartPath;
extern uint8_t AutoTimeOut;

namespace core {

inline constexpr const char* kRegOption = "Software\\Halvane\\Kestrune\\Option";
inline constexpr const char* kRegPosition = "Software\\Halvane\\Kestrune\\Position";
inline constexpr const char* kRegOther = "Software\\Halvane\\Kestrune\\Other";
inline constexpr const char* kRegDevSetting = "Software\\Halvane\\DevSetting";

// What the savers read of the main window; the main window fills this in.
// Without it the last normal-state values and the loaded widths are written.
struct MainWindowState {
    bool normal = false;      // neither minimised nor maximised
    float top = 0, left = 0;  // twips, meaningful when normal
    float columnWidth[13] = {};
    std::string path;
};
using MainWindowStateFn = bool (*)(MainWindowState& out);
MainWindowStateFn& MainWindowStateHook();

// The folder the program keeps its own files in: app data\Halvane\Orvantix\.
std::string OrvantixFolder();

}  // namespace core
