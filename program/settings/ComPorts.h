#pragma once
// The state of each of COM1 to COM256 for the one-setting dialog's port list.
#include <array>
#include <cstdint>
#include <string>

namespace settings {

inline constexpr int kComPortCount = 256;

// Opens one port for a probe: >= 0 opened (a handle), -3 in use, other < 0 absent.
using ComProbeFn = int32_t (*)(int port);
using ComCloseFn = void (*)(int32_t handle);

// String id of each port's state (707 available, 708 used, 709 not installed),
// found by trying to open every port from COM1 to COM256 in order: the system's
// own list misses ports (Wine lists no line linked into its prefix).
std::array<int32_t, kComPortCount> ComPortStates(ComProbeFn probe, ComCloseFn close);

// One probe through the communication library ("\\.\COMn" at 38400, open
// option 1), and the close of a port it opened.
int32_t ComPortProbe(int port);
void ComPortClose(int32_t handle);
// The probe the port list uses; tests narrow it to their own serial lines.
ComProbeFn& ComPortProbeHook();

// The states now: offline every port is available and none is opened.
std::array<int32_t, kComPortCount> ComPortStatesNow();

}  // namespace settings

// Fills the state column of frmSetting's port list, with the wait cursor.
void ComPortListSet();
