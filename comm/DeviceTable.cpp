// Registering, opening, listing and closing devices; error slots; caller timers.
#include <cstring>

#include "LanTransport.h"
#include "PjTable.h"
#include "Sorrix.h"
#include "SorrixCore.h"
#include "Transport.h"

namespace sorrix {
void DeviceEntryClear(DeviceEntry& e);

static DWORD CallerTimers[kTimerSlots];

static int NextFreeAfter(int start)
{
    for (int i = 0; i < kDeviceMax; ++i) {
        int d = (start + i) % kDeviceMax;
        if (!DeviceTbl[d].inUse) return d;
    }
    return -1;
}

static int OpenRate(const DeviceData& d)
{
    return d.pjFound > 0 ? static_cast<int>(d.lineSettings.BaudRate) : d.configuredRate;
}

}  // namespace sorrix

using namespace sorrix;

extern "C" {

int WINAPI AppendDeviceData(int kind, const char* name, const char* param)
{
    if (DeviceCount >= kDeviceMax) return -1;
    if (!name) return -2;
    size_t len = strnlen(name, kNameField);
    if (len >= 256) return -2;
    int index = DeviceNextFree;
    if (!DeviceIndexValid(index) || DeviceTbl[index].inUse) index = NextFreeAfter(index);
    if (index < 0) return -3;

    DeviceEntry& e = DeviceTbl[index];
    DeviceEntryClear(e);
    e.inUse = 1;
    std::memcpy(e.name, name, len);
    e.data.kind = static_cast<uint8_t>(kind & 0xFF);
    switch (e.data.kind) {
        case KindLan:
            e.data.configuredRate = kDefaultRate;
            e.data.port = static_cast<uint16_t>(DecimalRead(param));
            break;
        case KindUsb:
            e.data.configuredRate = kDefaultRate;
            // The number after "USB"; a name shorter than that has none.
            e.data.port = static_cast<uint16_t>(len > 3 ? DecimalRead(e.name + 3) : 0);
            break;
        default:
            e.data.configuredRate = DecimalRead(param);
            e.data.port = 0;
            break;
    }
    ++DeviceCount;
    int next = NextFreeAfter((index + 1) % kDeviceMax);
    if (next >= 0) DeviceNextFree = static_cast<int16_t>(next);
    Initialised = true;
    return index;
}

int WINAPI DeleteDeviceData(int index)
{
    if (int g = CommonGuards()) return g;
    index = Arg16(index);
    if (index != -1 && !DeviceIndexValid(index)) return -3;
    int first = index == -1 ? 0 : index;
    int last = index == -1 ? kDeviceMax - 1 : index;
    for (int d = first; d <= last; ++d) {
        if (!DeviceTbl[d].inUse) continue;
        LanDeviceRelease(d);  // a worker still opening it must not write into the cleared entry
        if (DeviceTbl[d].data.openState == kStateOpen) {
            // A LAN socket must not outlive its entry, even when its close is
            // refused because another device's open runs.
            if (DeviceTbl[d].data.kind == KindLan)
                LanCloseForDelete(d, DeviceTbl[d].data.handle);
            else
                DeviceCloseSub(d);
        }
        // A close that pumped may have let a handler delete this device already.
        if (!DeviceTbl[d].inUse) continue;
        PjDataDelete(d);
        DeviceEntryClear(DeviceTbl[d]);
        if (DeviceCount > 0) --DeviceCount;
    }
    return 0;
}

int WINAPI OpenDevice(int index, int wait)
{
    index = Arg16(index);
    if (!DeviceIndexValid(index)) return 5002;
    if (!DeviceTbl[index].inUse) return 5003;
    if (DeviceTbl[index].data.openState == kStateOpen) return 5004;
    // The open sees only the cancels asked from here on (its transport notes
    // the count): one asked before it is not its own.
    if (DeviceOpenSub(index, wait != 0) != 1) {
        // A USB open pumps while its reader starts: a handler may have deleted the device.
        if (!DeviceTbl[index].inUse) return 5003;
        // A worker that fails at once may already have replaced the 2009; the
        // caller learns its code from OpenDeviceStsCheck, as for a slower one.
        if (DeviceTbl[index].data.kind == KindLan && LanOpenQueued(index)) return 2009;
        // A transport that failed without storing a code must still fail the open.
        return DeviceTbl[index].errorCode != 0 ? DeviceTbl[index].errorCode : 1000;
    }
    if (CommPortSetup(index, OpenRate(DeviceTbl[index].data)) != 1) {
        int code = DeviceTbl[index].errorCode;
        DeviceCloseSub(index);
        return code;
    }
    return 0;
}

int WINAPI OpenDeviceStsCheck(int index)
{
    index = Arg16(index);
    if (!DeviceIndexValid(index)) return 5002;
    const DeviceEntry& e = DeviceTbl[index];
    if (!e.inUse) return 5003;
    if (e.data.openState == kStateOpen) return 0;
    if (e.data.kind == KindLan && LanWorkerRunning()) return 2009;
    if (e.data.handle == kNoHandle) return e.errorCode;
    return 0;
}

int WINAPI CloseDevice(int index)
{
    index = Arg16(index);
    if (!DeviceIndexValid(index)) return -1;
    if (!DeviceTbl[index].inUse) return -2;
    // Closing a device that is still being opened ends that open first, so it
    // cannot turn open behind the caller's back.
    LanDeviceRelease(index);
    if (DeviceTbl[index].data.openState != kStateOpen) return -3;
    return DeviceCloseSub(index) == 1 ? 0 : -4;
}

int WINAPI OpenDeviceIdGet(int* out)
{
    if (int g = CommonGuards()) return g;
    int n = 0;
    for (int d = 0; d < kDeviceMax; ++d)
        if (DeviceOpen(d)) {
            if (out) out[n] = d;
            ++n;
        }
    return n;
}

int WINAPI LastErrorGet(int index)
{
    index = Arg16(index);
    if (!DeviceIndexValid(index)) return 0;
    return static_cast<int>(DeviceTbl[index].systemError);
}

int WINAPI LastErrorSet(int index)
{
    index = Arg16(index);
    DWORD err = GetLastError();
    if (DeviceIndexValid(index)) ErrorSetWith(index, 0, err);
    return static_cast<int>(err);
}

int WINAPI TimerSetDll(int slot, int ms)
{
    slot = Arg16(slot);
    if (slot < 0 || slot >= kTimerSlots) return 0;  // no slot: nothing stored
    CallerTimers[slot] = TickCount() + static_cast<DWORD>(ms);
    return static_cast<int>(CallerTimers[slot]);
}

int WINAPI TimerCheckDll(int slot)
{
    slot = Arg16(slot);
    if (slot < 0 || slot >= kTimerSlots) return -1;  // reads like a slot never set
    // Plain unsigned comparison as callers know it; it does not survive the wrap.
    return CallerTimers[slot] < TickCount() ? -1 : 0;
}

}  // extern "C"

namespace sorrix {
void CallerTimersReset()
{
    std::memset(CallerTimers, 0, sizeof CallerTimers);
}
}  // namespace sorrix
