// USB-HID projectors: the list of matching devices numbered from 1, the
// transport branches over UsbHid contexts, and the four _USB exports.
#include "UsbTransport.h"

#include <string>

#include "PjTable.h"
#include "Sorrix.h"
#include "Transport.h"
#include "UsbHid.h"

namespace sorrix {

namespace {

constexpr int kUsbListMax = 127;
constexpr int kUsbReadMax = 1024;

struct UsbDeviceList {
    bool started = false;
    std::uint16_t count = 0;
    bool inUse[kUsbListMax + 1] = {};
    std::string path[kUsbListMax + 1];  // numbers 1 to 127
};

UsbDeviceList g_list;
// Changes whenever g_list is replaced: an open or close whose wait pumped
// finds out whether the numbers it holds still name the same list.
unsigned g_listGeneration = 0;
UsbHidInfo g_info = UsbHidInfoDefaults();

void ListReplace(UsbDeviceList&& list)
{
    g_list = std::move(list);
    ++g_listGeneration;
}

bool UsbHidDeviceMatch(HidLayer& layer, HidHandle h)
{
    HidAttributes a;
    if (!layer.GetAttributes(h, a)) return false;
    if (a.vendorId != g_info.vid || (a.productId & 0xF000) != 0) return false;
    HidCapabilities caps;
    if (!layer.GetCaps(h, caps)) return false;
    return caps.usagePage == g_info.usagePage && caps.usage == g_info.usage;
}

void UsbHidEnumerate(UsbDeviceList& list)
{
    list = UsbDeviceList{};
    HidLayer& layer = CurrentHidLayer();
    for (const std::string& path : layer.EnumerateInterfaces()) {
        if (list.count >= kUsbListMax) break;
        HidHandle h = layer.Open(path);
        if (!h) continue;
        if (UsbHidDeviceMatch(layer, h)) list.path[++list.count] = path;
        layer.Close(h);
    }
}

std::string IniPath()
{
    char dir[MAX_PATH] = {};
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
    std::string path = n > 0 && n < MAX_PATH ? std::string(dir, n) : std::string(".");
    if (path.back() != '\\') path += '\\';
    return path + "Ombrel.ini";
}

void UsbStartup()
{
    if (g_list.started) return;
    g_info = UsbHidInfoLoad(IniPath());
    UsbHidEnumerate(g_list);
    g_list.started = true;
}

bool SameList(const UsbDeviceList& a, const UsbDeviceList& b)
{
    if (a.count != b.count) return false;
    for (int n = 1; n <= a.count; ++n)
        if (a.path[n] != b.path[n]) return false;
    return true;
}

const std::string& PathOf(const UsbDeviceList& list, int n)
{
    static const std::string none;
    return n >= 1 && n <= list.count ? list.path[n] : none;
}

void UsbDeviceCloseAll()
{
    for (int d = 0; d < kDeviceMax; ++d)
        if (DeviceOpen(d) && DeviceTbl[d].data.kind == KindUsb) DeviceCloseSub(d);
}

int UsbDeviceListUpdate(bool replace)
{
    UsbDeviceList fresh;
    UsbHidEnumerate(fresh);
    fresh.started = true;
    if (SameList(fresh, g_list)) return 0;
    if (!replace) return 1;
    UsbDeviceCloseAll();
    // A registered number may now name another projector: its rows (ids,
    // queued frames) belong to the one that left, so no frame goes astray.
    for (int d = 0; d < kDeviceMax; ++d) {
        DeviceEntry& e = DeviceTbl[d];
        if (!e.inUse || e.data.kind != KindUsb) continue;
        if (PathOf(g_list, e.data.port) == PathOf(fresh, e.data.port)) continue;
        PjDataDelete(d);
        e.data.pjFound = 0;
    }
    ListReplace(std::move(fresh));
    return 1;
}

// A closed device's handle is kNoHandle, which is no context either.
UsbHidContext* Context(INT_PTR handle)
{
    return handle == kNoHandle ? nullptr : reinterpret_cast<UsbHidContext*>(handle);
}

bool StillUsbNumber(int device, int n)
{
    const DeviceEntry& e = DeviceTbl[device];
    return e.inUse && e.data.kind == KindUsb && e.data.port == n && e.data.openState != kStateOpen;
}

}  // namespace

INT_PTR UsbCreateFile(int device)
{
    UsbStartup();
    if (g_list.count == 0) {
        ErrorSet(device, 3001);
        return kNoHandle;
    }
    const int n = DeviceTbl[device].data.port;
    if (n < 1 || n > kUsbListMax || n > g_list.count) {
        ErrorSet(device, 3002);
        return kNoHandle;
    }
    if (g_list.inUse[n]) {
        ErrorSet(device, 3003);
        return kNoHandle;
    }
    // In use before the open waits for its reader (pumping messages): an open
    // of this number arriving through that pump gets 3003.
    g_list.inUse[n] = true;
    const unsigned generation = g_listGeneration;
    const std::string path = g_list.path[n];
    UsbHidContext* ctx = UsbHidOpen(CurrentHidLayer(), path, g_info);
    const bool listKept = generation == g_listGeneration;
    // A handler may have deleted the device or replaced the list meanwhile.
    if (ctx && listKept && StillUsbNumber(device, n)) return reinterpret_cast<INT_PTR>(ctx);
    if (ctx) UsbHidClose(ctx);
    if (listKept) g_list.inUse[n] = false;
    // The listed projector is gone or its reader cannot start: it is not there to be used.
    if (StillUsbNumber(device, n)) ErrorSet(device, 3001);
    return kNoHandle;
}

bool UsbCloseHandle(int device, INT_PTR context)
{
    // Taken before the close waits (pumping): a handler may delete the device
    // or replace the list meanwhile.
    const int n = DeviceTbl[device].data.port;
    const unsigned generation = g_listGeneration;
    UsbHidClose(Context(context));
    if (generation == g_listGeneration && n >= 1 && n <= kUsbListMax) g_list.inUse[n] = false;
    return true;
}

int UsbReadFile(int, INT_PTR context, BYTE* chunk, int max)
{
    UsbHidContext* ctx = Context(context);
    if (max <= 0 || !ctx) return 0;
    std::uint32_t got = 0;
    const int limit = max < kUsbReadMax ? max : kUsbReadMax;
    // Held across the read's pump, so the dead flag below is still ours to read.
    UsbHidRetain(ctx);
    const bool ok = UsbHidRead(ctx, chunk, static_cast<std::uint32_t>(limit), &got);
    // An unplugged projector fails the receive instead of reading as silence forever.
    const int result = ok ? static_cast<int>(got) : ctx->dead ? -1 : 0;
    UsbHidRelease(ctx);
    return result;
}

bool UsbWriteFile(int, INT_PTR context, const BYTE* data, int length, DWORD* written)
{
    std::uint32_t n = 0;
    const bool ok = UsbHidWrite(Context(context), data, static_cast<std::uint32_t>(length), &n);
    *written = n;
    return ok;
}

void UsbListFree()
{
    ListReplace(UsbDeviceList{});
}

void UsbReset()
{
    ListReplace(UsbDeviceList{});
    g_info = UsbHidInfoDefaults();
}

}  // namespace sorrix

using namespace sorrix;

extern "C" {

int WINAPI USBStart(void)
{
    UsbStartup();
    return g_list.count;
}

int WINAPI USBConnectPjGet(void)
{
    return g_list.started ? g_list.count : -1;
}

int WINAPI USBConnectPjChangeCheck(void)
{
    return g_list.started ? UsbDeviceListUpdate(false) : -1;
}

int WINAPI USBConnectPjUpdate(void)
{
    return g_list.started ? UsbDeviceListUpdate(true) : -1;
}

}  // extern "C"
