/*
 * Looks up the main window's texts by number and puts them on the window, its projector list, its
 * menus and its toolbar. Constant tables tie the key of a column, menu item or button to its text
 * number. PcViewerResSet sets fonts and title first, then builds the columns in three passes, and
 * last gathers menu captions and tips into one batch for ui::ApplyTexts. It works on the global
 * frmPcViewer; a menu key that none of its menus holds is left out.
 */
#include "mainwindow/PcViewerResSet.h"

#include "core/Fonts.h"
#include "core/Globals.h"
#include "core/ResString.h"
#include "mainwindow/PcViewerTree.h"
#include "mainwindow/frmPcViewer.h"
#include "ui/Texts.h"

#include <vector>

namespace {

// The key finds the column again after it is added, id is the number of its header text, and twips
// is a width independent of the screen's resolution: 1200 twips come to 80 pixels at 96 DPI.
struct ColumnText {
    const char* key;
    int32_t id;
    int align;
    int twips;
};
// Columns are added in table order. It must match kPjListColumnKeys in PjListRows.cpp, because
// rows get their texts by key but their cell colours by position.
const ColumnText kColumns[13] = {
    {"KeyPjName", 157, LVCFMT_LEFT, 2000},  {"KeySetName", 158, LVCFMT_LEFT, 1200},
    {"KeyDevice", 159, LVCFMT_LEFT, 1200},  {"KeySetting", 160, LVCFMT_LEFT, 1200},
    {"KeyPort", 161, LVCFMT_RIGHT, 800},    {"KeyPjModel", 162, LVCFMT_LEFT, 1000},
    {"KeyStatus", 163, LVCFMT_LEFT, 1200},  {"KeyLamp", 164, LVCFMT_RIGHT, 800},
    {"KeyLamp2", 165, LVCFMT_RIGHT, 800},   {"KeyFilter", 166, LVCFMT_RIGHT, 800},
    {"KeyPjUsage", 167, LVCFMT_RIGHT, 800}, {"KeyInputSignal", 168, LVCFMT_LEFT, 1000},
    {"KeyNote", 169, LVCFMT_LEFT, 1440},
};

// Two keys may share one text: mnuPopManegerMultiMute(0) and mnuPopToolbarMultiMute(0) both take
// 505.
struct KeyText {
    const char* key;
    int32_t id;
};
// The menu bar first, then the list popup, the toolbar mute popup and the
// group popup; separators and the invisible popup tops keep their design text.
const KeyText kMenuTexts[] = {
    {"mnuFile", 200},
    {"mnuDisplay", 260},
    {"mnuGroup", 230},
    {"mnuProjector", 295},
    {"mnuOption", 360},
    {"mnuHelp", 380},
    {"mnuFileOffLine", 203},
    {"mnuFileExport", 204},
    {"mnuFileExit", 205},
    {"mnuDspMLSort", 271},
    {"mnuDspSelectAll", 246},
    {"mnuDspRefresh", 289},
    {"mnuDspMLSortProjectorName", 280},
    {"mnuDspMLSortDeviceName", 276},
    {"mnuDspMLSortDevice", 277},
    {"mnuDspMLSortSetting", 278},
    {"mnuDspMLSortPort", 279},
    {"mnuDspMLSortModelName", 281},
    {"mnuDspMLSortStatus", 282},
    {"mnuDspMLSortLampTime", 283},
    {"mnuDspMLSortLamp2Time", 284},
    {"mnuDspMLSortFilter", 285},
    {"mnuDspMLSortPjUsage", 286},
    {"mnuDspMLSortInputTerm", 287},
    {"mnuDspMLSortErrStatus", 288},
    {"mnuGroupCreate", 231},
    {"mnuGroupDelete", 232},
    {"mnuGroupRename", 233},
    {"mnuPjControl", 300},
    {"mnuPjImageSensor", 301},
    {"mnuPjMultiCtl", 303},
    {"mnuPjNameEdit", 314},
    {"mnuPjCutConnect", 315},
    {"mnuPjCut", 316},
    {"mnuPjCopy", 317},
    {"mnuPjPaste", 318},
    {"mnuPjDelete", 319},
    {"mnuPjMultiCtlPowOn", 304},
    {"mnuPjMultiCtlPowOff", 305},
    {"mnuPjMultiCtlSelSignalSel", 312},
    {"mnuPjMultiCtlMute(0)", 306},
    {"mnuPjMultiCtlMute(1)", 307},
    {"mnuPjMultiCtlMute(2)", 308},
    {"mnuPjMultiCtlMute(3)", 309},
    {"mnuPjMultiCtlMute(4)", 310},
    {"mnuPjMultiCtlMute(5)", 311},
    {"mnuPjMultiCtlSelSignal(0)", 313},
    {"mnuOptionDeviceSet", 361},
    {"mnuPcHelp", 381},
    {"mnuVersion", 382},
    {"mnuDebug", 383},
    {"mnuPopManeger(0)", 500},
    {"mnuPopManegerImageSensor", 501},
    {"mnuPopManegerMultiSel", 502},
    {"mnuPopManegerNameEdit", 513},
    {"mnuPopManegerCutConnect", 514},
    {"mnuPopManegerCut", 515},
    {"mnuPopManegerCopy", 516},
    {"mnuPopManegerPaste", 517},
    {"mnuPopManegerDelete", 518},
    {"mnuPopManegerMulti(0)", 503},
    {"mnuPopManegerMulti(1)", 504},
    {"mnuPopManegerMultiSignalSel", 511},
    {"mnuPopManegerMultiMute(0)", 505},
    {"mnuPopManegerMultiMute(1)", 506},
    {"mnuPopManegerMultiMute(2)", 507},
    {"mnuPopManegerMultiMute(3)", 508},
    {"mnuPopManegerMultiMute(4)", 509},
    {"mnuPopManegerMultiMute(5)", 510},
    {"mnuPopManegerMultiSignal(0)", 512},
    {"mnuPopToolbarMultiMute(0)", 505},
    {"mnuPopToolbarMultiMute(1)", 506},
    {"mnuPopToolbarMultiMute(2)", 507},
    {"mnuPopToolbarMultiMute(3)", 508},
    {"mnuPopToolbarMultiMute(4)", 509},
    {"mnuPopToolbarMultiMute(5)", 510},
    {"mnuPopGroupCreate", 520},
    {"mnuPopGroupDelete", 521},
    {"mnuPopGroupRename", 522},
};

const KeyText kTips[] = {
    {KeyDspSignalCtl, 554}, {KeyMltPowOn, 555},  {KeyMltPowOff, 556}, {KeyMltMute, 557},
    {KeyMltSelSignal, 558}, {KeyDevOption, 548}, {KeyHelpHelp, 550},
};

// Each assignment stands alone: one that fails is skipped without a message.
template <class Fn>
void Each(Fn&& fn) noexcept
{
    // The function is noexcept, so an exception leaving it would end the program.
    try {
        fn();
    } catch (...) {
    }
}

// Tries the menu bar and then the three popups; the first that has the key wins. On null the
// caller drops that entry.
ui::Menu* MenuHolding(frmPcViewerForm& f, const char* key)
{
    for (ui::Menu* m : {&f.menuBar, &f.mnuPopManegerSel, &f.mnuPopMultiMute, &f.mnuPopGroup})
        if (m->Has(key)) return m;
    return nullptr;
}

}  // namespace

void PcViewerResSet()
{
    frmPcViewerForm& f = frmPcViewer;
    Each([&] { f.SetFont(SetFormFont(f.Hwnd())); });
    if (AsianFontUse) {
        Each([&] { SetLangFont(f.lvwPjManeger.Hwnd()); });
        Each([&] { SetLangFont(f.staStatus.Hwnd()); });
    }
    Each([&] { f.SetCaption(GetResString(3)); });
    // The suffix is added to the caption read back from the window, so this must follow the line
    // that sets it.
    if (DemoStart) Each([&] { f.SetCaption(f.Caption() + " - " + GetResString(15)); });
    // The list is made afresh at every load, so it holds no column here.
    for (const ColumnText& c : kColumns)
        Each([&] { f.lvwPjManeger.AddColumn(c.key, GetResString(c.id), 0); });
    // The columns were added with width 0. Each is looked up again by key, so one that could not
    // be added is passed over and does not shift the settings of those after it.
    for (const ColumnText& c : kColumns)
        Each([&] {
            const int col = f.lvwPjManeger.ColumnIndex(c.key);
            if (col >= 0) f.lvwPjManeger.SetColumnAlign(col, c.align);
        });
    for (const ColumnText& c : kColumns)
        Each([&] {
            const int col = f.lvwPjManeger.ColumnIndex(c.key);
            if (col >= 0) f.lvwPjManeger.SetColumnWidth(col, ui::TwipsToPixelsX(c.twips));
        });
    // Only text numbers are gathered here; ApplyTexts receives GetResString to turn them into
    // words.
    std::vector<ui::TextEntry> texts;
    for (const KeyText& t : kMenuTexts)
        if (ui::Menu* m = MenuHolding(f, t.key)) texts.push_back({ui::MenuCaption(*m, t.key), t.id});
    for (const KeyText& t : kTips) texts.push_back({ui::ToolTip(f.tlbMainTBar, t.key), t.id});
    // One redraw of the menu bar for all its captions, not one per caption.
    f.menuBar.AttachTo(nullptr);
    ui::ApplyTexts(texts, GetResString);
    // The hints stand beside the captions, so they come after ApplyTexts, yet before the menu bar
    // is attached again.
    Each([&] { mainwindow::EditShortcutHintsSet(f); });
    f.menuBar.AttachTo(f.Hwnd());
}
