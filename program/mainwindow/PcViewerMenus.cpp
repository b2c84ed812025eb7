/*
 * Builds the menu bar, the three popups and the toolbar from two tables, numbering the commands by
 * their place in the table. PcViewerMenusBuild walks kMenus once, and TreeOf tells it which of the
 * form's four menus a row belongs to. Items and submenus first carry their key as caption, until
 * the text routine puts in the real one. PcViewerMenuId later turns a key back into its command
 * id, so other code can name entries by key and need not know the numbers; it finds only what has
 * already been built.
 */
#include "mainwindow/PcViewerMenus.h"

#include <string>

#include "mainwindow/frmPcViewer.h"

namespace mainwindow {
namespace {

// Sub opens a further menu, Item sends a command, and Sep is a dividing line without a command of
// its own.
enum Kind { Item, Sub, Sep };
// Which of the form's menus holds the row; TreeOf maps each value to the menu object.
enum Tree { Bar, PopList, PopMute, PopGroup };

// One row of the design. The table lists a parent above its children, and new rows should keep to
// that, as the menus are built in a single pass from top to bottom.
struct MenuDef {
    Tree tree;
    // Key of the submenu that holds this row, in the same tree; rows at the top of a tree name
    // none.
    const char* parent;
    // Should be unique over all four trees, because PcViewerMenuId returns the first match. That
    // is why the popup's entry is mnuPopManegerCut beside the bar's mnuPjCut.
    const char* key;
    Kind kind;
};

// Design order of the menu bar and the three popups; captions come from the
// text routine, separators keep "-".
const MenuDef kMenus[] = {
    {Bar, "", "mnuFile", Sub},
    {Bar, "mnuFile", "mnuFileOffLine", Item},
    {Bar, "mnuFile", "mnuFileExport", Item},
    {Bar, "mnuFile", "mnuFileExit", Item},
    {Bar, "", "mnuDisplay", Sub},
    {Bar, "mnuDisplay", "mnuDspMLSort", Sub},
    {Bar, "mnuDspMLSort", "mnuDspMLSortProjectorName", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortDeviceName", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortDevice", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortSetting", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortPort", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortModelName", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortStatus", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortLampTime", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortLamp2Time", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortFilter", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortPjUsage", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortInputTerm", Item},
    {Bar, "mnuDspMLSort", "mnuDspMLSortErrStatus", Item},
    {Bar, "mnuDisplay", "mnuDspSepa5", Sep},
    {Bar, "mnuDisplay", "mnuDspSelectAll", Item},
    {Bar, "mnuDisplay", "mnuDspSepa6", Sep},
    {Bar, "mnuDisplay", "mnuDspRefresh", Item},
    {Bar, "", "mnuGroup", Sub},
    {Bar, "mnuGroup", "mnuGroupCreate", Item},
    {Bar, "mnuGroup", "mnuGroupDelete", Item},
    {Bar, "mnuGroup", "mnuGroupRename", Item},
    {Bar, "", "mnuProjector", Sub},
    {Bar, "mnuProjector", "mnuPjControl", Item},
    {Bar, "mnuProjector", "mnuPjImageSensor", Item},
    {Bar, "mnuProjector", "mnuPjMultiCtl", Sub},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlPowOn", Item},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlPowOff", Item},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlSep1", Sep},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlSelSignalSel", Sub},
    {Bar, "mnuPjMultiCtlSelSignalSel", "mnuPjMultiCtlSelSignal(0)", Item},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlSep2", Sep},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlMute(0)", Item},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlMute(1)", Item},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlMute(2)", Item},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlMute(3)", Item},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlMute(4)", Item},
    {Bar, "mnuPjMultiCtl", "mnuPjMultiCtlMute(5)", Item},
    {Bar, "mnuProjector", "mnuPjNameEdit", Item},
    {Bar, "mnuProjector", "mnuPjImageSepa3", Sep},
    {Bar, "mnuProjector", "mnuPjCutConnect", Item},
    {Bar, "mnuProjector", "mnuPjImageSepa4", Sep},
    {Bar, "mnuProjector", "mnuPjCut", Item},
    {Bar, "mnuProjector", "mnuPjCopy", Item},
    {Bar, "mnuProjector", "mnuPjPaste", Item},
    {Bar, "mnuProjector", "mnuPjDelete", Item},
    {Bar, "", "mnuOption", Sub},
    {Bar, "mnuOption", "mnuOptionDeviceSet", Item},
    {Bar, "", "mnuHelp", Sub},
    {Bar, "mnuHelp", "mnuPcHelp", Item},
    {Bar, "mnuHelp", "mnuVersion", Item},
    {Bar, "", "mnuDebug", Item},
    {PopList, "", "mnuPopManegerSel", Sub},
    {PopList, "mnuPopManegerSel", "mnuPopManeger(0)", Item},
    {PopList, "mnuPopManegerSel", "mnuPopManegerImageSensor", Item},
    {PopList, "mnuPopManegerSel", "mnuPopManegerMultiSel", Sub},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMulti(0)", Item},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMulti(1)", Item},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiSelSepa1", Sep},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiSignalSel", Sub},
    {PopList, "mnuPopManegerMultiSignalSel", "mnuPopManegerMultiSignal(0)", Item},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiSelSepa2", Sep},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiMute(0)", Item},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiMute(1)", Item},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiMute(2)", Item},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiMute(3)", Item},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiMute(4)", Item},
    {PopList, "mnuPopManegerMultiSel", "mnuPopManegerMultiMute(5)", Item},
    {PopList, "mnuPopManegerSel", "mnuPopManegerNameEdit", Item},
    {PopList, "mnuPopManegerSel", "mnuPopManegerSepa1", Sep},
    {PopList, "mnuPopManegerSel", "mnuPopManegerCutConnect", Item},
    {PopList, "mnuPopManegerSel", "mnuPopManegerSepa2", Sep},
    {PopList, "mnuPopManegerSel", "mnuPopManegerCut", Item},
    {PopList, "mnuPopManegerSel", "mnuPopManegerCopy", Item},
    {PopList, "mnuPopManegerSel", "mnuPopManegerPaste", Item},
    {PopList, "mnuPopManegerSel", "mnuPopManegerDelete", Item},
    {PopMute, "", "mnuPopMultiMute", Sub},
    {PopMute, "mnuPopMultiMute", "mnuPopToolbarMultiMute(0)", Item},
    {PopMute, "mnuPopMultiMute", "mnuPopToolbarMultiMute(1)", Item},
    {PopMute, "mnuPopMultiMute", "mnuPopToolbarMultiMute(2)", Item},
    {PopMute, "mnuPopMultiMute", "mnuPopToolbarMultiMute(3)", Item},
    {PopMute, "mnuPopMultiMute", "mnuPopToolbarMultiMute(4)", Item},
    {PopMute, "mnuPopMultiMute", "mnuPopToolbarMultiMute(5)", Item},
    {PopGroup, "", "mnuPopGroup", Sub},
    {PopGroup, "mnuPopGroup", "mnuPopGroupCreate", Item},
    {PopGroup, "mnuPopGroup", "mnuPopGroupDelete", Item},
    {PopGroup, "mnuPopGroup", "mnuPopGroupRename", Item},
};

// Returns a reference to the form's own menu, so what is added through it lands in the form. Bar
// is handled by the default branch, which also gives every path a result.
ui::Menu& TreeOf(frmPcViewerForm& f, Tree t)
{
    switch (t) {
        case PopList:
            return f.mnuPopManegerSel;
        case PopMute:
            return f.mnuPopMultiMute;
        case PopGroup:
            return f.mnuPopGroup;
        default:
            return f.menuBar;
    }
}

// One toolbar place, in order from the first button to the last; separators are rows too.
struct ToolDef {
    // Name under which the button or separator is added; in the rows with a picture it equals the
    // picture's name.
    const char* key;
    const char* image;  // empty: a separator
};
const ToolDef kTools[] = {
    {"KeyDspSignalCtl", "KeyDspSignalCtl"}, {"KeyMltPowOn", "KeyMltPowOn"},
    {"KeyMltPowOff", "KeyMltPowOff"},       {"KeyMltMute", "KeyMltMute"},
    {"KeyMltSelSignal", "KeyMltSelSignal"}, {"KeySepa1", ""},
    {"KeyDevOption", "KeyDevOption"},       {"KeySepa2", ""},
    {"KeyHelpHelp", "KeyHelpHelp"},
};

}  // namespace

// A row's id is kMenuFirst plus its position: mnuFile has offset 0, mnuFileOffLine 1, mnuFileExit
// 3 and mnuDisplay 4. A row put in the middle therefore shifts the ids of all rows after it, so
// ids should be looked up by key and not written down. The whole run must stay clear of the
// toolbar's ids and of the multi input ids.
void PcViewerMenusBuild(frmPcViewerForm& f)
{
    int id = frmPcViewerForm::kMenuFirst;
    for (const MenuDef& m : kMenus) {
        ui::Menu& menu = TreeOf(f, m.tree);
        if (menu.Has(m.key)) {  // a second load keeps the menus of the first
            // The number is used up even for a row that is passed over; otherwise a missing row
            // further down would be added with an id that belongs to another entry.
            ++id;
            continue;
        }
        switch (m.kind) {
            case Sub:
                // A submenu is given no id, yet its number is skipped below, so that ids depend on
                // the position alone.
                menu.AddSubmenu(m.parent, m.key, m.key);
                break;
            case Sep:
                // Separators are added with id 0 and keep this caption.
                menu.AddItem(m.parent, m.key, 0, "-");
                break;
            case Item:
                // The key is passed twice: first as the name for later lookups, then as the
                // provisional caption.
                menu.AddItem(m.parent, m.key, id, m.key);
                break;
        }
        ++id;
    }
    // The Debug menu shows only in detail mode (the menu state routine decides).
    f.menuBar.SetVisible(mnuDebug, false);
}

int PcViewerMenuId(const frmPcViewerForm& f, const std::string& key)
{
    // The bar is searched first, then the popups. The list holds pointers, so no menu is copied
    // for the search.
    for (const ui::Menu* m : {&f.menuBar, &f.mnuPopManegerSel, &f.mnuPopMultiMute, &f.mnuPopGroup})
        if (m->Has(key)) return m->CommandId(key);
    // An unknown key gives 0, the number separators are added with, so a caller should not take 0
    // for a usable command.
    return 0;
}

// Ids follow the position as in the menus: KeyDspSignalCtl has offset 0, KeyMltSelSignal 4 and,
// after the first separator, KeyDevOption 6. Unlike the menu build, this one does not look for
// entries already present, so it expects a toolbar that is still empty.
void PcViewerToolbarBuild(frmPcViewerForm& f)
{
    int id = frmPcViewerForm::kToolFirst;
    for (const ToolDef& t : kTools) {
        // Looks at the first character of the picture's name; a row without a picture becomes a
        // separator.
        if (*t.image)
            f.tlbMainTBar.AddButton(t.key, id, t.image, "");
        else
            f.tlbMainTBar.AddSeparator(t.key);
        // Separators count as well, so KeyHelpHelp, the ninth row, has offset 8.
        ++id;
    }
}

}  // namespace mainwindow
