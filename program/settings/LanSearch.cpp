/*
 * Lists the network adapters and runs a LAN search on one of them through Tessvik.dll, which is
 * loaded at first use. The order of calls is PjSearchOpen, PjSearchBegin, reading by PjSearchCount
 * and PjSearchResultGet, then PjSearchEnd and PjSearchClose. Answers arrive in PjSearchCallback,
 * possibly on another thread, and atomics guard the result table they share with the readers.
 * Handle, address, mask and port are kept once for the program, so one search can be open at a
 * time.
 */
#include "settings/LanSearch.h"

#include <winsock2.h>

#include <atomic>
#include <cstring>
#include <map>

#include "core/ByteText.h"
#include "core/Paths.h"
#include "ui/Pump.h"

namespace {

struct PjSearchResult {
    int32_t Status;
    uint8_t Address[24];
    uint8_t Name[40];
};

#pragma pack(push, 1)
struct PjSearchNicRec {
    uint16_t Family;
    uint16_t Port;
    uint32_t Address;
    uint8_t Zero[16];
    uint32_t Mask;
    uint32_t Reserved;
};
struct PjSearchDestRec {
    uint16_t Family;
    uint16_t Port;
    uint32_t Address;
    uint8_t Zero[16];
};
#pragma pack(pop)
// The library gets these records as untyped pointers, so a changed layout would not show in the
// calls. The first one adds up to 2 + 2 + 4 + 16 + 4 + 4 = 32 bytes.
static_assert(sizeof(PjSearchNicRec) == 32);
static_assert(sizeof(PjSearchDestRec) == 24);

constexpr std::size_t kInfoStatus = 0x14;
constexpr std::size_t kInfoAddress = 0x20;
// The name is the last field read: 0x60 plus 40 bytes means an answer block must hold at least 136
// bytes.
constexpr std::size_t kInfoName = 0x60;

int32_t PjSearchHandle = 0;
uint32_t PjSearchLocalAddr = 0;
uint32_t PjSearchMask = 0;
int32_t PjSearchPort = 0;
std::atomic<bool> PjSearchDone{false};
PjSearchResult PjSearchResults[kPjSearchMax + 1];
// Published after its entry is complete; readers load it before the entries.
std::atomic<int32_t> PjSearchResultCount{0};
std::atomic<int32_t> g_dropped{0};
// The table takes answers only between a start and the next stop or clear;
// a clear waits until no callback is inside the table, so an answer the
// library delivers late (after a stop that did not wait for its thread)
// neither lands in the next search nor races the clear.
std::atomic<bool> g_accepting{false};
std::atomic<int> g_writers{0};

void PassMessages()
{
    ui::PumpPending();
}

// The length is bounded by the field, so a text without a closing zero is not read past its end.
// Trailing spaces and control characters are cut.
std::string TrimEnd(const char* text, std::size_t max)
{
    std::string s(text, strnlen(text, max));
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
    return s;
}

// Tessvik.dll beside the program, bound once per entry.
struct TessvikLibrary {
    HMODULE module = nullptr;
    std::map<std::string, FARPROC> entries;
    settings::TessvikApi api;
};

// Only successes are remembered; after a failed load or lookup the next call tries again.
FARPROC TessvikEntry(TessvikLibrary& lib, const char* name)
{
    if (auto it = lib.entries.find(name); it != lib.entries.end()) return it->second;
    if (!lib.module) {
        char buf[MAX_PATH + 1] = {};
        const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
        const std::string path = AddLastSlash(PathPartGet(std::string(buf, n), 1)) + "Tessvik.dll";
        lib.module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!lib.module) throw settings::TessvikError("The LAN search library cannot be loaded: " + path);
    }
    FARPROC proc = GetProcAddress(lib.module, name);
    if (!proc) throw settings::TessvikError(std::string("Tessvik.dll has no function ") + name);
    lib.entries.emplace(name, proc);
    return proc;
}

template <class Fn>
void Bind(TessvikLibrary& lib, Fn& slot, const char* name)
{
    if (!slot) slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(TessvikEntry(lib, name)));
}

TessvikLibrary& Library()
{
    static TessvikLibrary lib;
    return lib;
}

const settings::TessvikApi& Api()
{
    return settings::TessvikApiHook() ? *settings::TessvikApiHook() : Library().api;
}

// Each call binds its own entry at its first use, passing messages around it.
template <class Fn, class... Args>
int Call(Fn settings::TessvikApi::*member, const char* name, Args... args)
{
    // With a hook set, the DLL is not loaded at all, and the hook's own table must supply the
    // entry.
    if (!settings::TessvikApiHook()) Bind(Library(), Library().api.*member, name);
    const Fn fn = Api().*member;
    if (!fn) throw settings::TessvikError(std::string("Tessvik.dll has no function ") + name);
    // Window messages are handled here and after the call, so other program code can run before
    // this function returns.
    PassMessages();
    const int rc = fn(args...);
    PassMessages();
    return rc;
}

}  // namespace

namespace settings {

AdaptersInfoFn& AdaptersInfoHook()
{
    static AdaptersInfoFn fn = ::GetAdaptersInfo;
    return fn;
}

const TessvikApi*& TessvikApiHook()
{
    static const TessvikApi* api = nullptr;
    return api;
}

int32_t& LanSearchPort()
{
    static int32_t port = 5320;
    return port;
}

int32_t PjSearchDropped()
{
    return g_dropped.load();
}

bool PjSearchIsDone()
{
    return PjSearchDone.load();
}

}  // namespace settings

// The first call asks only for the buffer size, the second fills the buffer. If either fails, the
// list stays as it was; if no Ethernet or wireless adapter is found, it is emptied and the result
// is also false. Each adapter gives just its first address, mask and gateway.
bool GetNicList(std::vector<NicInfo>& list)
{
    ULONG size = 0;
    const ULONG first = settings::AdaptersInfoHook()(nullptr, &size);
    if (first != ERROR_SUCCESS && first != ERROR_BUFFER_OVERFLOW) return false;
    std::vector<unsigned char> buf(size ? size : sizeof(IP_ADAPTER_INFO));
    size = static_cast<ULONG>(buf.size());
    auto* info = reinterpret_cast<PIP_ADAPTER_INFO>(buf.data());
    if (settings::AdaptersInfoHook()(info, &size) != ERROR_SUCCESS) return false;
    std::vector<NicInfo> out;
    for (const IP_ADAPTER_INFO* a = info; a; a = a->Next) {
        if (a->Type != MIB_IF_TYPE_ETHERNET && a->Type != IF_TYPE_IEEE80211) continue;
        NicInfo n;
        n.NicName = TrimEnd(a->Description, sizeof a->Description);
        n.IpAddress = TrimEnd(a->IpAddressList.IpAddress.String, sizeof a->IpAddressList.IpAddress.String);
        n.SubnetMask = TrimEnd(a->IpAddressList.IpMask.String, sizeof a->IpAddressList.IpMask.String);
        n.DefaultGateway = TrimEnd(a->GatewayList.IpAddress.String, sizeof a->GatewayList.IpAddress.String);
        out.push_back(std::move(n));
    }
    list = std::move(out);
    return !list.empty();
}

void PjSearchClear()
{
    // The gate closes before the wait. A callback counts itself in before it looks at the gate, so
    // it either finds the gate closed or is waited for here.
    g_accepting.store(false);
    while (g_writers.load() != 0) Sleep(0);
    std::memset(PjSearchResults, 0, sizeof PjSearchResults);
    PjSearchResultCount.store(0);
    g_dropped.store(0);
}

bool PjSearchOpen(const std::string& ip, const std::string& mask, int32_t port)
{
    if (PjSearchHandle != 0) return false;
    PjSearchClear();
    // inet_addr returns network byte order, which the records and the broadcast sum in
    // PjSearchBegin use unchanged.
    PjSearchLocalAddr = inet_addr(ip.c_str());
    PjSearchMask = inet_addr(mask.c_str());
    PjSearchPort = port;
    PjSearchNicRec nic{};
    nic.Family = AF_INET;
    nic.Address = PjSearchLocalAddr;
    nic.Mask = PjSearchMask;
    PjSearchHandle = Call(&settings::TessvikApi::create, "PjSearchCreate", static_cast<const void*>(&nic));
    PjSearchDone = false;
    return PjSearchHandle != 0;
}

bool PjSearchBegin()
{
    if (PjSearchHandle == 0) return false;
    PjSearchClear();
    PjSearchDestRec dest{};
    dest.Family = AF_INET;
    dest.Port = htons(static_cast<u_short>(PjSearchPort));
    dest.Address = (PjSearchLocalAddr & PjSearchMask) | ~PjSearchMask;
    // The flag and the gate are set before the start, because answers can arrive before that call
    // returns.
    PjSearchDone = false;
    g_accepting.store(true);
    const int rc = Call(&settings::TessvikApi::start2, "PjSearchStart2", static_cast<int>(PjSearchHandle), 2,
                        1, static_cast<const void*>(&dest), 500, 3, &PjSearchCallback);
    if (rc == 0) g_accepting.store(false);
    return rc != 0;
}

bool PjSearchEnd()
{
    if (PjSearchHandle == 0) return false;
    if (Call(&settings::TessvikApi::stop, "PjSearchStop", static_cast<int>(PjSearchHandle)) == 0)
        return false;
    // Waits a limited time for the callback to report the end, with messages still handled. The
    // table is then cleared in either case, so results must be read before PjSearchEnd.
    ui::PumpUntil([] { return PjSearchDone.load(); }, 1000);
    PjSearchClear();
    return true;
}

bool PjSearchClose()
{
    if (PjSearchHandle == 0) return false;
    Call(&settings::TessvikApi::destroy, "PjSearchDestroy", static_cast<int>(PjSearchHandle));
    PjSearchHandle = 0;
    return true;
}

int32_t PjSearchCount()
{
    // The acquire pairs with the release in the callback: entries below the count returned are
    // complete.
    return PjSearchHandle == 0 ? 0 : PjSearchResultCount.load(std::memory_order_acquire);
}

void PjSearchResultGet(int32_t index, std::string& name, std::string& address, int32_t& status)
{
    name.clear();
    address.clear();
    status = 0;
    // Index 0 is the first answer. The table has one entry more than the callback fills, so
    // kPjSearchMax itself is a valid index and gives an empty result.
    if (PjSearchHandle == 0 || index < 0 || index > kPjSearchMax) return;
    const PjSearchResult& r = PjSearchResults[index];
    name = ByteArrayToStr(r.Name, 39);
    // Read within the field: a peer that fills all 24 bytes leaves no zero.
    address.assign(reinterpret_cast<const char*>(r.Address),
                   strnlen(reinterpret_cast<const char*>(r.Address), sizeof r.Address));
    status = r.Status;
}

// A zero context or code 1 marks the search as done, and codes -5 to -1 are ignored. Any other
// code with a block is taken as an answer and copied, so the block is not needed after the return.
void CALLBACK PjSearchCallback(int32_t context, int32_t code, const uint8_t* info)
{
    if (context == 0) {
        PjSearchDone = true;
        return;
    }
    if (code >= -5 && code <= -1) return;
    if (code == 1) {
        PjSearchDone = true;
        return;
    }
    if (!info) return;
    g_writers.fetch_add(1);
    if (g_accepting.load()) {
        const int32_t n = PjSearchResultCount.load(std::memory_order_relaxed);
        // A full table keeps its first answers; later ones are only counted, for PjSearchDropped.
        if (n >= kPjSearchMax) {
            g_dropped.fetch_add(1);
        } else {
            PjSearchResult& r = PjSearchResults[n];
            std::memcpy(&r.Status, info + kInfoStatus, sizeof r.Status);
            std::memcpy(r.Address, info + kInfoAddress, sizeof r.Address);
            std::memcpy(r.Name, info + kInfoName, sizeof r.Name);
            // The count goes up last, so a reader that sees n + 1 finds entry n fully written.
            PjSearchResultCount.store(n + 1, std::memory_order_release);
        }
    }
    g_writers.fetch_sub(1);
}
