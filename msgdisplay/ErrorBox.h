#pragma once
// Error texts keyed by the caller's function number and error code.
#include <string>

namespace dapplin {

// The body of the box, or false when the table holds no text for the pair.
// note == 1 appends the network note.
bool BuildErrorText(int funcNo, int errCode, bool detailed, int note, std::string& body);

}  // namespace dapplin
