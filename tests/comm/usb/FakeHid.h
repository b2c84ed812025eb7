/*
 * Plays the HID class driver in memory, so the library's reader can be driven without hardware. A
 * test plugs a device in under a path and queues reports. The library finds the path by
 * enumeration, opens it to a handle, and its reader calls ReadStart and ReadPoll, which both
 * settle the read in Complete. Test and reader run on different threads, so one mutex guards the
 * device lists, the input queues, the log and the read count. A test that changes what a running
 * reader looks at has to hold that mutex too.
 */
#pragma once
// A HID class driver with devices the test plugs in and out. Input reports are
// queued per device; reads complete from that queue or stay pending. Every call
// a reader makes is logged, so tests can check its order and pacing.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HidLayer.h"

// The default ids and capabilities pass the library's filter, so a device plugged in unchanged is
// listed; a test changes one field to see it refused.
struct FakeHidDevice {
    HidAttributes attributes{0xFFFF, 0x0001};
    HidCapabilities caps{0xFF01, 1, 64, 64, 64};
    bool capsReadable = true;
    bool openable = true;
    enum class ReadMode { Normal, Fail, Gone } readMode = ReadMode::Normal;
    std::deque<std::vector<std::uint8_t>> input;
    std::vector<std::vector<std::uint8_t>> features;  // every report sent, as sent
    bool featureFails = false;
};

class FakeHid final : public HidLayer {
 public:
    std::mutex m;
    std::vector<std::string> order;  // enumeration order of present paths
    std::map<std::string, std::shared_ptr<FakeHidDevice>> devices;
    std::vector<std::string> log;  // reader calls: start pending poll cancel release pause fail gone done
    bool prepareFails = false;
    DWORD prepareDelayMs = 0;  // a reader slow to start keeps the open waiting
    // This is one count for the whole fake, not one per device. Complete and ReadCancel set it to
    // zero instead of counting down, so it means something with one reader at a time.
    int pendingReads = 0;      // reads started and not finished or cancelled
    bool releasedWhilePending = false;

    // Each call makes a new device with default settings, even under a path used before. Unplug a
    // path before plugging it in again, or the enumeration would list it twice.
    std::shared_ptr<FakeHidDevice> Plug(const std::string& path)
    {
        std::lock_guard<std::mutex> g(m);
        auto d = std::make_shared<FakeHidDevice>();
        devices[path] = d;
        order.push_back(path);
        return d;
    }
    void Unplug(const std::string& path)
    {
        std::lock_guard<std::mutex> g(m);
        devices.erase(path);
        std::erase(order, path);
    }
    void Queue(const std::shared_ptr<FakeHidDevice>& d, std::vector<std::uint8_t> report)
    {
        std::lock_guard<std::mutex> g(m);
        d->input.push_back(std::move(report));
    }
    int Count(const std::string& what)
    {
        std::lock_guard<std::mutex> g(m);
        int n = 0;
        for (const auto& e : log) n += e == what;
        return n;
    }
    // Returns a copy, so a test can walk it while a reader still appends to the log.
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> g(m);
        return log;
    }

    std::vector<std::string> EnumerateInterfaces() override
    {
        std::lock_guard<std::mutex> g(m);
        return order;
    }
    HidHandle Open(const std::string& path) override
    {
        std::lock_guard<std::mutex> g(m);
        auto it = devices.find(path);
        if (it == devices.end() || !it->second->openable) return nullptr;
        // The handle given out is the bare address of the device, so this entry must stay until
        // Close. Two opens of one device make two entries.
        handles.push_back(it->second);
        return it->second.get();
    }
    void Close(HidHandle h) override
    {
        std::lock_guard<std::mutex> g(m);
        for (auto it = handles.begin(); it != handles.end(); ++it)
            if (it->get() == h) {
                // Removes one entry per call, which keeps OpenHandles exact when a device is open
                // twice.
                handles.erase(it);
                break;
            }
    }
    bool GetAttributes(HidHandle h, HidAttributes& out) override
    {
        std::lock_guard<std::mutex> g(m);
        out = Dev(h).attributes;
        return true;
    }
    bool GetCaps(HidHandle h, HidCapabilities& out) override
    {
        std::lock_guard<std::mutex> g(m);
        if (!Dev(h).capsReadable) return false;
        out = Dev(h).caps;
        return true;
    }
    bool SetFeature(HidHandle h, const std::uint8_t* report, std::uint32_t length) override
    {
        std::lock_guard<std::mutex> g(m);
        FakeHidDevice& d = Dev(h);
        if (d.featureFails || d.readMode == FakeHidDevice::ReadMode::Gone) return false;
        d.features.emplace_back(report, report + length);
        return true;
    }
    // Device handles opened and not closed yet.
    int OpenHandles()
    {
        std::lock_guard<std::mutex> g(m);
        return static_cast<int>(handles.size());
    }

    bool ReadPrepare(HidRead&) override
    {
        // Sleeps without the mutex, so other threads can use the fake while an open waits for this
        // reader.
        if (prepareDelayMs) ::Sleep(prepareDelayMs);
        return !prepareFails;
    }
    void ReadRelease(HidRead&) override
    {
        std::lock_guard<std::mutex> g(m);
        // The buffer may go once the read is released, so a read still counted here is remembered
        // for the test to check.
        if (pendingReads > 0) releasedWhilePending = true;
        log.push_back("release");
    }
    HidIo ReadStart(HidHandle h, HidRead& read) override
    {
        std::lock_guard<std::mutex> g(m);
        log.push_back("start");
        // Counted before Complete runs: a read that settles at once brings the count back to zero,
        // a pending one leaves it raised.
        ++pendingReads;
        return Complete(h, read);
    }
    HidIo ReadPoll(HidHandle h, HidRead& read) override
    {
        std::lock_guard<std::mutex> g(m);
        log.push_back("poll");
        return Complete(h, read);
    }
    void ReadCancel(HidHandle, HidRead&) override
    {
        std::lock_guard<std::mutex> g(m);
        log.push_back("cancel");
        pendingReads = 0;
    }
    void Pause(DWORD ms) override
    {
        {
            // The inner block gives the mutex back before the sleep; otherwise each pause would
            // lock out the test.
            std::lock_guard<std::mutex> g(m);
            log.push_back("pause");
        }
        ::Sleep(ms);
    }

 private:
    std::vector<std::shared_ptr<FakeHidDevice>> handles;  // keeps unplugged but open devices alive

    static FakeHidDevice& Dev(HidHandle h) { return *static_cast<FakeHidDevice*>(h); }

    // The caller holds the mutex, which is not recursive, so nothing here may lock it again. Gone
    // and Fail are looked at before the queue, so a device in either mode delivers no report, even
    // if some are queued.
    HidIo Complete(HidHandle h, HidRead& read)
    {
        FakeHidDevice& d = Dev(h);
        if (d.readMode == FakeHidDevice::ReadMode::Gone) {
            pendingReads = 0;
            log.push_back("gone");
            return HidIo::Gone;
        }
        if (d.readMode == FakeHidDevice::ReadMode::Fail) {
            pendingReads = 0;
            log.push_back("fail");
            return HidIo::Failed;
        }
        if (d.input.empty()) return HidIo::Pending;
        const auto report = std::move(d.input.front());
        d.input.pop_front();
        // A report longer than the read's buffer is cut, and the rest is lost because the report
        // has already left the queue.
        const std::size_t n = std::min<std::size_t>(report.size(), read.length);
        std::copy_n(report.begin(), n, read.buffer);
        read.transferred = static_cast<std::uint32_t>(n);
        pendingReads = 0;
        log.push_back("done");
        return HidIo::Done;
    }
};
