/*
 * Keeps the table of projector lines and runs every exchange on them: opening, handshake,
 * commands, recovery and closing. Serial and USB lines are opened and handshaken inside OpenLine,
 * while a LAN line comes back still opening and is finished by calls to CheckOpenStatus. Command
 * sends a frame through Transact, which pairs SendFrame with AwaitFrame and resends on silence.
 * Waits pump messages, so other calls can arrive in the middle of an exchange; the busy flag and
 * SorrixCall turn those away, and a close that arrives then is marked and carried out afterwards
 * by RunPendingCloses.
 */
#include "QrLines.h"

#include <algorithm>
#include <array>
#include <string>

#include "Quorrane.h"
#include "QrLibs.h"

namespace quorrane {
namespace {

constexpr int kSorrixLanOpening = 2009;
constexpr int kSorrixLanBusy = 2011;
// ReceiveData is given no buffer size, so this must not be made smaller than its largest read.
constexpr int kReceiveBuf = 4104;
constexpr DWORD kWorkerWaitMs = 30000;

// The index is the handle given to the program, so a line must not move while it is in use.
std::array<Line, QR_HANDLE_MAX + 1> g_lines;
struct Ack {
    int ms;
    int resend;
};
// Indexed by line kind: the wait for an answer and the number of resends. AckOf falls back to the
// first entry for a kind outside 0 to 2.
Ack g_ack[3] = {{1000, 0}, {2000, 0}, {1000, 0}};
// Zero repeats means no recovery until SetLanRecovery asks for it.
int g_lanRepeat = 0;
int g_lanWaitMs = 0;
bool g_dialogShown = false;
int g_workerDevice = -1;  // the device whose open the LAN worker runs, or ran last

const Ack& AckOf(int kind)
{
    return g_ack[(kind >= 0 && kind <= 2) ? kind : 0];
}

// Gives the lowest free slot but does not mark it. OpenNew takes it over after AppendDeviceData,
// whose SorrixCall guard makes a nested open fail before it could get the same slot.
int AllocHandle()
{
    for (int h = 0; h <= QR_HANDLE_MAX; ++h)
        if (g_lines[h].state == LineState::Free) return h;
    // A failed open keeps its slot only for its error number.
    for (int h = 0; h <= QR_HANDLE_MAX; ++h)
        if (g_lines[h].state == LineState::Failed) return h;
    return -1;
}

int MapOpenError(int code)
{
    switch (code) {
        case 1001:
        case 3001:
        case 3002:
            return QR_OPEN_NO_PORT;
        case 1002:
        case 3003:
            return QR_OPEN_PORT_IN_USE;
        case 2001:
            return QR_OPEN_WINSOCK;
        case 2002:
            return QR_OPEN_SOCKET;
        case 2003:
            return QR_OPEN_BIND;
        case 2004:
            return QR_OPEN_HOST;
        case 2005:
            return QR_OPEN_CONNECT;
        case 2010:
            return QR_OPEN_INTERRUPTED;
        case 5002:
        case 5003:
        case 5004:
            return QR_OPEN_BAD_KIND;
        default:
            break;
    }
    // 1001 and 1002 were handled above, so 1005, for example, becomes QR_OPEN_LINE_SETUP. Codes
    // without a case become QR_OPEN_OTHER.
    if (code >= 1003 && code <= 1008) return QR_OPEN_LINE_SETUP;
    return QR_OPEN_OTHER;
}

void DropDevice(Line& l)
{
    if (l.device < 0) return;
    if (const SorrixApi* s = Sorrix()) {
        SorrixCall g;
        s->DeleteDeviceData(l.device);
    }
    // -1 marks a line without a device, which makes a second call do nothing.
    l.device = -1;
}

int FailOpen(Line& l, int code)
{
    if (l.kind == QR_KIND_LAN) CloseConnectDialog();
    // The system's error number, as for a failed command: Sorrix's own code
    // is in the open's result already, and the two ranges overlap.
    if (const SorrixApi* s = Sorrix(); s && l.device >= 0) l.lastError = s->LastErrorGet(l.device);
    // The error number has to be fetched before this, since the device entry is deleted here. The
    // line stays as Failed so that CheckOpenStatus can repeat the code.
    DropDevice(l);
    l.state = LineState::Failed;
    l.openCode = code;
    return code;
}

// Sorrix runs one LAN request at a time and refuses LAN traffic while its
// worker opens a connection; wait for it rather than fail the command.
void WaitLanWorker(int exceptDevice)
{
    const SorrixApi* s = Sorrix();
    if (!s) return;
    const DWORD start = GetTickCount();
    for (;;) {
        // The states are asked again on each round, because lines can change while WaitPumping
        // dispatches messages. After kWorkerWaitMs the wait ends without telling the caller, whose
        // own call then meets the busy library.
        bool running = false;
        for (const Line& l : g_lines)
            if (l.state == LineState::Opening && l.kind == QR_KIND_LAN && l.device != exceptDevice &&
                s->OpenDeviceStsCheck(l.device) == kSorrixLanOpening)
                running = true;
        if (!running || GetTickCount() - start > kWorkerWaitMs) return;
        WaitPumping(10);
    }
}

// Reads frames until one matches e or ms pass: 0 answer, the refusal code,
// QR_NOT_READY, -3 nothing in time, -5 the line failed.
int AwaitFrame(Line& l, const Expect& e, DWORD ms, Bytes& frame)
{
    // Shared by all lines. That works because each read is classified and copied out before
    // WaitPumping can let another line's exchange reuse it.
    static BYTE buf[kReceiveBuf];
    const SorrixApi* s = Sorrix();
    const DWORD start = GetTickCount();
    bool lastEmpty = false;
    for (;;) {
        int r;
        {
            SorrixCall g;
            r = s->ReceiveData(l.device, 0, buf);
        }
        if (r < 0) {
            l.lastError = s->LastErrorGet(l.device);
            return QR_RECEIVE_ERROR;
        }
        if (r > 0) {
            switch (ClassifyReply(buf, r, e)) {
                case ReplyKind::Answer:
                    // Copies the length found by FrameLength rather than all r bytes, so what
                    // follows the frame in the buffer is left out.
                    frame.assign(buf, buf + FrameLength(buf, r));
                    return QR_OK;
                case ReplyKind::Error:
                    return ErrorReplyCode(buf, r);
                case ReplyKind::NotReady:
                    return QR_NOT_READY;
                // A frame that belongs to something else is dropped and reading goes on, within
                // the same time limit.
                case ReplyKind::Foreign:
                    break;
            }
        }
        // Tested after the read, so even the shortest limit gets one look at the line.
        if (GetTickCount() - start >= ms) return QR_NO_RESPONSE;
        // A read that filed frames returns 0: ask once more before sleeping.
        if (r == 0 && lastEmpty) WaitPumping(5);
        lastEmpty = r == 0;
    }
}

int SendFrame(Line& l, const Bytes& frame)
{
    int t;
    {
        SorrixCall g;
        t = Sorrix()->TransferData(l.device, frame.data(), static_cast<int>(frame.size()));
    }
    if (t == 0) return QR_OK;
    l.lastError = Sorrix()->LastErrorGet(l.device);
    // -1 to -3 become QR_INVALID_HANDLE and -4 or lower QR_SEND_ERROR. The difference matters on a
    // LAN line, where Command tries recovery for the send error but not for the invalid handle.
    return t >= -3 ? QR_INVALID_HANDLE : QR_SEND_ERROR;
}

// One frame out, its answer back, with the kind's resends on silence.
int Transact(Line& l, const Bytes& frame, const Expect& e, Bytes& answer)
{
    const Ack& ack = AckOf(l.kind);
    // The resends come on top of the first try: with 1000 ms and 2 resends, a silent projector
    // takes about 3 seconds. A negative count still gives one try.
    const int attempts = std::max(ack.resend, 0) + 1;
    int rc = QR_NO_RESPONSE;
    for (int a = 0; a < attempts; ++a) {
        rc = SendFrame(l, frame);
        if (rc != QR_OK) break;
        rc = AwaitFrame(l, e, static_cast<DWORD>(std::max(ack.ms, 1)), answer);
        // Silence alone is worth a resend; a refusal, a not-ready reply or a line error goes
        // straight back.
        if (rc != QR_NO_RESPONSE) break;
    }
    return rc;
}

// The connect handshake on this line alone: the query to every projector,
// then the confirm echoing the first answer's machine information.
int Handshake(Line& l)
{
    const Bytes query = MakeFrame(0x00, 0x01, kAnyId, 0x0F, {});
    Bytes answer;
    int rc = Transact(l, query, Expect{0x60, -1, 0x01, -1}, answer);
    if (rc != QR_OK) return rc;
    const std::uint8_t id = answer[2];
    // The high four bits of the fourth byte are returned in the confirm: 0x3A gives 3.
    const std::uint8_t attr = answer[3] >> 4;
    // The confirm carries exactly 16 bytes. An answer with 10 data bytes fills the first ten and
    // leaves six zeros; the loop stops short of the closing byte.
    Bytes info(16, 0);
    for (int i = 0; i < 16 && kFrameHeader + i < static_cast<int>(answer.size()) - 1; ++i)
        info[i] = answer[kFrameHeader + i];
    const Bytes confirm = MakeFrame(0x40, 0x02, id, attr, info);
    rc = Transact(l, confirm, Expect{0x20, -1, 0x02, id}, answer);
    if (rc != QR_OK) return rc;
    // Stored after both steps have worked, so a failed handshake leaves the former id in place.
    l.idByte = id;
    return QR_OK;
}

// A broken LAN line is opened again and handshaken, as often as the recovery
// parameters allow; true when it works again.
bool RecoverLan(Line& l)
{
    const SorrixApi* s = Sorrix();
    for (int i = 0; i < g_lanRepeat; ++i) {
        if (g_lanWaitMs > 0) WaitPumping(static_cast<DWORD>(g_lanWaitMs));
        WaitLanWorker(-1);
        int r;
        {
            SorrixCall g;
            s->CloseDevice(l.device);
            r = s->OpenDevice(l.device, 1);
        }
        if (r != 0) continue;
        // The reopened line must reach the projector it had before. If another id answers, the old
        // one is put back and the try counts as failed.
        const int keepId = l.idByte;
        if (Handshake(l) == QR_OK && l.idByte == keepId) return true;
        l.idByte = keepId;
    }
    return false;
}

std::string DeviceName(int kind, const char* port)
{
    std::string name = port ? port : "";
    // "COM12" becomes "\\.\COM12". A name that already starts with the device path does not match
    // and passes unchanged.
    if (kind == QR_KIND_SERIAL && name.size() >= 3 && _strnicmp(name.c_str(), "COM", 3) == 0)
        name = "\\\\.\\" + name;  // COM10 and above open only under their device path
    return name;
}

int StartLanOpen(Line& l)
{
    int r;
    {
        SorrixCall g;
        r = Sorrix()->OpenDevice(l.device, 0);
    }
    if (r == kSorrixLanBusy) {
        // Another LAN open has the worker. The line waits in this state, and CheckOpenStatus comes
        // back here on each call until the open is accepted.
        l.state = LineState::PendingStart;
        return QR_STILL_OPENING;
    }
    if (r == 0 || r == kSorrixLanOpening) {
        // Even a result of 0 counts as opening, so that the handshake runs later in
        // CheckOpenStatus and not inside OpenLine.
        l.state = LineState::Opening;
        g_workerDevice = l.device;
        return QR_STILL_OPENING;
    }
    return FailOpen(l, MapOpenError(r));
}

int FinishOpen(Line& l, bool lan)
{
    // A probe line skips the handshake and opens without a projector id; Command fills it in from
    // the first answer.
    if (l.option != QR_OPEN_PROBE_OPTION && Handshake(l) != QR_OK)
        return FailOpen(l, lan ? QR_OPEN_LAN_NO_PROJECTOR : QR_OPEN_NO_PROJECTOR);
    l.state = LineState::Open;
    l.lastTraffic = GetTickCount();
    if (lan) CloseConnectDialog();
    return QR_OK;
}

void RunPendingCloses()
{
    // CloseLine would just postpone the close again while a Sorrix call is active.
    if (SorrixCall::Active()) return;
    for (int h = 0; h <= QR_HANDLE_MAX; ++h)
        if (g_lines[h].state != LineState::Free && g_lines[h].closePending && !g_lines[h].busy) CloseLine(h);
}

}  // namespace

Line* FindLine(int handle)
{
    if (handle < 0 || handle > QR_HANDLE_MAX) return nullptr;
    Line& l = g_lines[handle];
    // Failed lines are found as well, so their error can still be read.
    return l.state == LineState::Free ? nullptr : &l;
}

bool AnyLineBusy()
{
    return std::any_of(g_lines.begin(), g_lines.end(), [](const Line& l) { return l.busy; });
}

void SetAckTimeout(int kind, int ms, int resendCount)
{
    if (kind < 0 || kind > 2) return;
    g_ack[kind] = {ms, resendCount};
}

void SetLanRecovery(int repeatCount, int leastWaitMs)
{
    // Values outside the range are pulled to its ends: 250 repeats become 100 and -5 becomes 0.
    g_lanRepeat = std::clamp(repeatCount, 0, 100);
    g_lanWaitMs = std::clamp(leastWaitMs, 0, 60000);
}

namespace {

int OpenNew(int kind, const char* port, const char* param, int option)
{
    if (kind < QR_KIND_SERIAL || kind > QR_KIND_USB) return QR_OPEN_BAD_KIND;
    const SorrixApi* s = Sorrix();
    if (!s) return QR_OPEN_OTHER;
    const std::string name = DeviceName(kind, port);
    if (name.empty()) return kind == QR_KIND_LAN ? QR_OPEN_HOST : QR_OPEN_NO_PORT;
    // Measured after DeviceName, so the four characters of the device path count towards the 255.
    if (name.size() > 255) return QR_OPEN_NAME_TOO_LONG;
    // A Sorrix call of another command is pumping this thread: its receive
    // buffer must not be used under it.
    if (SorrixCall::Active()) return QR_OPEN_OTHER;
    const int h = AllocHandle();
    if (h < 0) return QR_OPEN_TABLE_FULL;
    int dev;
    {
        SorrixCall g;
        dev = s->AppendDeviceData(kind, name.c_str(), param ? param : "");
    }
    if (dev < 0) return dev == -2 ? QR_OPEN_NAME_TOO_LONG : QR_OPEN_TABLE_FULL;
    Line& l = g_lines[h];
    // Clears what a reused Failed slot still holds.
    l = Line{};
    l.state = LineState::Opening;
    l.kind = kind;
    l.device = dev;
    l.option = option == QR_OPEN_PROBE_OPTION ? QR_OPEN_PROBE_OPTION : QR_OPEN_CONNECT_OPTION;
    if (kind == QR_KIND_LAN) {
        if (const DapplinApi* d = Dapplin()) {
            // One dialog serves all LAN lines: while it is shown, a further open does not start a
            // second one.
            if (!g_dialogShown && d->OpenConnectDialog(name.c_str(), atoi(param ? param : "0")) == 0)
                g_dialogShown = true;
        }
        const int r = StartLanOpen(l);
        // The handle is returned while the connection is still being made; the caller has to
        // repeat CheckOpenStatus before commands are accepted.
        return r == QR_STILL_OPENING ? h : r;
    }
    int r;
    {
        SorrixCall g;
        r = s->OpenDevice(dev, 1);
    }
    if (r != 0) {
        const int code = FailOpen(l, MapOpenError(r));
        l = Line{};  // nothing of a port that never opened is worth a slot
        return code;
    }
    r = FinishOpen(l, false);
    if (r != QR_OK) {
        l = Line{};
        return r;
    }
    return h;
}

}  // namespace

int OpenLine(int kind, const char* port, const char* param, int option)
{
    const int r = OpenNew(kind, port, param, option);
    RunPendingCloses();  // closes asked for while the handshake waited
    return r;
}

int CheckOpenStatus(int handle)
{
    Line* l = FindLine(handle);
    if (!l) return QR_INVALID_HANDLE;
    switch (l->state) {
        case LineState::Open:
            return QR_OK;
        case LineState::Failed:
            return l->openCode;
        case LineState::PendingStart:
            return StartLanOpen(*l);
        default:
            break;
    }
    if (l->busy || SorrixCall::Active()) return QR_STILL_OPENING;  // asked again later
    int st;
    {
        SorrixCall g;
        st = Sorrix()->OpenDeviceStsCheck(l->device);
    }
    if (st == kSorrixLanOpening) return QR_STILL_OPENING;
    if (st != 0) return FailOpen(*l, MapOpenError(st));
    // The handshake pumps messages. With busy set, a nested status request gets QR_STILL_OPENING
    // and a nested close is postponed, so the line is not freed underneath it.
    l->busy = true;
    const int r = FinishOpen(*l, true);
    l->busy = false;
    RunPendingCloses();
    return r;
}

int CloseLine(int handle)
{
    Line* l = FindLine(handle);
    if (!l) return QR_INVALID_HANDLE;
    if (l->busy || SorrixCall::Active()) {
        // Closed once the command waiting inside Sorrix has returned.
        l->closePending = true;
        return QR_OK;
    }
    if (l->device >= 0) {
        const SorrixApi* s = Sorrix();
        // ExcuteCancel names no device, so it is called only if the worker is opening this very
        // line; otherwise it would break off another line's open.
        if (l->kind == QR_KIND_LAN && l->state == LineState::Opening && g_workerDevice == l->device &&
            s->OpenDeviceStsCheck(l->device) == kSorrixLanOpening) {
            s->ExcuteCancel();
            const DWORD start = GetTickCount();
            while (s->OpenDeviceStsCheck(l->device) == kSorrixLanOpening &&
                   GetTickCount() - start < kWorkerWaitMs)
                WaitPumping(10);
        }
        if (l->kind == QR_KIND_LAN) WaitLanWorker(l->device);
        DropDevice(*l);
    }
    *l = Line{};
    return QR_OK;
}

int Command(int handle, std::uint8_t c1, std::uint8_t c2, const Bytes& data, Bytes& answer)
{
    if (!Sorrix()) return QR_NOT_INITIALISED;
    Line* l = FindLine(handle);
    if (!l || l->state != LineState::Open || l->closePending) return QR_INVALID_HANDLE;
    // One thread, one exchange per line: a call that arrives through the
    // message pump of another's wait gets no answer rather than its frames.
    if (l->busy || SorrixCall::Active()) return QR_NO_RESPONSE;
    if (l->kind == QR_KIND_LAN) WaitLanWorker(-1);
    l->busy = true;
    const int id = l->idByte < 0 ? kAnyId : l->idByte;
    const Bytes frame = MakeFrame(c1, c2, static_cast<std::uint8_t>(id), 0, data);
    Bytes reply;
    const Expect e = ExpectFor(c1, c2, l->idByte);
    int rc = Transact(*l, frame, e, reply);
    // One recovery per command. If it works, the same frame is sent again, and that second result
    // stands.
    if ((rc == QR_SEND_ERROR || rc == QR_RECEIVE_ERROR) && l->kind == QR_KIND_LAN && RecoverLan(*l))
        rc = Transact(*l, frame, e, reply);
    // A refusal or a not-ready reply counts as traffic too, since the projector did answer.
    if (rc == QR_OK || rc == QR_NOT_READY || rc <= QR_PROJECTOR_ERROR_BASE) l->lastTraffic = GetTickCount();
    if (rc == QR_OK) {
        if (l->idByte < 0) l->idByte = reply[2];  // a probe keeps the projector that answered
        answer = reply;
    }
    // Must be cleared before the pending closes run, because they pass over busy lines.
    l->busy = false;
    RunPendingCloses();
    return rc;
}

int SetCommand(int handle, std::uint8_t c2, const Bytes& data)
{
    Bytes answer;
    auto command = [&](int h) {
        const int rc = Command(h, kGroupSet, c2, data, answer);
        return rc == QR_NOT_READY ? QR_NO_RESPONSE : rc;  // only a raw command reports it
    };
    if (handle != QR_ALL_HANDLES) {
        const int rc = command(handle);
        if (Line* l = FindLine(handle)) l->functionResult = rc;
        return rc;
    }
    int first = QR_OK;
    bool any = false;
    for (int h = 0; h <= QR_HANDLE_MAX; ++h) {
        // Tested on each round, as a close handled during an earlier command may have freed a
        // later line.
        if (g_lines[h].state != LineState::Open) continue;
        any = true;
        const int rc = command(h);
        if (Line* l = FindLine(h)) l->functionResult = rc;
        // All open lines get the command even after a failure, and the first failure is returned:
        // OK, no response, send error gives no response.
        if (rc != QR_OK && first == QR_OK) first = rc;
    }
    return any ? first : QR_INVALID_HANDLE;
}

int RawCommand(int handle, const Bytes& frame, Bytes& replyFrame)
{
    if (frame.size() < 6) return QR_SEND_ERROR;
    Line* l = FindLine(handle);
    if (!l || l->state != LineState::Open) return Sorrix() ? QR_INVALID_HANDLE : QR_NOT_INITIALISED;
    // From the caller's frame just the two command bytes and the data are used. Command builds the
    // header and closing byte anew, with the id of the line.
    Bytes data(frame.begin() + kFrameHeader, frame.end() - 1);
    return Command(handle, frame[0], frame[1], data, replyFrame);
}

bool ConnectDialogCancelled()
{
    const DapplinApi* d = Dapplin();
    if (!g_dialogShown || !d || d->CheckConnectDialog() != 1) return false;
    // Stops the connection attempt but leaves line and dialog as they are; FailOpen closes the
    // dialog when the line's failure is noticed.
    if (const SorrixApi* s = Sorrix()) s->ExcuteCancel();
    return true;
}

void CloseConnectDialog()
{
    if (!g_dialogShown) return;
    // Cleared first, so a nested call during the library call returns at once.
    g_dialogShown = false;
    if (const DapplinApi* d = Dapplin()) d->CloseConnectDialog();
}

}  // namespace quorrane
