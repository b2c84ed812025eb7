#pragma once
// The multi-operation state machine under scripted replies: a projector's
// answers in order, the window as the tick sees it, and a fixture with a fleet
// of connected projectors. The clock is the test's: each tick is 500 ms later.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "command/MultiState.h"
#include "core/ModelTables.h"
// clang-format off
#include "command/PjInfo.h"
// clang-format on
#include "core/Globals.h"
#include "core/ResString.h"

namespace multistate_test {

// One answer of the projector: RunStsGet takes rc and flags, StatusGet rc,
// power and (when given) the three mutes.
struct Reply {
    int32_t rc = 0;
    int flags = 0;
    int mute = -1;
    int power = 1;
};
inline Reply Flags(int f)
{
    return {0, f};
}
inline Reply Silent()
{
    return {-3, 0};
}
inline Reply Mute(int m, int power = 1)
{
    return {0, 0, m, power};
}

class ScriptIo : public MultiIo {
 public:
    std::map<int16_t, std::deque<Reply>> replies;  // by projector
    uint32_t now = 5000;
    uint32_t step = 500;  // each tick
    std::map<int16_t, std::string> rows;
    std::vector<int32_t> closed;
    int opens = 0;
    int32_t openResult = 0;
    int16_t infoRc = 0;
    int infoReads = 0;
    int queries = 0;
    int bar = kMultiBarStart;
    int barBeforeEnd = 0;
    int waits = 0;
    bool closing = false;
    bool ended = false;
    bool waitStopped = false;
    bool multiStopped = false;
    std::vector<int16_t> updated;
    int otherIndex = 0;  // queries made while CmdPjIndex named another projector
    // Runs inside the next query (a Stop pressed while it waits).
    void (*duringQuery)() = nullptr;

    uint32_t TickCount() override { return now; }
    int32_t RunStsGet(int16_t p, int16_t, int32_t&) override
    {
        const Reply r = Next(p);
        if (r.rc == 0)
            PjInfoTbl[static_cast<std::size_t>(p)].RunInfo.StsFlags = static_cast<uint8_t>(r.flags);
        return r.rc;
    }
    int32_t StatusGet(int16_t p, int16_t, int32_t&) override
    {
        const Reply r = Next(p);
        PjStatusInfo& s = PjInfoTbl[static_cast<std::size_t>(p)].Sts;
        if (r.rc == 0) {
            s.Power = static_cast<uint8_t>(r.power);
            if (r.mute >= 0) s.PictureMute = s.SoundMute = s.OsdMute = static_cast<uint8_t>(r.mute);
        }
        return r.rc;
    }
    int16_t InfoGetAll(int16_t p, int32_t&, int16_t, int16_t) override
    {
        ++infoReads;
        PjAcqFlags& a = PjInfoTbl[static_cast<std::size_t>(p)].AcqFlg;
        a = {};  // every read starts its flags afresh
        a.AcqDone = true;
        a.AcqOk = infoRc == 0;
        return infoRc;
    }
    void Close(int32_t h) override { closed.push_back(h); }
    int32_t Open(int16_t p) override
    {
        ++opens;
        if (openResult >= 0) {
            CurCommHandle = 900 + opens;
            PjInfoTbl[static_cast<std::size_t>(p)].CommHandle = CurCommHandle;
        }
        return openResult;
    }
    void ListItemUpdate(int16_t row) override { updated.push_back(row); }
    void RowText(int16_t row, const std::string& text) override { rows[row] = text; }
    int BarValue() override { return bar; }
    void BarSet(int v, bool) override { bar = v; }
    void WaitSec(int16_t) override { ++waits; }
    bool WindowClosing() override { return closing; }
    void StopTimers(bool alsoWait) override
    {
        multiStopped = true;
        waitStopped = waitStopped || alsoWait;
    }
    void RunEnded() override
    {
        barBeforeEnd = bar;
        bar = kMultiBarMax;
        ended = true;
    }

 private:
    Reply Next(int16_t p)
    {
        ++queries;
        if (CmdPjIndex != p) ++otherIndex;
        if (duringQuery) {
            duringQuery();
            duringQuery = nullptr;
        }
        auto& q = replies[p];
        if (q.empty()) return Silent();
        const Reply r = q.front();
        q.pop_front();
        return r;
    }
};

class MultiState : public ::testing::Test {
 protected:
    void SetUp() override
    {
        GlobalInit();
        ResIdOffset = 4000;  // English texts, readable in any code page
        PowerOffWaitTime = 0;
        PowerOffModelTbl.clear();
        PowerOffModelCount = 0;
        UsbCntSec = 0;
    }
    void TearDown() override
    {
        PowerOffModelTbl.clear();
        PowerOffModelCount = 0;
        MultiPjList.clear();
        MultiPjCount = 0;
        PjInfoTbl.assign(1, PjInfo{});
        ExecStopReq = AbortRequest = kFalse;
    }
    // n projectors, all connected (MultiSts 1) on handles 100, 101, ...
    void Fleet(int n, int16_t sts = kMultiConnected)
    {
        PjInfoTbl.assign(static_cast<std::size_t>(n), PjInfo{});
        MultiPjList.assign(static_cast<std::size_t>(n), MultiPjRec{});
        for (int i = 0; i < n; ++i) {
            MultiPjRec& e = MultiPjList[static_cast<std::size_t>(i)];
            e.MultiSts = sts;
            e.PjIndex = static_cast<int16_t>(i);
            e.ListRow = static_cast<int16_t>(i + 1);
            e.CommHandle = 100 + i;
            PjInfoTbl[static_cast<std::size_t>(i)].CommHandle = 100 + i;
            PjInfoTbl[static_cast<std::size_t>(i)].OpenSts = kOpenOpen;
        }
        MultiPjCount = static_cast<int16_t>(n);
    }
    void Prepare(int32_t code, int16_t input = 0) { MultiRunPrepare(run, code, input, io.now); }
    // Ticks until the run is done (or limit); the slot's state after each.
    std::vector<int16_t> Run(int limit = 200, std::size_t slot = 0)
    {
        std::vector<int16_t> states;
        for (int i = 0; i < limit && !run.MultiDone; ++i) {
            io.now += io.step;
            MultiTick(run, io);
            states.push_back(run.slots[slot].MultiState);
        }
        return states;
    }
    static std::string S(int32_t id) { return GetResString(id); }

    ScriptIo io;
    MultiRunState run;
};

inline std::deque<Reply> Repeat(Reply r, int n, std::deque<Reply> tail = {})
{
    std::deque<Reply> v(static_cast<std::size_t>(n), r);
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}
inline std::vector<int16_t> States(std::initializer_list<std::pair<int16_t, int>> runs)
{
    std::vector<int16_t> v;
    for (auto [s, n] : runs) v.insert(v.end(), static_cast<std::size_t>(n), s);
    return v;
}

}  // namespace multistate_test

using namespace multistate_test;
