#pragma once
// One open USB-HID projector: its reader thread moves input reports into a
// 4096-byte ring that the caller's thread drains; frames go out as feature
// reports.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "HidLayer.h"

namespace sorrix {

// Section HID_INFO of Ombrel.ini.
struct UsbHidInfo {
    std::uint16_t vid;
    std::uint16_t usagePage;
    std::uint16_t usage;
    std::uint8_t reportId;
    std::uint32_t readWait;  // ms between read polls
};

// Not any maker's vendor id: real installations name theirs with the key VID.
constexpr std::uint16_t kUsbDefaultVid = 0xFFFF;
// 0 would make the reader spin; a huge value would stall every receive and close.
constexpr std::uint32_t kUsbReadWaitMin = 1;
constexpr std::uint32_t kUsbReadWaitMax = 1000;

UsbHidInfo UsbHidInfoDefaults();
// Reads the section from the given ini file; a missing file or key gives its default.
UsbHidInfo UsbHidInfoLoad(const std::string& iniPath);

constexpr int kUsbRingSize = 4096;
// One report carries its id and length byte, so at most 255 payload bytes.
constexpr int kUsbFeatureMax = 257;

struct UsbRing {
    std::uint8_t bytes[kUsbRingSize];
    std::uint16_t count;
    std::uint16_t readIndex;
    std::uint16_t writeIndex;

    int Free() const { return kUsbRingSize - count; }
    void Put(const std::uint8_t* data, int n);  // n <= Free()
    int Take(std::uint8_t* out, int max);
};

struct UsbHidContext {
    HidLayer* layer;
    HidHandle device;
    std::uint16_t inputLength;
    std::uint16_t outputLength;
    std::uint16_t featureLength;
    std::uint8_t reportId;
    std::uint32_t readWait;
    std::atomic<bool> running;
    std::atomic<bool> ended;  // the reader has returned
    std::atomic<bool> dead;   // the device was unplugged; reads and writes fail
    DWORD threadId;
    HANDLE thread;
    CRITICAL_SECTION lock;
    UsbRing ring;
    // Caller's thread only. A read that pumps holds a reference, so a close
    // run by a message handler meanwhile cannot free the context under it.
    int refs;
    bool closed;  // UsbHidClose has begun: nothing more is read or written
};

UsbHidContext* UsbHidOpen(HidLayer& layer, const std::string& path, const UsbHidInfo& info);
// Stops the reader, closes the device and drops the open's reference. A
// second close of the same context does nothing.
void UsbHidClose(UsbHidContext* ctx);
// Keep the context's memory (not the device) until the matching release.
void UsbHidRetain(UsbHidContext* ctx);
void UsbHidRelease(UsbHidContext* ctx);
// Ring read after a READ_WAIT pause that pumps messages. False when the
// context is missing, max is 0, or the device is dead; a context closed during
// the pause reads nothing and succeeds.
bool UsbHidRead(UsbHidContext* ctx, std::uint8_t* out, std::uint32_t max, std::uint32_t* countRead);
// Splits the data into feature reports. False on a missing context, a feature
// length that cannot carry payload (2 or less, or above 257) or a failed send.
bool UsbHidWrite(UsbHidContext* ctx, const std::uint8_t* data, std::uint32_t length,
                 std::uint32_t* countWritten);

}  // namespace sorrix
