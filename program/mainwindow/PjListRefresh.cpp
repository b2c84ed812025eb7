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
#include "ui/Pump.h"

#include <windows.h>

#include <algorithm>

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

// The rows of a refresh reach the control a frame at a time: every row on
// its own costs the control a count change and a redraw of each cell, tens of
// milliseconds a row under Wine. Rows read in a quick run (offline, a cache)
// gather for a frame, then are shown and the window's messages served (the
// bar, Stop). A row followed by a slow read is shown by the frame timer within
// that read's own waits. A paint of the list costs some 20 ms under Wine: the
// next frame waits at least twice as long as the last paint took, so painting
// never takes more than a third of the time. Only the paint sets the pace:
// the messages served after it may hold the thread for seconds (a window
// dragged by its caption, a message box), which says nothing of the next
// paint. Each refresh starts at the shortest gap, and no gap is so long that
// the rows and Stop would wait for the end of the reading.
constexpr DWORD kFrameMs = 16;
constexpr DWORD kFrameGapMax = 250;
bool g_batching = false;
DWORD g_frameStart = 0;
DWORD g_frameGap = kFrameMs;
UINT_PTR g_frameTimer = 0;

void BatchEnd()
{
    if (g_frameTimer) KillTimer(nullptr, g_frameTimer);
    g_frameTimer = 0;
    if (!g_batching) return;
    g_batching = false;
    List().EndUpdate();
}

void CALLBACK FrameTimer(HWND, UINT, UINT_PTR, DWORD)
{
    BatchEnd();
}

void BatchBegin()
{
    List().BeginUpdate(0, false);
    g_batching = true;
    g_frameStart = GetTickCount();
    g_frameTimer = SetTimer(nullptr, 0, g_frameGap, FrameTimer);
}

void ListClear()
{
    BatchEnd();
    g_frameGap = kFrameMs;
    List().Clear();
    PjImagesHide();
}

void RowAdd(const std::string& path, int16_t pjIndex)
{
    if (!g_batching) BatchBegin();
    PjListItemAdd(List(), path, pjIndex);
    if (GetTickCount() - g_frameStart < g_frameGap) return;
    const DWORD start = GetTickCount();
    BatchEnd();
    UpdateWindow(List().Hwnd());
    g_frameGap = std::clamp<DWORD>(2 * (GetTickCount() - start), kFrameMs, kFrameGapMax);
    ui::PumpPending();
}

void ListEnd()
{
    BatchEnd();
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
