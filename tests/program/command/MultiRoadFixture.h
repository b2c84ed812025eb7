#pragma once
// Multi operations over the whole road: a main list of our own (rows tagged
// with their record), the execute-and-wait window driven as a user drives it,
// and simulated projectors on loopback TCP and on pseudo-terminals COM120-139.
#include <windows.h>

#include <string>
#include <vector>

// Before PjInfo.h, whose PjModelCode() hides the table's type of that name.
#include "core/ModelTables.h"
// clang-format off
#include "CommRoadFixture.h"
// clang-format on
#include "MultiMainForm.h"
#include "UserDriver.h"
#include "command/MultiCtl.h"
#include "command/frmDevOpenWait.h"

class MultiRoad : public CommRoad {
 protected:
    void SetUp() override
    {
        CommRoad::SetUp();
        if (HasFatalFailure()) return;
        ResIdOffset = 4000;  // English texts, readable in any code page
        ASSERT_TRUE(mainForm().Open());
        mainForm().list.Clear();
        MultiMainListLink().list = [] { return &mainForm().list; };
        MultiMainListLink().itemUpdate = [](int16_t row) { updated().push_back(row); };
        updated().clear();
        MultiPowerOnDelay = 0;
        PowerOffWaitTime = 0;
        CmdExecBusy = ExecBusy = kFalse;
        // The operation's seconds (power-on delay, power-off wait) pass quickly;
        // the pauses between LAN open attempts keep their length, so that a
        // silent projector is not hammered with opens.
        core::Clock().waitSec = [](int16_t s) {
            if (frmDevOpenWait.ExecState != 2) return core::WaitSecElapsed(s);
            waits().push_back(s);
            ui::PumpFor(20);
        };
        BoxRecorder::DefaultAnswer() = IDOK;
    }
    void TearDown() override
    {
        if (frmDevOpenWait.IsLoaded()) frmDevOpenWait.FormUnload();
        mainForm().Unload();
        MultiMainListLink() = MultiMainList{};
        PowerOffModelTbl.clear();
        PowerOffModelCount = 0;
        CommRoad::TearDown();
    }
    static MultiMainForm& mainForm()
    {
        static MultiMainForm form;
        return form;
    }
    static std::vector<int16_t>& updated()
    {
        static std::vector<int16_t> rows;
        return rows;
    }
    // A row of the main list for record i (its tag), with texts in columns 1-4.
    void ListRecord(int16_t i)
    {
        ui::ListView& list = mainForm().list;
        const int row = list.AddRow("Key" + std::to_string(i), PjInfoTbl[i].SetName, i);
        list.SetText(row, 1, "dev" + std::to_string(i));
        list.SetText(row, 2, "set" + std::to_string(i));
        list.SetText(row, 3, PjInfoTbl[i].DevSet.DeviceSel == kDeviceSerial ? "serial" : "lan");
        list.SetText(row, 4, std::to_string(i));
    }
    void SelectAll()
    {
        for (int r = 0; r < mainForm().list.Count(); ++r) mainForm().list.SetSelected(r, true);
    }
    // A LAN projector at 127.0.1.(n + 2), id 1, in state power; its sim target.
    std::string Lan(int n, bool on, int16_t* index = nullptr)
    {
        const std::string addr = "127.0.1." + std::to_string(n + 2);
        const int port = sim.AddTcpProjector(addr, 0, {{1, 0, 4, ""}});
        EXPECT_GT(port, 0) << sim.LastError();
        const std::string target = SimTcp(addr, port);
        Prepare(target, on);
        const int16_t i = AddLan(addr, port);
        if (index) *index = i;
        ListRecord(i);
        return target;
    }
    std::string Serial(int com, bool on, int16_t* index = nullptr)
    {
        EXPECT_TRUE(sim.AddSerialLine(com, 38400, {{1, 0, 4, ""}})) << sim.LastError();
        const std::string target = SimCom(com);
        Prepare(target, on);
        const int16_t i = AddSerial(com, 38400);
        if (index) *index = i;
        ListRecord(i);
        return target;
    }
    void Prepare(const std::string& target, bool on)
    {
        sim.SetState(target, 1, "power", on ? "1" : "0");
        sim.SetState(target, 1, "warm_ms", "600");
        sim.SetState(target, 1, "cool_ms", "600");
    }
    std::string State(const std::string& target, const char* key) { return sim.GetState(target, 1)[key]; }
    static std::string Row(int row) { return frmDevOpenWait.lvwMultiList.Text(row - 1, 0); }
    static std::string S(int32_t id) { return GetResString(id); }
    static bool RunEnded() { return frmDevOpenWait.ExecState == -999; }

    // Runs MultiCtlStart(code, param) with the driver's steps; the result.
    int16_t Start(testui::UserDriver& driver, int32_t code, int16_t param = 0, DWORD withinMs = 240000)
    {
        int16_t r = 99;
        const auto problems = driver.Run([&] { r = MultiCtlStart(code, param); }, withinMs);
        for (const std::string& p : problems) ADD_FAILURE() << p;
        EXPECT_FALSE(frmDevOpenWait.IsLoaded());
        EXPECT_FALSE(ExecBusy);
        EXPECT_FALSE(CmdExecBusy);
        EXPECT_FALSE(ExecStopReq);
        EXPECT_FALSE(AbortRequest);
        return r;
    }

    testui::UserDriver driver{[] { return frmDevOpenWait.Hwnd(); }};
};
