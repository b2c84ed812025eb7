#pragma once
// Single-projector steps that the execute-and-wait window runs, the request
// each operation code becomes, and the full read of one projector.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class OpenProgress;

// Stop (Esc, the Stop button) or an abort asked the running operation to end:
// its steps then send nothing more.
bool ExecStopRequested();

// Steps on the current connection: 0 done or nothing needed, -1 failed,
// refused (already reported) or stopped before the command went out, -2 the
// projector cannot take it now (told here).
int16_t PjPowerCtl(int16_t pjIndex, int16_t value);
int16_t PjInputCtl(int16_t pjIndex, int16_t code);
// kind 1 picture, 2 sound, 3 on-screen.
int16_t PjMuteCtl(int16_t pjIndex, int16_t kind, int16_t value);
int16_t PjCtlReadyCheck(int16_t pjIndex);
// 1 done, -10 passed on, -1 any other failure.
int16_t PjNameSetCtl(int16_t pjIndex, const uint8_t* name, std::size_t nameLen);

// The projector-name edit of the main list (operation code 10): checks the
// setting and the length (16 bytes at most, else told and 0), opens, sets the
// name and reads it back. 1 done, 0 refused for its length, -10 or -1 failed.
int16_t PjNameEditExec(int16_t pjIndex, const std::string& text);

// What DevOpenAndExec is asked for an operation code.
struct PjRequest {
    int16_t PjNo;
    int16_t ProcMode;
    int16_t DevOpen;  // 1 the window opens the connection, 2 the multi list
    int32_t Data1;
};
// None for codes 9, 10 and anything outside 0..20.
std::optional<PjRequest> PjCmdRequest(int16_t pjIndex, int32_t code, int16_t param);

// Where a full read shows its progress; any member may be absent.
struct AcqView {
    OpenProgress* bar = nullptr;
    void (*message)(const std::string& text) = nullptr;                  // lblMsg
    void (*rowMessage)(int16_t row, const std::string& text) = nullptr;  // lvwMultiList
};
inline constexpr int32_t kAcqStep = 2000;
inline constexpr int32_t kBarMax = 30000;

// 0 complete, -1 failed, 1 interrupted by Stop or Close.
int16_t PjInfoGetAll(int16_t pjIndex, bool open, int32_t& handle, int16_t row, int16_t step,
                     const AcqView& view = {});

// Input codes of the multi input menus, from the terminals of every record.
extern std::vector<uint8_t> MultiSignalTbl;
std::vector<uint8_t> MultiSignalCodes();
// The main window shows MultiSignalTbl in its two multi input menus.
extern void (*MultiSignalMenuShow)();

// Refresh of one projector (a whole tree node's is PjInfoRefresh, PjRefresh.h):
// its full read on the current connection, the
// single-projector window redrawn when asked and the read was not a failure,
// and MultiSignalTbl rebuilt.
int16_t PjInfoRefreshOne(int16_t pjIndex, bool updateSingle, void (*dispUpdate)(int16_t),
                         const AcqView& view);
