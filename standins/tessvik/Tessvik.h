#pragma once
// Tessvik.dll, our stand-in for the outside LAN search library: a UDP search
// sent where the caller's record says, answers reported through a callback
// that runs on the library's own thread.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The adapter the search runs on (PjSearchCreate).
struct PjSearchNicRec {
    std::uint16_t Family;   // 2
    std::uint16_t Port;     // 0
    std::uint32_t Address;  // network byte order
    std::uint8_t Zero[16];
    std::uint32_t Mask;  // network byte order
    std::uint32_t Reserved;
};
// Where the requests go (PjSearchStart2).
struct PjSearchDestRec {
    std::uint16_t Family;   // 2
    std::uint16_t Port;     // network byte order
    std::uint32_t Address;  // network byte order
    std::uint8_t Zero[16];
};
// One answer, handed to the callback; valid only during the call.
struct PjSearchInfo {
    std::uint32_t Size;     // sizeof(PjSearchInfo)
    std::uint32_t Address;  // the projector's IPv4 address, network byte order
    std::uint16_t Port;     // the port it answered from, network byte order
    std::uint8_t Reserved1[10];
    std::int32_t Status;  // 0x14: 1 standby, 2 on, other values as the projector says
    std::uint8_t Reserved2[8];
    char AddressText[24];  // 0x20: dotted address, zero-terminated
    std::uint8_t Reserved3[40];
    char Name[40];  // 0x60: projector name, ANSI
};
#pragma pack(pop)
static_assert(sizeof(PjSearchNicRec) == 32);
static_assert(sizeof(PjSearchDestRec) == 24);
static_assert(offsetof(PjSearchInfo, Status) == 0x14);
static_assert(offsetof(PjSearchInfo, AddressText) == 0x20);
static_assert(offsetof(PjSearchInfo, Name) == 0x60);
static_assert(sizeof(PjSearchInfo) == 0x88);

// Callback codes.
enum : int {
    PJSEARCH_RESULT = 0,  // info holds one answer
    PJSEARCH_END = 1,     // the search has ended (after PjSearchStop)
};

// The request and answer datagrams (docs/standins-commands.md).
enum : int {
    PJSEARCH_REQUEST_SIZE = 8,  // "QPJS", version, 3 zero bytes
    PJSEARCH_ANSWER_SIZE = 52,  // "QPJA", version, 3 zero bytes, status (LE), name[40]
    PJSEARCH_VERSION = 2,
};

#ifdef __cplusplus
extern "C" {
#endif

typedef void(CALLBACK* PjSearchCallbackFn)(int context, int code, const PjSearchInfo* info);

// A search on one adapter: a handle (nonzero), or 0 when the adapter's address
// cannot be used.
int WINAPI PjSearchCreate(const PjSearchNicRec* nic);
// version: the request version (2); oncePerAddress: 1 reports each answering
// address once; intervalMs: pause between requests; sendCount: requests sent.
// The search then listens until PjSearchStop. Nonzero when it runs.
int WINAPI PjSearchStart2(int handle, int version, int oncePerAddress, const PjSearchDestRec* dest,
                          int intervalMs, int sendCount, PjSearchCallbackFn callback);
// Ends a running search; its end event (code 1) reaches the callback before
// this returns. Nonzero when a search was running.
int WINAPI PjSearchStop(int handle);
int WINAPI PjSearchDestroy(int handle);

#ifdef __cplusplus
}
#endif
