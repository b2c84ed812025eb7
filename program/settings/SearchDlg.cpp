/*
 * Runs a modal window in which a LAN search fills a list and the chosen rows become device
 * settings. FormShow loads the form, and OnLoad builds the controls and starts a search on the
 * first adapter through NicChoose. From then on ListTimer drives ListTick, which copies new
 * answers from the search table into rows, with m_listed holding the addresses already shown.
 * OkClick turns the selected rows into settings, and OnUnload stops the timer before it ends the
 * search.
 */
#include "settings/SearchDlg.h"

#include <commctrl.h>

#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/InputCheck.h"
#include "core/MsgBox.h"
#include "core/ResString.h"
#include "settings/SearchFinds.h"
#include "ui/Layout.h"
#include "ui/Pump.h"

SearchDlgForm SearchDlg;

void SearchDlgResSet()
{
    // The column headers are among these texts, so the columns must have been added before this
    // runs.
    SearchDlgForm& f = SearchDlg;
    f.SetFont(SetFormFont(f.Hwnd()));
    using F = SearchDlgForm;
    const ui::TextEntry texts[] = {
        {ui::FormCaption(f), 2780},
        {ui::ControlText(f, F::kCommentLbl), 2785},
        {ui::ControlText(f, F::kRefreshBtn), 2781},
        {ui::ControlText(f, F::kOkBtn), 1739},
        {ui::ControlText(f, F::kCancelBtn), 1740},
        {ui::ColumnHeader(f.ProjectorList, searchdlg::KeyName), 2782},
        {ui::ColumnHeader(f.ProjectorList, searchdlg::KeyAddress), 2783},
        {ui::ColumnHeader(f.ProjectorList, searchdlg::KeyStatus), 2784},
    };
    ui::ApplyTexts(texts, GetResString);
}

SearchDlgForm::~SearchDlgForm()
{
    // Unloaded here because the OnUnload override and the members it uses are gone once the base
    // destructor runs.
    Unload();
}

void SearchDlgForm::FormShow()
{
    if (IsLoaded()) return;
    ui::FormSpec spec;
    spec.className = "KestruneSearchDlg";
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    spec.widthTwips = 6600;
    spec.heightTwips = 4800;
    spec.center = true;
    spec.dialogKeys = true;
    if (Load(spec)) ShowModal(nullptr);
    // A form left loaded would make the next FormShow return at its first test.
    if (IsLoaded()) Unload();
}

void SearchDlgForm::OnLoad()
{
    using ui::Bind;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    const ui::ControlSpec controls[] = {
        {Bind(ui::kCombo, NicCmb), kNicCmb, 120, 120, 6360, 1800, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {Bind(ui::kLabel), kCommentLbl, 120, 540, 6360, 255, SS_LEFT},
        {Bind(ProjectorList), kProjectorList, 120, 840, 6360, 3240,
         WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS},
        // Wide enough for the Japanese caption, which is twice the English one.
        {Bind(ui::kButton), kRefreshBtn, 120, 4260, 1815, 375, button},
        {Bind(ui::kButton), kOkBtn, 3960, 4260, 1215, 375, button | BS_DEFPUSHBUTTON},
        {Bind(ui::kButton), kCancelBtn, 5265, 4260, 1215, 375, button},
    };
    ui::CreateControls(*this, controls);
    ProjectorList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // Where a pixel is 15 twips, 2580 gives 172 pixels.
    const auto twips = [this](int w) { return static_cast<int>(w / TwipsPerPixelX()); };
    ProjectorList.AddColumn(searchdlg::KeyName, "", twips(2580));
    ProjectorList.AddColumn(searchdlg::KeyAddress, "", twips(1800));
    ProjectorList.AddColumn(searchdlg::KeyStatus, "", twips(1620));
    // The form object is global and can be opened again, so what the last showing left is reset.
    m_listed.clear();
    m_sortAscending = true;

    SearchDlgResSet();
    NicList.clear();
    GetNicList(NicList);
    for (const int id : {kRefreshBtn, kOkBtn, kCancelBtn}) ImeOff(Item(id));
    EnableWindow(Item(kOkBtn), FALSE);

    OnCommandRange(kNicCmb, 1, CBN_SELCHANGE, [this](int) { NicChoose(); });
    OnClick(kRefreshBtn, [this] { Refresh(); });
    OnClick(kOkBtn, [this] { OkClick(); });
    OnClick(kCancelBtn, [this] { Unload(); });
    SetDefaultButton(kOkBtn);
    SetCancelButton(kCancelBtn);
    ListTimer.OnTick([this] { ListTick(); });
    OnNotifyCode(kProjectorList, NM_CLICK, [this](NMHDR* hdr) -> LRESULT {
        const int row = reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem;
        // A click beside the rows arrives with iItem -1 and must not enable OK.
        if (row >= 0 && row < ProjectorList.Count()) {
            ProjectorList.SetCurrent(row);
            EnableWindow(Item(kOkBtn), TRUE);
        }
        return 0;
    });
    OnNotifyCode(kProjectorList, LVN_COLUMNCLICK, [this](NMHDR* hdr) -> LRESULT {
        SortByHeader(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
        return 0;
    });

    // Without an adapter there is nothing to search: the window stays open with an empty list, and
    // neither search nor timer starts.
    if (NicList.empty()) {
        EnableWindow(Item(kRefreshBtn), FALSE);
        NicCmb.SetVisible(false);
        return;
    }
    for (const NicInfo& nic : NicList) NicCmb.AddItem(nic.NicName);
    NicCmb.SetListIndex(0);
    NicChoose();
}

void SearchDlgForm::Fail(const std::exception& e)
{
    // No LAN search library: say so and close; the settings stay as they are.
    ListTimer.SetEnabled(false);
    core::ShowMessageBox(e.what(), GetResString(3), MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_OK);
    Unload();
}

void SearchDlgForm::EndSearch()
{
    // Can throw TessvikError when the library cannot be bound, so both callers wrap it in a try.
    PjSearchEnd();
    PjSearchClose();
}

// Two adapters may share a description: the entry's position picks the one.
void SearchDlgForm::NicChoose()
{
    try {
        // One search runs at a time, so the previous adapter's search is ended and closed before
        // the next is opened.
        EndSearch();
        const int index = NicCmb.ListIndex();
        if (index < 0 || static_cast<std::size_t>(index) >= NicList.size()) return;
        const NicInfo& nic = NicList[static_cast<std::size_t>(index)];
        PjSearchOpen(nic.IpAddress, nic.SubnetMask, settings::LanSearchPort());
        PjSearchBegin();
    } catch (const settings::TessvikError& e) {
        Fail(e);
        return;
    }
    if (!IsLoaded()) return;
    // OK stays off until a tick adds a row or the user clicks one.
    EnableWindow(Item(kOkBtn), FALSE);
    ListTimer.SetEnabled(true);
}

void SearchDlgForm::ListTick()
{
    // Off during the pass, so a tick cannot start while another is still filling the list.
    ListTimer.SetEnabled(false);
    const int32_t n = PjSearchCount();
    for (int32_t i = 0; i < n; ++i) {
        std::string name, address;
        int32_t status = 0;
        PjSearchResultGet(i, name, address, status);
        // The table is read from index 0 at each tick, and m_listed keeps an address from getting
        // a second row. An entry with status 0 is not remembered, so a later tick looks at it
        // again.
        if (status == 0 || address.empty() || m_listed.count(address)) continue;
        const int row = ProjectorList.AddRow("", name);
        ProjectorList.SetText(row, 1, address);
        ProjectorList.SetText(row, 2, GetResString(status == 1 ? 2786 : 2787));
        m_listed.insert(address);
        EnableWindow(Item(kOkBtn), TRUE);
    }
    if (IsLoaded()) ListTimer.SetEnabled(true);
}

void SearchDlgForm::Refresh()
{
    ListTimer.SetEnabled(false);
    ProjectorList.BeginUpdate();
    ProjectorList.Clear();
    ProjectorList.EndUpdate();
    // Must be emptied with the rows, or addresses found before would not be listed again.
    m_listed.clear();
    ui::PumpPending();
    // Pumping messages can let the user close the window, and then no search may be started.
    if (!IsLoaded()) return;
    try {
        // There is no PjSearchOpen here, so the search stays on the adapter opened last.
        PjSearchEnd();
        PjSearchBegin();
    } catch (const settings::TessvikError& e) {
        Fail(e);
        return;
    }
    EnableWindow(Item(kOkBtn), FALSE);
    ListTimer.SetEnabled(true);
}

// Sorted once; rows found later go to the end.
void SearchDlgForm::SortByHeader(int col)
{
    // One flag serves all columns and is flipped first, so the first header click after opening
    // sorts descending.
    m_sortAscending = !m_sortAscending;
    ProjectorList.SortByColumn(col, m_sortAscending);
    ui::PumpPending();
}

void SearchDlgForm::OkClick()
{
    if (ProjectorList.Current() < 0) return;
    const int selected = ProjectorList.SelectedCount();
    // The whole selection is checked before anything is added, so it goes in completely or not at
    // all: with room for two, three selected rows add nothing.
    if (static_cast<std::size_t>(selected) + DevSettingItems.Count() >
        static_cast<std::size_t>(kMaxSettings)) {
        ResMsgDsp(755, 16);
        return;
    }
    for (int row = ProjectorList.NextSelected(); row >= 0; row = ProjectorList.NextSelected(row)) {
        // Made anew for each row after the previous one was added, because the free section number
        // is worked out from the settings already in the list.
        DevSetting d = settings::FoundSetting();
        d.PjName = ProjectorList.Text(row, 0);
        d.DeviceSel = kDeviceLan;
        d.IpAddress = ProjectorList.Text(row, 1);
        settings::FoundSettingAdd(std::move(d));
    }
    Unload();
}

void SearchDlgForm::OnUnload()
{
    ListTimer.SetEnabled(false);
    // An unload can start in the destructor, and an exception leaving a destructor ends the
    // program.
    try {
        EndSearch();
    } catch (const settings::TessvikError&) {
        // nothing was bound, so nothing runs
    }
}
