#pragma once
// The few HID class-driver calls the USB transport makes, behind one small
// interface: no projector can be plugged into a build machine, so tests put a
// fake device here while the library runs the real Win32 calls.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using HidHandle = void*;  // nullptr: none

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

struct HidCapabilities {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::uint16_t inputLength = 0;
    std::uint16_t outputLength = 0;
    std::uint16_t featureLength = 0;
};

enum class HidIo {
    Done,     // the read finished; transferred holds its size
    Pending,  // still in flight
    Failed,   // this read failed; the next one may work
    Gone,     // the device has been unplugged
};

// One overlapped input read; owned by a reader thread and reused for each read.
struct HidRead {
    std::uint8_t* buffer = nullptr;
    std::uint32_t length = 0;
    std::uint32_t transferred = 0;
    void* impl = nullptr;  // the layer's own state (OVERLAPPED and event)
};

class HidLayer {
 public:
    virtual ~HidLayer() = default;
    // Device paths of the present HID interfaces, in the system's order.
    virtual std::vector<std::string> EnumerateInterfaces() = 0;
    // Read/write, shared read/write, existing only, overlapped.
    virtual HidHandle Open(const std::string& path) = 0;
    virtual void Close(HidHandle h) = 0;
    virtual bool GetAttributes(HidHandle h, HidAttributes& out) = 0;
    virtual bool GetCaps(HidHandle h, HidCapabilities& out) = 0;
    virtual bool SetFeature(HidHandle h, const std::uint8_t* report, std::uint32_t length) = 0;

    virtual bool ReadPrepare(HidRead& read) = 0;  // false: no event to be had
    virtual void ReadRelease(HidRead& read) = 0;
    virtual HidIo ReadStart(HidHandle h, HidRead& read) = 0;
    virtual HidIo ReadPoll(HidHandle h, HidRead& read) = 0;
    // Cancels a pending read and returns only once the system has let go of its buffer.
    virtual void ReadCancel(HidHandle h, HidRead& read) = 0;

    // The reader's pacing; a fake records it.
    virtual void Pause(DWORD ms) { ::Sleep(ms); }
};

HidLayer& Win32HidLayer();
HidLayer& CurrentHidLayer();
// nullptr restores the Win32 layer. Only while no USB device is open.
void SetHidLayer(HidLayer* layer);
