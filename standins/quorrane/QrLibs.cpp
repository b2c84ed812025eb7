/*
 * Loads the two helper libraries into tables of function pointers, finds the folders of this DLL
 * and of the program, and keeps the message queue moving during waits. A table is filled at its
 * first request and then shared by every caller. The quit flag links PumpMessages to WaitPumping,
 * and the depth counter tells callers whether a Sorrix call is still on the stack. These are plain
 * variables without a lock, so the code relies on being used from one thread.
 */
#include "QrLibs.h"

namespace quorrane {
namespace {

int g_sorrixDepth = 0;
bool g_quitSeen = false;
WPARAM g_quitCode = 0;

template <typename T>
bool Bind(HMODULE m, T& fn, const char* name)
{
    // A missing export gives null and false, which stops the && chain of the loader; the pointers
    // after it then stay null.
    fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    return fn != nullptr;
}

HMODULE LoadBeside(const char* file)
{
    std::string path = ModuleFolder() + "\\" + file;
    return LoadLibraryA(path.c_str());
}

SorrixApi LoadSorrix(bool& ok)
{
    SorrixApi a;
    HMODULE m = LoadBeside("Sorrix.dll");
    ok = m != nullptr;
    if (!ok) return a;
    // The strings must match the export names letter for letter, with their spelling and leading
    // underscores.
    ok = Bind(m, a.AppendDeviceData, "AppendDeviceData") && Bind(m, a.DeleteDeviceData, "DeleteDeviceData") &&
         Bind(m, a.OpenDevice, "OpenDevice") && Bind(m, a.OpenDeviceStsCheck, "OpenDeviceStsCheck") &&
         Bind(m, a.CloseDevice, "CloseDevice") && Bind(m, a.LastErrorGet, "LastErrorGet") &&
         Bind(m, a.TransferData, "TransferData") && Bind(m, a.ReceiveData, "ReceiveData") &&
         Bind(m, a.ExcuteCancel, "ExcuteCancel") && Bind(m, a.USBStart, "_USBStart") &&
         Bind(m, a.USBConnectPjGet, "_USBConnectPjGet") &&
         Bind(m, a.USBConnectPjUpdate, "_USBConnectPjUpdate") &&
         Bind(m, a.USBConnectPjChangeCheck, "_USBConnectPjChangeCheck");
    return a;
}

DapplinApi LoadDapplin(bool& ok)
{
    DapplinApi a;
    HMODULE m = LoadBeside("Dapplin.dll");
    ok = m != nullptr;
    if (!ok) return a;
    ok = Bind(m, a.OpenConnectDialog, "PjDispOpenConnectDialog") &&
         Bind(m, a.CheckConnectDialog, "PjDispCheckConnectDialog") &&
         Bind(m, a.CloseConnectDialog, "PjDispCloseConnectDialog") &&
         Bind(m, a.SetDllLanguage, "PjDispSetDllLanguage");
    return a;
}

std::string FolderOf(HMODULE m)
{
    char path[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameA(m, path, sizeof path);
    // A return equal to the buffer size means the path was cut, so it is treated like a failure.
    // "C:\App\x.dll" gives "C:\App".
    if (n == 0 || n >= sizeof path) return ".";
    std::string s(path, n);
    auto cut = s.find_last_of("\\/");
    return cut == std::string::npos ? "." : s.substr(0, cut);
}

}  // namespace

const SorrixApi* Sorrix()
{
    static bool ok = false;
    // The loader sets ok while api is initialised, which happens once. A failure is kept as well:
    // a library added later is not found until the program restarts.
    static SorrixApi api = LoadSorrix(ok);
    return ok ? &api : nullptr;
}

const DapplinApi* Dapplin()
{
    static bool ok = false;
    static DapplinApi api = LoadDapplin(ok);
    return ok ? &api : nullptr;
}

std::string ModuleFolder()
{
    HMODULE self = nullptr;
    // Any address inside this DLL identifies its module. The reference count is left alone, so the
    // handle needs no release.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleFolder), &self);
    return FolderOf(self);
}

std::string ProgramFolder()
{
    return FolderOf(nullptr);
}

void PumpMessages()
{
    // Without this test the next call would take out the WM_QUIT that was just posted again.
    if (g_quitSeen) return;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            g_quitSeen = true;
            g_quitCode = msg.wParam;
            PostQuitMessage(static_cast<int>(g_quitCode));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void WaitPumping(DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        DWORD spent = GetTickCount() - start;
        if (spent >= ms) break;
        DWORD slice = ms - spent < 10 ? ms - spent : 10;
        if (g_quitSeen)
            Sleep(slice);  // the re-posted WM_QUIT would wake every wait at once
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
    }
    // The next wait starts pumping again and meets the re-posted WM_QUIT itself if the program has
    // not taken it yet.
    g_quitSeen = false;
}

SorrixCall::SorrixCall()
{
    // A counter rather than a flag, so the end of an inner guard does not clear an outer one.
    ++g_sorrixDepth;
}
SorrixCall::~SorrixCall()
{
    --g_sorrixDepth;
}
bool SorrixCall::Active()
{
    return g_sorrixDepth > 0;
}

}  // namespace quorrane
