#include <windows.h>

#include "DispCore.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            dapplin::SetInstance(module);
            DisableThreadLibraryCalls(module);
            break;
        case DLL_PROCESS_DETACH:
            // At process exit (reserved set) other threads are gone and windows die
            // with the process: window work under the loader lock could hang.
            if (reserved == nullptr) {
                try {
                    dapplin::ExitInstance();
                } catch (...) {
                }
            }
            break;
        default:
            break;
    }
    return TRUE;
}
