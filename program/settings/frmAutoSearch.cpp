/*
 * Runs the modal search window over one SerialSearch object. FormLoad blocks until the window has
 * closed; Start creates the search and switches the timer on, and each tick takes one step,
 * appends new finds to the list box and updates picture and status. When a step reports that the
 * search is over, the tick closes the window. Cancel and a refused close request do no more than
 * set the shared AbortRequest flag, so the closing is again left to a tick.
 */
#include "settings/frmAutoSearch.h"

#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/InputCheck.h"
#include "core/ResString.h"
#include "ui/Layout.h"
#include "ui/Texts.h"

frmAutoSearchForm frmAutoSearch;

namespace {

constexpr int kInnerWidth = 4800;
constexpr int kInnerHeight = 2400;
constexpr int kListLeft = 120;
constexpr int kListTop = 480;
constexpr int kListWidth = 3000;
constexpr int kListHeight = 1440;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr int kIconPixels = 32;

// Loaded without the shared flag, so each icon belongs to the form and has to be destroyed, which
// OnUnload does.
HICON AnimationIcon(int n)
{
    const std::string name = "AniImage" + std::to_string(n);
    if (HANDLE h =
            LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_ICON, kIconPixels, kIconPixels, 0))
        return static_cast<HICON>(h);
    return nullptr;  // a picture that cannot be loaded is left out
}

}  // namespace

void AutoSearchResSet(int16_t& mode)
{
    frmAutoSearchForm& f = frmAutoSearch;
    f.SetFont(SetFormFont(f.Hwnd()));
    using F = frmAutoSearchForm;
    const ui::TextEntry texts[] = {
        {ui::FormCaption(f), mode == 1 ? 731 : 732},
        {ui::ControlText(f, F::kCmdCancel), 733},
        {ui::ControlText(f, F::kCmdStart), 734},
        {ui::ControlText(f, F::kChkOpt), 735},
    };
    ui::ApplyTexts(texts, GetResString);
}

frmAutoSearchForm::~frmAutoSearchForm()
{
    Unload();
}

void frmAutoSearchForm::FormLoad(int16_t& target, HWND owner)
{
    if (IsLoaded()) return;
    m_target = target;
    m_formClosing = false;
    ui::FormSpec spec;
    spec.className = "KestruneFrmAutoSearch";
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    spec.widthTwips = kInnerWidth;
    spec.heightTwips = kInnerHeight;
    spec.center = true;
    spec.owner = owner;
    spec.dialogKeys = true;  // Esc arrives as IDCANCEL
    if (Load(spec)) ShowModal(owner);
    if (IsLoaded()) Unload();
}

void frmAutoSearchForm::FormCancel()
{
    if (IsLoaded()) Unload();
}

void frmAutoSearchForm::OnLoad()
{
    using ui::Bind;
    // Cancel stands right of the list, level with its bottom, centred in the
    // room left beside it; Start takes exactly its place.
    const int buttonLeft = kListLeft + kListWidth + (kInnerWidth - kListLeft - kListWidth - kButtonWidth) / 2;
    // Gives 480 + 1440 - 375 = 1545, so button and list both end at 1920. The left edge above is
    // 3120 + 585 / 2 = 3412 in whole twips.
    const int buttonTop = kListTop + kListHeight - kButtonHeight;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    const ui::ControlSpec controls[] = {
        {Bind(ui::kLabel), kLblStatus, kListLeft, 120, kListWidth, 255, SS_LEFT},
        {Bind(ui::kLabel), kImgAnimation, 3720, 0, 480, 480, SS_ICON | SS_CENTERIMAGE},
        {Bind("LISTBOX"), kLstIpAddress, kListLeft, kListTop, kListWidth, kListHeight,
         WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT},
        {Bind(ui::kButton), kCmdCancel, buttonLeft, buttonTop, kButtonWidth, kButtonHeight, button},
        {Bind(ui::kButton), kCmdStart, buttonLeft, buttonTop, kButtonWidth, kButtonHeight,
         button | BS_DEFPUSHBUTTON},
        {Bind(ui::kButton), kChkOpt, kListLeft, 1980, kListWidth, 300, WS_TABSTOP | BS_AUTOCHECKBOX},
    };
    ui::CreateControls(*this, controls);
    ImeOff(Item(kCmdStart));
    ImeOff(Item(kCmdCancel));
    // The form object is a global that is opened again and again, so what the last search left
    // behind is cleared here.
    m_search.reset();
    m_listed = 0;
    m_frame = 0;
    AbortRequest = kFalse;
    AutoSearchResSet(m_target);
    if (m_target == 0) ShowWindow(Item(kChkOpt), SW_HIDE);
    ShowWindow(Item(kCmdCancel), SW_HIDE);
    for (int i = 0; i < 8; ++i) m_images[static_cast<std::size_t>(i)] = AnimationIcon(i + 1);
    ShowFrame(1);
    // ShowFrame has stored the 1 it drew; the number goes back to 0, the value that stands for no
    // tick yet.
    m_frame = 0;
    SendMessageA(Item(kLstIpAddress), LB_RESETCONTENT, 0, 0);
    SetWindowTextA(Item(kLblStatus), "");

    OnClick(kCmdStart, [this] { StartClick(); });
    // The window stays open here; Tick closes it when the search reports its end.
    OnClick(kCmdCancel, [] { AbortRequest = kTrue; });
    OnClick(IDCANCEL, [this] { Unload(); });
    tmrAniImage.OnTick([this] { Tick(); });
}

void frmAutoSearchForm::StartClick()
{
    AbortRequest = kFalse;
    ShowWindow(Item(kCmdStart), SW_HIDE);
    ShowWindow(Item(kCmdCancel), SW_SHOW);
    m_search = std::make_unique<settings::SerialSearch>(settings::SerialSearchPorts(), probe, ack);
    m_listed = 0;
    ShowStatus(m_search->StatusPort());
    tmrAniImage.SetEnabled(true);
}

void frmAutoSearchForm::ShowFrame(int16_t frame)
{
    m_frame = frame;
    // The number is kept even when it is outside 1 to 8, but then the picture on screen stays, as
    // it does for an icon that failed to load.
    if (frame < 1 || frame > 8) return;
    if (HICON icon = m_images[static_cast<std::size_t>(frame - 1)])
        SendMessageA(Item(kImgAnimation), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void frmAutoSearchForm::ShowStatus(const std::string& port)
{
    SetWindowTextA(Item(kLblStatus), (port + GetResString(719)).c_str());
}

void frmAutoSearchForm::Tick()
{
    if (m_formClosing || !m_search) return;
    settings::SerialSearch& s = *m_search;
    const auto outcome = s.Step();
    if (!IsLoaded() || m_formClosing) return;  // closed during the probe
    // m_listed counts the finds already in the list box: with 2 listed and 3 found, one string is
    // added. This runs before the outcome is looked at, so finds of the last step are not skipped.
    for (; m_listed < s.Found().size(); ++m_listed)
        SendMessageA(Item(kLstIpAddress), LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(s.Found()[m_listed].c_str()));
    if (outcome != settings::SerialSearch::Outcome::Going) {
        tmrAniImage.SetEnabled(false);
        m_frame = 0;
        Unload();
        return;
    }
    ShowFrame(s.AnimationFrame());
    if (s.SearchBaudIndex() == 0) ShowStatus(s.StatusPort());
}

// A running search holds the window open: the close is refused and turned into an abort request.
// Without a running search the close goes through.
bool frmAutoSearchForm::OnQueryUnload()
{
    if (m_search && m_search->SearchRunning()) {
        AbortRequest = kTrue;
        return false;
    }
    return true;
}

void frmAutoSearchForm::OnUnload()
{
    // Set before the rest is taken down, so a Tick still waiting in Step leaves at once when it
    // gets control back.
    m_formClosing = true;
    tmrAniImage.SetEnabled(false);
    // Abandoned but not destroyed, because Tick may still be inside Step on this very object. The
    // next OnLoad or Start releases it.
    if (m_search) m_search->Abandon();
    AbortRequest = kFalse;
    SendMessageA(Item(kLstIpAddress), LB_RESETCONTENT, 0, 0);
    SetWindowTextA(Item(kLblStatus), "");
    // The picture control lets go of its icon before the icons are destroyed below.
    SendMessageA(Item(kImgAnimation), STM_SETICON, 0, 0);
    for (HICON& icon : m_images) {
        if (icon) DestroyIcon(icon);
        icon = nullptr;
    }
}
