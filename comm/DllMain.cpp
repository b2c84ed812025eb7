#include <windows.h>

#include "SorrixCore.h"

static bool g_loaded = false;

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (!g_loaded) {
            sorrix::LibraryLoad();
            g_loaded = true;
        }
        break;
    case DLL_PROCESS_DETACH:
        // reserved is non-null when the whole process is ending.
        if (g_loaded) sorrix::LibraryUnload(reserved != nullptr);
        g_loaded = false;
        break;
    default:
        break;
    }
    return TRUE;
}
