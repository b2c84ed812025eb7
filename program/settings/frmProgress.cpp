#include "settings/frmProgress.h"

#include <commctrl.h>

#include "command/PjInfoTblLink.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/ResString.h"
#include "settings/DevSetting.h"
#include "settings/UserList.h"
#include "ui/Layout.h"
#include "ui/Pump.h"
#include "ui/Scope.h"
#include "ui/Texts.h"

frmProgressForm frmProgress;

namespace {
constexpr int kLoadMax = 4768;
constexpr int kSaveMax = 22816;

frmProgressForm* g_running = nullptr;
void MoveRunning(int16_t step)
{
    if (g_running) g_running->pbrPrgBar_Move(step);
}

// The progress hook points at this window only while its work runs.
class RunningScope {
 public:
    explicit RunningScope(frmProgressForm* form) : m_previous(g_running), m_hook(settings::ProgressHook())
    {
        g_running = form;
        settings::ProgressHook() = MoveRunning;
    }
    ~RunningScope()
    {
        g_running = m_previous;
        settings::ProgressHook() = m_hook;
    }

 private:
    frmProgressForm* m_previous;
    settings::ProgressFn m_hook;
};

// Reading takes the group sections first, writing the settings first.
void LoadWork()
{
    const std::string path = UserListPath();
    settings::UserListSession session(path);
    GroupListDataLoadFile(path);
    DevSettingLoad();
}

void SaveWork()
{
    const std::string path = UserListPath();
    // Settings and group data reach the disk in one write.
    settings::UserListSession session(path);
    PjInfoTblLinks().storeAll();
    GroupListDataSaveFile(path);
    session.Commit();
}
}  // namespace

void ProgressResSet()
{
    frmProgress.SetFont(SetFormFont(frmProgress.Hwnd()));
    if (AsianFontUse) SetLangFont(frmProgress.Item(frmProgressForm::kLblMsg));
    const ui::TextEntry texts[] = {{ui::ControlText(frmProgress, frmProgressForm::kLblMsg), 2905}};
    ui::ApplyTexts(texts, GetResString);
}

frmProgressForm::frmProgressForm()
{
    tmrLoadSetting.SetOneShot(true);
    tmrSaveSetting.SetOneShot(true);
    tmrLoadSetting.OnTick([this] { RunWork(LoadWork); });
    tmrSaveSetting.OnTick([this] { RunWork(SaveWork); });
    tmrBarShow.SetOneShot(true);
    tmrBarShow.OnTick([this] { ShowBar(); });
}

frmProgressForm::~frmProgressForm()
{
    Unload();
}

void frmProgressForm::OnLoad()
{
    const ui::ControlSpec controls[] = {
        {ui::Bind(ui::kLabel, lblMsg), kLblMsg, 180, 150, 4320, 270, SS_LEFT},
        {ui::Bind(ui::kProgress, pbrPrgBar), kPbrPrgBar, 180, 510, 4320, 300},
    };
    ui::CreateControls(*this, controls);
    ProgressResSet();
}

void frmProgressForm::pbrPrgBar_Move(int16_t step)
{
    if (!IsLoaded()) return;
    const int v = static_cast<int16_t>(m_barValue + step);
    // A step past the end is dropped whole; the end of the run fills the bar.
    if (v >= 0 && v <= m_barMax && v != m_barValue) {
        m_barValue = v;
        if (GetTickCount64() - m_barShownAt >= tmrBarShow.Interval())
            ShowBar();
        else if (!tmrBarShow.Enabled())
            tmrBarShow.SetEnabled(true);
    }
    ui::PumpPending();
}

void frmProgressForm::SetBar(int value)
{
    m_barValue = value;
    ShowBar();
}

void frmProgressForm::ShowBar()
{
    tmrBarShow.SetEnabled(false);
    if (!IsLoaded()) return;
    pbrPrgBar.SetValue(m_barValue);
    m_barShownAt = GetTickCount64();
}

bool frmProgressForm::Run(int max, int32_t msgId, ui::FormTimer& timer, Work work)
{
    if (Visible() || InModal()) return false;  // a run is on already
    m_failed = false;
    m_ran = false;
    ui::FormSpec spec;
    spec.className = "KestruneFrmProgress";
    spec.style = WS_POPUP | WS_DLGFRAME;
    spec.widthTwips = 4680;
    spec.heightTwips = 1110;
    spec.center = true;
    if (IsLoaded() || Load(spec)) {
        m_barMax = max;
        pbrPrgBar.SetRange(0, max);
        SetBar(0);
        lblMsg.SetText(GetResString(msgId));
        timer.SetEnabled(true);
        ShowModal(nullptr);
    }
    // The modal run ended without the tick (WM_QUIT pending, no window): the
    // work is still done, so start-up and shutdown neither hang nor skip it.
    if (!m_ran) {
        if (IsLoaded()) timer.SetEnabled(false);
        RunWork(work);
    }
    return !m_failed;
}

void frmProgressForm::RunWork(Work work)
{
    // Whatever the work throws, the window closes and the caller learns of it.
    m_ran = true;
    ui::CloseOnExit close(*this);
    ui::PumpPending();
    try {
        RunningScope scope(this);
        work();
    } catch (const std::exception& e) {
        m_failed = true;
        ui::ReportHandlerError(e.what());
        return;
    } catch (...) {
        m_failed = true;
        ui::ReportHandlerError("unknown exception");
        return;
    }
    if (!IsLoaded()) return;
    SetBar(m_barMax);
    ui::PumpPending();
}

bool frmProgressForm::LoadUserList()
{
    return Run(kLoadMax, 2905, tmrLoadSetting, LoadWork);
}

bool frmProgressForm::SaveUserList()
{
    return Run(kSaveMax, 2904, tmrSaveSetting, SaveWork);
}
