#pragma once
// The texts the windows show for the fields of one projector record. pjIndex
// names a record of PjInfoTbl; an index outside it throws std::out_of_range
// for the caller's trap (the list rows skip that one cell).
#include <cstdint>
#include <string>

struct PjSettingInfo;

std::string GetPjNameStr(int16_t pjIndex);
std::string GetPjModelStr(int16_t pjIndex);
// Stored model name, else the built-in model table, else the family's series code.
std::string GetModelNameStr(const PjSettingInfo& setInfo);
std::string GetPjStatusStr(int16_t pjIndex);
// Remaining filter time in hours, a started hour counting whole.
std::string GetRemainTimeStr(int16_t pjIndex);
std::string GetUsageTimeStr(int16_t pjIndex);
std::string GetInputSignalStr(int16_t pjIndex);
std::string GetPjNoteStr(int16_t pjIndex, int16_t lineMode);
// Menu caption numbered 1-9, then 0, while the codes rise; reset nonzero starts again.
std::string MakeInputMenuStr(uint8_t code, int16_t reset);
std::string GetInputCodeName(uint8_t code);
std::string GetStandbyStr();
