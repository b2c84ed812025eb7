/*
 * Finds the state of the COM ports by opening them in turn and closing those that open.
 * ComPortStatesNow offline reports 707 for all without touching a port; otherwise it runs
 * ComPortStates with the probe held by ComPortProbeHook, which callers can replace through the
 * returned reference.
 */
#include "settings/ComPorts.h"

#include <windows.h>

#include <exception>
#include <string>

#include "command/DevCall.h"
#include "core/ByteText.h"
#include "core/Globals.h"

namespace settings {

int32_t ComPortProbe(int port)
{
    uint8_t path[257]{};
    uint8_t baud[31]{};
    StrToByteArray(path, "\\\\.\\COM" + std::to_string(port));
    StrToByteArray(baud, "38400");
    try {
        return DevCommOpen(0, path, baud, 1);
    } catch (const std::exception&) {
        return -1;  // no communication library: the port cannot be told apart from an absent one
    }
}

void ComPortClose(int32_t handle)
{
    DevCommClose(handle);
}

ComProbeFn& ComPortProbeHook()
{
    static ComProbeFn probe = ComPortProbe;
    return probe;
}

std::array<int32_t, kComPortCount> ComPortStates(ComProbeFn probe, ComCloseFn close)
{
    std::array<int32_t, kComPortCount> states;
    // Starting from 709 means negative results other than -3 need no branch.
    states.fill(709);
    for (int port = 1; port <= kComPortCount; ++port) {
        const int32_t rc = probe(port);
        if (rc >= 0) {
            states[static_cast<std::size_t>(port - 1)] = 707;
            // Closed before the next probe, so probing does not keep the port occupied.
            close(rc);
        } else if (rc == -3) {
            states[static_cast<std::size_t>(port - 1)] = 708;
        }
    }
    return states;
}

std::array<int32_t, kComPortCount> ComPortStatesNow()
{
    if (OffLine) {
        std::array<int32_t, kComPortCount> all;
        all.fill(707);
        return all;
    }
    return ComPortStates(ComPortProbeHook(), ComPortClose);
}

}  // namespace settings
