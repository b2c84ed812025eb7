#pragma once
// The main window's background timers: idle connections, the LAN open wait,
// the USB check and its follow-up in the device-setting list.
class frmPcViewerForm;

namespace mainwindow {
// Wires the ticks of tmrConnection, tmrDevOpnChk, tmrUSB and tmrProcUSB and
// the command layer's switches of the first two.
void PcViewerTimersRoute(frmPcViewerForm& f);
}  // namespace mainwindow

// USB plug handling: one pass over the library's USB list (tmrUSB), and the
// device-setting list's follow-up (tmrProcUSB).
void UsbPjChangeCheck();
void UsbDevSettingRefresh();
