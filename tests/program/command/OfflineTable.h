#pragma once
// The command layer offline over a projector table of n empty records, as the
// offline tests start from (no Quorrane: the simulation answers).
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "core/Globals.h"
#include "core/Quorrane.h"

inline void OfflineTableSet(int n)
{
    core::SetQuorranePath("C:\\nowhere\\Quorrane.dll");
    GlobalInit();
    GainItemTblInit();
    OffLine = kTrue;
    PjInfoTblClear();
    PjInfoTbl.assign(static_cast<std::size_t>(n), PjInfo{});
    PjInfoCount = static_cast<int16_t>(n);
    DemoPjInfoTbl.assign(static_cast<std::size_t>(n), DemoPjInfo{});
}
