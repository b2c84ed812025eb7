#pragma once
// The projector list's rename by label edit, its focus and mouse handlers.
#include <string>

class frmPcViewerForm;

namespace mainwindow {

// Routes the label edit, focus loss and mouse events of the list.
void PjListEditRoutes(frmPcViewerForm& f);
// The end of a rename with the new text: the projector is renamed and read
// again; true when the row takes the name.
bool PjListAfterLabelEdit(int row, std::string& text);

}  // namespace mainwindow
