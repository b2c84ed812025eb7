#pragma once
// The modal list of connection settings: one row per serial, LAN or USB
// setting, with its enabled check box; New, Edit, Delete, rename in place,
// and the OK sequence that makes the edits the program's settings.
#include <cstdint>

#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Texts.h"

// Column keys of lvwDevList.
namespace devlist {
UI_KEY(SetName);
UI_KEY(Dev);
UI_KEY(Set);
UI_KEY(Port);
UI_KEY(PjName);
UI_KEY(mnuPopTvwPjSel);
}  // namespace devlist

class frmDevSettingForm : public ui::Form {
 public:
    enum ControlId : int {
        kLvwDevList = 101,
        kCmdNewSetting = 102,
        kCmdMainEdit = 103,
        kCmdDelSetting = 104,
        kChkConnectTimeout = 105,
        kCmdMainOK = 106,
        kCmdMainCancel = 107,
        kFraAutoSearch = 108,
        kCmdAtSerch = 110,   // (0) serial, (1) LAN: ids 110, 111
        kMnuPopTvwPj = 120,  // (0) to (7), command ids 120..127
    };

    frmDevSettingForm() = default;
    ~frmDevSettingForm() override;

    bool FormShow();
    void UsbDevChange();
    void UsbFlgChange(bool flg) { (void)flg; }
    // Buttons follow the row (0-based), -1 for none.
    void DevSettingEnabledSet(int item);

    // Popup of the list: mode 0 a setting row, 1 no setting at all, 2 a USB row
    // or a selected row with the pointer off the rows.
    void DevPopupMenuShow(int mode, int x, int y);
    int PopupMode(int rowUnderPointer) const;  // with the list's selection now
    int PopupMode(int rowUnderPointer, bool rowSelected) const;
    ui::Menu& PopupMenu() { return mnuPopTvwPj; }
    void DevListCheckAll(bool flag);
    void DevSettingDeleteAll();
    ui::ListView& List() { return lvwDevList; }

 protected:
    void OnLoad() override;
    void OnResize(int cx, int cy, UINT kind) override;
    bool OnQueryUnload() override;
    void OnUnload() override;
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
    friend void DevSettingResSet();
    void ShowRows();
    void SyncSelection();
    void NewSetting();
    void EditSetting();
    void DeleteSetting();
    bool OkSequence();
    bool RowIsUsb(int index);
    void AutoSearch(int index);

    bool m_okPressed = false;
    bool m_okClosing = false;
    bool m_usbChanged = false;
    bool m_dialogBusy = false;
    bool m_filling = false;
    bool m_unloading = false;
    bool m_usbPending = false;  // a USB change came while the window unloaded
    void SortByHeader(int col);
    void PopupChosen(int index);
    void PopupSetUp();
    void PopupAtListPoint(POINT pt, bool rowSelected);
    bool m_sortAscending = false;
    static constexpr int kNoRightPress = -2;
    int m_selectedAtRightPress = kNoRightPress;  // the selected row (-1 none) at the last right press
    ui::ListView lvwDevList;
    ui::ImageList ilsPjSetting;
    ui::Menu mnuPopTvwPj{false};
    ui::Subclass m_listKeys;  // Enter reaches the list
};

extern frmDevSettingForm frmDevSetting;

void DevSettingResSet();
// Shows the device-setting list window modally.
void DevSettingDlgShow();
