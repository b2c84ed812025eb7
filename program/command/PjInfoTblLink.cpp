/*
 * Keeps one program-wide set of function pointers for projector-table and connection operations,
 * filled with the real ones on first use.
 */
#include "command/PjInfoTblLink.h"

#include "command/CommDev.h"
#include "command/DevCall.h"
#include "command/PjInfo.h"

namespace {

void StoreAll()
{
    PjInfoTblStore(-1);
}

PjInfoTblLink Real()
{
    return {PjInfoTblClear, StoreAll, CommDevCloseAll, DevCommGetLastError};
}

}  // namespace

PjInfoTblLink& PjInfoTblLinks()
{
    static PjInfoTblLink link = Real();
    return link;
}

void PjInfoTblLinkReset()
{
    PjInfoTblLinks() = Real();
}
