/*
 * Runs the projector list of the main window: it turns selection changes into the state of picture
 * pane, menus, toolbar and status bar, sorts the record table together with the rows, and exports
 * the rows as CSV. PjListRoutes wires the events. An item change only starts a timer whose tick
 * ends in PjListSelChange; a second timer polls for a changed selection count. Rows hold their
 * record's index as tag, so sorting the table means rebuilding the rows. The sort column lives in
 * the global ManegerListSortCol, the direction and the last picture state in variables here.
 */
#include "mainwindow/PjListView.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <array>
#include <unordered_set>
#include <vector>

#include "command/PjInfo.h"
#include "core/Globals.h"
#include "core/MsgBox.h"
#include "core/Paths.h"
#include "core/RegSettings.h"
#include "core/ResString.h"
#include "core/StatusPanels.h"
#include "mainwindow/CsvExport.h"
#include "mainwindow/GroupMenus.h"
#include "mainwindow/ListSort.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListEdit.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjPicture.h"
#include "mainwindow/ToolbarState.h"
#include "mainwindow/frmPcViewer.h"
#include "settings/Groups.h"
#include "singlecontrol/frmImageSensor.h"

namespace mainwindow {

namespace {

// Indexed by column number, so the order must follow the list's columns: entry i is checked for
// column i in SortMenuCheckSet and sorts by column i in the handlers of PjListRoutes.
constexpr std::array<const char*, kPjListColumns> kSortMenu = {
    "mnuDspMLSortProjectorName", "mnuDspMLSortDeviceName", "mnuDspMLSortDevice",  "mnuDspMLSortSetting",
    "mnuDspMLSortPort",          "mnuDspMLSortModelName",  "mnuDspMLSortStatus",  "mnuDspMLSortLampTime",
    "mnuDspMLSortLamp2Time",     "mnuDspMLSortFilter",     "mnuDspMLSortPjUsage", "mnuDspMLSortInputTerm",
    "mnuDspMLSortErrStatus"};

bool g_sortDescending = false;
PjPicture g_picture = PjPicture::None;
std::string g_picturePath;
// Carries the row from SelectionChanged to ClickTimerTick; a later change before the tick
// overwrites it, so only the last one is handled.
int16_t g_clickIndex = 0;

ui::ListView& List()
{
    return frmPcViewer.lvwPjManeger;
}

// Index 0 is the first node of the tree; with no node selected the answer is false.
bool AllProjectorsSelected()
{
    const auto node = frmPcViewer.tvwMngTree.Selected();
    return node && frmPcViewer.tvwMngTree.IndexOf(node) == 0;
}

// A sort column outside 0 to 12 leaves every entry unchecked.
void SortMenuCheckSet()
{
    for (int i = 0; i < kPjListColumns; ++i)
        frmPcViewer.menuBar.SetChecked(kSortMenu[i], i == ManegerListSortCol);
}

void PjListSelectedSet(bool on)
{
    GroupTbl.PjListSelected = on ? kTrue : kFalse;
}

// The one-shot click timer: a click and a keyboard move of the selection both
// come here, so both update the picture, toolbar and status bar alike.
void SelectionChanged(int index)
{
    // -1 (a change of all rows) must not reach PjListSelChange as its clearing value.
    g_clickIndex = static_cast<int16_t>(index < 0 ? 0 : index);
    // Off and on again restarts the wait, so a burst of notifications, such as one per row of a
    // range selection, ends in a single tick after the last.
    frmPcViewer.tmrPjManagerClickEvent.SetEnabled(false);
    frmPcViewer.tmrPjManagerClickEvent.SetEnabled(true);
}

void ClickTimerTick()
{
    // Stopped before any work, which limits the timer to one tick per start.
    frmPcViewer.tmrPjManagerClickEvent.SetEnabled(false);
    PjListSelChange(g_clickIndex);
    PjListSelectedSet(List().SelectedCount() > 0);
    // PjListSelChange has already run this through ToolbarStateSet, but before the PjListSelected
    // flag was updated; the second run sees the new flag.
    GroupMenuObjSet();
}

// Compares the number of selected rows with the last one seen and acts only on a difference. A
// selection that moves from one row to another keeps the count at 1 and passes unnoticed here; the
// item-change notification covers that case.
void SelectionWatchTick()
{
    ui::ListView& list = List();
    const int count = list.SelectedCount();
    if (count == frmPcViewer.PjListSelectCount) return;
    frmPcViewer.PjListSelectCount = static_cast<int16_t>(count);
    const int cur = list.Current();
    // No current row: the selection and the picture are cleared through -1.
    if (cur < 0) {
        PjListSelChange(-1);
        PjListSelectedSet(false);
    } else if (list.Selected(cur)) {
        PjListSelChange(static_cast<int16_t>(cur));
        PjListSelectedSet(true);
    } else {
        PjListSelChange(-1);
        list.SetSelected(cur, false);
        PjListSelectedSet(false);
        // No real count equals -1, so the next tick gets past the early return and looks at the
        // list again.
        frmPcViewer.PjListSelectCount = -1;
    }
    ListCountStatusSet();
    GroupMenuObjSet();
}

// Year first and zero-padded, with the user's own separator: 5 March 2024 gives 2024/03/05 where
// that separator is a slash. The time is in 24-hour form.
std::string DateText(const SYSTEMTIME& t, bool date)
{
    char buf[64] = {};
    if (date) {
        char sep[8] = "/";
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, sep, sizeof sep);
        snprintf(buf, sizeof buf, "%04u%s%02u%s%02u", t.wYear, sep, t.wMonth, sep, t.wDay);
    } else {
        char sep[8] = ":";
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, sizeof sep);
        snprintf(buf, sizeof buf, "%02u%s%02u%s%02u", t.wHour, sep, t.wMinute, sep, t.wSecond);
    }
    return buf;
}

// Asks for a file name and reports the outcome in a message box; only a cancel or an empty name
// ends silently. A dialog that fails counts as a failed export.
void mnuFileExport_Click()
{
    // Room for a long path: a buffer the chosen name does not fit makes the
    // dialog fail, which must not pass for a cancel.
    std::vector<char> file(32768, '\0');
    // The dialog expects pairs of label and pattern, each ended by a null, and one more null after
    // the last pair. The embedded nulls are appended as characters, and c_str() supplies the final
    // one.
    const std::string filter =
        GetResString(2900) + '\0' + "*.csv" + '\0' + GetResString(2901) + '\0' + "*.*" + '\0';
    const std::string title = GetResString(2906);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frmPcViewer.Hwnd();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_CREATEPROMPT;
    const bool chosen = GetSaveFileNameA(&ofn) != FALSE;
    if (!chosen && CommDlgExtendedError() == 0) return;  // cancelled
    if (chosen && file[0] == '\0') return;
    // When the dialog failed, the short circuit skips the export and leaves ok false, which
    // selects the error text and icon.
    const bool ok = chosen && PjListExport(file.data());
    core::ShowMessageBox(GetResString(ok ? 2902 : 2903), GetResString(3),
                         MB_OK | MB_SETFOREGROUND | (ok ? MB_ICONINFORMATION : MB_ICONSTOP));
}

}  // namespace

std::string TreeGroupKey()
{
    const auto node = frmPcViewer.tvwMngTree.Selected();
    return node ? frmPcViewer.tvwMngTree.FullPath(node) : std::string();
}

PjPicture PjPictureState()
{
    return g_picture;
}

std::string PjPicturePath()
{
    return g_picturePath;
}

bool ManegerListSortDescending()
{
    return g_sortDescending;
}

// Mode 1 also empties the list and clears the selection; any other mode keeps the rows.
// Multi-projector entries are made visible before ToolbarStateSet decides which are enabled.
void ManagerViewShow(int16_t mode)
{
    frmPcViewerForm& f = frmPcViewer;
    f.picPjImage.SetVisible(true);
    f.lvwPjManeger.SetVisible(true);
    VBool on = kTrue;
    StatusBarEnableSet(on);
    f.staStatus.SetPanelText(KeyManager, "");
    if (mode == 1) {
        f.lvwPjManeger.Clear();
        PjListSelChange(-1);
    }
    // During the load the window is not shown yet: its load lays it out, and a
    // layout now would record the hidden window as not maximised.
    if (f.Visible()) {
        int16_t resize = 1;
        f.PcViewerResize(resize);
    }
    ToolbarMultiVisible();
    ToolbarStateSet();
}

// Rows are appended without clearing the list first, so callers start from an empty list; a record
// whose key is already listed is left out.
void PjListFillAll()
{
    ui::ListView& list = List();
    const std::string key = TreeGroupKey();
    list.BeginUpdate(PjInfoCount);
    for (int16_t i = 0; i < PjInfoCount; ++i) PjListItemAdd(list, key, i);
    list.EndUpdate();
    if (PjInfoCount > 0) ListCountStatusSet();
}

// A single record that is unread or was stopped is enough to start the reading of all projectors
// instead of filling the list here.
void PjListBuild()
{
    for (int16_t i = 0; i < PjInfoCount; ++i) {
        const PjAcqFlags& a = PjInfoTbl[i].AcqFlg;
        if (!a.AcqDone || a.AcqStop) {
            // Reading every projector refills the list when it ends.
            LinkCall(Links().pjOpenAndRefreshAll);
            return;
        }
    }
    // Rows already present are kept as they are, which makes a repeated call harmless to the
    // selection.
    if (List().Count() == 0) PjListFillAll();
}

// Brings picture, toolbar and status bar in line with the list's selection. Only -1 has a meaning
// of its own: it clears the selection. Any other index just says "look again", because the row
// shown is taken from the list, not from the argument.
void PjListSelChange(int16_t index)
{
    ui::ListView& list = List();
    if (index == -1) list.SelectOnly(-1);
    const int count = index == -1 ? 0 : list.SelectedCount();
    g_picture = PjPicture::None;
    g_picturePath.clear();
    PjImagesHide();
    if (count > 1) {
        g_picture = PjPicture::Several;
        PjImageShow(kImgSeveral, true);
    } else if (count == 1) {
        // Searching from -1 finds the first selected row, here the only one. Its tag is checked
        // before use as a record index; an invalid one leaves the path empty, which
        // PjModelImageLoad refuses.
        const LONG_PTR tag = list.Tag(list.NextSelected(-1));
        std::string path;
        if (PjIndexValid(static_cast<int32_t>(tag)))
            path = PjModelImageGet(static_cast<int16_t>(tag), ProgramFileFolder());
        // A picture that cannot be loaded shows the no-picture image; the
        // model image keeps whatever it held.
        const bool loaded = PjModelImageLoad(path);
        if (!loaded) PjImageShow(kImgNoPicture, true);
        PjImageFit();
        // PjImagesHide cleared all three flags above, so the model image becomes visible exactly
        // when the no-picture image was not shown.
        PjImageShow(kImgModel, !imgImage(kImgNoPicture).visible);
        g_picture = loaded ? PjPicture::Model : PjPicture::NoPicture;
        if (loaded) g_picturePath = path;
    }
    if (index != -1) PjImageCenter();
    ToolbarStateSet();
    ListCountStatusSet();
}

namespace {

// Only a change reaches the menu: a top-level entry redraws the menu bar.
void EnabledSet(ui::Menu& m, const char* key, bool on)
{
    if (m.Enabled(key) != on) m.SetEnabled(key, on);
}

}  // namespace

// Sets the menu entries first and then copies their state to the toolbar buttons, so menu and
// toolbar agree. Changing that order would give the buttons the state from before the selection
// changed.
void ToolbarStateSet()
{
    frmPcViewerForm& f = frmPcViewer;
    // Start-up asks before and after the window's life too.
    if (!f.IsLoaded()) return;
    ui::Menu& m = f.menuBar;
    for (const char* k : {"mnuFile", "mnuFileOffLine", "mnuFileExit", "mnuDisplay", "mnuDspRefresh"})
        EnabledSet(m, k, true);
    m.SetChecked("mnuFileOffLine", OffLine != 0);
    // The enables for the projector entries follow from the list's selection and from whether the
    // first tree node is selected.
    const ProjectorEnables e = SelectStateGet(SelectionFactsOf(f.lvwPjManeger, AllProjectorsSelected()));
    EnabledSet(m, "mnuPjControl", e.control);
    EnabledSet(m, "mnuPjMultiCtl", e.multi);
    EnabledSet(m, "mnuPjNameEdit", e.nameEdit);
    EnabledSet(m, "mnuPjCutConnect", e.cutConnect);
    EnabledSet(m, "mnuPjImageSensor", e.imageSensor);
    GroupMenuObjSet();
    for (const char* k : {"mnuOption", "mnuHelp", "mnuPcHelp", "mnuVersion"}) EnabledSet(m, k, true);
    if (m.Visible("mnuDebug") != (DetailMsg != 0)) m.SetVisible("mnuDebug", DetailMsg != 0);
    EnabledSet(m, "mnuDebug", DetailMsg != 0);
    f.tlbMainTBar.SetEnabled(KeyDspSignalCtl, m.Enabled("mnuPjControl"));
    for (const char* k : {KeyMltPowOn, KeyMltPowOff, KeyMltMute, KeyMltSelSignal})
        f.tlbMainTBar.SetEnabled(k, m.Enabled("mnuPjMultiCtl"));
    // The entry mnuOptionDeviceSet is not set directly in this method; the button takes whatever
    // state it has by now.
    f.tlbMainTBar.SetEnabled(KeyDevOption, m.Enabled("mnuOptionDeviceSet"));
    f.tlbMainTBar.SetEnabled(KeyHelpHelp, m.Enabled("mnuPcHelp"));
}

void ToolbarMultiVisible()
{
    frmPcViewerForm& f = frmPcViewer;
    for (const char* k : {"mnuDspMLSort", "mnuDspSelectAll", "mnuDspSepa5", "mnuPjMultiCtl", "mnuPjNameEdit"})
        f.menuBar.SetVisible(k, true);
    for (const char* k : {KeyMltPowOn, KeyMltPowOff, KeyMltMute, KeyMltSelSignal})
        f.tlbMainTBar.SetVisible(k, true);
}

// With -1 only the check marks are refreshed. Otherwise the table is sorted and the rows are
// rebuilt with the same records selected. Without toggle the sort repeats the current column and
// direction, and sortType is not used.
void ManegerListSortMain(int16_t sortType, bool toggle)
{
    if (sortType == -1) {
        SortMenuCheckSet();
        return;
    }
    ui::ListView& list = List();
    if (list.Count() == 0 || list.Current() < 0) return;
    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Remembered by StoreIdx, since the tags are table indexes and name other records once the
    // table is sorted. For example, the record at index 4 may move to index 0 while its StoreIdx
    // goes with it.
    std::unordered_set<int16_t> keep, listed;
    for (int i = 0; i < list.Count(); ++i) {
        const auto tag = static_cast<int32_t>(list.Tag(i));
        if (!PjIndexValid(tag)) continue;
        listed.insert(PjInfoTbl[tag].StoreIdx);
        if (list.Selected(i)) keep.insert(PjInfoTbl[tag].StoreIdx);
    }
    if (toggle) {
        // With column 3 current and ascending, choosing 3 again makes it descending; choosing 5
        // then sorts column 5 ascending.
        if (sortType == ManegerListSortCol) {
            g_sortDescending = !g_sortDescending;
        } else {
            g_sortDescending = false;
            ManegerListSortCol = sortType;
        }
    }
    // The image sensor keeps its projector's index beside the table.
    PjInfoTblSort(ManegerListSortCol, g_sortDescending, {&frmImageSensor.ISensDevNo});
    SortMenuCheckSet();
    // The same records again, in the table's new order.
    const std::string key = TreeGroupKey();
    list.BeginUpdate(static_cast<int>(listed.size()));
    list.Clear();
    // Records that were not listed before, for instance because the list shows one group, stay
    // out.
    for (int16_t i = 0; i < PjInfoCount; ++i)
        if (listed.count(PjInfoTbl[i].StoreIdx)) PjListItemAdd(list, key, i);
    list.EndUpdate();
    int focus = -1;
    for (int i = 0; i < list.Count(); ++i) {
        if (!keep.count(PjInfoTbl[static_cast<int32_t>(list.Tag(i))].StoreIdx)) continue;
        list.SetSelected(i, true);
        if (focus < 0) focus = i;
    }
    // A current row again, so that the next header click sorts too.
    if (list.Count() > 0) list.SetCurrent(focus < 0 ? 0 : focus);
    // The 0 is no row number here, merely a value other than -1, so the restored selection is read
    // from the list.
    if (!keep.empty()) PjListSelChange(0);
    ToolbarStateSet();
    ListCountStatusSet();
    SetCursor(before);
}

// Builds a line with date, time and tree path, a header line, then one line per row in list order.
// Everything is collected before CsvFileWrite is called, so a missing node or column returns false
// with no file opened.
bool PjListExport(const std::string& path)
{
    // Line 1 names the tree's selected node: without one there is nothing to export.
    if (!frmPcViewer.tvwMngTree.Selected()) return false;
    const ui::ListView& list = List();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::vector<std::vector<std::string>> lines;
    lines.reserve(list.Count() + 2);
    lines.push_back({DateText(now, true), DateText(now, false), TreeGroupKey()});
    std::vector<std::string> header;
    for (const char* key : kPjListColumnKeys) {
        const int col = list.ColumnIndex(key);
        if (col < 0) return false;
        header.push_back(list.ColumnText(col));
    }
    lines.push_back(std::move(header));
    for (int i = 0; i < list.Count(); ++i) {
        std::vector<std::string> row;
        row.reserve(kPjListColumns);
        // Column 0 is the item's own text and is read by index; the others are read by their
        // column key.
        row.push_back(list.Text(i, 0));
        for (int c = 1; c < kPjListColumns; ++c) row.push_back(list.Text(i, kPjListColumnKeys[c]));
        lines.push_back(std::move(row));
    }
    return CsvFileWrite(path, CsvText(lines));
}

// Run once the form's controls exist, since it attaches handlers to its list, timers and menus.
void PjListRoutes(frmPcViewerForm& f)
{
    const int id = frmPcViewerForm::kLvwPjManeger;
    f.OnNotifyCode(id, LVN_ITEMCHANGED, [](NMHDR* hdr) -> LRESULT {
        const auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        // Only a flip of the selected bit counts. A row that merely gains or loses the focus also
        // reports a state change, but the XOR leaves LVIS_SELECTED clear and it is ignored.
        if ((nm->uChanged & LVIF_STATE) && ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED))
            SelectionChanged(nm->iItem);
        return 0;
    });
    f.OnNotifyCode(id, LVN_COLUMNCLICK, [](NMHDR* hdr) -> LRESULT {
        ManegerListSortMain(static_cast<int16_t>(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem), true);
        return 0;
    });
    f.OnNotifyCode(id, NM_SETFOCUS, [](NMHDR*) -> LRESULT {
        ui::ListView& list = List();
        const int cur = list.Current();
        // Entering the list selects its current row, so the picture and menus have a projector to
        // refer to.
        if (cur >= 0) {
            list.SetSelected(cur, true);
            PjListSelectedSet(true);
            PjListSelChange(static_cast<int16_t>(cur));
        } else {
            PjListSelectedSet(false);
        }
        GroupMenuObjSet();
        // The polling of SelectionWatchTick starts with the first focus on the list.
        frmPcViewer.tmrPjManeger.SetEnabled(true);
        return 0;
    });
    PjListEditRoutes(f);
    PjListRefreshRoutes();
    f.tmrPjManagerClickEvent.OnTick(ClickTimerTick);
    f.tmrPjManeger.OnTick(SelectionWatchTick);
    for (int i = 0; i < kPjListColumns; ++i)
        f.OnClick(f.MenuId(kSortMenu[i]), [i] { ManegerListSortMain(static_cast<int16_t>(i), true); });
    f.OnClick(f.MenuId(mnuFileExport), mnuFileExport_Click);
    PcViewerLinks& l = Links();
    // A link that is already set is kept; only empty places are filled.
    if (!l.managerViewShow) l.managerViewShow = [] { ManagerViewShow(1); };
    if (!l.pjListBuild) l.pjListBuild = PjListBuild;
    if (!l.toolbarMultiVisible) l.toolbarMultiVisible = ToolbarMultiVisible;
    if (!l.toolbarStateSet) l.toolbarStateSet = ToolbarStateSet;
}

}  // namespace mainwindow
