/*
 * Carries out the main window's menu, toolbar and popup commands and connects them to their
 * controls. PcViewerCommandRoutes registers the handlers and fills the links that are still empty;
 * the handlers reach the other windows and the multi-projector control through those links, so
 * either can be replaced beforehand. Input signal items are built at run time by
 * MultiSignalMenuMake, while their command ids are routed in advance as fixed ranges. The popup
 * menu takes its enabled states from the menu bar just before it opens, so the menu bar has to be
 * up to date first.
 */
#include "mainwindow/PcViewerCommands.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <functional>

#include "command/CommDev.h"
#include "command/MultiCtl.h"
#include "command/DispStr.h"
#include "command/Offline.h"
#include "command/PjInfo.h"
#include "command/PjOp.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "core/ResString.h"
#include "core/StatusPanels.h"
#include "core/Wait.h"
#include "mainwindow/GroupMenus.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PcViewerTree.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/ToolbarState.h"
#include "mainwindow/frmPcViewer.h"
#include "mainwindow/frmVerInfo.h"
#include "settings/Groups.h"
#include "singlecontrol/frmImageSensor.h"
#include "singlecontrol/frmSingleCtl.h"
#include "ui/Pump.h"

namespace mainwindow {
namespace {

constexpr const char* kBarSignalParent = "mnuPjMultiCtlSelSignalSel";
constexpr const char* kPopSignalParent = "mnuPopManegerMultiSignalSel";

// Builds the key of a numbered menu item: "mnuPjMultiCtlMute" and 3 give "mnuPjMultiCtlMute(3)".
std::string Indexed(const char* name, int index)
{
    return std::string(name) + "(" + std::to_string(index) + ")";
}

ui::ListView& List()
{
    return frmPcViewer.lvwPjManeger;
}

bool AllProjectorsNodeSelected()
{
    const auto node = frmPcViewer.tvwMngTree.Selected();
    // IndexOf counts from 0 here, so 0 is the first node, which SelectedNodeIndex calls 1.
    return node && frmPcViewer.tvwMngTree.IndexOf(node) == 0;
}

// The one selected row's projector index; none unless exactly one row is
// selected (the scan stops at the second).
std::optional<int16_t> SingleSelectedPj()
{
    const ui::ListView& list = List();
    const int first = list.NextSelected(-1);
    if (first < 0 || list.NextSelected(first) >= 0) return std::nullopt;
    return static_cast<int16_t>(list.Tag(first));
}

void mnuFileOffLine_Click()
{
    ui::Menu& m = frmPcViewer.menuBar;
    // The state before the click; the rest of the function uses it to tell entering from leaving
    // offline mode.
    const bool checked = m.Checked("mnuFileOffLine");
    // A program started in demo mode cannot leave offline mode: the message is shown and the check
    // mark stays.
    if (DemoStart && checked) {
        core::ShowMessageBox(GetResString(13), GetResString(3),
                             MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
        return;
    }
    m.SetChecked("mnuFileOffLine", !checked);
    // Entering fills the offline table before OffLine is set. The connections are closed while
    // OffLine still has its old value, and the simulation's records are ended once it has the new
    // one.
    if (!checked) DemoPjInfoTblSeed();
    CommDevCloseAll();
    OffLine = ToVBool(m.Checked("mnuFileOffLine"));
    if (checked) PjInfoTblSimulationEnd();
    // The mode and the connections changed: the menus follow them.
    ToolbarStateSet();
}

void mnuDspSelectAll_Click()
{
    // One message selects every row (a virtual list takes index -1 as all).
    if (List().Count() > 0) List().SetSelected(-1, true);
    PjListSelChange(0);
    ListCountStatusSet();
}

// Run-time errors of the two window commands are ignored.
void mnuPjControl_Click()
{
    try {
        const auto pj = SingleSelectedPj();
        // With no row or several rows selected, or with the link unset, the command does nothing.
        if (pj && Links().singleCtlFormLoad) Links().singleCtlFormLoad(*pj);
    } catch (const std::exception&) {
    }
}

void mnuPjImageSensor_Click()
{
    try {
        const auto pj = SingleSelectedPj();
        if (pj && Links().imageSensorFormShow) Links().imageSensorFormShow(*pj);
    } catch (const std::exception&) {
    }
}

void MultiCommand(int32_t code, int16_t param)
{
    if (Links().multiCtlStart) Links().multiCtlStart(code, param);
}

// Passed by the power and mute commands; the signal command passes an input code in its place.
constexpr int16_t kParamTrue = -1;

void mnuPjMultiCtlSelSignal_Click(int index)
{
    // Before the first refresh the table is empty and item 0 is the menu's own
    // "Input1": input code 1. A later item without an entry is a stale command
    // of a hidden item and sends nothing: a guessed input would switch every
    // selected projector to it.
    try {
        if (const auto code = MultiSignalCode(index))
            MultiCommand(14, *code);
        else if (index == 0 && MultiSignalTbl.empty())
            MultiCommand(14, 1);
    } catch (const std::exception&) {
    }
}

void mnuPjCutConnect_Click()
{
    const SelectionFacts facts = SelectionFactsOf(List(), AllProjectorsNodeSelected());
    // Nothing is closed here: the idle time is pushed past the limit and the connection timer does
    // the rest.
    for (const int16_t pj : CutConnectTargets(facts))
        PjInfoTbl[static_cast<size_t>(pj)].IdleTime = CutConnectMark();
    // The connection timer closes the marked connections while the second passes.
    WaitSec(1);
    // Set after the wait, so that the toolbar shows the connection states the timer has left.
    ToolbarStateSet();
}

void mnuPcHelp_Click()
{
    LinkCall(Links().treeLostFocus);
    const std::string file = HelpFilePath(ResIdOffset);
    INT_PTR r = 0;
    // When the help file is missing, r stays 0 and falls into the general message 1432 below.
    if (FileExists(file)) r = HelpShellOpen()(frmPcViewer.Hwnd(), file);
    // ShellExecute reports success with a value above 32; a missing association for the file type
    // has its own message.
    if (r > 32) return;
    const int32_t msg = r == SE_ERR_NOASSOC ? 1431 : 1432;
    core::ShowMessageBox(GetResString(msg), "Kestrune", MB_OK | MB_ICONINFORMATION);
}

void mnuVersion_Click()
{
    LinkCall(Links().verInfoShow);
}

INT_PTR ShellOpen(HWND owner, const std::string& file)
{
    // The returned HINSTANCE is no real handle, just a result number, so it is converted to an
    // integer for the caller to compare.
    return reinterpret_cast<INT_PTR>(
        ShellExecuteA(owner, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

POINT MousePosition()
{
    POINT pt{};
    GetCursorPos(&pt);
    return pt;
}

// The list's right button released: the current row becomes the selection's
// signal, then the popup.
void ListRightButtonUp()
{
    const int cur = List().Current();
    // The selection flag is set before MenuStateSet, whose link reads it to enable the popup's
    // Cut, Copy and Delete. Without a current row the popup still opens, with the states as they
    // stand.
    if (cur >= 0) {
        PjListSelChange(static_cast<int16_t>(cur));
        ToolbarStateSet();
        GroupTbl.PjListSelected = kTrue;
    }
    MenuStateSet();
}

// A toolbar click lets the pending messages run first.
void ToolbarRoute(frmPcViewerForm& f, const char* key, void (*command)())
{
    // The command is a plain function pointer, copied into the handler so that it outlives this
    // call. A lambda that captures something cannot be passed here.
    f.OnClick(f.tlbMainTBar.CommandId(key), [command] {
        ui::PumpPending();
        command();
    });
}

void MenuRoute(frmPcViewerForm& f, const std::string& key, std::function<void()> command)
{
    f.OnClick(f.MenuId(key), std::move(command));
}

// Item 0 exists in both menus from the start and is routed by its own id. The later items are
// added after this runs, so their ids are routed as a range: id kSignalBarFirst + 3 arrives as i =
// 2 and stands for item 3.
void SignalRoutes(frmPcViewerForm& f)
{
    MenuRoute(f, Indexed("mnuPjMultiCtlSelSignal", 0), [] { mnuPjMultiCtlSelSignal_Click(0); });
    MenuRoute(f, Indexed("mnuPopManegerMultiSignal", 0), [] { mnuPjMultiCtlSelSignal_Click(0); });
    f.OnCommandRange(kSignalBarFirst + 1, kSignalItemsMax - 1, BN_CLICKED,
                     [](int i) { mnuPjMultiCtlSelSignal_Click(i + 1); });
    f.OnCommandRange(kSignalPopFirst + 1, kSignalItemsMax - 1, BN_CLICKED,
                     [](int i) { mnuPjMultiCtlSelSignal_Click(i + 1); });
}

void MultiRoutes(frmPcViewerForm& f)
{
    const auto powerOn = [] { MultiCommand(12, kParamTrue); };
    const auto powerOff = [] { MultiCommand(13, kParamTrue); };
    MenuRoute(f, "mnuPjMultiCtlPowOn", powerOn);
    MenuRoute(f, "mnuPjMultiCtlPowOff", powerOff);
    MenuRoute(f, "mnuPopManegerMulti(0)", powerOn);
    MenuRoute(f, "mnuPopManegerMulti(1)", powerOff);
    ToolbarRoute(f, KeyMltPowOn, powerOn);
    ToolbarRoute(f, KeyMltPowOff, powerOff);
    for (int i = 0; i < 6; ++i) {
        // Captured by value, as the loop variable is gone when the click comes. The six mute items
        // send codes 15 to 20, and the same item number sends the same code from all three menus.
        const auto mute = [i] { MultiCommand(15 + i, kParamTrue); };
        for (const char* name : {"mnuPjMultiCtlMute", "mnuPopManegerMultiMute", "mnuPopToolbarMultiMute"})
            MenuRoute(f, Indexed(name, i), mute);
    }
    SignalRoutes(f);
    // These two buttons send no command themselves; they open a menu at the mouse position.
    ToolbarRoute(f, KeyMltMute, PopupMenuShowA);
    ToolbarRoute(f, KeyMltSelSignal, PopupMenuShowB);
}

// Brings the items in line with the captions, adding those that are missing. Items are hidden, not
// removed, so a later longer list can reuse them with the same ids: going from five captions to
// three shows items 0 to 2 and hides 3 and 4.
void SignalItemsSet(ui::Menu& menu, const char* parent, const char* name, int firstId,
                    const std::vector<std::string>& captions)
{
    const auto n = static_cast<int>(captions.size());
    for (int i = 0; i < n; ++i) {
        const std::string key = Indexed(name, i);
        if (!menu.Has(key)) menu.AddItem(parent, key, firstId + i, key);
        menu.SetVisible(key, true);
        menu.SetCaption(key, captions[static_cast<size_t>(i)]);
    }
    // Item 0 belongs to the menu's design and stays.
    for (int i = std::max(n, 1); menu.Has(Indexed(name, i)); ++i) menu.SetVisible(Indexed(name, i), false);
}

}  // namespace

// An empty result means there is no entry for the index; a stored code of 0 is still a value and
// is sent.
std::optional<uint8_t> MultiSignalCode(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= MultiSignalTbl.size()) return std::nullopt;
    return MultiSignalTbl[static_cast<size_t>(index)];
}

int32_t CutConnectMark()
{
    // Past the limit, and past the count the timer recomputes a LAN connection's
    // idle time below: with a limit under that count a mark of limit + 1 would be
    // counted back to the connection's traffic and the connection kept.
    return std::max<int32_t>(RunningConnectTime, kIdleCountCeiling) + 1;
}

std::vector<int16_t> CutConnectTargets(const SelectionFacts& f)
{
    std::vector<int16_t> out;
    for (const SelectedRow& r : f.selected) {
        // Rows whose port text begins with "COM" are not cut. The index is checked here, before it
        // is used on the table below.
        if (r.port.rfind("COM", 0) == 0 || !PjIndexValid(r.pjIndex)) continue;
        // The projector the running image sensor window works with keeps its connection.
        if (f.iSensorRunning && f.iSensorPjIndex == r.pjIndex) continue;
        if (PjInfoTbl[static_cast<size_t>(r.pjIndex)].OpenSts != kOpenClosed) out.push_back(r.pjIndex);
    }
    return out;
}

void MultiSignalMenuMake()
{
    std::vector<std::string> captions;
    // SignalRoutes covers just this many ids in each menu; an item beyond them would have no
    // handler.
    const size_t n = std::min<size_t>(MultiSignalTbl.size(), kSignalItemsMax);
    for (size_t i = 0; i < n; ++i) captions.push_back(MakeInputMenuStr(MultiSignalTbl[i], i == 0 ? 1 : 0));
    frmPcViewerForm& f = frmPcViewer;
    // Each menu on its own: a failing step leaves the other one right.
    try {
        SignalItemsSet(f.menuBar, kBarSignalParent, "mnuPjMultiCtlSelSignal", kSignalBarFirst, captions);
    } catch (const std::exception&) {
    }
    try {
        SignalItemsSet(f.mnuPopManegerSel, kPopSignalParent, "mnuPopManegerMultiSignal", kSignalPopFirst,
                       captions);
    } catch (const std::exception&) {
    }
}

void MenuStateSet()
{
    frmPcViewerForm& f = frmPcViewer;
    const ui::Menu& bar = f.menuBar;
    ui::Menu& pop = f.mnuPopManegerSel;
    // Each popup item takes the enabled state of the menu bar item with the same command, so the
    // rules for enabling are kept in one place.
    const struct {
        const char* popup;
        const char* main;
    } pairs[] = {
        {"mnuPopManeger(0)", "mnuPjControl"},
        {"mnuPopManegerImageSensor", "mnuPjImageSensor"},
        {"mnuPopManegerMultiSel", "mnuPjMultiCtl"},
        {"mnuPopManegerMulti(0)", "mnuPjMultiCtlPowOn"},
        {"mnuPopManegerMulti(1)", "mnuPjMultiCtlPowOff"},
        {"mnuPopManegerMultiSignalSel", kBarSignalParent},
        {"mnuPopManegerNameEdit", "mnuPjNameEdit"},
        {"mnuPopManegerCutConnect", "mnuPjCutConnect"},
    };
    for (const auto& p : pairs) pop.SetEnabled(p.popup, bar.Enabled(p.main));
    for (int i = 0; i < 6; ++i) {
        const bool on = bar.Enabled(Indexed("mnuPjMultiCtlMute", i));
        pop.SetEnabled(Indexed("mnuPopManegerMultiMute", i), on);
        // The toolbar's mute menu gets the same states; PopupMenuShowA opens it as it finds it.
        f.mnuPopMultiMute.SetEnabled(Indexed("mnuPopToolbarMultiMute", i), on);
    }
    // Cut, Copy, Paste and Delete follow the tree, the selection and the clipboard instead of the
    // menu bar. This must come before Popup, which shows the menu with the states it has then.
    LinkCall(Links().popupGroupEditMenuEnable);
    const POINT pt = MousePosition();
    pop.Popup("mnuPopManegerSel", f.Hwnd(), pt.x, pt.y);
}

void PopupMenuShowA()
{
    const POINT pt = MousePosition();
    frmPcViewer.mnuPopMultiMute.Popup("mnuPopMultiMute", frmPcViewer.Hwnd(), pt.x, pt.y);
}

void PopupMenuShowB()
{
    const POINT pt = MousePosition();
    // Opens the menu bar's own signal submenu, so its items, captions and routes serve the toolbar
    // button as well.
    frmPcViewer.menuBar.Popup(kBarSignalParent, frmPcViewer.Hwnd(), pt.x, pt.y);
}

std::string HelpFilePath(int32_t resIdOffset)
{
    char buf[MAX_PATH + 1] = {};
    // The returned length cuts the buffer to the path; the buffer is one byte longer than the size
    // passed, so a terminating zero always remains.
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    // One separator also when the program lies in a drive's root.
    const std::string folder = AddLastSlash(PathPartGet(std::string(buf, n), 1));
    // Resource offset 0 chooses the J help file, any other offset the E one.
    return folder + (resIdOffset == 0 ? "KestruneHelpJ.chm" : "KestruneHelpE.chm");
}

// Returns a reference, so assigning to it replaces the function mnuPcHelp_Click opens the help
// with.
ShellOpenFn& HelpShellOpen()
{
    static ShellOpenFn fn = ShellOpen;
    return fn;
}

void PcViewerCommandRoutes(frmPcViewerForm& f)
{
    MenuRoute(f, "mnuFileOffLine", mnuFileOffLine_Click);
    MenuRoute(f, "mnuDspSelectAll", mnuDspSelectAll_Click);
    MenuRoute(f, "mnuPjControl", mnuPjControl_Click);
    MenuRoute(f, "mnuPopManeger(0)", mnuPjControl_Click);
    ToolbarRoute(f, KeyDspSignalCtl, mnuPjControl_Click);
    MenuRoute(f, "mnuPjImageSensor", mnuPjImageSensor_Click);
    MenuRoute(f, "mnuPopManegerImageSensor", mnuPjImageSensor_Click);
    MultiRoutes(f);
    MenuRoute(f, "mnuPjCutConnect", mnuPjCutConnect_Click);
    MenuRoute(f, "mnuPopManegerCutConnect", mnuPjCutConnect_Click);
    MenuRoute(f, "mnuPcHelp", mnuPcHelp_Click);
    ToolbarRoute(f, KeyHelpHelp, mnuPcHelp_Click);
    MenuRoute(f, "mnuVersion", mnuVersion_Click);
    // The right click comes as a notification of the list, not as a menu command, and so has a
    // route of its own.
    f.OnNotifyCode(frmPcViewerForm::kLvwPjManeger, NM_RCLICK, [](NMHDR*) -> LRESULT {
        ListRightButtonUp();
        return 0;
    });
    // This hook and the links below are set only where still empty, so a function put there
    // earlier is kept and a second call replaces nothing.
    if (!MultiSignalMenuShow) MultiSignalMenuShow = MultiSignalMenuMake;
    PcViewerLinks& l = Links();
    if (!l.singleCtlFormLoad) l.singleCtlFormLoad = [](int16_t pj) { frmSingleCtl.FormLoad(pj); };
    if (!l.imageSensorFormShow) l.imageSensorFormShow = [](int16_t pj) { frmImageSensor.FormShow(pj); };
    if (!l.multiCtlStart) l.multiCtlStart = MultiCtlStart;
    if (!l.verInfoShow) l.verInfoShow = VerInfoShow;
    if (!l.treeLostFocus) l.treeLostFocus = tvwMngTree_LostFocus;
    if (!l.popupGroupEditMenuEnable)
        l.popupGroupEditMenuEnable = [] {
            // The same rules as for the menu bar in GroupMenuObjSet, applied to the popup menu
            // through its own keys.
            EntryGroupEditMenuEnable(frmPcViewer.tvwMngTree, GroupTbl.PjListSelected,
                                     frmPcViewer.mnuPopManegerSel, kPopEntryMenuKeys,
                                     ToVBool(GroupTbl.GroupClipTbl[0] != 0));
        };
}

}  // namespace mainwindow
