/*
 * Making the object points the program at the scripted library and resets its script, so it must
 * exist before the tested code calls the library.
 */
#pragma once
// Loads the scripted Quorrane in place of the real one and reaches its script.
#include <string>

#include "TestPaths.h"
#include "core/Quorrane.h"

class FakeQuorrane {
 public:
    FakeQuorrane()
    {
        core::SetQuorranePath(BinFile("QuorraneFake.dll"));
        core::QuorraneProc<void(WINAPI*)()>("FakeReset")();
    }
    // A test may have set another path, so it is set again.
    ~FakeQuorrane() { core::SetQuorranePath(BinFile("QuorraneFake.dll")); }
    void Result(const char* name, int32_t value)
    {
        core::QuorraneProc<void(WINAPI*)(const char*, int32_t)>("FakeSetResult")(name, value);
    }
    std::string Log()
    {
        auto log = core::QuorraneProc<int32_t(WINAPI*)(char*, int32_t)>("FakeCallLog");
        // The call without a buffer gives the length; the extra byte holds the terminating zero,
        // which pop_back removes.
        std::string s(static_cast<size_t>(log(nullptr, 0)) + 1, '\0');
        log(s.data(), static_cast<int32_t>(s.size()));
        s.pop_back();
        return s;
    }
};
