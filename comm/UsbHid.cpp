#include "UsbHid.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "LanWait.h"

namespace sorrix {

UsbHidInfo UsbHidInfoDefaults()
{
    return UsbHidInfo{kUsbDefaultVid, 0xFF01, 1, 3, 5};
}

UsbHidInfo UsbHidInfoLoad(const std::string& iniPath)
{
    const UsbHidInfo d = UsbHidInfoDefaults();
    auto get = [&](const char* key, UINT def) {
        return GetPrivateProfileIntA("HID_INFO", key, static_cast<INT>(def), iniPath.c_str());
    };
    UsbHidInfo info;
    info.vid = static_cast<std::uint16_t>(get("VID", d.vid));
    info.usagePage = static_cast<std::uint16_t>(get("USAGEPAGE", d.usagePage));
    info.usage = static_cast<std::uint16_t>(get("USAGE", d.usage));
    info.reportId = static_cast<std::uint8_t>(get("REPORTID", d.reportId));
    info.readWait = std::clamp<std::uint32_t>(get("READ_WAIT", d.readWait), kUsbReadWaitMin, kUsbReadWaitMax);
    return info;
}

void UsbRing::Put(const std::uint8_t* data, int n)
{
    for (int i = 0; i < n; ++i) {
        bytes[writeIndex] = data[i];
        writeIndex = static_cast<std::uint16_t>((writeIndex + 1) % kUsbRingSize);
    }
    count = static_cast<std::uint16_t>(count + n);
}

int UsbRing::Take(std::uint8_t* out, int max)
{
    const int n = std::min<int>(count, max);
    const int first = std::min(n, kUsbRingSize - readIndex);
    std::memcpy(out, bytes + readIndex, first);
    std::memcpy(out + first, bytes, n - first);
    readIndex = static_cast<std::uint16_t>((readIndex + n) % kUsbRingSize);
    count = static_cast<std::uint16_t>(count - n);
    return n;
}

namespace {

// One input report into the ring; foreign ids and impossible lengths are dropped.
void FileReport(UsbHidContext& c, const std::uint8_t* report, std::uint32_t got)
{
    if (got < 2 || report[0] != c.reportId) return;
    const std::uint32_t n = report[1];
    if (n == 0 || n > static_cast<std::uint32_t>(c.inputLength) - 2 || n > got - 2) return;
    EnterCriticalSection(&c.lock);
    c.ring.Put(report + 2, static_cast<int>(n));
    LeaveCriticalSection(&c.lock);
}

void ReaderLoop(UsbHidContext& c, HidRead& rd)
{
    HidLayer& layer = *c.layer;
    while (c.running) {
        // A report too short for payload, or no room for a whole one: wait, never spin.
        EnterCriticalSection(&c.lock);
        const bool full = c.ring.Free() < c.inputLength;
        LeaveCriticalSection(&c.lock);
        if (c.inputLength < 3 || full) {
            layer.Pause(c.readWait);
            continue;
        }
        HidIo io = layer.ReadStart(c.device, rd);
        while (io == HidIo::Pending) {
            layer.Pause(c.readWait);
            if (!c.running) {
                // The driver may still write into the buffer until the cancel completes.
                layer.ReadCancel(c.device, rd);
                return;
            }
            io = layer.ReadPoll(c.device, rd);
        }
        if (io == HidIo::Gone) {
            c.dead = true;
            return;
        }
        if (io == HidIo::Failed) {
            layer.Pause(c.readWait);
            continue;
        }
        FileReport(c, rd.buffer, rd.transferred);
    }
}

DWORD WINAPI UsbHidReadThread(void* param)
{
    auto& c = *static_cast<UsbHidContext*>(param);
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[c.inputLength + 1u]());
    HidRead rd;
    rd.buffer = buffer.get();
    rd.length = c.inputLength;
    if (c.layer->ReadPrepare(rd)) {
        c.running = true;
        ReaderLoop(c, rd);
        c.running = false;
        c.layer->ReadRelease(rd);
    }
    c.ended = true;
    return 0;
}

}  // namespace

void UsbHidRetain(UsbHidContext* c)
{
    ++c->refs;
}

void UsbHidRelease(UsbHidContext* c)
{
    if (--c->refs > 0) return;
    DeleteCriticalSection(&c->lock);
    delete c;
}

UsbHidContext* UsbHidOpen(HidLayer& layer, const std::string& path, const UsbHidInfo& info)
{
    HidHandle h = layer.Open(path);
    if (!h) return nullptr;
    auto* c = new UsbHidContext{};
    c->layer = &layer;
    c->device = h;
    HidCapabilities caps;
    if (layer.GetCaps(h, caps)) {
        c->inputLength = caps.inputLength;
        c->outputLength = caps.outputLength;
        c->featureLength = caps.featureLength;
    }
    c->reportId = info.reportId;
    c->readWait = std::clamp(info.readWait, kUsbReadWaitMin, kUsbReadWaitMax);
    c->refs = 1;
    InitializeCriticalSection(&c->lock);
    c->thread = CreateThread(nullptr, 0, UsbHidReadThread, c, 0, &c->threadId);
    if (c->thread) {
        while (!c->running && !c->ended) SleepPumping(5);
    }
    if (!c->thread || !c->running) {
        if (c->thread) {
            WaitForSingleObject(c->thread, INFINITE);  // it has returned already, or is about to
            CloseHandle(c->thread);
        }
        layer.Close(h);
        UsbHidRelease(c);
        return nullptr;
    }
    return c;
}

void UsbHidClose(UsbHidContext* c)
{
    // Marked before the wait pumps: a close arriving through that pump is a no-op.
    if (!c || c->closed) return;
    c->closed = true;
    c->running = false;
    // The reader's own flag, not its thread handle: a close from the library's
    // unload runs under the loader lock, where no thread can finish exiting.
    const DWORD start = GetTickCount();
    while (!c->ended && GetTickCount() - start < 10 * 1000) SleepPumping(5);
    const bool ended = c->ended;
    CloseHandle(c->thread);
    // A reader that never returns may still own the buffer and the context:
    // leaving them allocated is the lesser harm than freeing under it.
    if (!ended) return;
    c->layer->Close(c->device);
    UsbHidRelease(c);
}

bool UsbHidRead(UsbHidContext* c, std::uint8_t* out, std::uint32_t max, std::uint32_t* countRead)
{
    *countRead = 0;
    if (!c || max == 0) return false;
    UsbHidRetain(c);
    SleepPumping(c->readWait);
    bool ok = true;
    const bool dead = c->dead;
    if (!c->closed && (c->running || dead)) {
        EnterCriticalSection(&c->lock);
        *countRead = static_cast<std::uint32_t>(
            c->ring.Take(out, static_cast<int>(std::min<std::uint32_t>(max, kUsbRingSize))));
        LeaveCriticalSection(&c->lock);
        // What arrived before the unplug is still handed out; after that the read fails.
        ok = !(dead && *countRead == 0);
    }
    UsbHidRelease(c);
    return ok;
}

bool UsbHidWrite(UsbHidContext* c, const std::uint8_t* data, std::uint32_t length,
                 std::uint32_t* countWritten)
{
    *countWritten = 0;
    if (!c || c->dead || c->closed) return false;
    const std::uint32_t f = c->featureLength;
    if (f <= 2 || f > kUsbFeatureMax) return false;
    const std::uint32_t total = static_cast<std::uint16_t>(length);
    std::uint8_t report[kUsbFeatureMax];
    std::uint32_t sent = 0;
    while (sent < total) {
        std::memset(report, 0, f);
        const std::uint32_t n = std::min(total - sent, f - 2);
        report[0] = c->reportId;
        report[1] = static_cast<std::uint8_t>(n);
        std::memcpy(report + 2, data + sent, n);
        if (!c->layer->SetFeature(c->device, report, f)) {
            *countWritten = sent;
            return false;
        }
        sent += n;
    }
    *countWritten = sent;
    return true;
}

}  // namespace sorrix
