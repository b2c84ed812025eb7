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
UsbHidInfo g_info = UsbHidInfoDefaults();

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
    g_list = std::move(fresh);
    return 1;
}

UsbHidContext* Context(INT_PTR handle)
{
    return reinterpret_cast<UsbHidContext*>(handle);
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
    UsbHidContext* ctx = UsbHidOpen(CurrentHidLayer(), g_list.path[n], g_info);
    if (!ctx) {
        // The listed projector is gone or its reader cannot start: it is not there to be used.
        ErrorSet(device, 3001);
        return kNoHandle;
    }
    g_list.inUse[n] = true;
    return reinterpret_cast<INT_PTR>(ctx);
}

bool UsbCloseHandle(int device, INT_PTR context)
{
    UsbHidClose(Context(context));
    const int n = DeviceTbl[device].data.port;
    if (n >= 1 && n <= kUsbListMax) g_list.inUse[n] = false;
    return true;
}

int UsbReadFile(int, INT_PTR context, BYTE* chunk, int max)
{
    if (max <= 0) return 0;
    std::uint32_t got = 0;
    const int limit = max < kUsbReadMax ? max : kUsbReadMax;
    if (UsbHidRead(Context(context), chunk, static_cast<std::uint32_t>(limit), &got))
        return static_cast<int>(got);
    // An unplugged projector fails the receive instead of reading as silence forever.
    const UsbHidContext* ctx = Context(context);
    return ctx && ctx->dead ? -1 : 0;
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
    g_list = UsbDeviceList{};
}

void UsbReset()
{
    g_list = UsbDeviceList{};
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
