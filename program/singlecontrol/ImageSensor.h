#pragma once
// The one image-sensor sequence of the program: its state, the projector calls
// of the image-sensor window (open, readiness, control value, the picture in
// blocks), the picture drawn from the colour planes, and its BMP file.
#include <windows.h>

#include <commdlg.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

inline constexpr int kSensorBlocks = 73;
inline constexpr int kSensorBlockBytes = 960;  // two rows of 160 RGB pixels
inline constexpr int kSensorHeader = 11;       // block header, not read
inline constexpr int kSensorWidth = 160;
inline constexpr int kSensorRows = 146;       // rows fetched
inline constexpr int kSensorShownRows = 144;  // rows drawn and saved
inline constexpr int kSensorPixels = kSensorWidth * kSensorRows;
inline constexpr int kSensorShownPixels = kSensorWidth * kSensorShownRows;
// Readiness checks of one wait before giving up (about a minute).
inline constexpr int kSensorMaxTries = 60;
// Below this many free bytes the folder refuses a save.
inline constexpr uint64_t kSensorSaveMinFree = 704512;

extern int16_t ISensorFormOpen;
extern int16_t ISensorState;
extern VBool ISensorPicShown;
extern VBool ISensorStopFlag;
extern VBool ISensorRestartFlag;
extern int32_t ISensorHandle;
extern std::array<uint8_t, kSensorHeader + kSensorBlockBytes> ISensorBuf;
extern std::array<uint8_t, kSensorPixels + 1> ISensorPlaneR, ISensorPlaneG, ISensorPlaneB;
extern VBool ISensorSavedOnce;

void ISensorStart();
void ISensorStopReq();
void ISensorRestartReq();
void ISensorPictureSave();
void ISensorButtonsSet(bool idle);
int32_t ISensorDevOpen();
int32_t ISensorReadyCheck(int16_t showErr);
int32_t ISensorControlSet(int16_t value, int16_t showErr);
int32_t ISensorPictureGet();
void ISensorPictureDraw();
void ISensorBmpSave();

// The slider's position as the sensor's control value.
int16_t ISensorControlValue(int sliderPos);
// The message of a failed readiness or control call (not for 1, not ready).
void ISensorErrShow(int32_t result);

// The drawing area's persistent image: 160 x 144 pixels as 0x00RRGGBB, row by
// row from the top. It outlives the window, so what a reopened window shows is
// what Save As writes.
const std::array<uint32_t, kSensorShownPixels>& ISensorPicture();
// The placeholder shown before the first picture.
const std::array<uint32_t, kSensorShownPixels>& ISensorPlaceholder();
// A picture as a 24-bit Windows bitmap file.
std::vector<uint8_t> ISensorBmpBytes(const std::array<uint32_t, kSensorShownPixels>& picture);

// The folder that receives path ("C:\a\" for "C:\a\b.bmp", "\\srv\share\" for
// "\\srv\share\b.bmp"); empty when path names no folder.
std::string ISensorSaveFolder(const std::string& path);
// Writes bytes to a new file beside path and moves it over path; false with
// the system's error number in error.
bool ISensorWriteReplace(const std::string& path, const std::vector<uint8_t>& bytes, DWORD& error);

namespace singlecontrol {
// The save-file dialog; tests answer it. Default: GetSaveFileNameA.
using SaveDialogFn = BOOL(WINAPI*)(OPENFILENAMEA*);
SaveDialogFn& SaveDialogHook();
// Free bytes of a folder for the caller; tests give a drive that is nearly full.
using FreeSpaceFn = bool (*)(const std::string& folder, uint64_t& freeBytes);
FreeSpaceFn& FreeSpaceHook();
}  // namespace singlecontrol
