// The USB side of the projector-control library for the program's tests:
// Sorrix's own USB list (enumeration, matching, change check, update) over a
// HID layer whose devices the test plugs in and out. The program binds it in
// place of Quorrane, so its USB plug handling runs against the real list code.
#include <windows.h>

#include <algorithm>

#include "FakeHid.h"
#include "HidLayer.h"
#include "SorrixCore.h"
#include "UsbTransport.h"

namespace {
FakeHid g_hid;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        sorrix::LibraryLoad();
        SetHidLayer(&g_hid);
    } else if (reason == DLL_PROCESS_DETACH) {
        sorrix::LibraryUnload(reserved != nullptr);
        SetHidLayer(nullptr);
    }
    return TRUE;
}

extern "C" {

void WINAPI UsbTestPlug(const char* path)
{
    g_hid.Plug(path);
}

void WINAPI UsbTestUnplug(const char* path)
{
    g_hid.Unplug(path);
}

// The USB side as before USBStart: every USB call answers -1.
void WINAPI UsbTestStop()
{
    sorrix::UsbReset();
}

}  // extern "C"
