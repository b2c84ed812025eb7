// Connections, settings, USB and the program-wide services of the library.
#include <cstdio>
#include <string>

#include "Quorrane.h"
#include "QrLibs.h"
#include "QrLines.h"

using namespace quorrane;

namespace {

int g_language = 1;
int g_imageQuality = 0;

template <typename F>
int Guard(F f, int onFault)
{
    try {
        return f();
    } catch (...) {
        return onFault;
    }
}

// Dapplin's string offset for a language number of ours.
int DapplinOffset(int language)
{
    if (language == 1) return 0;
    if (language >= 2 && language <= 6) return language * 4000;
    return 4000;
}

// Sorrix's USB count as last seen; -1 while its USB is not started.
int g_usbCount = -1;

// One of Sorrix's USB functions. Refused like every entry while another call
// waits inside Sorrix or on a line (an update would close USB devices under
// that call's receive): the refusal is answered and Sorrix is not entered.
int UsbCall(int (WINAPI* const SorrixApi::*fn)(), int refusal)
{
    const SorrixApi* s = Sorrix();
    if (!s) return QR_NOT_INITIALISED;
    if (SorrixCall::Active() || AnyLineBusy()) return refusal;
    SorrixCall g;
    const int r = (s->*fn)();
    g_usbCount = s->USBConnectPjGet();
    return r;
}

}  // namespace

extern "C" {

int WINAPI USBStart(void)
{
    return UsbCall(&SorrixApi::USBStart, QR_NO_RESPONSE);
}
int WINAPI USBConnectPjGet(void)
{
    return UsbCall(&SorrixApi::USBConnectPjGet, g_usbCount);
}
int WINAPI USBConnectPjUpdate(void)
{
    return UsbCall(&SorrixApi::USBConnectPjUpdate, QR_NO_RESPONSE);
}
// Refused, it reports no change: the program's next check asks again, where
// any other answer would set off its plug handling in the middle of a command.
int WINAPI USBConnectPjChangeCheck(void)
{
    return UsbCall(&SorrixApi::USBConnectPjChangeCheck, 0);
}

int WINAPI PJSetDllLanguage(int language)
{
    g_language = language;
    if (const DapplinApi* d = Dapplin()) d->SetDllLanguage(DapplinOffset(language));
    return QR_OK;
}

int WINAPI PJSetImageQuality(int quality)
{
    if (quality < 0 || quality > 2) return QR_NOT_INITIALISED;
    g_imageQuality = quality;
    return QR_OK;
}

int WINAPI PJSetLanRecoveryParameter(int repeatCount, int leastWaitMs)
{
    SetLanRecovery(repeatCount, leastWaitMs);
    return QR_OK;
}

int WINAPI PJCommDevSetAckTimeoutAndReSendCount(int kind, int ackTimeoutMs, int resendCount)
{
    if (kind < QR_KIND_SERIAL || kind > QR_KIND_USB || ackTimeoutMs < 0) return QR_NOT_INITIALISED;
    SetAckTimeout(kind, ackTimeoutMs, resendCount);
    return QR_OK;
}

int WINAPI PJCommDevOpen(int kind, const char* port, const char* param, int option)
{
    return Guard([&]() -> int { return OpenLine(kind, port, param, option); }, QR_OPEN_OTHER);
}

int WINAPI PJCommDevCheckOpenStatus(int handle)
{
    return Guard([&]() -> int { return CheckOpenStatus(handle); }, QR_OPEN_OTHER);
}

int WINAPI PJCommDevClose(int handle)
{
    return Guard([&]() -> int { return CloseLine(handle); }, QR_INVALID_HANDLE);
}

int WINAPI PJCommDevGetLastError(int handle)
{
    const Line* l = FindLine(handle);
    return l ? l->lastError : QR_LAST_ERROR_NO_CONNECTION;
}

int WINAPI PJCommDevIsDialogCancel(void)
{
    return Guard([]() -> int { return ConnectDialogCancelled() ? 1 : 0; }, 0);
}

int WINAPI PJCommDevClosePcViewerDialog(void)
{
    return Guard(
        []() -> int {
            CloseConnectDialog();
            return QR_OK;
        },
        QR_OK);
}

int WINAPI PJGetConnectLogTime(int handle)
{
    const Line* l = FindLine(handle);
    return l ? static_cast<int>(l->lastTraffic) : 0;
}

int WINAPI PJNoticeDirectoryChange(int mode, BYTE* flag, int value, int* out)
{
    // The program's exit notice: nothing of ours outlives the process.
    (void)mode;
    (void)value;
    if (flag) *flag = 0;
    if (out) *out = 0;
    return QR_OK;
}

int WINAPI PJGetFileVersion(const char* fileName, char* version)
{
    return Guard(
        [&]() -> int {
            if (!fileName || !version) return QR_NOT_INITIALISED;
            std::string name(fileName, strnlen(fileName, QR_TEXT_BUF - 1));
            // Only a plain file name: the program asks about its own folder.
            if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name == "." ||
                name == "..")
                return QR_NOT_INITIALISED;
            const std::string path = ProgramFolder() + "\\" + name;
            DWORD ignored = 0;
            const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
            if (size == 0) return QR_NOT_INITIALISED;
            std::string info(size, '\0');
            if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return QR_NOT_INITIALISED;
            VS_FIXEDFILEINFO* fixed = nullptr;
            UINT len = 0;
            if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len) || !fixed ||
                len < sizeof(VS_FIXEDFILEINFO))
                return QR_NOT_INITIALISED;
            snprintf(version, QR_TEXT_BUF, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                     LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                     LOWORD(fixed->dwFileVersionLS));
            return QR_OK;
        },
        QR_NOT_INITIALISED);
}

}  // extern "C"
