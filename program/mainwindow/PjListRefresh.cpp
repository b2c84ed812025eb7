// The main window's side of the refresh of projector information: the list
// of the selected tree node rebuilt row by row while its projectors are read,
// and the places of View > Refresh and of the list build of unread records.
#include "command/PjRefresh.h"
#include "command/frmDevOpenWait.h"
#include "core/Globals.h"
#include "mainwindow/PcViewerLinks.h"
#include "mainwindow/PjListRows.h"
#include "mainwindow/PjListView.h"
#include "mainwindow/PjPicture.h"
#include "mainwindow/frmPcViewer.h"

namespace mainwindow {

namespace {

ui::ListView& List()
{
    return frmPcViewer.lvwPjManeger;
}

bool GroupPath(std::string& path)
{
    if (!frmPcViewer.IsLoaded() || !frmPcViewer.tvwMngTree.Selected()) return false;
    path = TreeGroupKey();
    return true;
}

void ListClear()
{
    List().Clear();
    PjImagesHide();
}

void RowAdd(const std::string& path, int16_t pjIndex)
{
    PjListItemAdd(List(), path, pjIndex);
}

void ListEnd()
{
    ui::ListView& list = List();
    if (list.Count() == 0) return;
    // The sort works on a list with a current row, as a filled list has.
    if (list.Current() < 0) list.SetCurrent(0);
    ManegerListSortMain(ManegerListSortCol, false);
    list.SelectOnly(0);
    PjListSelChange(1);
}

}  // namespace

void PjListRefreshRoutes()
{
    PjRefreshListCalls& calls = PjRefreshList();
    calls.groupPath = GroupPath;
    calls.listClear = ListClear;
    calls.rowAdd = RowAdd;
    calls.listEnd = ListEnd;
    calls.selChange = PjListSelChange;
    PcViewerLinks& l = Links();
    if (!l.refresh)
        l.refresh = [] {
            frmDevOpenWait.DevOpenAndExec(-1, 1, 1, 0, "");
            PjListSelChange(-1);
        };
    if (!l.pjOpenAndRefreshAll) l.pjOpenAndRefreshAll = [] { PjOpenAndRefresh(-1, true, false); };
}

}  // namespace mainwindow
