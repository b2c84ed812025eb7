/*
 * Edits the device settings in a modal window on top of two shared stores that have to stay in
 * step: the DevSettingItems collection holds the settings by key, the DevList model holds the rows
 * and the selection. Opening begins an edit that can be undone, the handlers change the stores,
 * and ShowRows redraws the list view from them. OkSequence applies the edits; a close without it
 * discards them in OnUnload. A USB change rebuilds the rows of an open window, opens a closed one
 * or waits for one that is unloading, and makes the next close request apply instead of discard.
 */
#include "settings/frmDevSetting.h"

#include <commctrl.h>

#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/InputCheck.h"
#include "core/MsgBox.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/WindowLayouts.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/DevSettingAccept.h"
#include "settings/DevSettingModel.h"
#include "settings/GroupMembers.h"
#include "settings/Groups.h"
#include "settings/SearchDlg.h"
#include "settings/frmAutoSearch.h"
#include "settings/frmSetting.h"
#include "ui/Layout.h"
#include "ui/Scope.h"

frmDevSettingForm frmDevSetting;

namespace {

constexpr int kNameBytes = 32;
constexpr int kRowIconPixels = 16;

HICON RowIcon(const char* name)
{
    if (HANDLE h = LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, kRowIconPixels, kRowIconPixels, 0))
        return static_cast<HICON>(h);
    // Without the icon resource (a test without the program's icons) a blank one keeps the key.
    std::vector<BYTE> andMask(kRowIconPixels * kRowIconPixels / 8, 0xFF), xorMask(andMask.size(), 0);
    // Each mask has 16 * 16 / 8 = 32 bytes, one bit per pixel. AND bits all set with XOR bits all
    // zero leave the background as it is, so the icon is fully transparent. Like a loaded icon, it
    // is the caller's to destroy.
    return CreateIcon(GetModuleHandleA(nullptr), kRowIconPixels, kRowIconPixels, 1, 1, andMask.data(),
                      xorMask.data());
}

// The model's row follows a box the user set, so every later redraw shows it.
void ModelRowChecked(const std::string& key, bool checked)
{
    settings::DevListRows& model = settings::DevList();
    // Position counts from 1, so the row's index is one less, and a key without a row is passed
    // over.
    if (const int pos = model.Position(key); pos > 0)
        model.rows[static_cast<std::size_t>(pos - 1)].checked = checked;
}

// The second button, Cancel, is the default, so a hasty Enter does not confirm the question.
uint32_t QuestionStyle()
{
    return MB_ICONQUESTION | MB_OKCANCEL | MB_DEFBUTTON2 | MB_SETFOREGROUND;
}

}  // namespace

void DevSettingResSet()
{
    frmDevSettingForm& f = frmDevSetting;
    f.SetFont(SetFormFont(f.Hwnd()));
    if (AsianFontUse) SetLangFont(f.Item(frmDevSettingForm::kLvwDevList));
    using F = frmDevSettingForm;
    const ui::TextEntry texts[] = {
        {ui::FormCaption(f), 548},
        {ui::ControlText(f, F::kFraAutoSearch), 739},
        {ui::ControlText(f, F::kCmdAtSerch + 1), 702},
        {ui::ControlText(f, F::kCmdAtSerch), 701},
        {ui::ControlText(f, F::kCmdNewSetting), 420},
        {ui::ControlText(f, F::kCmdDelSetting), 421},
        {ui::ControlText(f, F::kCmdMainEdit), 723},
        {ui::ControlText(f, F::kChkConnectTimeout), 740},
        {ui::ControlText(f, F::kCmdMainOK), 743},
        {ui::ControlText(f, F::kCmdMainCancel), 744},
        {ui::ColumnHeader(f.lvwDevList, devlist::SetName), 724},
        {ui::ColumnHeader(f.lvwDevList, devlist::Dev), 725},
        {ui::ColumnHeader(f.lvwDevList, devlist::Set), 726},
        {ui::ColumnHeader(f.lvwDevList, devlist::Port), 727},
        {ui::ColumnHeader(f.lvwDevList, devlist::PjName), 728},
        {ui::MenuCaption(f.mnuPopTvwPj, "mnuPopTvwPj0"), 420},
        {ui::MenuCaption(f.mnuPopTvwPj, "mnuPopTvwPj1"), 421},
        {ui::MenuCaption(f.mnuPopTvwPj, "mnuPopTvwPj2"), 422},
        {ui::MenuCaption(f.mnuPopTvwPj, "mnuPopTvwPj3"), 723},
        {ui::MenuCaption(f.mnuPopTvwPj, "mnuPopTvwPj4"), 423},
        {ui::MenuCaption(f.mnuPopTvwPj, "mnuPopTvwPj6"), 424},
        {ui::MenuCaption(f.mnuPopTvwPj, "mnuPopTvwPj7"), 425},
    };
    ui::ApplyTexts(texts, GetResString);
}

void DevSettingDlgShow()
{
    frmDevSetting.FormShow();
}

frmDevSettingForm::~frmDevSettingForm()
{
    Unload();
}

bool frmDevSettingForm::FormShow()
{
    if (IsLoaded()) return false;
    // Raised before the window exists: a USB change that comes in while it loads is then just
    // noted in m_usbChanged and does not call FormShow a second time.
    DevSettingOpen = kTrue;
    m_okPressed = false;
    m_okClosing = false;
    ui::FormSpec spec;
    spec.className = "KestruneFrmDevSetting";
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    spec.widthTwips = 7740;
    spec.heightTwips = 4515;
    spec.center = true;
    spec.dialogKeys = true;
    const bool loaded = Load(spec);
    if (loaded) ShowModal(nullptr);
    if (IsLoaded()) Unload();
    DevSettingOpen = kFalse;
    // A USB change that came during the unload is handled now. DevSettingOpen is already false, so
    // UsbDevChange opens the window afresh from inside this call; the flag is cleared first so
    // that the nested FormShow does not repeat it.
    if (m_usbPending) {
        m_usbPending = false;
        UsbDevChange();
    }
    if (!loaded) {
        core::ShowMessageBox(GetResString(1746), GetResString(3),
                             MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_OK);
        return false;
    }
    return m_okPressed;
}

void frmDevSettingForm::OnResize(int, int, UINT)
{
    DevSettingLayout();
}

void frmDevSettingForm::OnLoad()
{
    using ui::Bind;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    const ui::ControlSpec controls[] = {
        {Bind(lvwDevList), kLvwDevList, 120, 120, 6000, 3660,
         WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS},
        {Bind(ui::kButton), kCmdNewSetting, 6240, 120, 1380, 390, button},
        {Bind(ui::kButton), kCmdMainEdit, 6240, 600, 1380, 390, button},
        {Bind(ui::kButton), kCmdDelSetting, 6240, 1080, 1380, 390, button},
        {Bind(ui::kButton), kFraAutoSearch, 6240, 1740, 1380, 1260, BS_GROUPBOX},
        {Bind(ui::kButton), kCmdAtSerch, 6360, 2040, 1140, 390, button},
        {Bind(ui::kButton), kCmdAtSerch + 1, 6360, 2520, 1140, 390, button},
        {Bind(ui::kButton), kChkConnectTimeout, 120, 3840, 4500, 540,
         WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE},
        {Bind(ui::kButton), kCmdMainOK, 4800, 3960, 1380, 390, button},
        {Bind(ui::kButton), kCmdMainCancel, 6240, 3960, 1380, 390, button},
    };
    ui::CreateControls(*this, controls);
    lvwDevList.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // The image list belongs to the form object and outlives the window, so a later opening finds
    // it filled and loads nothing.
    if (ilsPjSetting.Count() == 0) {
        ilsPjSetting.Create(kRowIconPixels, kRowIconPixels);
        for (const char* key : {"FilerIcon", "NoFilerIcon"}) {
            HICON icon = RowIcon(key);
            ilsPjSetting.Add(key, icon);
            DestroyIcon(icon);
        }
    }
    lvwDevList.SetImageList(&ilsPjSetting);
    // Widths in twips, as the window is drawn.
    const auto twips = [this](int w) { return static_cast<int>(w / TwipsPerPixelX()); };
    lvwDevList.AddColumn(devlist::SetName, "", twips(1500));
    lvwDevList.AddColumn(devlist::Dev, "", twips(900));
    lvwDevList.AddColumn(devlist::Set, "", twips(1300));
    lvwDevList.AddColumn(devlist::Port, "", twips(800));
    lvwDevList.AddColumn(devlist::PjName, "", twips(1400));

    PopupSetUp();
    OnNotifyCode(kLvwDevList, LVN_COLUMNCLICK, [this](NMHDR* hdr) -> LRESULT {
        SortByHeader(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
        return 0;
    });

    m_okPressed = false;
    m_dialogBusy = false;
    // The place OnUnload saved at the last close; with no width or height stored the window stays
    // centred.
    if (DevSetFormWidth > 0 && DevSetFormHeight > 0)
        MoveTwips({DevSetFormLeft, DevSetFormTop, DevSetFormWidth, DevSetFormHeight});
    DevSettingLayout();
    DevSettingResSet();
    // Has to come before the first change to the settings, since a discard goes back to the state
    // at this point.
    settings::DevSettingEditBegin();
    // Opened for a USB change: the collection's USB rows are those of the last
    // load or OK. Rebuilt after the backup, so a refused close still restores them.
    if (m_usbChanged) UsbDevListUpdate();
    ShowRows();
    DevSettingTimeOutLoad();
    SendMessageA(Item(kChkConnectTimeout), BM_SETCHECK, AutoTimeOut ? BST_CHECKED : BST_UNCHECKED, 0);
    // The first row is taken even if ShowRows has just restored another selection. The change
    // handler is not installed yet, so the buttons are set by hand.
    if (lvwDevList.Count() > 0) {
        lvwDevList.SelectOnly(0);
        DevSettingEnabledSet(0);
    } else {
        DevSettingEnabledSet(-1);
    }
    const int imeOff[] = {kCmdAtSerch,  kCmdAtSerch + 1, kCmdNewSetting, kCmdDelSetting,
                          kCmdMainEdit, kCmdMainOK,      kCmdMainCancel, kChkConnectTimeout};
    for (const int id : imeOff) ImeOff(Item(id));

    OnClick(kCmdAtSerch, [this] { AutoSearch(0); });
    OnClick(kCmdAtSerch + 1, [this] { AutoSearch(1); });

    OnClick(kCmdNewSetting, [this] { NewSetting(); });
    OnClick(kCmdMainEdit, [this] { EditSetting(); });
    OnClick(kCmdDelSetting, [this] { DeleteSetting(); });
    OnClick(kCmdMainOK, [this] { OkSequence(); });
    // Cancel is a close request like the close box: after a USB change it applies.
    OnClick(kCmdMainCancel, [this] {
        OnQueryUnload();
        Unload();
    });
    // No default button: Enter belongs to the list, where it acts as a
    // double click; Connect applies only when it is clicked.
    SetCancelButton(kCmdMainCancel);
    m_listKeys.Install(lvwDevList.Hwnd(),
                       [this](HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
                           // The list drops its selection on a right press off the rows; the
                           // popup's mode goes by the row that was selected.
                           if (msg == WM_RBUTTONDOWN) m_selectedAtRightPress = lvwDevList.NextSelected();
                           if (msg != WM_GETDLGCODE) return false;
                           // The dialog manager would take Enter for the default button: the list asks for it.
                           const MSG* key = reinterpret_cast<const MSG*>(lParam);
                           // The pointer is null when the query is not about a particular message.
                           // Those queries and all other keys are left to the list's own answer.
                           if (!key || key->message != WM_KEYDOWN || key->wParam != VK_RETURN) return false;
                           // The list's own answer is kept and one bit added to it. Enter then
                           // reaches the list and comes back as LVN_KEYDOWN, where it is acted on.
                           result = DefSubclassProc(h, msg, wParam, lParam) | DLGC_WANTMESSAGE;
                           return true;
                       });

    OnNotifyCode(kLvwDevList, LVN_ITEMCHANGED, [this](NMHDR* hdr) -> LRESULT {
        // Changes made by ShowRows and DevListCheckAll also arrive here. They are not the user's
        // and must neither be written back nor beep.
        if (m_filling) return 0;
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        bool checked = false;
        if (ui::ListView::IsCheckChange(nm, &checked)) {
            const std::string key = lvwDevList.Key(nm->iItem);
            // The setting's flag is what Connect applies and the model's row is what the list
            // falls back on, so a click changes both.
            if (DevSetting* d = DevSettingItems.Find(key)) {
                d->CurrentPj = checked ? 1 : 0;
                if (checked) MessageBeep(MB_OK);
            }
            ModelRowChecked(key, checked);
        } else if (nm->uNewState & LVIS_SELECTED) {
            // Moving the selection reports the row that is left as well as the row that is
            // entered; the test above lets the second through.
            DevSettingEnabledSet(nm->iItem);
        }
        return 0;
    });
    OnNotifyCode(kLvwDevList, NM_DBLCLK, [this](NMHDR* hdr) -> LRESULT {
        // A quick second click on a check box is its second toggle (the list's
        // own), not a double click that edits the selected row.
        LVHITTESTINFO hit{};
        hit.pt = reinterpret_cast<NMITEMACTIVATE*>(hdr)->ptAction;
        SendMessageA(lvwDevList.Hwnd(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.flags & LVHT_ONITEMSTATEICON) return 0;
        // A double click beside the rows starts a new setting. On a USB row the Edit button is
        // disabled, so nothing happens there.
        const int row = lvwDevList.NextSelected();
        if (row < 0)
            NewSetting();
        else if (IsWindowEnabled(Item(kCmdMainEdit)))
            EditSetting();
        return 0;
    });
    OnNotifyCode(kLvwDevList, LVN_KEYDOWN, [this](NMHDR* hdr) -> LRESULT {
        const WORD vk = reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey;
        const int row = lvwDevList.NextSelected();
        if (vk == VK_DELETE) {
            DeleteSetting();
        } else if (vk == VK_F2 && row >= 0 && !RowIsUsb(row)) {
            lvwDevList.EditLabel(row);
        } else if (vk == VK_RETURN) {
            if (row < 0)
                NewSetting();
            else if (IsWindowEnabled(Item(kCmdMainEdit)))
                EditSetting();
        }
        return 0;
    });
    OnNotifyCode(kLvwDevList, LVN_BEGINLABELEDITA, [this](NMHDR* hdr) -> LRESULT {
        const int row = reinterpret_cast<NMLVDISPINFOA*>(hdr)->item.iItem;
        // TRUE stops the edit before it begins, so the name of a USB row cannot be changed.
        return RowIsUsb(row) ? TRUE : FALSE;
    });
    lvwDevList.OnAfterLabelEdit([this](int index, std::string& text) {
        DevSetting* d = DevSettingItems.Find(lvwDevList.Key(index));
        if (!d) return false;
        // The limit is in bytes: 32 plain letters pass, while 17 double-byte characters make 34
        // bytes and are refused with the message.
        if (ByteLen(text) > kNameBytes) {
            core::ShowMessageBox(GetResString(753), GetResString(3),
                                 MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_OK);
            return false;
        }
        d->DevSettingName = text;
        // The name is held twice, in the setting and in its row. Without this step the next
        // ShowRows would bring the old text back.
        if (const int pos = settings::DevList().Position(d->Key); pos > 0)
            settings::DevList().rows[static_cast<std::size_t>(pos - 1)].text = text;
        return true;
    });
}

bool frmDevSettingForm::RowIsUsb(int index)
{
    // An index outside the list, such as -1 for no selection, and a key the collection does not
    // know both count as not USB. Callers that need a real row test for that themselves.
    const DevSetting* d =
        index >= 0 && index < lvwDevList.Count() ? DevSettingItems.Find(lvwDevList.Key(index)) : nullptr;
    return d && d->DeviceSel == kDeviceUsb;
}

// The list shows the model's rows; selection goes with the key.
void frmDevSettingForm::ShowRows()
{
    if (!IsLoaded()) return;
    const settings::DevListRows& model = settings::DevList();
    // Held to the end of the method: clearing, ticking and selecting all send change
    // notifications, which would otherwise be written into the settings as if the user had
    // clicked. The button states are muted with them, so callers set those afterwards.
    ui::BusyScope<bool> filling(m_filling);
    lvwDevList.BeginUpdate(static_cast<int>(model.rows.size()));
    lvwDevList.Clear();
    for (const auto& r : model.rows) {
        const int i = lvwDevList.AddRow(r.key, r.text);
        // Column 0 is the row's own text, so sub[0] goes to column 1 and sub[3] to column 4.
        for (int c = 0; c < 4; ++c) lvwDevList.SetText(i, c + 1, r.sub[static_cast<std::size_t>(c)]);
        // The box shows the setting's own flag, which Connect applies.
        const DevSetting* d = DevSettingItems.Find(r.key);
        lvwDevList.SetChecked(i, d ? d->CurrentPj != 0 : r.checked);
        if (!r.icon.empty() && ilsPjSetting.Index(r.icon) >= 0) lvwDevList.SetIcon(i, r.icon);
    }
    lvwDevList.EndUpdate();
    // The model counts the selection from 1 and uses 0 for none: 3 selects row index 2.
    if (model.selected > 0 && model.selected <= lvwDevList.Count()) {
        lvwDevList.SelectOnly(model.selected - 1);
        lvwDevList.EnsureVisible(model.selected - 1);
    }
}

// Carries the list's selection into the model by key, because row numbers shift when rows come and
// go. It has to run before a step that changes the stores, so that the model starts from the row
// the user sees and ShowRows can select again afterwards.
void frmDevSettingForm::SyncSelection()
{
    settings::DevListRows& model = settings::DevList();
    model.selected = 0;
    const int row = lvwDevList.NextSelected();
    if (row >= 0) model.selected = model.Position(lvwDevList.Key(row));
}

void frmDevSettingForm::DevSettingEnabledSet(int item)
{
    if (!IsLoaded()) return;
    EnableWindow(Item(kCmdNewSetting), TRUE);
    // Passing -1, as for an empty list or no selection, switches Edit and Delete off; a USB row
    // does the same, since it can be neither edited nor deleted here.
    const bool on = item >= 0 && item < lvwDevList.Count() && !RowIsUsb(item);
    EnableWindow(Item(kCmdDelSetting), on);
    EnableWindow(Item(kCmdMainEdit), on);
}

void frmDevSettingForm::NewSetting()
{
    // Messages keep arriving while a dialog is open, so a second request can get here before the
    // first has returned; the flag turns it away.
    if (m_dialogBusy) return;
    ui::BusyScope<bool> busy(m_dialogBusy);
    SyncSelection();
    const std::size_t before = DevSettingItems.Count();
    DevSettingNew();
    // An unchanged count means nothing was added, and the list is then left as it is, scroll
    // position included.
    if (DevSettingItems.Count() != before) ShowRows();
    DevSettingEnabledSet(lvwDevList.NextSelected());
}

// The finds of a search are in the collection and the model's rows when its
// window has closed.
void frmDevSettingForm::AutoSearch(int index)
{
    if (m_dialogBusy) return;
    ui::BusyScope<bool> busy(m_dialogBusy);
    SyncSelection();
    const std::size_t before = DevSettingItems.Count();
    if (index == 0) {
        int16_t target = 0;
        frmAutoSearch.FormLoad(target, Hwnd());
    } else {
        SearchDlg.FormShow();
    }
    // The search windows run their own message loops, during which this window can be closed; its
    // controls must not be touched after that.
    if (!IsLoaded()) return;
    if (DevSettingItems.Count() != before) ShowRows();
    DevSettingEnabledSet(lvwDevList.NextSelected());
}

void frmDevSettingForm::EditSetting()
{
    if (m_dialogBusy) return;
    ui::BusyScope<bool> busy(m_dialogBusy);
    const int row = lvwDevList.NextSelected();
    if (row < 0) return;
    DevSetting* d = DevSettingItems.Find(lvwDevList.Key(row));
    if (!d) return;
    // The dialog works on a copy, so a cancelled edit leaves the setting untouched.
    DevSetting copy = *d;  // the section fields stay the setting's own
    if (!DevSettingEdit(copy)) return;
    // The dialog may have closed over a USB change that rebuilt the collection.
    d = DevSettingItems.Find(copy.Key);
    if (!d) return;
    copy.bytSectionNameType = d->bytSectionNameType;
    copy.SectoinName = d->SectoinName;
    *d = copy;
    // Brings the model's row in line with the changed setting; ShowRows would otherwise draw the
    // old texts.
    DevListItemUpdate(copy.Key);
    ShowRows();
}

void frmDevSettingForm::DeleteSetting()
{
    SyncSelection();
    const std::size_t before = DevSettingItems.Count();
    DevSettingDelete(1);
    if (DevSettingItems.Count() != before) ShowRows();
    DevSettingEnabledSet(lvwDevList.NextSelected());
}

// One sort by the column's texts; the order flips at every header click. The
// model takes the list's order, so later rows are appended to the sorted ones.
void frmDevSettingForm::SortByHeader(int col)
{
    m_sortAscending = !m_sortAscending;
    lvwDevList.SortByColumn(col, m_sortAscending);
    settings::DevListRows& model = settings::DevList();
    // The rows are picked up by key in the list's order and not sorted a second time, so both
    // orders agree even where texts are equal. A row the list does not show would drop out of the
    // model here.
    std::vector<settings::DevListRow> sorted;
    sorted.reserve(model.rows.size());
    for (int i = 0; i < lvwDevList.Count(); ++i)
        if (const int pos = model.Position(lvwDevList.Key(i)); pos > 0)
            sorted.push_back(model.rows[static_cast<std::size_t>(pos - 1)]);
    model.rows = std::move(sorted);
    // The selection is a position, which the new order has made stale: a row that moved from 1 to
    // 3 has to be noted as 3.
    SyncSelection();
}

void frmDevSettingForm::DevListCheckAll(bool flag)
{
    if (lvwDevList.Count() == 0) return;
    {
        // With the change handler muted, the loop itself has to write the flag to the setting and
        // to its row. It also means a single beep at the end instead of one for each box.
        ui::BusyScope<bool> filling(m_filling);
        for (int i = 0; i < lvwDevList.Count(); ++i) {
            lvwDevList.SetChecked(i, flag);
            const std::string key = lvwDevList.Key(i);
            if (DevSetting* d = DevSettingItems.Find(key)) d->CurrentPj = flag ? 1 : 0;
            ModelRowChecked(key, flag);
        }
    }
    if (flag) MessageBeep(MB_OK);
}

void frmDevSettingForm::DevSettingDeleteAll()
{
    if (core::ShowMessageBox(GetResString(756), GetResString(3), QuestionStyle()) == IDOK) {
        HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        // The keys are copied first, because deleting changes the stores a loop over the rows
        // would be walking through.
        std::vector<std::string> keys;
        for (const auto& r : settings::DevList().rows) keys.push_back(r.key);
        for (const std::string& key : keys) {
            const DevSetting* d = DevSettingItems.Find(key);
            // USB settings stay in the list, and a key that has meanwhile gone is skipped.
            if (!d || d->DeviceSel == kDeviceUsb) continue;
            // The delete goes by the model's selection and takes no key. The position is looked up
            // anew each time, since rows move up: once row 1 is gone, the former row 2 is at 1.
            settings::DevList().selected = settings::DevList().Position(key);
            DevSettingDelete(0);
        }
        ShowRows();
        SetCursor(previous);
    }
    DevSettingEnabledSet(lvwDevList.NextSelected());
}

bool frmDevSettingForm::OkSequence()
{
    m_okPressed = true;
    const uint8_t timeout = SendMessageA(Item(kChkConnectTimeout), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    // When the work is refused the window stays open with m_okClosing still false, so a later
    // Cancel discards as usual.
    if (!settings::DevSettingAcceptWork(timeout)) return false;
    ManegerListSortCol = -1;
    // A tree without the entry for all projectors keeps its selection; the group mark is set in
    // either case.
    if (const auto all = frmPcViewer.tvwMngTree.Find(kAllProjectors)) frmPcViewer.tvwMngTree.Select(all);
    GroupMemberMark(kAllProjectors);
    Hide();
    // Has to be set before Unload, because OnUnload reads it to leave out the discard and to
    // refresh the main window.
    m_okClosing = true;
    // The close request this close stands for: a USB change has been applied
    // now, so the next opening of the window discards on Cancel again.
    m_usbChanged = false;
    Unload();
    return true;
}

bool frmDevSettingForm::OnQueryUnload()
{
    // The result is not looked at: if applying is refused the close still goes on, and OnUnload
    // discards because m_okClosing has stayed false. The test of m_okClosing keeps a close that
    // comes from OkSequence from starting it again.
    if (m_usbChanged && !m_okClosing) OkSequence();
    m_usbChanged = false;
    return true;
}

void frmDevSettingForm::OnUnload()
{
    // Held for the whole unload, so that UsbDevChange puts a change off until FormShow has
    // finished with this window.
    ui::BusyScope<bool> unloading(m_unloading);
    if (frmSetting.IsLoaded()) frmSetting.Unload();
    // The discard needs the backup, so it comes before the backup is cleared. After OK the edits
    // stand and nothing is put back.
    if (!m_okClosing) settings::DevSettingDiscard();
    DevSettingBackupClear();
    // A minimized or maximized window is not measured; the size and place saved earlier then
    // remain.
    if (State() == ui::WindowState::Normal) {
        const ui::TwipsRect r = RectTwips();
        DevSetFormLeft = static_cast<float>(r.left);
        DevSetFormTop = static_cast<float>(r.top);
        DevSetFormWidth = static_cast<float>(r.width);
        DevSetFormHeight = static_cast<float>(r.height);
    }
    // The main window's view and projector list are rebuilt only when the settings were applied;
    // after a discard they are left alone.
    if (m_okClosing) {
        mainwindow::LinkCall(mainwindow::Links().managerViewShow);
        mainwindow::LinkCall(mainwindow::Links().pjListBuild);
    }
    m_okClosing = false;
    settings::DevList().Clear();
}

void frmDevSettingForm::UsbDevChange()
{
    // The unloading window has already decided between applying and
    // discarding: the change waits until it has closed.
    if (m_unloading) {
        m_usbPending = true;
        return;
    }
    // Set in every case below, even when the window is still loading and neither branch runs. It
    // makes the next close request apply the settings.
    m_usbChanged = true;
    if (DevSettingOpen && IsLoaded()) {
        // The search and edit windows go first, since the rebuild can take away the settings they
        // are working on.
        frmAutoSearch.FormCancel();
        if (frmSetting.IsLoaded()) frmSetting.Unload();
        // Notes the selected row before the rebuild, so that ShowRows can select from the model
        // afterwards.
        SyncSelection();
        UsbDevListUpdate();
        ShowRows();
        DevSettingEnabledSet(lvwDevList.NextSelected());
    } else if (!DevSettingOpen) {
        if (frmPcViewer.IsLoaded() && frmPcViewer.State() == ui::WindowState::Minimized)
            frmPcViewer.SetState(ui::WindowState::Normal);
        // Blocks until the window has been closed again, so the caller gets control back only
        // then.
        FormShow();
    }
}
