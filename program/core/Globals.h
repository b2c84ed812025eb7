#pragma once
// Program-wide run state and settings: one copy per process, touched only by
// the user-interface thread.
#include <cstdint>
#include <vector>

// Flags shared between procedures are 16-bit: true is all bits set, and any
// non-zero value received counts as true.
using VBool = int16_t;
inline constexpr VBool kTrue = -1;
inline constexpr VBool kFalse = 0;
inline constexpr VBool ToVBool(bool b)
{
    return b ? kTrue : kFalse;
}

// Run flags
extern VBool ExecBusy;
extern VBool CmdExecBusy;
extern VBool ExecStopReq;
extern VBool AbortRequest;
extern VBool UsbChangeReq;
extern VBool DevSettingOpen;
extern VBool MainFormLoaded;

// Modes
extern VBool OffLine;
extern VBool DemoStart;
extern VBool DetailMsg;
extern VBool UsbEnable;

// Language
extern int32_t ResIdOffset;
extern VBool AsianFontUse;
extern int32_t UserLangId;

// USB projectors
extern int16_t UsbPjCount;
extern std::vector<VBool> UsbPjList;

// Current projector and connection
extern int32_t CurCommHandle;
extern int16_t CmdPjIndex;
extern int16_t CurPjIndex;
extern int32_t ProcessNo;
extern int16_t ManegerListSortCol;

// Communication and timing
extern int32_t LanReSendCount;
extern int32_t LanAckTimeout;
extern int32_t SerialReSendCount;
extern int32_t SerialAckTimeout;
extern int32_t USBReSendCount;
extern int32_t USBAckTimeout;
extern int32_t AutoSearchWaitTime;
extern int32_t PowerOffWaitTime;
extern int16_t RunningConnectTime;
extern int16_t MultiPowerOnDelay;
extern VBool FileMenuExport;
extern int16_t PanelWidth;
extern int16_t PanelHeight;

// Window geometry (twips)
extern float DevSetFormLeft;
extern float DevSetFormTop;
extern float DevSetFormWidth;
extern float DevSetFormHeight;
extern float TwipsPerPixelX;
extern float TwipsPerPixelY;

// Registry values loaded and saved unchanged
extern VBool ThumbnailOn;
extern VBool ThumbnailMode2;
extern uint8_t ThumbnailScale;
extern int16_t FileListSort;

void GlobalInit();
