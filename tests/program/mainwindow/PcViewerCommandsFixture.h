#pragma once
// The main window with a projector list, for the command tests: menu commands
// by their ids, toolbar buttons by a click on them, the list's right button,
// and a probe that reads a popup menu while it is shown and then closes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "../core/BoxRecorder.h"
#include "PjListRecords.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/ResString.h"
#include "core/Wait.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/Groups.h"
#include "ui/Pump.h"

namespace cmd_test {

// What the linked windows and operations were asked.
struct Calls {
    std::vector<int16_t> control, sensor;
    std::vector<std::pair<int32_t, int16_t>> multi;
    int about = 0, treeLostFocus = 0, groupEdit = 0, refresh = 0;
    int16_t sensorBusyPj = -1;
};
inline Calls& Seen()
{
    static Calls c;
    return c;
}

inline void LinkRecorders()
{
    mainwindow::PcViewerLinks& l = mainwindow::Links();
    l.singleCtlFormLoad = [](int16_t pj) { Seen().control.push_back(pj); };
    l.imageSensorFormShow = [](int16_t pj) { Seen().sensor.push_back(pj); };
    l.multiCtlStart = [](int32_t code, int16_t param) -> int16_t {
        Seen().multi.emplace_back(code, param);
        return 0;
    };
    l.verInfoShow = [] { ++Seen().about; };
    l.treeLostFocus = [] { ++Seen().treeLostFocus; };
    l.popupGroupEditMenuEnable = [] { ++Seen().groupEdit; };
    l.imageSensorBusyPj = [] { return Seen().sensorBusyPj; };
}

// A popup menu as it was on the screen: its handle and the state of its items.
struct ShownPopup {
    HMENU menu = nullptr;
    std::vector<std::pair<std::string, bool>> items;  // text, enabled
};

// Reads the first popup menu that opens within the call and closes it.
class PopupProbe {
 public:
    PopupProbe() { Shown() = {}; }
    static ShownPopup& Shown()
    {
        static ShownPopup s;
        return s;
    }
    template <class Fn>
    static ShownPopup During(Fn&& fn)
    {
        Shown() = {};
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, Tick);
        fn();
        KillTimer(nullptr, timer);
        return Shown();
    }

 private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND popup = FindWindowA("#32768", nullptr);
        if (!popup || !IsWindowVisible(popup)) return;
        auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
        if (menu && !Shown().menu) {
            Shown().menu = menu;
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                char text[128] = {};
                GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                MENUITEMINFOA mi{};
                mi.cbSize = sizeof mi;
                mi.fMask = MIIM_FTYPE | MIIM_STATE;
                GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &mi);
                if (mi.fType & MFT_SEPARATOR) continue;
                Shown().items.emplace_back(text, !(mi.fState & MFS_DISABLED));
            }
        }
        EndMenu();
    }
};

class MainWindowCommands : public testing::Test {
 protected:
    void SetUp() override
    {
        core::ProgramEndHook() = [](unsigned) {};
        mainwindow::Links() = {};
        Seen() = {};
        GlobalInit();
        ResIdOffset = GetACP() == 932 ? 0 : 4000;
        AsianFontUse = ToVBool(GetACP() == 932);
        TwipsPerPixelX = ui::ScreenTwipsPerPixelX();
        TwipsPerPixelY = ui::ScreenTwipsPerPixelY();
        ResFontInit();
        SettingGroupTbl.assign(2257, {});
        RunningConnectTime = 180;
        LinkRecorders();
        mainwindow::Links().pjOpenAndRefreshAll = [] {};
        frmPcViewer.Create();
        ASSERT_TRUE(frmPcViewer.IsLoaded());
        frmPcViewer.tvwMngTree.Add("", ui::TreeView::Relation::Last, "KeyAll", kAllProjectors);
        frmPcViewer.tvwMngTree.Select(frmPcViewer.tvwMngTree.Root());
        ui::PumpPending();
    }
    void TearDown() override
    {
        core::ResetClock();
        if (frmPcViewer.IsLoaded()) frmPcViewer.Unload();
        mainwindow::Links() = {};
        pjlist_test::TableSet({});
        OffLine = DemoStart = kFalse;
    }
    void Fill(std::vector<PjInfo> records)
    {
        pjlist_test::TableSet(std::move(records));
        mainwindow::ManagerViewShow(1);
        mainwindow::PjListFillAll();
    }
    ui::ListView& List() { return frmPcViewer.lvwPjManeger; }
    void Select(const std::vector<int>& rows)
    {
        List().SelectOnly(-1);
        for (int r : rows) List().SetSelected(r, true);
        if (!rows.empty()) List().SetCurrent(rows.front());
        mainwindow::PjListSelChange(0);
    }
    // A menu item as the user chooses it (menu bar or popup).
    void Menu(const std::string& key)
    {
        SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, static_cast<WPARAM>(frmPcViewer.MenuId(key)), 0);
    }
    void MenuId(int id) { SendMessageA(frmPcViewer.Hwnd(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
    // A click on a toolbar button; a disabled one sends nothing.
    void Toolbar(const char* key)
    {
        HWND tb = frmPcViewer.tlbMainTBar.Hwnd();
        RECT r{};
        SendMessageA(tb, TB_GETRECT, static_cast<WPARAM>(frmPcViewer.tlbMainTBar.CommandId(key)),
                     reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(tb, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(tb, WM_LBUTTONUP, 0, at);
    }
    // The right button pressed and released on a row of the list.
    void RightClickRow(int row)
    {
        RECT r{};
        r.left = LVIR_BOUNDS;
        SendMessageA(List().Hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM(r.left + 8, (r.top + r.bottom) / 2);
        // The list follows the mouse until the button comes up (it could be a
        // drag): the release waits in the queue.
        PostMessageA(List().Hwnd(), WM_RBUTTONUP, 0, at);
        SendMessageA(List().Hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    }
    std::string BarText(const std::string& key) const { return LiveText(frmPcViewer.menuBar, key); }
    static std::string LiveText(const ui::Menu& menu, const std::string& key)
    {
        char buf[128] = {};
        GetMenuStringA(menu.Handle(), static_cast<UINT>(menu.CommandId(key)), buf, sizeof buf, MF_BYCOMMAND);
        return buf;
    }

    BoxRecorder boxes;
};

}  // namespace cmd_test
