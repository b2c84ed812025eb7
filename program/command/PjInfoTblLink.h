#pragma once
// What the rest of the program asks of the projector table and its
// connections: the message boxes, the settings file and the program's start
// and end. Each member defaults to the real operation; tests may point one
// elsewhere and put it back with PjInfoTblLinkReset().
#include <cstdint>

struct PjInfoTblLink {
    void (*clear)();                        // PjInfoTblClear
    void (*storeAll)();                     // PjInfoTblStore(-1): the store, then user.lst
    void (*closeAll)();                     // CommDevCloseAll
    int32_t (*lastError)(int32_t& handle);  // DevCommGetLastError
};

PjInfoTblLink& PjInfoTblLinks();
void PjInfoTblLinkReset();
