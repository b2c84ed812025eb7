// A scripted stand-in for the projector-control library: every call is logged
// as "Name(arg,...)" and answers the result scripted for its name (default 0).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

// Scripted results by function name; they and the log last until FakeReset.
std::map<std::string, int32_t> g_results;
std::string g_log;

// Logs before looking up the result, so unscripted calls are recorded too. Entries end in a
// semicolon: USBStart();
int32_t Call(const char* name, const std::string& args)
{
    g_log += std::string(name) + "(" + args + ");";
    auto it = g_results.find(name);
    return it == g_results.end() ? 0 : it->second;
}

// The comma depends on the text so far being non-empty, so a leading empty part would lose its
// separator; N and T never return one.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : ",") + p;
    return s;
}

std::string N(int32_t v)
{
    return std::to_string(v);
}
// The quotes keep an empty string, logged as '', apart from a null pointer.
std::string T(const char* s)
{
    return s ? std::string("'") + s + "'" : "null";
}

}  // namespace

extern "C" {

int32_t WINAPI USBStart()
{
    return Call("USBStart", "");
}
int32_t WINAPI PJSetDllLanguage(int32_t lang)
{
    return Call("PJSetDllLanguage", N(lang));
}
int32_t WINAPI PJSetImageQuality(int32_t q)
{
    return Call("PJSetImageQuality", N(q));
}
int32_t WINAPI PJSetLanRecoveryParameter(int32_t repeat, int32_t wait)
{
    return Call("PJSetLanRecoveryParameter", Join({N(repeat), N(wait)}));
}
int32_t WINAPI PJCommDevSetAckTimeoutAndReSendCount(int32_t kind, int32_t timeout, int32_t count)
{
    return Call("PJCommDevSetAckTimeoutAndReSendCount", Join({N(kind), N(timeout), N(count)}));
}
// With kind 1, port COM3, no param and option 0 the log gains PJCommDevOpen(1,'COM3',null,0); and
// the scripted result is returned.
int32_t WINAPI PJCommDevOpen(int32_t kind, const char* port, const char* param, int32_t option)
{
    return Call("PJCommDevOpen", Join({N(kind), T(port), T(param), N(option)}));
}
int32_t WINAPI PJCommDevClose(int32_t handle)
{
    return Call("PJCommDevClose", N(handle));
}
// Writes the name whatever result is scripted; the buffer must hold 7 bytes with the terminator.
int32_t WINAPI PJGetProjectorName(int32_t handle, char* name)
{
    if (name) strcpy(name, "FakePJ");
    return Call("PJGetProjectorName", N(handle));
}
int32_t WINAPI PJCommDevGetLastError(int32_t handle)
{
    return Call("PJCommDevGetLastError", N(handle));
}

// Logs the values behind the pointers: the first directory byte as a number, and *result as the
// caller set it, since it is read and not written.
int32_t WINAPI PJNoticeDirectoryChange(int32_t mode, uint8_t* directory, int32_t value, int32_t* result)
{
    return Call("PJNoticeDirectoryChange",
                Join({N(mode), directory ? N(*directory) : "null", N(value), result ? N(*result) : "null"}));
}

void WINAPI FakeReset()
{
    g_results.clear();
    g_log.clear();
}
// The name must match the exported function exactly; a second call for it replaces the first
// result.
void WINAPI FakeSetResult(const char* name, int32_t result)
{
    g_results[name] = result;
}
// Copies the log, cut to the buffer; returns its full length.
int32_t WINAPI FakeCallLog(char* buf, int32_t size)
{
    if (buf && size > 0) {
        // One byte is kept for the terminator: a log of 20 characters and a size of 8 copy 7 and
        // return 20.
        const size_t n = std::min<size_t>(g_log.size(), static_cast<size_t>(size) - 1);
        memcpy(buf, g_log.data(), n);
        buf[n] = 0;
    }
    return static_cast<int32_t>(g_log.size());
}

}  // extern "C"
