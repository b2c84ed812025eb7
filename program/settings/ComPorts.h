#pragma once
// The serial ports the system knows of, and the state of each of COM1 to
// COM256 for the one-setting dialog's port list.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace settings {

inline constexpr int kComPortCount = 256;

// Port numbers (1..256) the system lists: its DOS device names "COMn" and the
// serial-port map of the registry. Ascending, without repeats.
std::vector<int> SystemComPorts();

// Opens one port for a probe: >= 0 opened (a handle), -3 in use, other < 0 absent.
using ComProbeFn = int32_t (*)(int port);
using ComCloseFn = void (*)(int32_t handle);

// String id of each port's state (707 available, 708 used, 709 not installed).
// Only ports in `existing` are opened; the others are not installed.
std::array<int32_t, kComPortCount> ComPortStates(const std::vector<int>& existing, ComProbeFn probe,
                                                 ComCloseFn close);

// The states of these ports (1..256) through the communication library; the
// others are not installed.
std::array<int32_t, kComPortCount> ComPortStatesOf(const std::vector<int>& existing);

// The states now: offline every port is available and none is opened.
std::array<int32_t, kComPortCount> ComPortStatesNow();

}  // namespace settings

// Fills the state column of frmSetting's port list, with the wait cursor.
void ComPortListSet();
