#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "Dapplin.h"
#include "PeExports.h"
#include "TestPaths.h"

namespace {

const std::vector<PeExport> kExports = {
    {"PJDispErrorMessageBox", 1},          {"PjDispOpenIndicDialog", 2},
    {"PjDispUpdateStatusIndicDialog", 3},  {"PjDispUpdateBlockIndicDialog", 4},
    {"PjDispCloseIndicDialog", 5},         {"PjDispOpenConnectDialog", 6},
    {"PjDispCheckConnectDialog", 7},       {"PjDispCloseConnectDialog", 8},
    {"PjDispCheckIndicDialog", 9},         {"PjDispUpdatePathMsgIndicDialog", 10},
    {"PjDispSetDllLanguage", 11},
};

BOOL CALLBACK CountDialogs(HWND hwnd, LPARAM count) {
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (std::string(cls) == "#32770") ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int ThreadDialogs() {
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountDialogs, reinterpret_cast<LPARAM>(&n));
    return n;
}

template <class F>
F Proc(HMODULE dll, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

}  // namespace

TEST(DapplinDll, ExportsTheElevenFunctionsByNameAndOrdinal) {
    ExpectExportsExactly(BinFile("Dapplin.dll"), kExports);
    const char* i686 = std::getenv("KESTRUNE_I686_BIN");
    ASSERT_NE(i686, nullptr) << "run through scripts/test";
    ExpectExportsExactly(std::string(i686) + "\\Dapplin.dll", kExports);
}

TEST(DapplinDll, UnloadRemovesOpenDialogs) {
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
    EXPECT_EQ(ThreadDialogs(), 2);
    ASSERT_TRUE(FreeLibrary(dll));
    EXPECT_EQ(ThreadDialogs(), 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // nothing left to call into
}
