#pragma once
// The connect search's internal steps.
#include <cstdint>

#include "SorrixCore.h"

namespace sorrix {

// Builds a frame from a command-table row (0 query, 1 confirm); returns its length.
int FrameMake(int row, uint8_t id, uint8_t attribute, uint8_t* out, const uint8_t* data);
// Sends the query to one open device or (-1) to all: 1 all sent, -4 some
// failed, -5 all failed, -3 none tried; the common guards give -1 / -2.
int PjSearchSend(int device);
// Calls the handler of the row whose answer bytes match; the row, or -1.
int AnswerDispatch(int device, const uint8_t* frame);
// Collects and answers one device's frames; its confirmed count. Ends at a
// cancel asked since the mark.
int PjSearchWait(int device, int t1, int t2, const CancelMark& cancel);

}  // namespace sorrix
