#pragma once
// The frame every call wrapper shares: the reopen-and-retry rule and the error
// trap of the wrappers that have one. Only the wrappers include this.
#include <cstdint>
#include <exception>

#include "command/CommDev.h"
#include "command/DevCall.h"

namespace command {

// Applies the rule to call(h). A handle of -1 (no connection) never reaches
// Quorrane; kAllConnections goes out as Quorrane's -1, and as no record holds
// it, nothing is reopened or closed for it.
template <class Call>
int32_t Ruled(int32_t& handle, Call&& call)
{
    if (handle == kNoHandle) return kRcInvalidHandle;
    if (handle == kAllConnections) return call(-1);
    int32_t r = call(handle);
    if (r == kRcNotInitialised || r == kRcInvalidHandle) {
        r = DevReOpen(handle);
        if (r < 0) return r;
        // The repeat's result goes back as it is: no further reopen, no close.
        return call(handle);
    }
    if (r == kRcSendError || r == kRcReceiveError) DevErrClose(handle);
    return r;
}

// A failing step of a wrapper with a trap is skipped: the result stays 0.
template <class Call>
int32_t Trapped(Call&& call)
{
    try {
        return call();
    } catch (const std::exception&) {
        return 0;
    }
}

template <class Call>
int32_t TrappedRuled(int32_t& handle, Call&& call)
{
    return Trapped([&] { return Ruled(handle, call); });
}

// The trap of DevReOpen and DevErrClose: a failure closes every connection,
// then the next step runs.
template <class Step>
void CloseAllOnFailure(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
        CommDevCloseAll();
    }
}

}  // namespace command
