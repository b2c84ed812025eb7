#pragma once
// Quorrane.dll, our stand-in for the outside projector-control library: the
// prototypes, result codes and record layouts the program's binding mirrors.
// Every export is stdcall with 32-bit integer arguments and result; texts are
// zero-terminated ANSI in buffers the caller owns and sizes.
#include <windows.h>

#include <cstdint>

// Results of projector calls.
enum : int {
    QR_OK = 0,
    QR_NOT_INITIALISED = -1,
    QR_INVALID_HANDLE = -2,
    QR_NO_RESPONSE = -3,
    QR_SEND_ERROR = -4,
    QR_RECEIVE_ERROR = -5,
    // -100 - e: the projector's error reply with error number e (0..99).
    QR_PROJECTOR_ERROR_BASE = -100,
    // PJAnyCommand only: the projector answered "not ready yet".
    QR_NOT_READY = 1,
};

// PJCommDevGetLastError of a handle without a connection (never opened, or
// closed): the system's "invalid handle" number. Not -2, which callers take
// as a reason to reopen the connection.
enum : int { QR_LAST_ERROR_NO_CONNECTION = ERROR_INVALID_HANDLE };

// Open failures of PJCommDevOpen / PJCommDevCheckOpenStatus.
enum : int {
    QR_OPEN_INTERRUPTED = -1,  // cancelled by the user or the caller
    QR_OPEN_NO_PORT = -2,      // the port does not exist
    QR_OPEN_PORT_IN_USE = -3,
    QR_OPEN_WINSOCK = -4,
    QR_OPEN_SOCKET = -5,
    QR_OPEN_BIND = -6,
    QR_OPEN_HOST = -7,     // host not found
    QR_OPEN_CONNECT = -8,  // connection refused or unreachable
    QR_OPEN_LINE_SETUP = -9,
    QR_OPEN_BAD_KIND = -10,
    QR_OPEN_TABLE_FULL = -11,
    QR_OPEN_NAME_TOO_LONG = -12,
    QR_OPEN_NO_PROJECTOR = -13,  // the port opened but no projector confirmed
    QR_OPEN_LAN_NO_PROJECTOR = -14,
    QR_OPEN_OTHER = -15,
    QR_STILL_OPENING = -1,  // PJCommDevCheckOpenStatus only
};

enum : int { QR_KIND_SERIAL = 0, QR_KIND_LAN = 1, QR_KIND_USB = 2 };
enum : int { QR_OPEN_CONNECT_OPTION = 0, QR_OPEN_PROBE_OPTION = 1 };
enum : int { QR_HANDLE_MAX = 2000, QR_ALL_HANDLES = -1 };

// Buffer sizes the callers use.
enum : int {
    QR_NAME_BUF = 49,       // projector name: 48 bytes and a zero
    QR_TEXT_BUF = 257,      // source texts, file names, versions
    QR_TERMINAL_BUF = 129,  // terminal codes, terminal names
    QR_ERROR_STATUS_SIZE = 12,
    QR_SENSOR_BLOCK_SIZE = 971,  // 11 header bytes + 960 picture bytes
    QR_SENSOR_HEADER = 11,
    QR_SENSOR_DATA = 960,
    QR_ANY_REPLY_BUF = 513,
};

#pragma pack(push, 1)
// PJGetPjSettingInformation: the 48-byte setting block.
struct PjSettingInfo {
    std::uint8_t Family;
    std::uint8_t Variant;
    std::uint8_t SubType;
    std::uint8_t Reserved[3];
    std::uint16_t TerminalCaps[5];
    char ModelName[32];
};
#pragma pack(pop)
static_assert(sizeof(PjSettingInfo) == 48);

#ifdef __cplusplus
extern "C" {
#endif

int WINAPI USBStart(void);
int WINAPI USBConnectPjChangeCheck(void);
int WINAPI USBConnectPjGet(void);
int WINAPI USBConnectPjUpdate(void);

int WINAPI PJSetDllLanguage(int language);  // 1 Japanese, 0 English, 2..6
int WINAPI PJSetImageQuality(int quality);  // 0..2
int WINAPI PJSetLanRecoveryParameter(int repeatCount, int leastWaitMs);
int WINAPI PJCommDevSetAckTimeoutAndReSendCount(int kind, int ackTimeoutMs, int resendCount);

int WINAPI PJCommDevOpen(int kind, const char* port, const char* param, int option);
int WINAPI PJCommDevCheckOpenStatus(int handle);
int WINAPI PJCommDevClose(int handle);
int WINAPI PJCommDevGetLastError(int handle);
int WINAPI PJCommDevIsDialogCancel(void);
int WINAPI PJCommDevClosePcViewerDialog(void);
int WINAPI PJGetConnectLogTime(int handle);  // tick count of the last traffic
int WINAPI PJGetFunctionResult(int handle);
int WINAPI PJNoticeDirectoryChange(int mode, BYTE* flag, int value, int* out);
int WINAPI PJGetFileVersion(const char* fileName, char* version);  // 257 bytes each

int WINAPI PJSetPower(int handle, int on);
int WINAPI PJSetInput(int handle, int inputCode);
int WINAPI PJSetPictureMute(int handle, int on);
int WINAPI PJSetSoundMute(int handle, int on);
int WINAPI PJSetOsdMute(int handle, int on);
int WINAPI PJSetGain(int handle, int gainId, int subId, int mode, int value);
int WINAPI PJSetProjectorName(int handle, const char* name);  // 49 bytes
int WINAPI PJSetImageSensorControl(int handle, int value);

int WINAPI PJGetStatus(int handle, int* power, int* input, int* pictureMute, int* soundMute, int* osdMute);
int WINAPI PJGetRunningStatus(int handle, int* v1, int* v2, int* v3, int* v4);
int WINAPI PJGetGain2(int handle, int gainId, int subId, short* value, short* upper, short* lower, int* step,
                      int* hasDefault, short* defaultValue);
int WINAPI PJGetHourMeter(int handle, int* v1, int* v2, int* v3, int* v4, int* v5);
int WINAPI PJGetUsageInformation(int handle, int* lampUsed, int* lampWarn, int* lampLimit, int* filterUsed,
                                 int* filterLimit, int* pjUsage);
int WINAPI PJGetLampTimeInformation(int handle, int lamp, int* used, int* warn, int* limit);
int WINAPI PJGetSourceInformation2(int handle, int language, char* signal, char* hFreq, char* vFreq,
                                   char* sync);                                     // 257 bytes each
int WINAPI PJGetErrorStatus(int handle, BYTE* status);                              // 12 bytes
int WINAPI PJGetInputTerminalInformation(int handle, BYTE* codes);                  // 129 bytes; the count
int WINAPI PJGetInputTerminalName(int handle, int code, int language, char* name);  // 129
int WINAPI PJGetPjSettingInformation(int handle, PjSettingInfo* info);
int WINAPI PJGetProjectorName(int handle, char* name);  // 49 bytes
int WINAPI PJGetTestPatternInformation(int handle, int* value);
int WINAPI PJGetImageSensorPicture(int handle, int block, int* blockOut, int* lengthOut,
                                   BYTE* buffer);  // 971 bytes
int WINAPI PJAnyCommand(int handle, const BYTE* command, int length, BYTE* reply,
                        int* replyLength);  // reply: 513 bytes

#ifdef __cplusplus
}
#endif
