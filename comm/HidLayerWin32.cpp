/*
 * Puts HID access on the real Windows calls: SetupAPI finds the interfaces, CreateFile opens one,
 * and the hidsdi and hidpi functions describe it and set features. Input reads are overlapped,
 * with each HidRead carrying its own OVERLAPPED and event in impl. A read must therefore be
 * prepared before its first start, and released only when none is in flight. Starting and polling
 * both report a HidIo, while cancelling blocks. One process-wide pointer selects this layer or a
 * substitute.
 */
#include "HidLayer.h"

#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <memory>

namespace {

HANDLE ToWin(HidHandle h)
{
    return static_cast<HANDLE>(h);
}

struct OverlappedRead {
    OVERLAPPED ov{};
};

// Errors that mean the handle or device can no longer be used become Gone; all others become
// Failed, which leaves the caller free to read again. For example, ERROR_OPERATION_ABORTED after a
// cancel gives Failed.
HidIo ClassifyError(DWORD err)
{
    switch (err) {
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_INVALID_HANDLE:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_NOT_READY:
        case ERROR_BAD_COMMAND:
            return HidIo::Gone;
        default:
            return HidIo::Failed;
    }
}

class Win32Hid final : public HidLayer {
 public:
    std::vector<std::string> EnumerateInterfaces() override
    {
        std::vector<std::string> paths;
        GUID hidGuid;
        HidD_GetHidGuid(&hidGuid);
        HDEVINFO set =
            SetupDiGetClassDevsA(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        // A failed query looks the same to the caller as no devices: an empty list.
        if (set == INVALID_HANDLE_VALUE) return paths;
        SP_DEVICE_INTERFACE_DATA ifData{};
        ifData.cbSize = sizeof ifData;
        for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, i, &ifData); ++i) {
            DWORD size = 0;
            // Called without a buffer just to learn the size. If it reports none, size stays 0 and
            // the check below skips the interface.
            SetupDiGetDeviceInterfaceDetailA(set, &ifData, nullptr, 0, &size, nullptr);
            if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) continue;
            std::unique_ptr<BYTE[]> mem(new BYTE[size]);
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(mem.get());
            // The fixed structure's size, not the allocated one: SetupAPI uses it to check the
            // layout and refuses other values.
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
            if (!SetupDiGetDeviceInterfaceDetailA(set, &ifData, detail, size, nullptr, nullptr)) continue;
            paths.emplace_back(detail->DevicePath);
        }
        SetupDiDestroyDeviceInfoList(set);
        return paths;
    }

    HidHandle Open(const std::string& path) override
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        // CreateFile marks failure with INVALID_HANDLE_VALUE, but callers and Close test for
        // nullptr.
        return h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

    void Close(HidHandle h) override
    {
        if (h) CloseHandle(ToWin(h));
    }

    bool GetAttributes(HidHandle h, HidAttributes& out) override
    {
        HIDD_ATTRIBUTES a{};
        a.Size = sizeof a;
        if (!HidD_GetAttributes(ToWin(h), &a)) return false;
        out.vendorId = a.VendorID;
        out.productId = a.ProductID;
        return true;
    }

    bool GetCaps(HidHandle h, HidCapabilities& out) override
    {
        PHIDP_PREPARSED_DATA pre = nullptr;
        if (!HidD_GetPreparsedData(ToWin(h), &pre)) return false;
        HIDP_CAPS caps{};
        const bool ok = HidP_GetCaps(pre, &caps) == HIDP_STATUS_SUCCESS;
        // Freed before the status is looked at, so a failed HidP_GetCaps does not leak it.
        HidD_FreePreparsedData(pre);
        if (!ok) return false;
        out.usagePage = caps.UsagePage;
        out.usage = caps.Usage;
        out.inputLength = caps.InputReportByteLength;
        out.outputLength = caps.OutputReportByteLength;
        out.featureLength = caps.FeatureReportByteLength;
        return true;
    }

    bool SetFeature(HidHandle h, const std::uint8_t* report, std::uint32_t length) override
    {
        return HidD_SetFeature(ToWin(h), const_cast<std::uint8_t*>(report), length) != FALSE;
    }

    bool ReadPrepare(HidRead& read) override
    {
        auto* r = new OverlappedRead;
        // Manual-reset, so the signal of a finished read lasts until ReadStart resets it.
        r->ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!r->ov.hEvent) {
            delete r;
            return false;
        }
        read.impl = r;
        return true;
    }

    void ReadRelease(HidRead& read) override
    {
        auto* r = static_cast<OverlappedRead*>(read.impl);
        if (!r) return;
        CloseHandle(r->ov.hEvent);
        delete r;
        read.impl = nullptr;
    }

    HidIo ReadStart(HidHandle h, HidRead& read) override
    {
        auto* r = static_cast<OverlappedRead*>(read.impl);
        // The event outlives the wipe: each read needs a clean OVERLAPPED but reuses the same
        // event.
        HANDLE ev = r->ov.hEvent;
        r->ov = OVERLAPPED{};
        r->ov.hEvent = ev;
        ResetEvent(ev);
        read.transferred = 0;
        DWORD n = 0;
        if (ReadFile(ToWin(h), read.buffer, read.length, &n, &r->ov)) {
            // A read that completes at once still takes its size from the poll, so transferred is
            // set in one place.
            return ReadPoll(h, read);
        }
        const DWORD err = GetLastError();
        return err == ERROR_IO_PENDING ? HidIo::Pending : ClassifyError(err);
    }

    HidIo ReadPoll(HidHandle h, HidRead& read) override
    {
        auto* r = static_cast<OverlappedRead*>(read.impl);
        DWORD n = 0;
        // FALSE means no waiting: a read in flight fails with ERROR_IO_INCOMPLETE and is reported
        // as Pending.
        if (GetOverlappedResult(ToWin(h), &r->ov, &n, FALSE)) {
            read.transferred = n;
            return HidIo::Done;
        }
        const DWORD err = GetLastError();
        return err == ERROR_IO_INCOMPLETE ? HidIo::Pending : ClassifyError(err);
    }

    void ReadCancel(HidHandle h, HidRead& read) override
    {
        auto* r = static_cast<OverlappedRead*>(read.impl);
        // This only requests the cancel; the read may still complete first, and its size is then
        // dropped.
        CancelIoEx(ToWin(h), &r->ov);
        DWORD n = 0;
        GetOverlappedResult(ToWin(h), &r->ov, &n, TRUE);  // the buffer is ours again only after this
    }
};

// Not owned; null selects the Win32 layer.
HidLayer* g_layer = nullptr;

}  // namespace

HidLayer& Win32HidLayer()
{
    static Win32Hid layer;
    return layer;
}

HidLayer& CurrentHidLayer()
{
    return g_layer ? *g_layer : Win32HidLayer();
}

void SetHidLayer(HidLayer* layer)
{
    g_layer = layer;
}
