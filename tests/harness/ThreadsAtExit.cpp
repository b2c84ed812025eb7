// Starts some threads and ends at once, while they may still be starting.
// threads-at-exit.sh runs it many times; any run Wine ends by a signal fails.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {
DWORD WINAPI Idle(LPVOID)
{
    Sleep(INFINITE);
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 16;
    for (int i = 0; i < n; ++i) {
        HANDLE t = CreateThread(nullptr, 0, Idle, nullptr, 0, nullptr);
        if (!t) return 1;
        CloseHandle(t);
    }
    std::printf("started %d threads\n", n);
    return 0;
}
