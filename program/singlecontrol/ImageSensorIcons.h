#pragma once
// The icons of the image-sensor window's Start, Stop and Save As buttons,
// drawn at run time (16 x 16).
#include <windows.h>

// index 0 Start, 1 Stop, 2 Save As; the caller destroys the icon.
HICON ImageSensorIcon(int index);
const char* ImageSensorIconKey(int index);
