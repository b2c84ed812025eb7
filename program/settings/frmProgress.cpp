#include "settings/frmProgress.h"

#include <commctrl.h>

#include "command/PjInfoTblLink.h"
#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/ResString.h"
#include "settings/DevSetting.h"
#include "settings/UserList.h"
#include "ui/Pump.h"

frmProgressForm frmProgress;

namespace {
enum { kLblMsg = 101, kPbrPrgBar = 102 };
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
}  // namespace

frmProgressForm::frmProgressForm()
{
    tmrLoadSetting.SetOneShot(true);
    tmrSaveSetting.SetOneShot(true);
    tmrLoadSetting.OnTick([this] { tmrLoadSetting_Timer(); });
    tmrSaveSetting.OnTick([this] { tmrSaveSetting_Timer(); });
}

frmProgressForm::~frmProgressForm()
{
    Unload();
}

void frmProgressForm::OnLoad()
{
    const int w = ui::TwipsToPixelsX(4680);
    lblMsg.Attach(AddControl("STATIC", kLblMsg, "", WS_VISIBLE | SS_LEFT, 12, 10, w - 24, 18));
    pbrPrgBar.Attach(AddControl(PROGRESS_CLASSA, kPbrPrgBar, "", WS_VISIBLE, 12, 34, w - 24, 20));
    // Window texts: the form font, the language font on the message, its text.
    SetFont(SetFormFont(Hwnd()));
    if (AsianFontUse) SetLangFont(lblMsg.Hwnd());
    lblMsg.SetText(GetResString(2905));
}

void frmProgressForm::pbrPrgBar_Move(int16_t step)
{
    if (!IsLoaded()) return;
    const int v = static_cast<int16_t>(pbrPrgBar.Value() + step);
    // A step past the end is dropped whole; the end of the run fills the bar.
    if (v >= pbrPrgBar.Min() && v <= pbrPrgBar.Max()) pbrPrgBar.SetValue(v);
    ui::PumpPending();
}

void frmProgressForm::Run(int max, int32_t msgId, ui::FormTimer& timer)
{
    ui::FormSpec spec;
    spec.className = "KestruneFrmProgress";
    spec.style = WS_POPUP | WS_DLGFRAME;
    spec.width = ui::TwipsToPixelsX(4680);
    spec.height = ui::TwipsToPixelsY(1110);
    spec.center = true;
    if (!IsLoaded() && !Load(spec)) return;
    pbrPrgBar.SetRange(0, max);
    pbrPrgBar.SetValue(0);
    lblMsg.SetText(GetResString(msgId));
    timer.SetEnabled(true);
    ShowModal(nullptr);
}

void frmProgressForm::LoadUserList()
{
    Run(kLoadMax, 2905, tmrLoadSetting);
}

void frmProgressForm::SaveUserList()
{
    Run(kSaveMax, 2904, tmrSaveSetting);
}

void frmProgressForm::tmrLoadSetting_Timer()
{
    ui::PumpPending();
    {
        RunningScope scope(this);
        const std::string path = UserListPath();
        settings::UserListSession session(path);
        GroupListDataLoadFile(path);
        DevSettingLoad();
    }
    Finish();
}

void frmProgressForm::tmrSaveSetting_Timer()
{
    ui::PumpPending();
    {
        RunningScope scope(this);
        const std::string path = UserListPath();
        // Settings and group data reach the disk in one write.
        settings::UserListSession session(path);
        PjInfoTblLinks().storeAll();
        GroupListDataSaveFile(path);
        session.Commit();
    }
    Finish();
}

void frmProgressForm::Finish()
{
    if (!IsLoaded()) return;
    pbrPrgBar.SetValue(pbrPrgBar.Max());
    ui::PumpPending();
    Unload();
}
