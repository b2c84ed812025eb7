/*
 * Opens, checks and closes projector connections through Quorrane and keeps the records in
 * PjInfoTbl in step with them. CommDevOpen guards the state of a record and calls CommDevOpenMain,
 * which takes the serial, LAN or USB path; the new handle travels back in CurCommHandle, not in
 * the return value, and is then stored in the record. CommDevClose undoes this for one handle, and
 * the bulk closes and the idle tick go through it. Opens pump messages while they wait, so the
 * stop flags, CurCommHandle and the table itself can change in the middle of one.
 */
#include "command/CommDev.h"

#include <windows.h>

#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "command/DevCall.h"
#include "core/ByteText.h"
#include "core/MsgBox.h"
#include "core/Quorrane.h"
#include "core/RegSettings.h"
#include "core/Wait.h"

int32_t DevOpenWaitSec = 0;
namespace {
// Empty defaults for the two hooks below: an open that runs before the main window has set them
// calls these instead of a null pointer.
void NoTimer() {}
void NoWaitTimer(bool) {}
}  // namespace
void (*ConnectionTimerEnable)() = NoTimer;
void (*DevOpenWaitTimerSet)(bool on) = NoWaitTimer;

namespace {

constexpr int32_t kKindSerial = 0;
constexpr int32_t kKindLan = 1;
constexpr int32_t kKindUsb = 2;

// The steps of an open, shown in detail mode.
enum : int32_t {
    kStepLanOpen = 4200,
    kStepLanWait = 4400,
    kStepLanCheck = 4500,
    kStepLanUp = 4510,
    kStepLanOpening = 4520,
    kStepLanFailed = 4530,
    kStepFailed = 4700,
    kStepOpened = 4800,
};

void SetAck(int32_t kind, int32_t timeoutMs, int32_t resend)
{
    quorrane::PJCommDevSetAckTimeoutAndReSendCount(kind, timeoutMs, resend);
}
// Puts back the configured serial values, which SerialOpen and each probe of SerialBaudSearch
// overwrite.
void RestoreSerialAck()
{
    SetAck(kKindSerial, SerialAckTimeout, SerialReSendCount);
}
bool DialogCancelled()
{
    return core::QuorraneProc<int32_t(WINAPI*)()>("PJCommDevIsDialogCancel")() != 0;
}
void CloseConnectingDialog()
{
    core::QuorraneProc<int32_t(WINAPI*)()>("PJCommDevClosePcViewerDialog")();
}

// Zero is a handle like the others; the negative values are error codes of an open.
bool ValidHandle(int32_t h)
{
    return h >= 0 && h <= kHandleMax;
}

void PumpMessages()
{
    core::Clock().idle(0);
}

void SetTip(OpenProgress* bar, int value)
{
    if (bar) bar->Set(value);
}

// Opens with the texts as 257- and 31-byte buffers.
int32_t OpenBy(int32_t kind, const std::string& port, const std::string& param, int32_t option)
{
    // A host name passes LanAddressCheck with at most 255 characters, so this buffer holds it with
    // a closing zero. Both buffers start zeroed.
    uint8_t name[257] = {};
    uint8_t parameter[31] = {};
    StrToByteArray(name, port);
    StrToByteArray(parameter, param);
    return DevCommOpen(kind, name, parameter, option);
}

// The pause after a failed LAN attempt: three seconds of elapsed time, so the
// midnight rollover and the tick wrap neither cut it short nor stretch it.
void LanRetryPause(OpenProgress* bar)
{
    const uint32_t start = core::Clock().tickCount();
    for (;;) {
        // Unsigned subtraction carries over the wrap: from start 0xFFFFFF00 to a count of
        // 0x00000100 it gives 512 ms.
        const uint32_t elapsed = core::Clock().tickCount() - start;
        if (elapsed >= 3000) return;
        if (bar && bar->Value() + 1 <= bar->Max()) SetTip(bar, bar->Value() + 1);
        // Sleeps in pieces so that the bar keeps moving, and no longer than what is left: at 2950
        // ms elapsed it asks for 50. A false from idle ends the pause early.
        if (!core::Clock().idle(std::min<uint32_t>(100, 3000 - elapsed))) return;
    }
}

// The clock of one LAN open, running on across its retries. The destructor switches the timer hook
// off on whichever way LanOpen is left, an exception included. DevOpenWaitSec moves on only when
// Seconds() is called.
struct LanWait {
    uint32_t start = 0;
    ~LanWait() { DevOpenWaitTimerSet(false); }
    void Begin()
    {
        start = core::Clock().tickCount();
        DevOpenWaitSec = 0;
        DevOpenWaitTimerSet(true);
    }
    int32_t Seconds()
    {
        DevOpenWaitSec = static_cast<int32_t>((core::Clock().tickCount() - start) / 1000);
        return DevOpenWaitSec;
    }
};

// The bar creeps towards a third while Quorrane still opens.
void LanWaitStep(OpenProgress* bar, int& counter)
{
    if (!bar) return;
    ++counter;
    const int v = bar->Value();
    // The higher the bar, the more calls a step takes: at 0 each call moves it, at 5000 it takes
    // 5000 / (10 - 2) + 1 = 626 calls. The limit of 10000 must be tested first, because at 20000
    // the divisor would be zero.
    if (v < 10000 && counter == v / (10 - v / 2000) + 1) {
        counter = 0;
        SetTip(bar, v + 1);
    }
}

// Polls the handle until Quorrane reports 0 (up). Status -1 means still opening; another value
// means the attempt failed, and after a pause a new one starts with a new handle. Returns 0 when
// connected, otherwise a negative code.
int32_t LanOpen(int16_t pjIndex, int32_t openOption, OpenProgress* bar, VBool confirmStop)
{
    const PjInfo& pj = PjInfoTbl[pjIndex];
    const std::string address = LanAddressText(pj.DevSet);
    const std::string port = std::to_string(pj.DevSet.PortNo);
    ProcessNo = kStepLanOpen;
    int32_t h = OpenBy(kKindLan, address, port, openOption);
    // A refused open leaves its negative code here; CommDevOpenMain turns that into kNoHandle at
    // its end.
    CurCommHandle = h;
    if (h < 0) return h;
    // In seconds. With LanAckTimeout at 5000 the limit is 25: no new attempt starts after 25
    // seconds, while an attempt still opening may run on to 50, both counted from Begin().
    const int32_t limit = LanAckTimeout / 1000 + 20;
    ProcessNo = kStepLanWait;
    LanWait wait;
    wait.Begin();
    int counter = 0;
    for (;;) {
        ProcessNo = kStepLanCheck;
        const int32_t s = DevCommCheckOpenStatus(h);
        if (s == 0) {
            ProcessNo = kStepLanUp;
            // Success is 0 and not the handle, so callers have to take the handle from
            // CurCommHandle.
            return 0;
        }
        if (s == -1) {
            // Sleeps until a message comes or 10 ms pass: no busy loop while Quorrane opens.
            core::Clock().idle(10);
            ProcessNo = kStepLanOpening;
            // The handle is still open here. CommDevOpenMain closes it, as it does after the -8 of
            // a timeout.
            if (DialogCancelled()) return kOpenInterrupted;
            if (wait.Seconds() >= 2 * limit) return -8;
        } else {
            ProcessNo = kStepLanFailed;
            LanRetryPause(bar);
            if (AbortRequest) return s == -10 ? kOpenInterrupted : s;
            if (ExecStopReq) {
                // Without confirmStop a stop request ends the open at once. With it the user
                // decides, and Cancel, the default button, goes on trying.
                if (!confirmStop) return kOpenInterrupted;
                if (ResMsgDsp(1400, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST) == IDOK)
                    return kOpenInterrupted;
            }
            if (wait.Seconds() >= limit) return -8;
            // The failed attempt's handle goes before the next one takes a new one.
            if (ValidHandle(h)) DevCommClose(h);
            h = OpenBy(kKindLan, address, port, openOption);
            CurCommHandle = h;
            if (h < 0) return h;
        }
        // For an attempt that is still opening s is -1, the same value as kOpenInterrupted, so an
        // abort comes out as an interruption.
        if (AbortRequest) return s == -10 ? kOpenInterrupted : s;
        LanWaitStep(bar, counter);
        PumpMessages();
    }
}

// searchFailed: no speed was found; the search reports for itself.
int32_t SerialOpen(int16_t pjIndex, int32_t openOption, OpenProgress* bar, bool& searchFailed)
{
    // Stays true on both early returns, which makes CommDevOpenMain return the code without its
    // own message and closing steps. It turns false once a real open has been tried, even one that
    // failed.
    searchFailed = true;
    const std::string port = SerialPortText(PjInfoTbl[pjIndex].DevSet.CommPort);
    SetAck(kKindSerial, 1000, 0);
    int32_t why = kOpenNoProjector;
    std::string speed = SerialBaudSearch(pjIndex, port, bar, &why);
    // An interrupted search returns with its probe timeouts still set, so they are restored here
    // whatever the result.
    RestoreSerialAck();
    if (speed == "0") return why;
    int32_t h = OpenBy(kKindSerial, port, speed, openOption);
    // The port answered a probe but refused the real open. One more search follows, without the
    // bar so that it is not stepped twice, and the result of the second open is final.
    if (!ValidHandle(h)) {
        speed = SerialBaudSearch(pjIndex, port, nullptr, &why);
        RestoreSerialAck();
        if (speed == "0") return why;
        h = OpenBy(kKindSerial, port, speed, openOption);
    }
    searchFailed = false;
    CurCommHandle = h;
    return h;
}

// Which message function shows an open failure.
enum class Shown { Res, CommErr, Detail };
struct OpenMessage {
    int32_t code;
    int32_t msgId;
    Shown how;
};
constexpr OpenMessage kOpenMessages[] = {
    {-1, 1443, Shown::Res},     {-2, 1500, Shown::Res},     {-3, 1501, Shown::Res},
    {-4, 1502, Shown::CommErr}, {-5, 1503, Shown::CommErr}, {-6, 1504, Shown::CommErr},
    {-7, 1505, Shown::Detail},  {-8, 1514, Shown::Detail},  {-9, 1506, Shown::CommErr},
    {-10, 1507, Shown::Res},    {-11, 1509, Shown::Res},    {-12, 1510, Shown::Res},
    {-13, 1514, Shown::Res},    {-14, 1514, Shown::Res},
};

void ShowOpenError(int32_t r, int16_t pjIndex, VBool confirmStop)
{
    // An interruption is silent unless confirmStop is set, so the -1 row of the table is used only
    // then.
    if (r == kOpenInterrupted && !confirmStop) return;
    // Codes without a row in the table, such as -15, keep this general message.
    OpenMessage m{r, 1511, Shown::CommErr};
    for (const OpenMessage& known : kOpenMessages)
        if (known.code == r) m = known;
    switch (m.how) {
        case Shown::Res:
            ResMsgDsp(m.msgId, MB_ICONEXCLAMATION);
            break;
        case Shown::CommErr:
            CommErrMsgShow(m.msgId, MB_ICONEXCLAMATION);
            break;
        case Shown::Detail:
            DetailMsgDsp(m.msgId, pjIndex, kCurHandle);
            break;
    }
}

// Handles of a keep list; anything that is not a whole number is ignored.
std::unordered_set<int32_t> HandleSet(const std::string& list)
{
    // "3, 7 9,x" gives 3, 7 and 9, as commas split first and blanks second. An empty list gives an
    // empty set, with which CommDevCloseList closes all handles.
    std::unordered_set<int32_t> set;
    std::string word;
    std::istringstream in(list);
    while (std::getline(in, word, ',')) {
        std::istringstream words(word);
        std::string w;
        while (words >> w) {
            int32_t v = 0;
            if (core::ParseInt32(w, v)) set.insert(v);
        }
    }
    return set;
}

// With kByHandle the record is looked up by handle, where kCurHandle stands for CurCommHandle;
// otherwise pjIndex counts and handle is ignored. A negative result means no record.
int16_t RecordOf(int32_t pjIndex, int32_t handle)
{
    if (pjIndex == kByHandle) return PjIndexOfHandle(handle == kCurHandle ? CurCommHandle : handle);
    return PjIndexValid(pjIndex) ? static_cast<int16_t>(pjIndex) : -1;
}

bool IpPartOk(const std::string& part)
{
    // The length limit keeps v at 999 or less. Leading zeros pass, so "007" is accepted.
    if (part.empty() || part.size() > 3) return false;
    int v = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return v <= 255;
}

bool IpAddressOk(const std::string& text)
{
    // Starts with one empty part, so each dot opens another: "1..2.3" has an empty part and
    // "1.2.3.4." has five parts, and both are refused.
    std::vector<std::string> parts{""};
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), IpPartOk);
}

bool HasDoubleByte(const std::string& text)
{
    // Steps by whole characters, so a trail byte is not tested on its own. The second test catches
    // a lead byte to which AnsiCharLen gives a length of only 1, as at the end of the text.
    for (std::size_t i = 0; i < text.size(); i += core::AnsiCharLen(text, i))
        if (core::AnsiCharLen(text, i) > 1 || core::IsLeadByte(static_cast<uint8_t>(text[i]))) return true;
    return false;
}

}  // namespace

std::string SerialPortText(int16_t commPort)
{
    // commPort counts from zero: 9 gives COM10, which Windows opens only with the device prefix.
    // The value -1 gives plain COM1.
    return commPort == -1 ? "COM1" : "\\\\.\\COM" + std::to_string(commPort + 1);
}

std::string LanAddressText(const DevSettingRec& rec)
{
    return rec.LanType != 0 ? ByteArrayToStr(rec.HostName, 256) : ByteArrayToStr(rec.IpAddress, 30);
}

// Starts an open only for a closed record. A record that is open or opening gives 0 and has its
// idle count cleared; only an open one also becomes the current connection.
int32_t CommDevOpen(int16_t pjIndex, int32_t openOption, OpenProgress* progressBar, VBool confirmStop,
                    VBool showError)
{
    int32_t r = 0;
    try {
        if (OffLine) {
            r = CommDevOpenMain(pjIndex, openOption, progressBar, confirmStop, showError);
        } else if (PjIndexValid(pjIndex)) {
            PjInfo& pj = PjInfoTbl[pjIndex];
            if (pj.OpenSts == kOpenClosed) {
                if (AbortRequest) return kOpenInterrupted;
                // Set before any message is pumped: a second call for this record from a message
                // handler then ends in the last branch instead of opening the device twice.
                pj.OpenSts = kOpenOpening;
                r = CommDevOpenMain(pjIndex, openOption, progressBar, confirmStop, showError);
                // The open pumps messages: the table may have been rebuilt meanwhile.
                if (PjIndexValid(pjIndex)) {
                    // Looked up again, because pj may refer to an element that is gone.
                    PjInfo& now = PjInfoTbl[pjIndex];
                    if (r >= 0) {
                        // Taken from CurCommHandle, as r is 0 for any LAN connection.
                        now.CommHandle = CurCommHandle;
                        now.IdleTime = 0;
                        now.OpenSts = kOpenOpen;
                    } else {
                        now.CommHandle = kNoHandle;
                        now.OpenSts = kOpenClosed;
                    }
                }
            } else if (pj.OpenSts == kOpenOpen) {
                CurCommHandle = pj.CommHandle;
                pj.IdleTime = 0;
            } else {
                pj.IdleTime = 0;
            }
        } else {
            r = kOpenInterrupted;
        }
    } catch (const std::exception&) {
        // A failing step is skipped.
    }
    ConnectionTimerEnable();
    return r;
}

int32_t CommDevOpenMain(int16_t pjIndex, int32_t openOption, OpenProgress* progressBar, VBool confirmStop,
                        VBool showError)
{
    CmdPjIndex = pjIndex;
    if (!PjIndexValid(pjIndex)) return kOpenInterrupted;
    if (OffLine) {
        // DevCommOpen returns 0 offline before it looks at the buffers, so empty ones are enough.
        CurCommHandle = DevCommOpen(0, {}, {}, openOption);
        return CurCommHandle;
    }
    const DevSettingRec& set = PjInfoTbl[pjIndex].DevSet;
    int32_t r;
    if (set.DeviceSel == kDeviceSerial) {
        bool searchFailed = false;
        r = SerialOpen(pjIndex, openOption, progressBar, searchFailed);
        if (searchFailed) return r;
    } else if (set.DeviceSel == kDeviceLan) {
        r = LanOpen(pjIndex, openOption, progressBar, confirmStop);
    } else {
        // Any kind other than serial and LAN is opened as USB, under a name such as "USB1". The
        // LAN timeouts are not set in an open but by CommDevParamSet.
        SetAck(kKindUsb, USBAckTimeout, USBReSendCount);
        r = OpenBy(set.DeviceSel, "USB" + std::to_string(set.PortNo), "", openOption);
        CurCommHandle = r;
    }
    if (r >= 0) {
        ProcessNo = kStepOpened;
        if (progressBar) {
            uint32_t lastPump = core::Clock().tickCount();
            // Fills the first third in steps of 100 and stops at the first value above 10000: 9950
            // ends at 10050. The second test keeps the bar within its range.
            while (progressBar->Value() <= 10000 && progressBar->Value() + 100 <= progressBar->Max()) {
                progressBar->Set(progressBar->Value() + 100);
                // Each pump paints the bar; one a frame is as smooth as one a step.
                if (core::Clock().tickCount() - lastPump >= 16) {
                    PumpMessages();
                    lastPump = core::Clock().tickCount();
                }
            }
            // BarProgress may still hold back the last step for its frame; it has to be on the
            // control before the pump that paints it.
            progressBar->Flush();
            PumpMessages();
        }
        return r;
    }
    ProcessNo = kStepFailed;
    CloseConnectingDialog();
    // The message comes before the close, since ShowOpenError passes kCurHandle on and
    // CurCommHandle is reset below.
    if (showError) ShowOpenError(r, pjIndex, confirmStop);
    // Only this open's own connection is closed; a failed open leaves no current one.
    const int32_t own = CurCommHandle;
    if ((r == -1 || r == -8 || r == -13 || r == -14) && ValidHandle(own)) CommDevClose(kFalse, own);
    // Another valid handle that became current in the meantime is left alone.
    if (!ValidHandle(CurCommHandle) || CurCommHandle == own) CurCommHandle = kNoHandle;
    return r;
}

// Opens the port at one speed after another and asks for the running status; the first speed with
// an answer wins. Each probe is closed again, so the caller has to open the port itself at the
// speed returned.
std::string SerialBaudSearch(int16_t pjIndex, const std::string& portName, OpenProgress* progressBar,
                             int32_t* noSpeedCode)
{
    auto fail = [&](int32_t code) {
        if (noSpeedCode) *noSpeedCode = code;
        return std::string("0");
    };
    const int32_t hist = PjIndexValid(pjIndex) ? PjInfoTbl[pjIndex].DevSet.HistSpeed : 0;
    // The speed that worked last is tried first; an unknown one, such as 0, starts at 38400.
    const int32_t start = (hist == 4800 || hist == 9600 || hist == 19200) ? hist : 38400;
    int32_t speed = start;
    int32_t why = kOpenNoProjector;
    bool opened = false;
    for (int k = 0; k < 5; ++k) {
        if (progressBar && progressBar->Value() + 500 <= progressBar->Max())
            progressBar->Set(progressBar->Value() + 500);
        if (ExecStopReq || AbortRequest) return fail(kOpenInterrupted);
        PumpMessages();
        if (k > 0) {
            speed /= 2;
            if (speed == 2400) speed = 38400;
        }
        const int32_t ack = speed == 4800 ? 2000 : speed == 9600 ? 1500 : speed == 19200 ? 1300 : 1000;
        SetAck(kKindSerial, ack, -1);
        // Halving runs round a ring of four speeds. From 9600 the rounds are 9600, 4800, 38400,
        // 19200 and 9600 again, so the fifth opens nothing and only steps the bar and looks for a
        // stop.
        if (k == 0 || speed != start) {
            const int32_t h = OpenBy(kKindSerial, portName, std::to_string(speed), 1);
            if (ValidHandle(h)) {
                opened = true;
                // DevGetRunningStatus takes the handle by reference, so probe is what gets closed,
                // as the call left it, and not h.
                int32_t probe = h, v1 = 0, v2 = 0, v3 = 0, v4 = 0;
                const bool answered = DevGetRunningStatus(probe, v1, v2, v3, v4) == 0;
                DevCommClose(probe);
                if (answered) {
                    // The index is tested again, since messages were pumped since the start. The
                    // stored speed is where the next search begins.
                    if (PjIndexValid(pjIndex)) {
                        PjInfoTbl[pjIndex].DevSet.HistSpeed = speed;
                        PjInfoTblStore(pjIndex);
                    }
                    RestoreSerialAck();
                    return std::to_string(speed);
                }
                // Milliseconds rounded to whole seconds, halves to the even one: 1500 waits 2
                // seconds, and so does 2500.
                WaitSec(static_cast<int16_t>(core::RoundHalfEven(AutoSearchWaitTime / 1000.0)));
            } else if (!opened) {
                // Keeps the latest refusal of the port. Once one probe has opened, the port itself
                // works and the result is kOpenNoProjector instead.
                why = h;
            }
        }
        if (DialogCancelled()) return fail(kOpenInterrupted);
    }
    RestoreSerialAck();
    return fail(opened ? kOpenNoProjector : why);
}

int32_t CommDevClose(VBool showError, int32_t handle)
{
    const int32_t h = handle == kCurHandle ? CurCommHandle : handle;
    const int32_t r = DevCommClose(h);
    if (r != 0 && showError) {
        if (r == -2)
            ResMsgDsp(1513, MB_ICONEXCLAMATION);
        else if (r == -1)
            DetailMsgDsp(1407, kByHandle, h);
        else
            CommErrMsgShow(1512, MB_ICONEXCLAMATION);
    }
    // The record and CurCommHandle are cleared even when the close failed, so neither goes on
    // naming this handle.
    const int16_t i = PjIndexOfHandle(h);
    if (i >= 0) PjConnReset(PjInfoTbl[i]);
    if (h == CurCommHandle) CurCommHandle = kNoHandle;
    return r;
}

void CommDevCloseAll()
{
    // Every handle Quorrane can give, not only those the records hold: a probe
    // or an open interrupted half-way holds one that no record names.
    for (int32_t h = 0; h <= kHandleMax; ++h) {
        // Caught for each handle, so that one failing close does not keep the rest open.
        try {
            CommDevClose(kFalse, h);
        } catch (const std::exception&) {
        }
    }
}

void CommDevCloseList(const std::string& keepList)
{
    const std::unordered_set<int32_t> keep = HandleSet(keepList);
    for (int32_t h = 0; h <= kHandleMax; ++h) {
        if (keep.count(h)) continue;
        try {
            CommDevClose(kFalse, h);
        } catch (const std::exception&) {
        }
    }
}

void IdleTimeReset(int32_t pjIndex, int32_t handle)
{
    const int16_t i = RecordOf(pjIndex, handle);
    if (i < 0) return;
    PjInfo& pj = PjInfoTbl[i];
    // A connection other than LAN starts at the limit: with RunningConnectTime at 30 the next tick
    // counts 31 and closes it, unless a command clears the count first.
    pj.IdleTime = pj.DevSet.DeviceSel == kDeviceLan ? 0 : RunningConnectTime;
}

void IdleTimeClear(int32_t pjIndex, int32_t handle)
{
    const int16_t i = RecordOf(pjIndex, handle);
    if (i >= 0) PjInfoTbl[i].IdleTime = 0;
}

void MultiIdleReset()
{
    for (const MultiPjRec& m : MultiPjList) IdleTimeReset(kByHandle, m.CommHandle);
}

VBool CommDevParamSet(int16_t pjIndex, VBool showError)
{
    if (pjIndex == -1 || !PjIndexValid(pjIndex)) return kFalse;
    CmdPjIndex = pjIndex;
    if (OffLine) return kTrue;
    const DevSettingRec& set = PjInfoTbl[pjIndex].DevSet;
    if (set.DeviceSel == kDeviceSerial) {
        // The range of SerialPortText: -1 is COM1 and 255 is COM256.
        if (set.CommPort < -1 || set.CommPort > 255) {
            CloseConnectingDialog();
            if (showError) ResMsgDsp(1520, 0);
            return kFalse;
        }
        SetAck(kKindSerial, SerialAckTimeout, SerialReSendCount);
    } else if (set.DeviceSel == kDeviceLan) {
        if (!LanAddressCheck(pjIndex, showError)) return kFalse;
        SetAck(kKindLan, LanAckTimeout, LanReSendCount);
    } else {
        if (set.PortNo < 1 || set.PortNo > UsbPjCount) return kFalse;
        SetAck(kKindUsb, USBAckTimeout, USBReSendCount);
    }
    return kTrue;
}

VBool LanAddressCheck(int16_t pjIndex, VBool showError)
{
    if (!PjIndexValid(pjIndex)) return kFalse;
    const DevSettingRec& set = PjInfoTbl[pjIndex].DevSet;
    // Takes the connecting dialog away before a message appears, and does so even when showError
    // is off.
    auto refuse = [&](int32_t msgId) {
        CloseConnectingDialog();
        if (showError) ResMsgDsp(msgId, MB_ICONEXCLAMATION);
        return kFalse;
    };
    const std::string address = LanAddressText(set);
    if (set.LanType != 0) {
        if (address.empty()) return refuse(1519);
        if (address.size() > 255) return refuse(1510);
        if (HasDoubleByte(address)) return refuse(2793);
    } else if (!IpAddressOk(address)) {
        return refuse(1517);
    }
    if (set.PortNo == 0) return refuse(1516);
    // Port 0 has its own message above, so this one is for negative ports and those above 65535.
    if (set.PortNo < 1 || set.PortNo > 65535) return refuse(1518);
    return kTrue;
}

int32_t IdleSeconds(uint32_t now, uint32_t last)
{
    // Elapsed ticks, right across the 49.7-day wrap of the tick count.
    const auto elapsed = static_cast<int32_t>(now - last);
    // From last 0xFFFFFE0C to now 500 are 1000 ticks, so 1 second. From last 1500 to now 1000 the
    // signed result is -500, which counts as 0.
    return elapsed <= 0 ? 0 : elapsed / 1000;
}

namespace {

// The running operation's connections: its current one and those of the multi
// list. Closing one under it would fail the projector it is following.
bool InUseByOperation(int32_t handle)
{
    // Outside an operation no connection is protected, not even the current one.
    if (!ExecBusy || handle == kNoHandle) return false;
    if (handle == CurCommHandle) return true;
    for (const MultiPjRec& m : MultiPjList)
        if (m.MultiSts >= kMultiConnected && m.CommHandle == handle) return true;
    return false;
}

}  // namespace

bool ConnectionIdleTick()
{
    if (OffLine) return false;
    bool anyOpen = false;
    const uint32_t now = core::Clock().tickCount();
    for (std::size_t i = 0; i < PjInfoTbl.size(); ++i) {
        PjInfo& pj = PjInfoTbl[i];
        if (pj.OpenSts == kOpenClosed) continue;
        // Above 180 the count stands still, so a connection kept open by a running operation stays
        // due and goes at the first tick after it.
        if (pj.IdleTime <= 180) {
            if (pj.DevSet.DeviceSel != kDeviceLan) {
                ++pj.IdleTime;
            } else if (AutoTimeOut) {
                try {
                    // Quorrane gives the tick count as a signed number; IdleSeconds needs it
                    // unsigned to subtract across the wrap.
                    const auto last = static_cast<uint32_t>(
                        core::QuorraneProc<int32_t(WINAPI*)(int32_t)>("PJGetConnectLogTime")(pj.CommHandle));
                    pj.IdleTime = IdleSeconds(now, last);
                } catch (const core::QuorraneError&) {
                    // No log to read: the connection counts as busy.
                }
            } else {
                // With AutoTimeOut off a LAN connection stays at 0 and is not closed for idleness.
                pj.IdleTime = 0;
            }
        }
        if (pj.IdleTime > RunningConnectTime && pj.OpenSts != kOpenOpening &&
            !InUseByOperation(pj.CommHandle)) {
            CommDevClose(kFalse, pj.CommHandle);
            // Passes over anyOpen: when the last connection has just been closed, the result is
            // false and the timer can stop.
            continue;
        }
        anyOpen = true;
    }
    return anyOpen;
}
