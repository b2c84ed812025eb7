#pragma once
// The projector list of the main window: the manager view, the list build,
// the selection change with the model picture, the menu and toolbar state,
// sorting, the CSV export and the list's own events.
#include <cstdint>
#include <string>

class frmPcViewerForm;

namespace mainwindow {

// Routes the list's events, the sort and export menus and the list's timers;
// fills the empty link places of the manager view and the toolbar state.
void PjListRoutes(frmPcViewerForm& f);

// The refresh of the selected tree node fills the list; View > Refresh and the
// list build of unread records run it.
void PjListRefreshRoutes();

void ManagerViewShow(int16_t mode);
void PjListBuild();
// Appends a row for every record, the rows' group context being the tree's
// selected node.
void PjListFillAll();
void PjListSelChange(int16_t index);
void ToolbarStateSet();
void ToolbarMultiVisible();
// toggle: a user asked for this column (same column flips the direction).
void ManegerListSortMain(int16_t sortType, bool toggle);
bool ManegerListSortDescending();
// Writes the list as CSV to path; false on any failure (path then untouched).
bool PjListExport(const std::string& path);

// The tree's selected node as the rows' group context; empty with none.
std::string TreeGroupKey();

// What the picture pane is to show after the last selection change.
enum class PjPicture { None, Several, Model, NoPicture };
PjPicture PjPictureState();
std::string PjPicturePath();  // the model picture's file, with PjPicture::Model

}  // namespace mainwindow
