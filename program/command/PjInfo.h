#pragma once
// The projector table: one PjInfo record per listed projector, the fixed table
// of the six adjustments, and the list of a running multi operation.
// CurPjIndex, CurCommHandle and CmdPjIndex live with the other run globals
// (core/Globals.h) and are reached through this header too.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "settings/DevSetting.h"

inline constexpr int16_t kPjInfoMax = 2000;  // listed projectors at most
inline constexpr int32_t kNoHandle = -1;     // a record without a connection
inline constexpr int32_t kCurHandle = -999;  // handle argument: CurCommHandle
inline constexpr int32_t kByHandle = -999;   // index argument: the record holding the handle
inline constexpr int32_t kHandleMax = 2048;  // open calls accept handles 0..kHandleMax
inline constexpr int32_t kCoolWaitDefault = 60;

// Connection state of a record.
inline constexpr uint8_t kOpenClosed = 0;
inline constexpr uint8_t kOpenOpen = 1;
inline constexpr uint8_t kOpenOpening = 2;

#pragma pack(push, 1)
// The 48-byte block PJGetPjSettingInformation fills, kept as it comes.
struct PjSettingInfo {
    uint8_t Family;
    uint8_t Variant;
    uint8_t SubType;  // 0: hour-meter models without a readable name
    uint8_t Reserved[3];
    uint16_t TerminalCaps[5];  // per terminal number 1..5, 2-bit fields per signal kind
    uint8_t ModelName[32];     // system code page, zero padded; empty when not given
};
#pragma pack(pop)
static_assert(sizeof(PjSettingInfo) == 48, "the block is exchanged with Quorrane as it is");

struct PjStatusInfo {
    uint8_t Power = 0;      // nonzero: on
    uint8_t InputNo = 0;    // terminal number 1..5
    uint8_t InputKind = 0;  // signal kind 1..9
    uint8_t PictureMute = 0;
    uint8_t SoundMute = 0;
    uint8_t OsdMute = 0;
};

// Seconds unless said.
struct PjTimeInfo {
    int32_t LampUsed = 0;
    int32_t LampWarn = 0;
    int32_t LampLimit = 0;
    int32_t Lamp2Used = 0;
    int32_t Lamp2Warn = 0;
    int32_t Lamp2Limit = 0;
    int32_t FilterUsed = 0;
    int32_t FilterLimit = 0;
    int32_t PjUsage = 0;
    uint8_t LampRemainType = 0;  // 0 seconds, 1 percent, 2 whole hours, 9 not known
    int32_t LampRemain = 0;
    int32_t LampRemainPct = 0;
    int32_t Lamp2Remain = 0;
    int32_t Lamp2RemainPct = 0;
    uint8_t Lamp2RemainType = 0;  // 0 seconds, 1 percent, 9 no second lamp or not known
};

// Bits of PjRunInfo::StsFlags.
inline constexpr uint8_t kStsPowerOn = 0x02;
inline constexpr uint8_t kStsCooling = 0x20;
inline constexpr uint8_t kStsSwitching = 0x40;
inline constexpr uint8_t kStsBusy = 0x80;

struct PjRunInfo {
    uint8_t RunSts = 0;
    uint8_t StsFlags = 0;  // the projector's status byte, bit 0 cleared
    int16_t RunSts2 = 0;
    uint8_t RunSts3 = 0;
    bool NameRead = false;  // DevSet.PjName holds a name read from the projector
};

struct GainInfo {
    int16_t GainValue = 0;
    int16_t GainMax = 0;
    int16_t GainMin = 0;
    int16_t GainDefault = 0;
    int32_t GainStep = 0;
    bool GainHasDefault = false;
};

struct PjSourceInfo {
    std::string SignalName;
    std::string HFreq;
    std::string VFreq;
    std::string SyncPolarity;
};

struct PjTermInfo {
    int16_t TermCount = 0;
    std::vector<uint8_t> TermCode;         // input codes, TermCount of them
    std::vector<std::string> TermName;     // in the user-interface language
    std::vector<std::string> TermNameEng;  // language 0; SubType 6 and above only
};

struct PjAcqFlags {
    bool AcqDone = false;  // a full read was made
    bool AcqOk = false;    // it completed
    bool AcqStop = false;  // Stop or Close interrupted it
};

inline constexpr int kGainCount = 6;
inline constexpr int kErrStsSize = 12;

// One listed projector. A new record holds these defaults (closed connection).
struct PjInfo {
    bool UsbFlg = false;    // DevSet.DeviceSel == 2
    int16_t StoreIdx = -1;  // the setting's index in the device-setting store; -1 none
    std::string SetName;
    DevSettingRec DevSet{};
    uint8_t OpenSts = kOpenClosed;
    int32_t IdleTime = 0;  // seconds
    int32_t CommHandle = kNoHandle;
    int32_t CoolStartTime = 0;
    int32_t CoolWaitTime = kCoolWaitDefault;
    PjSettingInfo SetInfo{};
    PjStatusInfo Sts;
    PjTimeInfo TimeInfo;
    PjRunInfo RunInfo;
    std::array<GainInfo, kGainCount> Gain{};
    PjSourceInfo SrcInfo;
    PjTermInfo TermInfo;
    std::array<uint8_t, kErrStsSize> ErrSts{};  // as PJGetErrorStatus gives it
    PjAcqFlags AcqFlg;
    bool TestPattern = false;
    // DevSet's projector name and serial speed were last set by the offline
    // simulation, not by a projector: they are not written back to the store.
    bool Simulated = false;
};

// Model code: Family * 65536 + Variant * 256 + SubType.
inline int32_t PjModelCode(const PjInfo& pj)
{
    return pj.SetInfo.Family * 65536 + pj.SetInfo.Variant * 256 + pj.SetInfo.SubType;
}
// Input code of the current input: (InputKind - 1) * 5 + InputNo.
inline int32_t PjInputCode(const PjStatusInfo& s)
{
    return (s.InputKind - 1) * 5 + s.InputNo;
}

// Never empty: with PjInfoCount 0 it holds one placeholder record.
extern std::vector<PjInfo> PjInfoTbl;
extern int16_t PjInfoCount;  // 0..kPjInfoMax

// Index i names a record of the table (placeholder included).
inline bool PjIndexValid(int32_t i)
{
    return i >= 0 && static_cast<std::size_t>(i) < PjInfoTbl.size();
}

struct GainItem {
    int32_t GainGroup;  // 0 picture, 1 sound
    int32_t GainId;     // passed to PJGetGain2 / PJSetGain
    int16_t GainSubId;
    int32_t GainResId;  // string id of the name
};
extern std::array<GainItem, kGainCount> GainItemTbl;

void GainItemTblInit();
void PjInfoTblClear();
void PjInfoDefaultSet();
void PjInfoInit(DevSettingRec& rec);
void PjInfoTblLoad();
void PjInfoTblStore(int16_t pjIndex);
// Back online: a record whose projector name and serial speed the simulation
// set takes them back from the store, so that a store made online before the
// projector has answered them again writes no simulated value.
void PjInfoTblSimulationEnd();
// The first record whose CommHandle is handle; -1 when none (never for handle -1).
int16_t PjIndexOfHandle(int32_t handle);
// Back to the closed-connection defaults.
void PjConnReset(PjInfo& pj);

// The projectors of the running (or last) multi operation, in main-list row order.
struct MultiPjRec {
    int16_t MultiSts = 0;  // values below
    std::string MultiMsg;  // why the executor did not command it
    int32_t CommHandle = 0;
    int16_t ListRow = 0;  // row of lvwPjManeger, from 1
    int16_t PjIndex = 0;  // record of PjInfoTbl
};
inline constexpr int16_t kMultiNotConnected = 0;
inline constexpr int16_t kMultiConnected = 1;
inline constexpr int16_t kMultiNotCommanded = 2;
inline constexpr int16_t kMultiFailed = -1;
inline constexpr int16_t kMultiNotAttempted = -2;

extern std::vector<MultiPjRec> MultiPjList;
extern int16_t MultiPjCount;

// A new list for a request with a selection: one entry per row, all not yet connected.
void MultiPjListMake(const std::vector<int16_t>& listRows);
