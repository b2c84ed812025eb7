#pragma once
// The main window's menu bar, its three popups and its toolbar buttons, built
// from tables in design order.
#include <string>

class frmPcViewerForm;

namespace mainwindow {
void PcViewerMenusBuild(frmPcViewerForm& form);
int PcViewerMenuId(const frmPcViewerForm& form, const std::string& key);  // 0 when unknown
void PcViewerToolbarBuild(frmPcViewerForm& form);
}  // namespace mainwindow
