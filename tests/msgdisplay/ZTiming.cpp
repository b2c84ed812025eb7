/*
 * Prints how many milliseconds resetting the library and opening, reading and closing the
 * indicator dialog take, in three rounds; it expects nothing of the figures, so a slow step does
 * not fail the test.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "Dapplin.h"
#include "DialogProbe.h"
TEST(ZTiming, Steps) {
    probe::InstallClock();
    for (int i = 0; i < 3; ++i) {
    DWORD t0 = GetTickCount();
    probe::ResetLibrary(4000);
    DWORD t1 = GetTickCount();
    PjDispOpenIndicDialog("C:\\a.jpg", 1, 0);
    DWORD t2 = GetTickCount();
    HWND d = probe::FindDialog(probe::kIndicProbe);
    std::string s = probe::Text(d) + probe::ItemText(d, 1004);
    DWORD t3 = GetTickCount();
    PjDispCloseIndicDialog();
    DWORD t4 = GetTickCount();
    probe::ResetLibrary(4000);
    DWORD t5 = GetTickCount();
    std::printf("reset %lu open %lu read %lu close %lu reset %lu\n", t1 - t0, t2 - t1, t3 - t2, t4 - t3, t5 - t4);
    }
}
