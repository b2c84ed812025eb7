#pragma once
// The entry of every single-projector command of the user interface.
#include <cstdint>
#include <string>

// The request of the operation code to the execute-and-wait window; 0 when
// the code makes none.
int16_t PjCmdExec(int16_t pjIndex, int32_t code, int16_t param);
// Refuses with 0 while another command runs. After a command the record must
// show the requested state, else "Process was not ended normally." is shown
// and the result is -1.
int16_t PjCtlExec(int32_t code, int16_t pjIndex, int16_t param, const std::string& text);
