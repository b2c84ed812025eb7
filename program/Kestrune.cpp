// Kestrune.exe: start-up, then the message loop until the main window's
// unload ends the process.
#include <windows.h>

#include "core/Main.h"
#include "ui/Pump.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Main();
    return ui::RunMessageLoop();
}
