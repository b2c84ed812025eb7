/*
 * Loads and saves the global options, window geometry and start-up choices as values under the
 * current user's registry keys. Each group has a loader, which falls back to defaults for missing
 * values and for numbers outside a checked range, and a saver, which writes the globals back.
 * Geometry is stored as locale-formatted text, while other numbers are DWORDs. PositionSettingSave
 * and OtherSettingSave first ask the main window hook for live values and use the globals when it
 * has none. A saver that runs before its loader stores the initial values of the globals.
 */
#include "core/RegSettings.h"

#include <windows.h>
#include <shlobj.h>

#include <cmath>

#include "core/ByteText.h"
#include "core/Paths.h"
#include "core/Quorrane.h"
#include "core/RegEdit.h"

int16_t ImageQuality = 0;
int16_t CaptureMode = 0;
int16_t CaptureScreen = 0;
int16_t CaptureRotate = 0;
std::string CaptureSavePath;
int16_t LogoQuality = 0;
int16_t LogoColor = 0;

float MainTop = 0, MainLeft = 0, MainWidth = 0, MainHeight = 0;
VBool MainMaximum = kFalse;
float TViewWidth = 0, TViewHeight = 0;
// PositionSettingLoad fills these beside the Main and TView variables. PositionSettingSave writes
// them, not the Main and TView variables, and replaces only the origin with live values.
float SaveMainTop = 0, SaveMainLeft = 0, SaveMainWidth = 0, SaveMainHeight = 0, SaveTViewWidth = 0,
      SaveTViewHeight = 0;
float MViewPjName = 0, MViewSetName = 0, MViewDevice = 0, MViewSetting = 0, MViewPort = 0, MViewPjModel = 0,
      MViewStatus = 0, MViewLamp = 0, MViewLamp2 = 0, MViewFilter = 0, MViewPjUsage = 0, MViewInputSignal = 0,
      MViewNote = 0;
float ISensorTop = 0, ISensorLeft = 0;
float PJToolBarTop = 0, PJToolBarLeft = 0;

std::string StartPath;
uint8_t AutoTimeOut = 0;

namespace core {
namespace {

// Stands in until a main window installs its own function, so the savers can call the hook without
// a null test. False tells them to ignore the state.
bool NoMainWindow(MainWindowState&)
{
    return false;
}
MainWindowStateFn g_mainWindow = NoMainWindow;

// Only sets root and path; the registry is first touched when a method of the returned object is
// called.
clsRegEdit Key(const char* sub)
{
    clsRegEdit reg;
    reg.RegKey(clsRegEdit::kCurrentUser);
    reg.SubKey(sub);
    return reg;
}

// Does not clamp: Ranged(9, 0, 6, 1) gives 1, not 6.
int32_t Ranged(int32_t v, int32_t lo, int32_t hi, int32_t otherwise)
{
    return v >= lo && v <= hi ? v : otherwise;
}

// Ties a value name to its global in twips and to a default width in pixels, which is scaled when
// it is loaded.
struct Column {
    const char* name;
    float* value;
    int pixels;
};

// PositionSettingSave pairs entry i with columnWidth[i] of MainWindowState, so the order here must
// match the order in which the main window fills that array. The 13 also stands in that array and
// in the saving loop, and all three change together.
const Column kColumns[13] = {
    {"MViewPjName", &MViewPjName, 120},  {"MViewSetName", &MViewSetName, 120},
    {"MViewDevice", &MViewDevice, 90},   {"MViewSetting", &MViewSetting, 90},
    {"MViewPort", &MViewPort, 60},       {"MViewPjModel", &MViewPjModel, 120},
    {"MViewStatus", &MViewStatus, 120},  {"MViewLamp", &MViewLamp, 60},
    {"MViewLamp2", &MViewLamp2, 60},     {"MViewFilter", &MViewFilter, 60},
    {"MViewPjUsage", &MViewPjUsage, 60}, {"MViewInputSignal", &MViewInputSignal, 90},
    {"MViewNote", &MViewNote, 120},
};

// A stored number that is not a number takes its default, so the rest still loads.
float ReadNumber(const clsRegEdit& reg, const char* name, double def)
{
    // The default goes in as formatted text, so a missing value takes the same path through the
    // parser as a stored one.
    const std::string text = reg.GetString(name, FormatLocaleNumber(def));
    double v = 0;
    return static_cast<float>(ParseLocaleNumber(text, v) ? v : def);
}

// The result of the write is dropped, so one failed value does not stop the rest from being saved.
void WriteNumber(const clsRegEdit& reg, const char* name, double v)
{
    reg.SetString(name, FormatLocaleNumber(v));
}

// Half the free screen room in whole twips: round half to even, then halve
// dropping the fraction.
double CentredOrigin(double screenTwips, double windowTwips)
{
    // With a screen of 28800 twips and a window of 12000, the origin is 8400. A difference of
    // 16801 halves to 8400.5 and also gives 8400.
    return std::trunc(RoundHalfEven(screenTwips - windowTwips) / 2);
}

}  // namespace

// Gives out a reference, so the main window installs its function by assignment. It must not be
// set to null, because the savers call it untested.
MainWindowStateFn& MainWindowStateHook()
{
    return g_mainWindow;
}

std::string OrvantixFolder()
{
    return GetSpecialFolder(CSIDL_APPDATA) + "\\Halvane\\Orvantix\\";
}

}  // namespace core

void OptionSettingLoad()
{
    const clsRegEdit reg = core::Key(core::kRegOption);
    // One DWORD carries two flags: 0 is off, 1 is on, and any other value is on with
    // ThumbnailMode2. A stored 5 therefore sets both and is saved again as 2.
    const int32_t thumb = reg.GetDWORD("Thumbnail", 0);
    ThumbnailOn = ToVBool(thumb != 0);
    ThumbnailMode2 = ToVBool(thumb != 0 && thumb != 1);
    // The range is checked before the narrowing cast, so a stored 256 gives the default 1 and does
    // not wrap to 0.
    ThumbnailScale = static_cast<uint8_t>(core::Ranged(reg.GetDWORD("ThumbnailScale", 1), 0, 6, 1));
    OffLine = ToVBool(reg.GetDWORD("OffLine", 0) != 0);
    // The two fallbacks differ: a missing value loads as 0, while one outside 0 to 2, such as 7,
    // becomes 2.
    ImageQuality = static_cast<int16_t>(core::Ranged(reg.GetDWORD("ImageQuality", 0), 0, 2, 2));
    // Comes after the range check, so the library receives only 0, 1 or 2.
    quorrane::PJSetImageQuality(ImageQuality);
    CaptureMode = static_cast<int16_t>(core::Ranged(reg.GetDWORD("CaptureMode", 0), 0, 1, 0));
    CaptureScreen = static_cast<int16_t>(core::Ranged(reg.GetDWORD("CaptureScreen", 0), 0, 1, 0));
    CaptureRotate = static_cast<int16_t>(core::Ranged(reg.GetDWORD("CaptureRotate", 0), 0, 3, 0));
    CaptureSavePath = reg.GetString("CaptureSavePath", "");
}

void OptionSettingSave()
{
    const clsRegEdit reg = core::Key(core::kRegOption);
    // With ThumbnailOn false, 0 is stored whatever ThumbnailMode2 holds, so that flag loads back
    // as false.
    reg.SetDWORD("Thumbnail", !ThumbnailOn ? 0 : (ThumbnailMode2 ? 2 : 1));
    reg.SetDWORD("ThumbnailScale", ThumbnailScale);
    reg.SetDWORD("OffLine", OffLine ? 1 : 0);
    reg.SetDWORD("ImageQuality", ImageQuality);
    reg.SetDWORD("CaptureMode", CaptureMode);
    reg.SetDWORD("CaptureScreen", CaptureScreen);
    reg.SetDWORD("CaptureRotate", CaptureRotate);
    reg.SetString("CaptureSavePath", CaptureSavePath);
    reg.SetDWORD("LogoQuality", LogoQuality);
    reg.SetDWORD("LogoColor", LogoColor);
}

void PositionSettingLoad()
{
    const clsRegEdit reg = core::Key(core::kRegPosition);
    // The defaults below are pixels times these factors, so both must be set before this function
    // runs; at zero, the default sizes would be zero as well.
    const double tx = TwipsPerPixelX, ty = TwipsPerPixelY;
    const double screenW = GetSystemMetrics(SM_CXSCREEN) * tx, screenH = GetSystemMetrics(SM_CYSCREEN) * ty;
    MainTop = core::ReadNumber(reg, "MainTop", core::CentredOrigin(screenH, 600 * ty));
    MainLeft = core::ReadNumber(reg, "MainLeft", core::CentredOrigin(screenW, 800 * tx));
    MainWidth = core::ReadNumber(reg, "MainWidth", 800 * tx);
    MainHeight = core::ReadNumber(reg, "MainHeight", 600 * ty);
    // Any text other than "0" counts as maximised, even an empty one.
    MainMaximum = ToVBool(reg.GetString("Maximum", "0") != "0");
    TViewWidth = core::ReadNumber(reg, "TViewWidth", 260 * tx);
    TViewHeight = core::ReadNumber(reg, "TViewHeight", 240 * ty);
    SaveMainTop = MainTop;
    SaveMainLeft = MainLeft;
    SaveMainWidth = MainWidth;
    SaveMainHeight = MainHeight;
    SaveTViewHeight = TViewHeight;
    SaveTViewWidth = TViewWidth;
    // At 15 twips per pixel, a default of 120 pixels loads as 1800.
    for (const core::Column& c : core::kColumns) *c.value = core::ReadNumber(reg, c.name, c.pixels * tx);
    ISensorTop = core::ReadNumber(reg, "ISensorTop", 0);
    ISensorLeft = core::ReadNumber(reg, "ISensorLeft", 0);
    PJToolBarTop = core::ReadNumber(reg, "PJToolBarTop", 0);
    PJToolBarLeft = core::ReadNumber(reg, "PJToolBarLeft", 0);
}

void PositionSettingSave()
{
    const clsRegEdit reg = core::Key(core::kRegPosition);
    core::MainWindowState win;
    const bool haveWindow = core::MainWindowStateHook()(win);
    // A minimised or maximised window does not report the position to restore, so its origin is
    // used only in the normal state. Width and height come from the Save variables in either case.
    const bool normal = haveWindow && win.normal;
    core::WriteNumber(reg, "MainTop", normal ? win.top : SaveMainTop);
    core::WriteNumber(reg, "MainLeft", normal ? win.left : SaveMainLeft);
    core::WriteNumber(reg, "MainWidth", SaveMainWidth);
    core::WriteNumber(reg, "MainHeight", SaveMainHeight);
    reg.SetString("Maximum", MainMaximum ? "1" : "0");
    core::WriteNumber(reg, "TViewWidth", SaveTViewWidth);
    core::WriteNumber(reg, "TViewHeight", SaveTViewHeight);
    // Column widths do not depend on the window state, so they are taken live whenever the hook
    // answers, even from a maximised window.
    for (int i = 0; i < 13; ++i)
        core::WriteNumber(reg, core::kColumns[i].name,
                          haveWindow ? win.columnWidth[i] : *core::kColumns[i].value);
    core::WriteNumber(reg, "ISensorTop", ISensorTop);
    core::WriteNumber(reg, "ISensorLeft", ISensorLeft);
    core::WriteNumber(reg, "PJToolBarTop", PJToolBarTop);
    core::WriteNumber(reg, "PJToolBarLeft", PJToolBarLeft);
}

void OtherSettingLoad()
{
    const clsRegEdit reg = core::Key(core::kRegOther);
    FileListSort = static_cast<int16_t>(core::Ranged(reg.GetDWORD("FileListSort", 0), 0, 3, 0));
    // Only 1 sets DetailMsg; any other number counts as 0.
    DetailMsg = ToVBool(reg.GetDWORD("StartMode", 0) == 1);
    const std::string def = core::OrvantixFolder();
    const std::string path = reg.GetString("StartPath", def);
    // A stored folder may have been removed since the last run, so it is used only if it still
    // exists.
    StartPath = FolderExists(path) ? path : def;
}

void OtherSettingSave()
{
    const clsRegEdit reg = core::Key(core::kRegOther);
    reg.SetDWORD("FileListSort", FileListSort);
    reg.SetDWORD("StartMode", DetailMsg ? 1 : 0);
    core::MainWindowState win;
    reg.SetString("StartPath", core::MainWindowStateHook()(win) ? win.path : StartPath);
}

void DevSettingTimeOutLoad()
{
    const int32_t v = core::Key(core::kRegDevSetting).GetDWORD("AutoTimeOut", 0);
    // Any value but 0 loads as 1, so the cast to a byte cannot lose a set flag.
    AutoTimeOut = static_cast<uint8_t>(v == 0 ? 0 : 1);
}

void DevSettingTimeOutSave()
{
    core::Key(core::kRegDevSetting).SetDWORD("AutoTimeOut", AutoTimeOut);
}
