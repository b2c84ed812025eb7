#include "mainwindow/frmPcViewer.h"

#include "command/PjInfoTblLink.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/Main.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "core/Quorrane.h"
#include "core/RegSettings.h"
#include "core/StatusPanels.h"
#include "mainwindow/DragShift.h"
#include "mainwindow/PcViewerCommands.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/PcViewerMenus.h"
#include "mainwindow/PcViewerResSet.h"
#include "mainwindow/PcViewerTimers.h"
#include "mainwindow/PcViewerTree.h"
#include "mainwindow/WindowHooks.h"
#include "settings/Groups.h"
#include "settings/UserList.h"
#include "settings/frmProgress.h"
#include "ui/Scope.h"

frmPcViewerForm frmPcViewer;
int16_t LayoutGap = 60;
int16_t LayoutTop = 390;

namespace mainwindow {
PcViewerLinks& Links()
{
    static PcViewerLinks links;
    return links;
}
}  // namespace mainwindow

// A handler of the main window that pumps messages: a close meanwhile waits
// for its end.
class PumpingScope {
 public:
    explicit PumpingScope(frmPcViewerForm& f) : m_form(f) { ++m_form.m_pumping; }
    ~PumpingScope() { --m_form.m_pumping; }
    PumpingScope(const PumpingScope&) = delete;
    PumpingScope& operator=(const PumpingScope&) = delete;

 private:
    frmPcViewerForm& m_form;
};

namespace {

// A shutdown step that fails is skipped; the next one runs.
template <class Fn>
void Step(Fn&& fn) noexcept
{
    try {
        fn();
    } catch (...) {
    }
}

bool MainWindowState(core::MainWindowState& out)
{
    if (!frmPcViewer.IsLoaded()) return false;
    out.normal = frmPcViewer.State() == ui::WindowState::Normal;
    const ui::TwipsRect r = frmPcViewer.RectTwips();
    out.top = static_cast<float>(r.top);
    out.left = static_cast<float>(r.left);
    for (int i = 0; i < 13; ++i)
        out.columnWidth[i] =
            i < frmPcViewer.lvwPjManeger.ColumnCount()
                ? static_cast<float>(frmPcViewer.lvwPjManeger.ColumnWidth(i) * ::TwipsPerPixelX)
                : 0;
    out.path = frmPcViewer.path();
    return true;
}

// A user.lst whose read failed is never written over; one the read refused
// is refused by the writer again, with its message.
bool UserListMayBeSaved()
{
    return settings::UserListMayBeSaved();
}

void NoticeDirectoryChange()
{
    uint8_t directory = 0;
    int32_t result = 0;
    auto fn =
        core::QuorraneProc<int32_t(WINAPI*)(int32_t, uint8_t*, int32_t, int32_t*)>("PJNoticeDirectoryChange");
    fn(1, &directory, 0, &result);
}

}  // namespace

frmPcViewerForm::frmPcViewerForm()
{
    tmrTbar.SetOneShot(true);
    tmrTbar.OnTick([this] { tmrTbar_Timer(); });
    tmrPjManagerClickEvent.SetOneShot(true);
    tmrClosePending.OnTick([this] { ClosePendingCheck(); });
}

frmPcViewerForm::~frmPcViewerForm()
{
    m_shutdown = true;
    Unload();
}

int frmPcViewerForm::MenuId(const std::string& key) const
{
    return mainwindow::PcViewerMenuId(*this, key);
}

void frmPcViewerForm::Create()
{
    mainwindow::PcViewerMenusBuild(*this);
    ui::FormSpec spec;
    spec.className = kClassName;
    spec.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    spec.menuBar = &menuBar;
    spec.keyPreview = true;
    // Edit keys Ctrl+X/C/V and Del (Projector menu) and F2 for Group > Rename
    // (OnKeyDown) are routed by PcViewerTree.
    for (const ui::Shortcut& s : mainwindow::PcViewerEditShortcuts(*this)) spec.shortcuts.push_back(s);
    spec.shortcuts.push_back({VK_F1, 0, MenuId("mnuPcHelp")});
    m_shutdown = false;
    m_closePending = false;
    {
        ui::BusyScope<bool> loading(m_loading);
        Load(spec);
    }
    if (!IsLoaded()) return;
    HWND tree = tvwMngTree.Hwnd();
    StartHook2(tree);
    mainwindow::ShiftWatchStart();
    m_path = StartPath;
    m_inStartUp = true;
    // Shown once loaded, maximised when it was so at the last end.
    if (!Visible()) ShowWindow(Hwnd(), MainMaximum ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void frmPcViewerForm::OnLoad()
{
    MainFormLoaded = kTrue;
    if (HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1))) {
        SendMessageA(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    core::MainWindowStateHook() = MainWindowState;
    try {
        CreateControls();
        RouteCommands();
        LoadSteps();
    } catch (const std::exception&) {
        MainFormLoaded = kFalse;
    }
}

void frmPcViewerForm::LoadSteps()
{
    using mainwindow::LinkCall;
    using mainwindow::Links;
    tmrTbar.SetEnabled(false);
    PcViewerResSet();
    menuBar.SetVisible(mnuFileExport, FileMenuExport != 0);
    PositionSettingLoad();
    LayoutGap = mainwindow::LayoutLength(4, ::TwipsPerPixelY);
    LayoutTop = mainwindow::LayoutLength(26, ::TwipsPerPixelY);
    int16_t mode = 0;
    PcViewerResize(mode);
    core::LastStartupTimes().readStart = core::StartupClockMs();
    frmProgress.LoadUserList();
    core::LastStartupTimes().userListRead = core::StartupClockMs();
    GroupTableCheck(GroupTbl);
    LinkCall(Links().makePjManegerTree);
    core::LastStartupTimes().treeBuilt = core::StartupClockMs();
    LinkCall(Links().groupMenuEnabledSet);
    LinkCall(Links().managerViewShow);
    prgStatus.SetVisible(false);
    LinkCall(Links().toolbarMultiVisible);
}

void frmPcViewerForm::RouteCommands()
{
    auto devSettings = [] { mainwindow::LinkCall(mainwindow::Links().devSettingDlgShow); };
    OnClick(MenuId(mnuFileExit), [this] { mnuFileExit_Click(); });
    mainwindow::PjListRoutes(*this);
    mainwindow::PcViewerTimersRoute(*this);
    // The tree's events, the list's mouse (drag), Group > Create/Delete/Rename,
    // the tree popup and Projector > Cut/Copy/Paste/Delete with their list-popup
    // twins are routed there.
    mainwindow::PcViewerTreeRoutes(*this);
    mainwindow::PcViewerCommandRoutes(*this);
    OnClick(MenuId(mnuDspRefresh), [this] { mnuDspRefresh_Click(); });
    OnClick(MenuId(mnuPjNameEdit), [this] { mnuPjNameEdit_Click(); });
    OnClick(MenuId(mnuPopManegerNameEdit), [this] { mnuPjNameEdit_Click(); });
    OnClick(MenuId(mnuOptionDeviceSet), devSettings);
    OnClick(tlbMainTBar.CommandId(KeyDevOption), devSettings);
}

void frmPcViewerForm::Refresh()
{
    if (!IsLoaded()) return;
    RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void frmPcViewerForm::OnResize(int, int, UINT kind)
{
    StatusBarPlace();
    tlbMainTBar.AutoSize();
    if (kind == SIZE_MINIMIZED || m_inStartUp || m_loading) return;
    int16_t mode = 1;
    PcViewerResize(mode);
}

void frmPcViewerForm::OnKeyDown(int& vk, int)
{
    if (vk == VK_F2 && mainwindow::PcViewerTreeKeyDown(vk)) {
        vk = 0;
        return;
    }
    if (vk == VK_F2 && !m_inKeyCmd) mnuPjNameEdit_Click();
}

void frmPcViewerForm::OnKeyPress(int& ch)
{
    if (ch != VK_ESCAPE) return;
    ExecStopReq = kTrue;
    ch = 0;
}

void frmPcViewerForm::OnActivate(bool active)
{
    if (!active) mainwindow::ShiftWatchForget();
}

void frmPcViewerForm::OnKeyUp(int& vk, int)
{
    if (vk != VK_F5 || m_inKeyCmd) return;
    ui::BusyScope<bool> keyCmd(m_inKeyCmd);
    mnuDspRefresh_Click();
}

bool frmPcViewerForm::OnMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT& result)
{
    switch (msg) {
        case WM_SYSCOMMAND:
            // The close box and Alt+F4 take the way of File > Exit here; Wine's
            // default handling drops a posted close command.
            if ((wParam & 0xFFF0) != SC_CLOSE) return false;
            RequestClose();
            result = 0;
            return true;
        case WM_QUERYENDSESSION:
            result = TRUE;
            return true;
        case WM_ENDSESSION:
            // The session ends with this process: save as File > Exit does, now.
            if (wParam) {
                ExecStopReq = kTrue;
                AbortRequest = kTrue;
                ShutdownSteps();
            }
            result = 0;
            return true;
        default:
            return false;
    }
}

bool frmPcViewerForm::OperationRunning() const
{
    // The load pumps too, while user.lst is read.
    return ExecBusy || CmdExecBusy || m_pumping > 0 || m_loading;
}

bool frmPcViewerForm::OnQueryUnload()
{
    if (m_shutdown) return true;
    if (OperationRunning()) {
        // Connections stay open under a running call: it is asked to stop, and
        // the unload follows once it has returned.
        ExecStopReq = kTrue;
        AbortRequest = kTrue;
        m_closePending = true;
        tmrClosePending.SetEnabled(true);
        return false;
    }
    return true;
}

void frmPcViewerForm::ClosePendingCheck()
{
    if (OperationRunning()) return;
    tmrClosePending.SetEnabled(false);
    m_closePending = false;
    RequestClose();
}

void frmPcViewerForm::RequestClose()
{
    if (IsLoaded() && OnQueryUnload()) Unload();
}

void frmPcViewerForm::OnUnload()
{
    ShutdownSteps();
}

void frmPcViewerForm::ShutdownSteps()
{
    if (m_shutdown) return;
    m_shutdown = true;
    tmrClosePending.SetEnabled(false);
    // The steps below pump: a USB tick would tell the user of a plug or open
    // the device-setting list over the closing window.
    tmrUSB.SetEnabled(false);
    tmrProcUSB.SetEnabled(false);
    Step([] { SetCursor(LoadCursor(nullptr, IDC_WAIT)); });
    Step(NoticeDirectoryChange);
    Step([] { PjInfoTblLinks().closeAll(); });
    Step(OptionSettingSave);
    Step(PositionSettingSave);
    Step(OtherSettingSave);
    Step(IniSettingCreate);
    Step([] {
        if (!UserListMayBeSaved() || frmProgress.SaveUserList()) return;
        // A write the file layer saw fail has told the user; a save that broke off did not.
        core::ShowMessageBox(GetResString(112) + "\n" + UserListPath(), GetResString(3),
                             MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    });
    Step([] { SetCursor(LoadCursor(nullptr, IDC_ARROW)); });
    Step(StopHook2);
    Step(mainwindow::ShiftWatchStop);
    core::MainWindowStateHook() = [](core::MainWindowState&) { return false; };
    core::ProgramEnd(0);
}

void frmPcViewerForm::mnuFileExit_Click()
{
    RequestClose();
}

void frmPcViewerForm::mnuDspRefresh_Click()
{
    if (m_inRefresh) return;
    ui::BusyScope<bool> refresh(m_inRefresh);
    PumpingScope pumping(*this);
    mainwindow::LinkCall(mainwindow::Links().refresh);
    mainwindow::PjListSelChange(-1);
    mainwindow::LinkCall(mainwindow::Links().toolbarStateSet);
}

void frmPcViewerForm::mnuPjNameEdit_Click()
{
    if (lvwPjManeger.SelectedCount() != 1) return;
    lvwPjManeger.EditLabel(lvwPjManeger.NextSelected(-1));
}

void frmPcViewerForm::tmrTbar_Timer()
{
    m_inStartUp = false;
    m_inKeyCmd = false;
    mainwindow::LinkCall(mainwindow::Links().toolbarStateSet);
}
