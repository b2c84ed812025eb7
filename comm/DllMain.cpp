#include <windows.h>

#include "SorrixCore.h"

static bool g_loaded = false;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            // Thread attach and detach change nothing here; the reader and worker
            // threads then need not enter this function as they start and end.
            DisableThreadLibraryCalls(instance);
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
