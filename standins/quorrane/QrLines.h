#pragma once
// Quorrane's connections: handles 0..2000, each bound to one Sorrix device and
// the id byte of the projector that answered on it (not to a Sorrix projector
// id, which the library renumbers at every connect search), and the one
// exchange every command goes through.
#include <windows.h>

#include "QrWire.h"

namespace quorrane {

enum class LineState { Free, Failed, PendingStart, Opening, Open };

struct Line {
    LineState state = LineState::Free;
    int kind = 0;
    int device = -1;
    int option = 0;
    int idByte = -1;   // -1: a probe, not yet bound to a projector
    int openCode = 0;  // the failure code of a failed open
    int functionResult = 0;
    int lastError = 0;
    DWORD lastTraffic = 0;
    bool busy = false;
    bool closePending = false;
};

// nullptr for a handle outside 0..2000 or a free one.
Line* FindLine(int handle);
// True while a command or an open's handshake waits on some line.
bool AnyLineBusy();

int OpenLine(int kind, const char* port, const char* param, int option);
int CheckOpenStatus(int handle);
int CloseLine(int handle);

void SetAckTimeout(int kind, int ms, int resendCount);
void SetLanRecovery(int repeatCount, int leastWaitMs);

// Sends one command and waits for its answer: 0 with the answer's data, the
// projector's refusal (-100..-199), QR_NOT_READY, or -1..-5.
int Command(int handle, std::uint8_t c1, std::uint8_t c2, const Bytes& data, Bytes& answer);
// A set command; handle -1 sends it on every open connection and records each
// connection's result for PJGetFunctionResult. 0 when every one succeeded,
// else the first failure.
int SetCommand(int handle, std::uint8_t c2, const Bytes& data);
// The caller's own frame; the projector id byte and checksum are put in here.
// replyFrame receives the whole answer frame.
int RawCommand(int handle, const Bytes& frame, Bytes& replyFrame);

bool ConnectDialogCancelled();
void CloseConnectDialog();

}  // namespace quorrane
