/*
 * Loads the Quorrane library on demand and forwards typed calls to it. Each wrapper in quorrane
 * asks QuorraneEntry for its function by name, which loads the module if needed, looks the name up
 * and caches the address. Path, module and cache live in one shared Binding under a mutex; the
 * lock covers the lookup, not the call that follows. Failures surface as QuorraneError with the
 * system's text.
 */
#include "core/Quorrane.h"

#include <map>
#include <mutex>

#include "core/Paths.h"

namespace core {
namespace {

// The addresses in entries point into module, so the two must be dropped together. An empty path
// stands for the default one.
struct Binding {
    std::mutex lock;  // connection work may call in from threads of its own
    std::string path;
    HMODULE module = nullptr;
    std::map<std::string, FARPROC> entries;
};

Binding& State()
{
    // Built on first use, which C++ makes thread-safe.
    static Binding b;
    return b;
}

std::string SystemText(DWORD code)
{
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // The text is copied before the system's buffer is freed. A code without a text gives, for
    // example, "Error 126".
    std::string s = n && text ? std::string(text, n) : "Error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

std::string ProgramFolder()
{
    char buf[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    return PathPartGet(std::string(buf, n), 1);
}

std::string DefaultPath()
{
    return AddLastSlash(ProgramFolder()) + "Quorrane.dll";
}

}  // namespace

std::string QuorranePath()
{
    Binding& b = State();
    std::lock_guard<std::mutex> hold(b.lock);
    return b.path.empty() ? DefaultPath() : b.path;
}

// Unloading makes addresses handed out earlier invalid, so no call into the library may be running
// and no caller may keep an old pointer. The next QuorraneEntry loads from the new path.
void SetQuorranePath(const std::string& fullPath)
{
    Binding& b = State();
    std::lock_guard<std::mutex> hold(b.lock);
    b.entries.clear();
    if (b.module) FreeLibrary(b.module);
    b.module = nullptr;
    b.path = fullPath;
}

FARPROC QuorraneEntry(const char* name)
{
    Binding& b = State();
    std::lock_guard<std::mutex> hold(b.lock);
    if (auto it = b.entries.find(name); it != b.entries.end()) return it->second;
    if (!b.module) {
        // Full path only: the search path must never supply this library.
        const std::string path = b.path.empty() ? DefaultPath() : b.path;
        // With a full path, this flag makes Windows look for the library's own dependencies in its
        // folder rather than the program's.
        b.module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!b.module) throw QuorraneError(SystemText(GetLastError()));
    }
    FARPROC proc = GetProcAddress(b.module, name);
    // A failed lookup is not cached, so a later call tries again.
    if (!proc) throw QuorraneError(SystemText(GetLastError()));
    b.entries.emplace(name, proc);
    return proc;
}

}  // namespace core

namespace quorrane {

using core::QuorraneProc;

int32_t USBStart()
{
    // The signature is written by hand and cast, so the compiler cannot check it: arguments,
    // result and WINAPI must match the library's function. The same holds for the wrappers below.
    return QuorraneProc<int32_t(WINAPI*)()>("USBStart")();
}

int32_t PJSetDllLanguage(int32_t language)
{
    return QuorraneProc<int32_t(WINAPI*)(int32_t)>("PJSetDllLanguage")(language);
}

int32_t PJSetImageQuality(int32_t quality)
{
    return QuorraneProc<int32_t(WINAPI*)(int32_t)>("PJSetImageQuality")(quality);
}

int32_t PJSetLanRecoveryParameter(int32_t repeatCount, int32_t leastOpenWait)
{
    return QuorraneProc<int32_t(WINAPI*)(int32_t, int32_t)>("PJSetLanRecoveryParameter")(repeatCount,
                                                                                         leastOpenWait);
}

int32_t PJCommDevSetAckTimeoutAndReSendCount(int32_t kind, int32_t ackTimeoutMs, int32_t reSendCount)
{
    return QuorraneProc<int32_t(WINAPI*)(int32_t, int32_t, int32_t)>("PJCommDevSetAckTimeoutAndReSendCount")(
        kind, ackTimeoutMs, reSendCount);
}

int32_t PJCommDevOpen(int32_t kind, char* port, char* param, int32_t option)
{
    return QuorraneProc<int32_t(WINAPI*)(int32_t, char*, char*, int32_t)>("PJCommDevOpen")(kind, port, param,
                                                                                           option);
}

int32_t PJCommDevClose(int32_t handle)
{
    return QuorraneProc<int32_t(WINAPI*)(int32_t)>("PJCommDevClose")(handle);
}

int32_t PJGetProjectorName(int32_t handle, char* name)
{
    // No size goes with the buffer; the caller must provide room for whatever the library writes.
    return QuorraneProc<int32_t(WINAPI*)(int32_t, char*)>("PJGetProjectorName")(handle, name);
}

int32_t PJCommDevGetLastError(int32_t handle)
{
    return QuorraneProc<int32_t(WINAPI*)(int32_t)>("PJCommDevGetLastError")(handle);
}

}  // namespace quorrane
