#pragma once
// The error status a projector reports (12 bytes) as a list of localised texts.
#include <cstdint>
#include <span>
#include <string>

// The error list of record pjIndex: one line joined by ", " when lineMode is
// nonzero, else one text per line each ended by CR LF; empty when the first
// status word is 0. Throws std::out_of_range for an index outside PjInfoTbl.
std::string GetErrStsText(int16_t pjIndex, int16_t lineMode);

// The same over a model code and a status block, without a record.
std::string ErrStsTextOf(uint8_t family, uint8_t variant, uint8_t subType,
                         std::span<const uint8_t, 12> errSts, int16_t lineMode);
