/*
 * Checks the built Dapplin.dll from outside: its export table, its version resource, and what
 * becomes of open dialogs when it is unloaded or the process ends. The exit case runs this
 * executable a second time, with an environment variable telling the child its role. The child
 * reports through its exit code and a marker file, which appears only if a dialog is destroyed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Dapplin.h"
#include "PeExports.h"
#include "TestPaths.h"

namespace {

// Name and ordinal of each export; a change to either one fails the comparison.
const std::vector<PeExport> kExports = {
    {"PJDispErrorMessageBox", 1},         {"PjDispOpenIndicDialog", 2},
    {"PjDispUpdateStatusIndicDialog", 3}, {"PjDispUpdateBlockIndicDialog", 4},
    {"PjDispCloseIndicDialog", 5},        {"PjDispOpenConnectDialog", 6},
    {"PjDispCheckConnectDialog", 7},      {"PjDispCloseConnectDialog", 8},
    {"PjDispCheckIndicDialog", 9},        {"PjDispUpdatePathMsgIndicDialog", 10},
    {"PjDispSetDllLanguage", 11},
};

BOOL CALLBACK CountDialogs(HWND hwnd, LPARAM count)
{
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (std::string(cls) == "#32770") ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Counts every dialog of this thread, visible or not, by passing the address of n through the
// enumeration's LPARAM.
int ThreadDialogs()
{
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountDialogs, reinterpret_cast<LPARAM>(&n));
    return n;
}

template <class F>
F Proc(HMODULE dll, const char* name)
{
    // A missing export stays null through both casts, so a caller can test the pointer before
    // using it.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// Child side of the process-exit test: records every dialog destroyed.
WNDPROC g_dialogProc = nullptr;
// Path of the marker file, set only in the child. The parent looks only at whether the file
// exists.
std::string g_marker;
LRESULT CALLBACK RecordDestroy(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        // CREATE_ALWAYS lets a second destroyed dialog write the marker again without failing.
        HANDLE f = CreateFileA(g_marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(f);
    }
    return CallWindowProcA(g_dialogProc, hwnd, msg, wp, lp);
}

BOOL CALLBACK Subclass(HWND hwnd, LPARAM)
{
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    // One g_dialogProc serves every subclassed dialog and keeps the procedure of the last, so this
    // relies on all of them having the same one.
    if (std::string(cls) == "#32770")
        g_dialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordDestroy)));
    return TRUE;
}

}  // namespace

TEST(DapplinDll, ExportsTheElevenFunctionsByNameAndOrdinal)
{
    ExpectExportsInBothBuilds("Dapplin.dll", kExports);
}

// The projector-control library reads the version of every file it names.
TEST(DapplinDll, CarriesItsVersionResource)
{
    ExpectVersionResource("Dapplin.dll");
}

TEST(DapplinDll, UnloadRemovesOpenDialogs)
{
    HMODULE dll = LoadLibraryA(BinFile("Dapplin.dll").c_str());
    ASSERT_NE(dll, nullptr);
    auto setLang = Proc<PFN_PjDispSetDllLanguage>(dll, "PjDispSetDllLanguage");
    auto openIndic = Proc<PFN_PjDispOpenIndicDialog>(dll, "PjDispOpenIndicDialog");
    auto openConn = Proc<PFN_PjDispOpenConnectDialog>(dll, "PjDispOpenConnectDialog");
    auto status = Proc<PFN_PjDispUpdateStatusIndicDialog>(dll, "PjDispUpdateStatusIndicDialog");
    ASSERT_TRUE(setLang && openIndic && openConn && status);
    EXPECT_EQ(setLang(4000), 0);
    ASSERT_EQ(openIndic("C:\\a.jpg", 10, 0), 0);
    ASSERT_EQ(openConn("h", 7142), 0);
    ASSERT_EQ(status(6, 0, 0), 0);  // a running timer too
    // Both dialogs must be counted before the unload, or the 0 after it would prove nothing.
    EXPECT_EQ(ThreadDialogs(), 2);
    ASSERT_TRUE(FreeLibrary(dll));
    EXPECT_EQ(ThreadDialogs(), 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // nothing left to call into
}

// Leaving the process with both dialogs open: the library does no window work
// under the loader lock then (the windows go with the process).
TEST(DapplinDll, ProcessExitLeavesOpenDialogsAlone)
{
    char marker[MAX_PATH] = {};
    // The variable is set only for the child, so the parent gets 0 here and skips this block.
    if (GetEnvironmentVariableA("DAPPLIN_EXIT_MARKER", marker, sizeof marker)) {
        g_marker = marker;
        HMODULE dll = LoadLibraryA(BinFile("Dapplin.dll").c_str());
        ASSERT_NE(dll, nullptr);
        ASSERT_EQ(Proc<PFN_PjDispOpenIndicDialog>(dll, "PjDispOpenIndicDialog")("C:\\a.jpg", 10, 0), 0);
        ASSERT_EQ(Proc<PFN_PjDispOpenConnectDialog>(dll, "PjDispOpenConnectDialog")("h", 1), 0);
        // Subclassing comes after both opens, since it reaches only dialogs that already exist.
        EnumThreadWindows(GetCurrentThreadId(), Subclass, 0);
        // Leaves without returning to GoogleTest, whose own exit codes are 0 and 1. A 42 therefore
        // tells the parent that both dialogs were open and watched; a failed assertion above ends
        // the child with another code.
        ExitProcess(42);
    }
    std::string dir = MakeScratchDir("dapplin-exit");
    std::string markerPath = dir + "\\destroyed";
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string cmd =
        std::string("\"") + exe + "\" --gtest_filter=DapplinDll.ProcessExitLeavesOpenDialogsAlone";
    // The child inherits this environment because CreateProcessA gets no block of its own. The
    // variable is removed right after the start, before the assertion can leave the test, so later
    // code in this process does not take the child's path.
    SetEnvironmentVariableA("DAPPLIN_EXIT_MARKER", markerPath.c_str());
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL started =
        CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableA("DAPPLIN_EXIT_MARKER", nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 42u);
    // No marker means no watched dialog received WM_DESTROY. This counts only together with the 42
    // above, since a child that failed early would leave no marker either.
    EXPECT_EQ(GetFileAttributesA(markerPath.c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveTree(dir);
}
