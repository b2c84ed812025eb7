// Placeholder until the LAN transport lands (sorrixnet replaces this file):
// every LAN request fails as if the socket could not be made.
#include "LanTransport.h"

namespace sorrix {

INT_PTR LanCreateFile(int device, bool) {
    ErrorSetWith(device, 2002, 0);
    return kNoHandle;
}
bool LanCloseHandle(int, INT_PTR) { return true; }
int LanReadFile(int, INT_PTR, BYTE*, int) { return -1; }
bool LanWriteFile(int, INT_PTR, const BYTE*, int, DWORD* written) {
    *written = 0;
    return false;
}
DWORD LanSystemError() { return 0; }
bool LanWorkerRunning() { return false; }
void LanCancel() {}
void LanUnload() {}

}  // namespace sorrix
