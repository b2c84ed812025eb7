#include "command/PjInfo.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "command/Offline.h"
#include "core/ByteText.h"
#include "core/Paths.h"
#include "settings/UserList.h"

std::vector<PjInfo> PjInfoTbl(1);
int16_t PjInfoCount = 0;
std::array<GainItem, kGainCount> GainItemTbl{};
std::vector<MultiPjRec> MultiPjList;
int16_t MultiPjCount = 0;

namespace {

constexpr int16_t kNoUsb = -1;

// Marrowby's current setting number, bound by full path at the first call and kept.
int32_t FilerSettingNumber(int16_t& number)
{
    using Fn = int(__stdcall*)(int16_t*);
    static Fn fn = [] {
        char buf[MAX_PATH + 1] = {};
        const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
        const std::string path = AddLastSlash(PathPartGet(std::string(buf, n), 1)) + "Marrowby.dll";
        HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        return m ? reinterpret_cast<Fn>(
                       reinterpret_cast<void*>(GetProcAddress(m, "PJGetKroFilerSettingNumber")))
                 : nullptr;
    }();
    if (!fn) return -1;
    return fn(&number);
}

PjInfo Placeholder()
{
    PjInfo pj;
    PjInfoInit(pj.DevSet);
    pj.SetName = "Setting";
    return pj;
}

std::string UsbName(int32_t n)
{
    return "PnP(USB" + std::to_string(n) + ")";
}

PjInfo UsbRecord(int32_t port, uint8_t currentPj, int16_t storeIdx)
{
    PjInfo pj;
    pj.UsbFlg = true;
    pj.DevSet.DeviceSel = kDeviceUsb;
    pj.DevSet.PortNo = port;
    pj.DevSet.CurrentPj = currentPj;
    pj.SetName = UsbName(port);
    pj.StoreIdx = storeIdx;
    return pj;
}

bool Listed(const DevSettingRec& r)
{
    return r.CurrentPj == 1 && !(r.DeviceSel == kDeviceLan && (r.LanType == 2 || r.LanType == 3));
}

bool UsbListed(int32_t port)
{
    return port >= 1 && static_cast<std::size_t>(port) <= UsbPjList.size() && UsbPjList[port - 1] != kFalse;
}

int16_t FirstWithStoreIdx(int32_t storeIdx)
{
    for (int16_t i = 0; i < PjInfoCount; ++i)
        if (PjInfoTbl[i].StoreIdx == storeIdx) return i;
    return -1;
}

void CutTable()
{
    if (PjInfoCount > 0)
        PjInfoTbl.resize(static_cast<std::size_t>(PjInfoCount));
    else
        PjInfoTbl.assign(1, PjInfo{});
}

struct UsbNote {
    int16_t storeIdx;
    int32_t port;
};

// The enabled settings of the store in store order, the current index, and the
// USB settings taken out again (their projectors follow). Returns the current USB number (kNoUsb: none).
int32_t LoadStoreSettings(int32_t n, std::vector<UsbNote>& usbNotes)
{
    PjInfoTbl.assign(static_cast<std::size_t>(std::max(n, 1)), PjInfo{});
    int16_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        PjInfo& pj = PjInfoTbl[kept];
        pj = PjInfo{};
        uint8_t name[257] = {};
        pj.SetName =
            DevStoreGetName(static_cast<int16_t>(i), name) == 0 ? ByteArrayToStr(name, 256) : "Setting";
        if (DevStoreGet(static_cast<int16_t>(i), pj.DevSet) != 0) PjInfoInit(pj.DevSet);
        pj.UsbFlg = pj.DevSet.DeviceSel == kDeviceUsb;
        pj.StoreIdx = static_cast<int16_t>(i);
        if (pj.UsbFlg && UsbPjCount > 0) usbNotes.push_back({pj.StoreIdx, pj.DevSet.PortNo});
        if (Listed(pj.DevSet)) ++kept;
    }
    PjInfoCount = kept;
    CutTable();

    int16_t number = 0;
    if (FilerSettingNumber(number) != 0) {
        CurPjIndex = 0;
    } else {
        const int16_t at = FirstWithStoreIdx(number);
        CurPjIndex = at >= 0 ? at : number;
        if (CurPjIndex < 0 || CurPjIndex >= PjInfoCount) CurPjIndex = 0;
    }
    const int32_t curUsb = PjInfoTbl[CurPjIndex].UsbFlg ? PjInfoTbl[CurPjIndex].DevSet.PortNo : kNoUsb;

    int16_t to = 0;
    int16_t newCur = CurPjIndex;
    for (int16_t from = 0; from < PjInfoCount; ++from) {
        if (PjInfoTbl[from].UsbFlg) continue;
        if (from == CurPjIndex) newCur = to;
        if (to != from) PjInfoTbl[to] = std::move(PjInfoTbl[from]);
        ++to;
    }
    CurPjIndex = newCur;
    PjInfoCount = to;
    CutTable();
    if (curUsb != kNoUsb && UsbPjCount > 0) CurPjIndex = PjInfoCount;
    return curUsb;
}

// The projector number of each connected USB projector's record, in order: the
// i-th noted USB setting names it by its port, and a projector no setting
// names takes the lowest number nobody took, so none is listed twice and none
// is left out.
std::vector<int32_t> UsbPorts(const std::vector<UsbNote>& usbNotes)
{
    const int32_t count = UsbPjCount;
    std::vector<bool> taken(static_cast<std::size_t>(std::max(count, 0)) + 1, false);
    std::vector<int32_t> ports(taken.size(), 0);
    for (int32_t i = 1; i <= count && static_cast<std::size_t>(i) <= usbNotes.size(); ++i) {
        const int32_t p = usbNotes[i - 1].port;
        if (p >= 1 && p <= count && !taken[p]) {
            ports[i] = p;
            taken[p] = true;
        }
    }
    int32_t free = 1;
    for (int32_t i = 1; i <= count; ++i) {
        if (ports[i] != 0) continue;
        while (free <= count && taken[free]) ++free;
        ports[i] = free <= count ? free : i;
        if (free <= count) taken[free] = true;
    }
    return ports;
}

// One record per listed USB projector, within the limit.
void AddUsbRecords(int32_t n, const std::vector<UsbNote>& usbNotes, int32_t curUsb)
{
    const int32_t nonUsb = n - static_cast<int32_t>(usbNotes.size());
    const std::vector<int32_t> ports = UsbPorts(usbNotes);
    int16_t k = 0;
    for (int32_t i = 1; i <= UsbPjCount; ++i) {
        if (nonUsb + i - 1 >= kPjInfoMax) break;
        const bool noted = static_cast<std::size_t>(i) <= usbNotes.size();
        const int32_t port = ports[i];
        if (port == curUsb) CurPjIndex = PjInfoCount;
        if (!UsbListed(port)) continue;
        const int16_t storeIdx = noted ? usbNotes[i - 1].storeIdx : static_cast<int16_t>(n + k++);
        PjInfo pj = UsbRecord(port, 1, storeIdx);
        if (storeIdx >= n) {
            DevStoreSet(storeIdx, pj.DevSet);
            uint8_t name[257] = {};
            StrToByteArray(name, pj.SetName);
            DevStoreSetName(storeIdx, name);
        }
        if (PjInfoCount == 0)
            PjInfoTbl[0] = std::move(pj);
        else
            PjInfoTbl.push_back(std::move(pj));
        ++PjInfoCount;
    }
}

// The row key of the sample projector must differ from every listed record's,
// new USB records at n, n + 1 ... included.
int16_t DemoStoreIdx(int32_t n)
{
    int32_t top = n - 1;
    for (int16_t i = 0; i < PjInfoCount; ++i) top = std::max<int32_t>(top, PjInfoTbl[i].StoreIdx);
    return static_cast<int16_t>(top + 1);
}

void DemoTableFill()
{
    if (PjInfoCount <= 0) return;
    DemoPjInfoTbl.assign(static_cast<std::size_t>(PjInfoCount), DemoPjInfo{});
    for (DemoPjInfo& d : DemoPjInfoTbl) {
        d.Power = kTrue;
        d.Input = 1;
        d.Name = "PJ Name";
    }
    // Only entries that exist: a short table is kept, not thrown away.
    if (DemoPjInfoTbl.size() > 1) DemoPjInfoTbl[1].Input = 6;
    if (DemoPjInfoTbl.size() > 6) DemoPjInfoTbl[6].Power = kFalse;
}

void PjInfoTblBuild()
{
    CurPjIndex = -1;
    const int32_t n = std::min<int32_t>(DevStoreCount(), kPjInfoMax);
    if (n <= 0) {
        PjInfoTblClear();
        for (int32_t i = 1; i <= UsbPjCount; ++i) {
            // The first keeps the placeholder's -1; the rest take keys no setting has.
            PjInfo pj = UsbRecord(i, UsbListed(i) ? 1 : 0, static_cast<int16_t>(i == 1 ? -1 : n + i - 2));
            if (i == 1)
                PjInfoTbl[0] = std::move(pj);
            else
                PjInfoTbl.push_back(std::move(pj));
            PjInfoCount = static_cast<int16_t>(i);
        }
        if (UsbPjCount > 0) {
            CurPjIndex = 0;
            PjInfoTbl[0].DevSet.CurrentPj = 1;
        }
    } else {
        std::vector<UsbNote> usbNotes;
        const int32_t curUsb = LoadStoreSettings(n, usbNotes);
        AddUsbRecords(n, usbNotes, curUsb);
        if (PjInfoCount == 0) {
            PjInfoTbl.assign(1, Placeholder());
        } else if (curUsb != kNoUsb && (CurPjIndex < 0 || CurPjIndex >= PjInfoCount)) {
            const int16_t at = FirstWithStoreIdx(CurPjIndex);
            CurPjIndex = at >= 0 ? at : CurPjIndex;
            if (CurPjIndex < 0 || CurPjIndex >= PjInfoCount) CurPjIndex = 0;
        }
        // A current USB setting whose projector is gone, with nothing else listed,
        // names no record: the table stays cleared.
        if (!PjIndexValid(CurPjIndex)) {
            PjInfoTblClear();
            return;
        }
        PjInfoTbl[CurPjIndex].DevSet.CurrentPj = 1;
    }
    if (OffLine && DemoStart && PjInfoCount < kPjInfoMax) {
        PjInfo pj = UsbRecord(80, 1, DemoStoreIdx(std::max(n, 0)));
        pj.SetName = "PnP(USB1)";
        if (PjInfoCount == 0)
            PjInfoTbl[0] = std::move(pj);
        else
            PjInfoTbl.push_back(std::move(pj));
        ++PjInfoCount;
    }
    DemoTableFill();
}

// A record's name buffer up to and including its terminating zero, at most 256 bytes.
bool SameName(const uint8_t* a, const uint8_t* b)
{
    for (int i = 0; i < 256; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

}  // namespace

void GainItemTblInit()
{
    for (int i = 0; i < kGainCount; ++i) GainItemTbl[i] = {i == 5 ? 1 : 0, i, 0, 1201 + i};
}

void PjInfoTblClear()
{
    PjInfoTbl.assign(1, Placeholder());
    CurPjIndex = -1;
    PjInfoCount = 0;
}

void PjInfoDefaultSet()
{
    for (PjInfo& pj : PjInfoTbl) PjConnReset(pj);
}

void PjInfoInit(DevSettingRec& rec)
{
    DevSettingDefaults(rec);
}

void PjConnReset(PjInfo& pj)
{
    pj.CommHandle = kNoHandle;
    pj.OpenSts = kOpenClosed;
    pj.IdleTime = 0;
    pj.CoolStartTime = 0;
    pj.CoolWaitTime = kCoolWaitDefault;
}

int16_t PjIndexOfHandle(int32_t handle)
{
    if (handle == kNoHandle) return -1;
    for (std::size_t i = 0; i < PjInfoTbl.size(); ++i)
        if (PjInfoTbl[i].CommHandle == handle) return static_cast<int16_t>(i);
    return -1;
}

void PjInfoTblLoad()
{
    try {
        PjInfoTblBuild();
    } catch (const std::exception&) {
        PjInfoTblClear();
    }
}

void PjInfoTblStore(int16_t pjIndex)
{
    std::size_t first = 0, last = PjInfoTbl.size();
    if (pjIndex != -1) {
        if (!PjIndexValid(pjIndex)) return;
        first = static_cast<std::size_t>(pjIndex);
        last = first + 1;
    }
    for (std::size_t i = first; i < last; ++i) {
        PjInfo& pj = PjInfoTbl[i];
        // One record is stored right after a read set its name or speed:
        // offline (a demonstration too) the simulation answered, every name
        // "PJ Name", which must not replace what the user's real projector is
        // saved as, neither now nor at the end, also after going back online,
        // until a projector has answered for the record. The settings file is
        // still written, with the user's own changes of the run.
        if (pjIndex != -1) pj.Simulated = OffLine != 0;
        if (pj.Simulated || pj.UsbFlg || pj.StoreIdx == -1) continue;
        DevSettingRec stored{};
        if (DevStoreGet(pj.StoreIdx, stored) != 0) continue;
        const bool speedChanged = pj.DevSet.DeviceSel == kDeviceSerial && stored.DeviceSel == kDeviceSerial &&
                                  pj.DevSet.HistSpeed != stored.HistSpeed;
        const bool changed = speedChanged || !SameName(pj.DevSet.PjName, stored.PjName);
        if (changed) DevStoreSet(pj.StoreIdx, pj.DevSet);
    }
    if (pjIndex == -1) SaveUserListFile();
}

void PjInfoTblSimulationEnd()
{
    for (PjInfo& pj : PjInfoTbl) {
        if (!pj.Simulated) continue;
        pj.Simulated = false;
        DevSettingRec stored{};
        if (pj.StoreIdx == -1 || DevStoreGet(pj.StoreIdx, stored) != 0) continue;
        std::copy(std::begin(stored.PjName), std::end(stored.PjName), std::begin(pj.DevSet.PjName));
        pj.DevSet.HistSpeed = stored.HistSpeed;
    }
}

void MultiPjListMake(const std::vector<int16_t>& listRows)
{
    MultiPjList.assign(listRows.size(), MultiPjRec{});
    for (std::size_t i = 0; i < listRows.size(); ++i) MultiPjList[i].ListRow = listRows[i];
    MultiPjCount = static_cast<int16_t>(listRows.size());
}
