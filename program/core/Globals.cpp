/*
 * Defines the program's shared run state and gives it start values in two stages: the initialisers
 * here, then GlobalInit. Retry counts and acknowledge timeouts are 0 until GlobalInit runs.
 * IniSettingLoad keeps the current value for many absent or refused keys, so GlobalInit has to
 * come first.
 */
#include "core/Globals.h"

VBool ExecBusy = kFalse;
VBool CmdExecBusy = kFalse;
VBool ExecStopReq = kFalse;
VBool AbortRequest = kFalse;
VBool UsbChangeReq = kFalse;
VBool DevSettingOpen = kFalse;
VBool MainFormLoaded = kFalse;

VBool OffLine = kFalse;
VBool DemoStart = kFalse;
VBool DetailMsg = kFalse;
VBool UsbEnable = kFalse;

int32_t ResIdOffset = 0;
VBool AsianFontUse = kFalse;
// 0 matches no case of LangFontSpec, so SetLangFont leaves controls unchanged until a language is
// stored.
int32_t UserLangId = 0;

int16_t UsbPjCount = 0;
std::vector<VBool> UsbPjList;

int32_t CurCommHandle = -1;
int16_t CmdPjIndex = 0;
int16_t CurPjIndex = 0;
int32_t ProcessNo = 0;
int16_t ManegerListSortCol = -1;

int32_t LanReSendCount = 0;
int32_t LanAckTimeout = 0;
int32_t SerialReSendCount = 0;
int32_t SerialAckTimeout = 0;
int32_t USBReSendCount = 0;
int32_t USBAckTimeout = 0;
int32_t AutoSearchWaitTime = 0;
int32_t PowerOffWaitTime = 0;
int16_t RunningConnectTime = 0;
int16_t MultiPowerOnDelay = 0;
VBool FileMenuExport = kFalse;
int16_t PanelWidth = 0;
int16_t PanelHeight = 0;

float DevSetFormLeft = 0;
float DevSetFormTop = 0;
float DevSetFormWidth = 0;
float DevSetFormHeight = 0;
// 15 twips per pixel is 96 dpi: 1440 twips to the inch / 96.
float TwipsPerPixelX = 15;
float TwipsPerPixelY = 15;

VBool ThumbnailOn = kFalse;
VBool ThumbnailMode2 = kFalse;
uint8_t ThumbnailScale = 0;
int16_t FileListSort = 0;

// Sets only part of the state: modes, language, USB list, projector indexes and RunningConnectTime
// keep what they hold, so a second call is no full reset.
void GlobalInit()
{
    ExecBusy = kFalse;
    CmdExecBusy = kFalse;
    ExecStopReq = kFalse;
    AbortRequest = kFalse;
    UsbChangeReq = kFalse;
    DevSettingOpen = kFalse;
    MainFormLoaded = kFalse;

    CurCommHandle = -1;
    ManegerListSortCol = -1;

    LanReSendCount = 1;
    LanAckTimeout = 12000;
    SerialReSendCount = 2;
    SerialAckTimeout = 3000;
    USBReSendCount = 5;
    USBAckTimeout = 3000;
    AutoSearchWaitTime = 6000;
    // Holds until ReadCommunication replaces it with the ini value or 80000.
    PowerOffWaitTime = 2400;
    FileMenuExport = kFalse;
    PanelWidth = 1024;
    PanelHeight = 768;

    DevSetFormLeft = -1;
    DevSetFormTop = -1;
    DevSetFormWidth = -1;
    DevSetFormHeight = -1;

    ThumbnailOn = kFalse;
    ThumbnailMode2 = kFalse;
    ThumbnailScale = 1;
    FileListSort = 0;
}
